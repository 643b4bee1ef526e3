/*
 * Builds a MaintenanceCenter whose surroundings belong to the test: time, system readings, tool
 * runs, privileged calls, the freeze countdown and rewards all pass through closures that read or
 * record fixture fields. One mutex guards the readings and the privileged client's fields, because
 * worker threads may ask for them while the test's thread looks on. A test prepares tools,
 * readings and answers, starts a job, ends the countdown if there is one, and lets finish() turn
 * the event loop and the manual clock. Afterwards it compares outcomes, log lines and recorded
 * calls.
 */
#pragma once

#include "Defaults.h"
#include "MaintenanceCenter.h"
#include "RewardCenter.h"
#include "SavingsCenter.h"
#include "SystemStatus.h"
#include "WaitingWork.h"

#include "fixtures/MacTree.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QPromise>
#include <QThread>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

#include <atomic>
#include <memory>

// One maintenance model over a Mac tree with fake tools, a manual clock,
// readings the test sets and a recorded privileged client.
struct MaintenanceFixture
{
    using Job = MaintenanceCenter::Job;

    // Members are destroyed from the bottom up, so the models further down go before the clock and
    // the tree they were built on. Keep these two first.
    MacTree tree;
    ManualClock clock;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<SystemStatus> status;
    std::unique_ptr<SavingsCenter> savings;
    std::unique_ptr<MaintenanceCenter> center;

    // Readings: memory's free bytes; disk readings in call order (the last
    // one repeats); the snapshot list.
    QMutex lock;
    qint64 freeMemory = 1000000000;
    bool memoryMissing = false;
    // Needs at least one entry, since the reader clamps its index to the last one. An empty
    // optional stands for a reading that failed.
    QList<std::optional<DiskStats>> diskReadings = {DiskStats{1000, 500, 500}};
    int diskReads = 0;
    QList<LocalSnapshot> snapshots;

    // The privileged client: every call recorded; the answer from `answer`.
    struct AdminCall
    {
        QList<PrivilegedOp> ops;
        QString prompt;
    };
    QList<AdminCall> adminCalls;
    // Left unset, every privileged call succeeds: no failure is what counts as success here.
    std::function<std::optional<Privileged::Failure>(const QList<PrivilegedOp> &)> answer;
    Privileged::HelperStatus helper = Privileged::HelperStatus::notRegistered;
    std::optional<QString> helperRefusal; // why the helper cannot be set up
    QList<QThread *> helperAskedOn; // the threads the helper status was asked on

    QList<Reward> rewards;
    bool rewardsOn = true;
    int freezeHides = 0;
    // Set while a freeze countdown waits for the test to end it.
    std::shared_ptr<QPromise<void>> countdown;
    // Looked up anew at each tool run, so a test may replace it after the center exists, for
    // example to note time limits or to fake a time-out.
    std::function<Shell::Result(const QString &, const QStringList &, double, const std::function<void(qint64)> &)>
        runTool;

    // The stored values are written before makeCenter() runs, so the center finds them from its
    // first look at the defaults.
    explicit MaintenanceFixture(const QVariantMap &stored = {})
    {
        tree.activate();
        defaults = std::make_unique<Defaults>(tree.userPath("Library/Preferences/com.pelkam.Quorvel.plist"));
        for (auto it = stored.begin(); it != stored.end(); ++it)
            defaults->setValue(it.key(), it.value());
        SystemStatus::Readers readers;
        readers.memory = [this]() -> std::optional<MemoryStats> {
            QMutexLocker l(&lock);
            if (memoryMissing)
                return std::nullopt;
            MemoryStats m;
            m.total = 16000000000;
            m.free = freeMemory;
            return m;
        };
        readers.disk = [this] {
            QMutexLocker l(&lock);
            // The counter runs on past the end of the list while the index stops there. With two
            // readings, calls 1, 2 and 3 get entries 0, 1 and 1, and diskReads is 3, which lets a
            // test check how often the disk was asked.
            const int i = std::min<int>(diskReads++, int(diskReadings.size()) - 1);
            return diskReadings.at(i);
        };
        readers.snapshots = [this] {
            QMutexLocker l(&lock);
            return snapshots;
        };
        readers.spotlight = [] { return std::optional<QString>(); };
        status = std::make_unique<SystemStatus>(clock, readers);
        savings = std::make_unique<SavingsCenter>(tree.userPath("Library/Application Support/Quorvel/Freigegeben.json"),
                                                  clock);
        runTool = Shell::run;
        makeCenter();
    }

    ~MaintenanceFixture()
    {
        // The center goes first, then the pool is drained: work still running there may call
        // closures that use the fields below, which must outlive it.
        center.reset();
        WaitingWork::pool().waitForDone();
    }

    // The closures fetch defaults, status and savings at each call, so a test can swap one of them
    // without building a new center. Calling this again gives a fresh center over the same stored
    // state.
    void makeCenter()
    {
        MaintenanceCenter::Environment env;
        env.clock = &clock;
        env.defaults = [this]() -> Defaults & { return *defaults; };
        env.status = [this]() -> SystemStatus & { return *status; };
        env.savings = [this]() -> SavingsCenter & { return *savings; };
        env.require = [this](const QList<PrivilegedOp> &ops, const QString &prompt) {
            std::function<std::optional<Privileged::Failure>(const QList<PrivilegedOp> &)> a;
            {
                QMutexLocker l(&lock);
                adminCalls.append({ops, prompt});
                // Copied under the lock but run after its release. An answer may block for long or
                // take the lock itself, and a test polling adminCalls meanwhile would otherwise
                // hang.
                a = answer;
            }
            return a ? a(ops) : std::nullopt;
        };
        env.helperStatus = [this] {
            QMutexLocker l(&lock);
            helperAskedOn << QThread::currentThread();
            return helper;
        };
        env.helperRefusal = [this] {
            QMutexLocker l(&lock);
            helperAskedOn << QThread::currentThread();
            return helperRefusal;
        };
        env.runTool = [this](const QString &tool, const QStringList &args, double timeout,
                             const std::function<void(qint64)> &started) {
            return runTool(tool, args, timeout, started);
        };
        env.announceFreeze = [this](int) {
            // Each announcement gets a promise of its own. The job stays in its countdown until
            // the test calls finish() on it; moving the clock does not end it.
            countdown = std::make_shared<QPromise<void>>();
            countdown->start();
            return countdown->future();
        };
        env.hideFreeze = [this] { ++freezeHides; };
        env.rewardsEnabled = [this] { return rewardsOn; };
        env.reward = [this](const Reward &r) { rewards.append(r); };
        center = std::make_unique<MaintenanceCenter>(env);
    }

    // Fake tools for every job (each succeeds and prints nothing).
    void allTools()
    {
        for (Job j : MaintenanceCenter::allJobs()) {
            for (const QString &t : MaintenanceCenter::tools(j))
                tree.fakeTool(t);
        }
    }

    // Polls until `done` holds, moving the manual clock on while anything
    // waits on it; false when nothing got there within a generous real time.
    bool drive(const std::function<bool()> &done, int timeoutMs = 60000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents();
            if (done())
                break;
            // Ten milliseconds a round, so a job waiting for 3 s on the manual clock gets through
            // in about 300 rounds. With no timer pending, the work is on another thread and only
            // real time helps.
            if (clock.pendingTimers() > 0)
                clock.advanceMs(10);
            else
                QTest::qWait(1);
        }
        return true;
    }
    bool finish(const QFuture<void> &f) { return drive([f] { return f.isFinished(); }); }

    QStringList logLines() const
    {
        QFile f(MaintenanceCenter::logFile());
        // No log file yet reads as no lines, which is what a job that logged nothing should show.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    std::optional<MaintenanceCenter::Outcome> outcome(Job job) const
    {
        const auto &o = center->outcomes();
        return o.contains(job) ? std::optional(o.value(job)) : std::nullopt;
    }
};

inline QStringList rawJobs(const QList<MaintenanceCenter::Job> &jobs)
{
    QStringList raw;
    for (auto j : jobs)
        raw.append(MaintenanceCenter::rawValue(j));
    return raw;
}

inline QList<MaintenanceCenter::Job> jobsFromRaw(const QStringList &raw)
{
    QList<MaintenanceCenter::Job> jobs;
    // Every string must be a known raw value, because the optional is dereferenced unchecked.
    for (const QString &r : raw)
        jobs.append(*MaintenanceCenter::jobFromRaw(r));
    return jobs;
}

// A test main with the German interface and UTC, so that log lines are exact.
#define MAINTENANCE_TEST_MAIN(TestClass)                                                                               \
    QUORVEL_TEST_MAIN_FUNCTION                                                                                         \
    {                                                                                                                  \
        qputenv("TZ", "UTC");                                                                                          \
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));                                               \
        QCoreApplication app(argc, argv);                                                                              \
        TestClass test;                                                                                                \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
