#include "Shell.h"

#include "fixtures/MacTree.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <future>
#include <memory>
#include <thread>

namespace {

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
    void timeoutEndsTheTool_data();
    void timeoutEndsTheTool();
    void grandchildHoldingPipesDoesNotBlock();
    void groupRunEndsWhatTheToolLeft_data();
    void groupRunEndsWhatTheToolLeft();

private:
    void killGrandchild();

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
    killGrandchild();
    m_tree.reset();
}

void TestShell::killGrandchild()
{
    QFile f(m_grandchildPidFile);
    if (f.open(QIODevice::ReadOnly)) {
        const qint64 pid = f.readAll().trimmed().toLongLong();
        if (pid > 0)
            ::kill(pid_t(pid), SIGKILL);
    }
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
    const Shell::Result r = Shell::run(tool, args, 120, [&](qint64 pid) {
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
    const Shell::Result r = Shell::run(tool, {}, 120);
    QCOMPARE(r.status, 1);
    QCOMPARE(r.output, QStringLiteral("partial"));
    QCOMPARE(r.error, QStringLiteral("went wrong\n"));
    QVERIFY(!r.signalled);

    // A tool ended by a signal said nothing by its status: callers must be
    // able to tell it from one that exited with that number.
    m_tree->fakeToolScript(tool, "kill -KILL $$\n");
    const Shell::Result killed = Shell::run(tool, {}, 120);
    QCOMPARE(killed.status, int(SIGKILL));
    QVERIFY(killed.signalled);
    m_tree->fakeToolScript(tool, "exit 9\n");
    const Shell::Result nine = Shell::run(tool, {}, 120);
    QCOMPARE(nine.status, 9);
    QVERIFY(!nine.signalled);
}

void TestShell::largeOutputOnBothPipes()
{
    // Both streams are written at the same time, each far beyond a pipe buffer.
    const QString tool = QStringLiteral("/usr/bin/chatty");
    m_tree->fakeToolScript(tool,
                           "(head -c 1048576 /dev/zero | tr '\\0' e >&2) &\n"
                           "head -c 1048576 /dev/zero | tr '\\0' o\n"
                           "wait\n");
    const Shell::Result r = Shell::run(tool, {}, 120);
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
    const Shell::Result r = Shell::run(tool, {}, 120);
    QCOMPARE(r.status, 0);
    QCOMPARE(r.output, QStringLiteral("a\uFFFDb"));
    QCOMPARE(r.error, QStringLiteral("\uFFFD"));
}

namespace {

// Shell::run on a thread of its own, watched: a run that has not returned
// after a bound far beyond any loaded machine's slowness counts as stuck, and
// `unstick` ends what holds it (so a broken time-out fails the test instead of
// hanging it until CTest's limit).
struct GuardedRun
{
    Shell::Result result;
    bool returned = false;
    qint64 pid = 0;
    qint64 millisAfterStart = 0; // from the end of `started` to the return
};

GuardedRun runGuarded(const QString &tool, double timeoutSeconds, const std::function<void()> &started,
                      const std::function<void(qint64 pid)> &unstick)
{
    constexpr auto watchdog = std::chrono::seconds(60);
    auto outcome = std::make_shared<GuardedRun>();
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::atomic<qint64> pid{0};
    std::thread worker([&, outcome] {
        QElapsedTimer sinceStart;
        outcome->result = Shell::run(tool, {}, timeoutSeconds, [&](qint64 p) {
            pid = p;
            if (started)
                started();
            sinceStart.start();
        });
        outcome->millisAfterStart = sinceStart.isValid() ? sinceStart.elapsed() : 0;
        done.set_value();
    });
    const bool inTime = finished.wait_for(watchdog) == std::future_status::ready;
    if (!inTime)
        unstick(pid.load());
    worker.join();
    outcome->returned = inTime;
    outcome->pid = pid.load();
    return *outcome;
}

// Waits until `file` exists: the tool has set itself up.
void waitForFile(const QString &file)
{
    QDeadlineTimer bound(std::chrono::seconds(120));
    while (!QFileInfo::exists(file) && !bound.hasExpired())
        QThread::msleep(10);
}

} // namespace

void TestShell::timeoutEndsTheTool_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("output");
    QTest::addColumn<qint64>("atLeastMillis");
    // The tool announces itself only when its signal handling is in place, and
    // the time-out counts from there: a slow start cannot change the outcome.
    QTest::newRow("exits on the termination request")
        << QByteArray("trap 'echo bye; exit 3' TERM\necho start\ntouch \"$READY\"\nwhile :; do sleep 0.05; done\n")
        << QStringLiteral("start\nbye\n") << qint64(300);
    QTest::newRow("dies of the termination request")
        << QByteArray("echo start\ntouch \"$READY\"\nexec sleep 600\n") << QStringLiteral("start\n") << qint64(300);
    // Killed after the grace: what it wrote is no whole answer.
    QTest::newRow("ignores the termination request")
        << QByteArray("trap '' TERM\necho start\ntouch \"$READY\"\nexec sleep 600\n") << QString()
        << qint64(300 + 1000 * Shell::terminateGraceSeconds);
}

void TestShell::timeoutEndsTheTool()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, output);
    QFETCH(qint64, atLeastMillis);
    const QString ready = m_tree->root() + QStringLiteral("/ready");
    const QString tool = QStringLiteral("/usr/bin/slow");
    m_tree->fakeToolScript(tool, "READY='" + ready.toUtf8() + "'\n" + script);

    const GuardedRun run = runGuarded(tool, 0.3, [&] { waitForFile(ready); }, [](qint64 pid) {
        if (pid > 0)
            ::kill(pid_t(pid), SIGKILL);
    });
    QVERIFY2(run.returned, "the time-out never ended the tool");
    QCOMPARE(run.result.status, -2);
    QCOMPARE(run.result.error, QStringLiteral("Zeitüberschreitung"));
    QCOMPARE(run.result.output, output);
    QVERIFY2(run.millisAfterStart >= atLeastMillis, qPrintable(QString::number(run.millisAfterStart)));
    // Ended and reaped: the process id no longer names a process, not even a zombie.
    QVERIFY(run.pid > 0);
    QCOMPARE(::kill(pid_t(run.pid), 0), -1);
    QCOMPARE(errno, ESRCH);
}

void TestShell::grandchildHoldingPipesDoesNotBlock()
{
    // The grandchild keeps both pipes open far beyond the time-out; the run
    // still ends with the tool, with the tool's own status and output.
    const QString tool = QStringLiteral("/usr/bin/spawner");
    m_tree->fakeToolScript(tool, "sleep 600 &\necho $! > '" + m_grandchildPidFile.toUtf8()
                                     + "'\necho done\necho note >&2\nexit 4\n");
    const GuardedRun run = runGuarded(tool, 60, {}, [this](qint64) { killGrandchild(); });
    QVERIFY2(run.returned, "waited for the grandchild");
    QCOMPARE(run.result.status, 4);
    QCOMPARE(run.result.output, QStringLiteral("done\n"));
    QCOMPARE(run.result.error, QStringLiteral("note\n"));
}

namespace {

// Runs or sleeps; a zombie waiting for its reaper counts as ended.
bool isAlive(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stat = f.readAll();
    const QByteArray state = stat.mid(stat.lastIndexOf(')') + 2, 1);
    return state != "Z" && state != "X";
}

} // namespace

// A tool run as a group takes what it started with it, whether it ends by
// itself or by its time-out; until `ending` the group id still names it.
void TestShell::groupRunEndsWhatTheToolLeft_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<double>("timeout");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("output");
    const QByteArray helper = "sleep 600 &\necho $! > \"$CHILD\"\n";
    QTest::newRow("helper left running") << helper + "echo done\nexit 3\n" << 60.0 << 3 << QStringLiteral("done\n");
    QTest::newRow("helper ignores the terminate")
        << QByteArray("(trap '' TERM; exec sleep 600) &\necho $! > \"$CHILD\"\nexit 0\n") << 60.0 << 0 << QString();
    QTest::newRow("time-out") << helper + "touch \"$READY\"\nexec sleep 600\n" << 0.3 << -2 << QString();
}

void TestShell::groupRunEndsWhatTheToolLeft()
{
    QFETCH(QByteArray, script);
    QFETCH(double, timeout);
    QFETCH(int, status);
    QFETCH(QString, output);
    const QString tool = QStringLiteral("/usr/bin/grouped");
    const QString ready = m_tree->root() + QStringLiteral("/ready");
    m_tree->fakeToolScript(tool, "CHILD='" + m_grandchildPidFile.toUtf8() + "'\nREADY='" + ready.toUtf8() + "'\n"
                                     + script);
    std::atomic<qint64> group{0};
    std::atomic<bool> namedAtEnding{false};
    std::atomic<int> endings{0};
    auto run = std::async(std::launch::async, [&] {
        return Shell::runGroup(
            tool, {}, timeout, [&](qint64 pgid) { group = pgid; },
            [&] {
                ++endings;
                namedAtEnding = ::kill(-pid_t(group.load()), 0) == 0;
            });
    });
    QVERIFY2(run.wait_for(std::chrono::seconds(60)) == std::future_status::ready, "the group run never ended");
    const Shell::Result r = run.get();
    QCOMPARE(r.status, status);
    QCOMPARE(r.output, output);
    QCOMPARE(endings.load(), 1);
    QVERIFY2(namedAtEnding, "the group was gone before the caller's end");
    QFile childFile(m_grandchildPidFile);
    QVERIFY(childFile.open(QIODevice::ReadOnly));
    QVERIFY2(!isAlive(childFile.readAll().trimmed().toLongLong()), "the tool's helper outlived the run");
    // The tool itself is reaped at the end, not even a zombie.
    QCOMPARE(::kill(pid_t(group.load()), 0), -1);
}

} // namespace

QTEST_GUILESS_MAIN(TestShell)
#include "tst_shell.moc"
