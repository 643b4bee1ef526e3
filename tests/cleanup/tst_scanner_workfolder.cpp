// The scanner tests stay in their temporary folder: run as another user from
// a folder of that user's that holds a canary file, they leave the folder,
// the canary and the temporary folder as they found them. A test that points
// TMPDIR into its own tree and keeps it there past the tree's end left the
// next fixture without a temporary folder: it worked in the current folder
// and removed it.
#include "OtherUser.h"
#include "TestFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;

bool giveToNobody(const QString &path)
{
    return ::chown(QFile::encodeName(path).constData(), kNobody, kNobody) == 0;
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

class TestScannerWorkFolder : public QObject
{
    Q_OBJECT

private slots:
    void scannerTestsKeepTheFolderTheyRunIn_data();
    void scannerTestsKeepTheFolderTheyRunIn();
};

void TestScannerWorkFolder::scannerTestsKeepTheFolderTheyRunIn_data()
{
    QTest::addColumn<QString>("test");
    for (const char *test : {"tst_scanner_trash", "tst_scanner_developer", "tst_scanner_caches", "tst_scanner_browsers",
                             "tst_scanner_installers", "tst_scanner_personal"})
        QTest::newRow(test) << QString::fromLatin1(test);
}

void TestScannerWorkFolder::scannerTestsKeepTheFolderTheyRunIn()
{
    QFETCH(QString, test);
    QUORVEL_SKIP_WITHOUT_OTHER_USER();
    const QString tests = QCoreApplication::applicationDirPath() + QStringLiteral("/cleanup_tests");
    if (const auto closed = OtherUser::closedFolderOnWayTo(tests))
        QSKIP(qPrintable(
            QStringLiteral("the user nobody cannot reach %1: %2 is closed to other users").arg(tests, *closed)));

    QTemporaryDir base(TestFolder::defaultTemplate());
    QVERIFY(TestFolder::requireMade(base, "the work folder's base"));
    QVERIFY(QFile::setPermissions(base.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                   | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    // Blanks and umlauts on the way, as a clone anywhere has them.
    const QString work = base.filePath(QStringLiteral("Arbeitsordner mit Ümlaut"));
    const QString temporary = base.filePath(QStringLiteral("tmp"));
    const QString runtime = base.filePath(QStringLiteral("runtime"));
    const QString canary = work + QStringLiteral("/canary");
    for (const QString &folder : {work, temporary, runtime})
        QVERIFY(QDir().mkpath(folder) && giveToNobody(folder));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    {
        QFile f(canary);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write("canary\n"), qint64(7));
    }
    QVERIFY(giveToNobody(canary));

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), temporary);
    env.insert(QStringLiteral("HOME"), temporary);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(work);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("setpriv"), OtherUser::asNobody(tests, {test}));
    QVERIFY(child.waitForFinished(-1));
    const QByteArray output = child.readAll();

    QVERIFY2(QFileInfo(work).isDir(), output.constData());
    QCOMPARE(entries(work), QStringList{QStringLiteral("canary")});
    QFile f(canary);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("canary\n"));
    QVERIFY2(entries(temporary).isEmpty(), qPrintable(entries(temporary).join(QLatin1Char('\n'))));
    // Ran to its end; a test that needs root to give files away may fail as
    // nobody, which says nothing of where it worked.
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && output.contains("\nTotals: "), output.constData());
}

} // namespace

QTEST_GUILESS_MAIN(TestScannerWorkFolder)
#include "tst_scanner_workfolder.moc"
