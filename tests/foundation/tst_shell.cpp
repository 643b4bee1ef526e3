#include "Shell.h"

#include "fixtures/MacTree.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <csignal>
#include <cerrno>

class TestShell : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void missingToolFailsToStart();
    void passesArgumentsVerbatimAndReturnsOutput();
    void exitStatusIsReturnedAsIs();
    void largeOutputOnBothPipes();
    void invalidUtf8BecomesReplacementCharacter();
    void timeoutOfToolThatExitsOnTerminate();
    void timeoutOfToolThatIgnoresTerminateIsKilled();
    void grandchildHoldingPipesDoesNotBlock();

private:
    std::unique_ptr<MacTree> m_tree;
    QString m_grandchildPidFile;
};

void TestShell::init()
{
    m_tree = std::make_unique<MacTree>();
    QVERIFY(m_tree->isValid());
    m_tree->activate();
    m_grandchildPidFile = m_tree->root() + QStringLiteral("/grandchild.pid");
}

void TestShell::cleanup()
{
    QFile f(m_grandchildPidFile);
    if (f.open(QIODevice::ReadOnly)) {
        const qint64 pid = f.readAll().trimmed().toLongLong();
        if (pid > 0)
            ::kill(pid_t(pid), SIGKILL);
    }
    m_tree.reset();
}

void TestShell::missingToolFailsToStart()
{
    bool startedCalled = false;
    const Shell::Result r = Shell::run(QStringLiteral("/usr/bin/quorvel-no-such-tool"), {}, 5,
                                       [&](qint64) { startedCalled = true; });
    QCOMPARE(r.status, -1);
    QVERIFY(r.output.isEmpty());
    QVERIFY(!r.error.isEmpty());
    QVERIFY(!startedCalled);
}

void TestShell::passesArgumentsVerbatimAndReturnsOutput()
{
    const QString tool = QStringLiteral("/usr/bin/abc");
    m_tree->fakeTool(tool, "abc\n");
    const QStringList args = {QStringLiteral("a b"), QStringLiteral("$HOME"), QStringLiteral("'q'"),
                              QStringLiteral("*"), QStringLiteral("-x"), QStringLiteral("`id`")};
    qint64 seenPid = 0;
    int startedCalls = 0;
    const Shell::Result r = Shell::run(tool, args, 5, [&](qint64 pid) {
        seenPid = pid;
        ++startedCalls;
    });
    QCOMPARE(r.status, 0);
    QCOMPARE(r.output, QStringLiteral("abc\n"));
    QCOMPARE(r.error, QString());
    QCOMPARE(startedCalls, 1);
    QVERIFY(seenPid > 0);
    QCOMPARE(m_tree->calls(tool), QList<QStringList>{args});
}

void TestShell::exitStatusIsReturnedAsIs()
{
    const QString tool = QStringLiteral("/usr/bin/failing");
    m_tree->fakeTool(tool, "partial", 1, "went wrong\n");
    const Shell::Result r = Shell::run(tool, {}, 5);
    QCOMPARE(r.status, 1);
    QCOMPARE(r.output, QStringLiteral("partial"));
    QCOMPARE(r.error, QStringLiteral("went wrong\n"));
}

void TestShell::largeOutputOnBothPipes()
{
    // Both streams are written at the same time, each far beyond a pipe buffer.
    const QString tool = QStringLiteral("/usr/bin/chatty");
    m_tree->fakeToolScript(tool,
                           "(head -c 1048576 /dev/zero | tr '\\0' e >&2) &\n"
                           "head -c 1048576 /dev/zero | tr '\\0' o\n"
                           "wait\n");
    const Shell::Result r = Shell::run(tool, {}, 20);
    QCOMPARE(r.status, 0);
    QCOMPARE(r.output.size(), 1048576);
    QCOMPARE(r.error.size(), 1048576);
    QCOMPARE(r.output.count(QLatin1Char('o')), 1048576);
    QCOMPARE(r.error.count(QLatin1Char('e')), 1048576);
}

void TestShell::invalidUtf8BecomesReplacementCharacter()
{
    const QString tool = QStringLiteral("/usr/bin/bytes");
    m_tree->fakeToolScript(tool, "printf 'a\\377b'\nprintf '\\376' >&2\n");
    const Shell::Result r = Shell::run(tool, {}, 5);
    QCOMPARE(r.status, 0);
    QCOMPARE(r.output, QStringLiteral("a\uFFFDb"));
    QCOMPARE(r.error, QStringLiteral("\uFFFD"));
}

void TestShell::timeoutOfToolThatExitsOnTerminate()
{
    const QString tool = QStringLiteral("/usr/bin/slow");
    m_tree->fakeToolScript(tool,
                           "trap 'echo bye; exit 3' TERM\n"
                           "echo start\n"
                           "while :; do sleep 0.05; done\n");
    QElapsedTimer t;
    t.start();
    const Shell::Result r = Shell::run(tool, {}, 0.3);
    QCOMPARE(r.status, -2);
    QCOMPARE(r.output, QStringLiteral("start\nbye\n"));
    QCOMPARE(r.error, QStringLiteral("Zeitüberschreitung"));
    QVERIFY2(t.elapsed() >= 300, qPrintable(QString::number(t.elapsed())));
    QVERIFY2(t.elapsed() < 1500, qPrintable(QString::number(t.elapsed())));
}

void TestShell::timeoutOfToolThatIgnoresTerminateIsKilled()
{
    const QString tool = QStringLiteral("/usr/bin/stubborn");
    m_tree->fakeToolScript(tool,
                           "trap '' TERM\n"
                           "echo start\n"
                           "while :; do sleep 0.05; done\n");
    qint64 pid = 0;
    QElapsedTimer t;
    t.start();
    const Shell::Result r = Shell::run(tool, {}, 0.2, [&](qint64 p) { pid = p; });
    const qint64 elapsed = t.elapsed();
    QCOMPARE(r.status, -2);
    QCOMPARE(r.error, QStringLiteral("Zeitüberschreitung"));
    // Cut off by the kill: what it wrote is no whole answer.
    QCOMPARE(r.output, QString());
    QVERIFY2(elapsed >= 2200, qPrintable(QString::number(elapsed)));
    QVERIFY2(elapsed < 3500, qPrintable(QString::number(elapsed)));
    // Killed and reaped: the process id no longer names a process (not even a zombie).
    QVERIFY(pid > 0);
    QCOMPARE(::kill(pid_t(pid), 0), -1);
    QCOMPARE(errno, ESRCH);
}

void TestShell::grandchildHoldingPipesDoesNotBlock()
{
    const QString tool = QStringLiteral("/usr/bin/spawner");
    m_tree->fakeToolScript(tool, "sleep 4 &\necho $! > '" + m_grandchildPidFile.toUtf8()
                                     + "'\necho done\necho note >&2\nexit 4\n");
    QElapsedTimer t;
    t.start();
    const Shell::Result r = Shell::run(tool, {}, 1);
    QCOMPARE(r.status, 4);
    QCOMPARE(r.output, QStringLiteral("done\n"));
    QCOMPARE(r.error, QStringLiteral("note\n"));
    QVERIFY2(t.elapsed() < 800, qPrintable(QString::number(t.elapsed())));
}

QTEST_GUILESS_MAIN(TestShell)
#include "tst_shell.moc"
