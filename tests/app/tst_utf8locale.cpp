#include "Utf8Locale.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <clocale>
#include <cstdlib>
#include <cstring>

// Started in the ASCII locale, the app's process takes a UTF-8 one for its
// characters, as its main does; a UTF-8 locale it was given stays.

namespace {

// Child: the character set before and after, and whether "ü" is one character.
int reportChild()
{
    int argc = 1;
    char name[] = "child";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const QByteArray before = nl_langinfo(CODESET);
    Utf8Locale::ensure();
    const QByteArray after = nl_langinfo(CODESET);
    const std::size_t characters = std::mbstowcs(nullptr, "\xc3\xbc", 0);
    std::printf("%s %s %d %s\n", before.constData(), after.constData(), int(characters),
                std::setlocale(LC_NUMERIC, nullptr));
    return 0;
}

} // namespace

class TestUtf8Locale : public QObject
{
    Q_OBJECT

private slots:
    void asciiLocaleBecomesUtf8_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("before");
        QTest::newRow("LC_ALL=C") << "C" << "ANSI_X3.4-1968";
        QTest::newRow("a locale the machine lacks") << "xx_XX.UTF-8" << "ANSI_X3.4-1968";
        QTest::newRow("already UTF-8") << "C.UTF-8" << "UTF-8";
    }
    void asciiLocaleBecomesUtf8()
    {
        QFETCH(QString, locale);
        QFETCH(QString, before);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("LANG"));
        env.remove(QStringLiteral("LC_CTYPE"));
        env.insert(QStringLiteral("LC_ALL"), locale);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--report")});
        QVERIFY(child.waitForFinished(60'000));
        QCOMPARE(child.exitCode(), 0);
        const QStringList out = QString::fromUtf8(child.readAllStandardOutput()).trimmed().split(u' ');
        QCOMPARE(out.size(), 4);
        QCOMPARE(out[0], before);
        QCOMPARE(out[1], QStringLiteral("UTF-8"));
        QCOMPARE(out[2], QStringLiteral("1"));
        // Only the characters change: numbers stay as the environment has them.
        QCOMPARE(out[3], locale == QLatin1String("C.UTF-8") ? QStringLiteral("C.UTF-8") : QStringLiteral("C"));
    }
};

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--report") == 0)
        return reportChild();
    QCoreApplication app(argc, argv);
    TestUtf8Locale test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_utf8locale.moc"
