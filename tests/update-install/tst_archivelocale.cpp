#include "ArchiveMaker.h"
#include "Extraction.h"
#include "fixtures/MacTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <clocale>
#include <cstring>
#include <locale.h>

// Archive names are UTF-8 whatever the locale the app was started in: an
// update whose bundle name holds an umlaut unpacks in a child started with
// LC_ALL=C (a machine without the locale the environment names).

namespace {

const QString kID = QStringLiteral("com.example.muehle");

// Child: unpacks the archive as the install run does and prints the bundle
// it found (its name as the file system has it), or the German failure.
int unpackChild(const QString &archive, const QString &bundleName)
{
    MacTree tree;
    tree.activate();
    const QString work = tree.userPath(QStringLiteral("work"));
    QDir().mkpath(work);
    UpdateInstaller::InstallError error;
    const std::optional<QString> app = UpdateInstaller::extractApp(archive, work, bundleName, kID, &error);
    if (!app) {
        std::printf("failed: %s\n", qUtf8Printable(error.message));
        return 0;
    }
    std::printf("found: %s\n", QFileInfo(*app).fileName().toUtf8().toHex().constData());
    return 0;
}

} // namespace

class TestArchiveLocale : public QObject
{
    Q_OBJECT

private slots:
    void umlautNamesUnpackInTheAsciiLocale_data()
    {
        QTest::addColumn<bool>("zip");
        QTest::addColumn<QString>("name");
        const QString composed = QStringLiteral("M\u00fchle Stift.app");
        // As macOS writes names: the umlaut as u and a combining diaeresis.
        const QString decomposed = QStringLiteral("Mu\u0308hle Stift.app");
        QTest::newRow("zip") << true << composed;
        QTest::newRow("zip, decomposed") << true << decomposed;
        QTest::newRow("tar.gz") << false << composed;
        QTest::newRow("tar.gz, decomposed") << false << decomposed;
    }
    void umlautNamesUnpackInTheAsciiLocale()
    {
        QFETCH(bool, zip);
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString archive = dir.filePath(zip ? QStringLiteral("update.zip") : QStringLiteral("update.tar.gz"));
        {
            // The download as a UTF-8 machine packed it.
            locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
            QVERIFY(utf8);
            const locale_t before = uselocale(utf8);
            const bool written = writeArchive(archive, zip, appItems(name, kID));
            uselocale(before);
            freelocale(utf8);
            QVERIFY(written);
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("LANG"));
        env.remove(QStringLiteral("LC_CTYPE"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--unpack"), archive, name});
        QVERIFY(child.waitForFinished(120'000));
        QCOMPARE(child.exitCode(), 0);
        const QString out = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
        QVERIFY2(out.startsWith(QStringLiteral("found: ")), qPrintable(out));
        // The same name, its umlaut written either way (libarchive composes it).
        const QString found = QString::fromUtf8(QByteArray::fromHex(out.mid(7).toLatin1()));
        QCOMPARE(found.normalized(QString::NormalizationForm_C), name.normalized(QString::NormalizationForm_C));
    }
};

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--unpack") == 0) {
        QCoreApplication app(argc, argv);
        return unpackChild(QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]));
    }
    QCoreApplication app(argc, argv);
    TestArchiveLocale test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_archivelocale.moc"
