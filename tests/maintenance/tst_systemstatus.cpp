/*
 * Tests when SystemStatus reads memory and disk figures, how it announces them and when it
 * triggers a cleanup refresh. A manual clock drives the timers, so delays are exact, and fake
 * readers count their calls. Memory readings happen within the call or tick that asks for them,
 * while disk readings run on the WaitingWork pool and store their result through the event loop.
 * Tests therefore compare memory counts directly but wait with QTRY macros, or drain the pool, for
 * disk results. Fakes have to outlive every reading still running in the pool.
 */
#include "SystemStatus.h"
#include "WaitingWork.h"

#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QtConcurrent>
#include <QtTest>

#include <atomic>

namespace {

using Change = SystemStatus::Change;

namespace {

// Readers that count their calls and give what the test sets.
struct FakeReaders
{
    // Atomic because the disk reader counts on worker threads while the test reads the value.
    std::atomic<int> memoryCalls{0};
    std::atomic<int> diskCalls{0};
    // Guards freeBytes, snapshots and gate, which the test changes while readers may be running.
    QMutex lock;
    qint64 freeBytes = 1000;
    QList<LocalSnapshot> snapshots;
    // When set, the next disk reading waits for a release.
    QSemaphore *gate = nullptr;

    // The readers capture this object, so it must stay in place and outlive the model and its
    // pending readings.
    SystemStatus::Readers readers()
    {
        SystemStatus::Readers r;
        r.memory = [this] {
            ++memoryCalls;
            QMutexLocker l(&lock);
            MemoryStats m;
            m.total = 10000;
            m.free = freeBytes;
            return std::optional(m);
        };
        r.disk = [this] {
            ++diskCalls;
            return std::optional(DiskStats{100, 50, 50});
        };
        r.snapshots = [this] {
            QSemaphore *g = nullptr;
            QList<LocalSnapshot> list;
            {
                // The gate is taken and cleared in one locked step, so it stops exactly one
                // reading. The list is copied here too: a held reading later returns what was set
                // before it stopped.
                QMutexLocker l(&lock);
                g = gate;
                gate = nullptr;
                list = snapshots;
            }
            // Waiting happens outside the lock; otherwise the test could not change the fakes, nor
            // another reading pass, while this one is held.
            if (g)
                g->acquire();
            return list;
        };
        r.spotlight = [] { return std::optional<QString>(QStringLiteral("Indizierung aktiviert")); };
        return r;
    }
};

// Waits for the readers still running on worker threads, which use the fakes.
struct DrainPool
{
    ~DrainPool() { WaitingWork::pool().waitForDone(); }
};

// A model on fake readers and a manual clock; the pool is drained before the
// fakes go.
struct Subject
{
    // Member order matters. The model is built from clock and fake, so they come first;
    // destruction runs in reverse, so drain waits for the pool while model and fakes still exist.
    ManualClock clock;
    FakeReaders fake;
    SystemStatus status{clock, fake.readers()};
    DrainPool drain;
};

} // namespace

class TestSystemStatus : public QObject
{
    Q_OBJECT

private slots:
    void watchersKeepTheTimer()
    {
        Subject s;
        QVERIFY(!s.status.isTimerRunning());

        s.status.watch("dashboard");
        // Watchers are a set of names, not a count: watching twice as "dashboard" takes a single
        // unwatch to stop the timer.
        s.status.watch("dashboard");
        QVERIFY(s.status.isTimerRunning());
        s.status.unwatch("dashboard");
        QVERIFY(!s.status.isTimerRunning());

        s.status.watch("dashboard");
        s.status.watch("wartung");
        s.status.unwatch("dashboard");
        QVERIFY(s.status.isTimerRunning());
        // An unknown name is ignored and must not stop the timer for "wartung".
        s.status.unwatch("unbekannt");
        QVERIFY(s.status.isTimerRunning());
        s.status.unwatch("wartung");
        QVERIFY(!s.status.isTimerRunning());
        QCOMPARE(s.clock.pendingTimers(), 0);
    }

    void timerReadsMemoryEveryTwoSeconds()
    {
        Subject s;
        QSignalSpy changes(&s.status, &SystemStatus::memoryChanged);
        s.status.watch("wartung");
        // Taken as a baseline, so the test does not depend on how many readings came before the
        // first tick.
        const int afterWatch = s.fake.memoryCalls;
        s.clock.advanceMs(1999);
        QCOMPARE(s.fake.memoryCalls.load(), afterWatch);
        s.clock.advanceMs(1);
        QCOMPARE(s.fake.memoryCalls.load(), afterWatch + 1);
        // An unchanged reading notifies nobody; a new one does.
        QCOMPARE(changes.count(), 0);
        {
            QMutexLocker l(&s.fake.lock);
            s.fake.freeBytes = 2000;
        }
        // Ticks at 4000 and 6000 ms make three in all. Only the first of these two sees a new
        // value, so one change is announced.
        s.clock.advanceMs(4000);
        QCOMPARE(s.fake.memoryCalls.load(), afterWatch + 3);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(s.status.memory()->free, 2000);
        // Ticks never touch the disk figures.
        QTRY_COMPARE(s.status.lastDiskRefresh().has_value(), true);
        QCOMPARE(s.fake.diskCalls.load(), 1);
    }

    void diskStaleAfterThirtySeconds_data()
    {
        QTest::addColumn<qint64>("laterMs");
        QTest::addColumn<int>("diskCalls");
        QTest::newRow("10 s") << qint64(10000) << 1;
        // The limit is strict: figures exactly 30 s old still count as fresh.
        QTest::newRow("exactly 30 s") << qint64(30000) << 1;
        QTest::newRow("31 s") << qint64(31000) << 2;
    }

    void diskStaleAfterThirtySeconds()
    {
        QFETCH(qint64, laterMs);
        QFETCH(int, diskCalls);
        Subject s;
        // The first watch ever reads the disk.
        s.status.watch("dashboard");
        QTRY_VERIFY(s.status.lastDiskRefresh().has_value());
        QCOMPARE(s.status.lastDiskRefresh(), std::optional(s.clock.now()));
        // Nobody watches while the clock moves, so no tick can refresh the disk and only the
        // second watch decides.
        s.status.unwatch("dashboard");
        s.clock.advanceMs(laterMs);
        s.status.watch("dashboard");
        // Lets a second reading, if one was started, finish and be counted before the comparison.
        WaitingWork::pool().waitForDone();
        QCOMPARE(s.fake.diskCalls.load(), diskCalls);
    }

    // While a screen watches, the disk figures and snapshots are read again
    // at most every 30 s (on the memory ticks), one refresh at a time; not
    // while nobody watches.
    void watchedDiskFiguresStayFresh()
    {
        Subject s;
        s.status.watch("wartung");
        QTRY_VERIFY(s.status.lastDiskRefresh().has_value());
        const LocalSnapshot made{QStringLiteral("com.apple.TimeMachine.2026-01-01-120000.local"), std::nullopt};
        {
            QMutexLocker l(&s.fake.lock);
            s.fake.snapshots = {made};
        }
        // Step the clock tick by tick, letting each refresh store its result.
        auto stepTo = [&s](qint64 ms) {
            // Each step is one tick. Draining the pool and processing events before the next keeps
            // a refresh's time stamp at the tick that started it.
            while (s.clock.monotonicMs() < ms) {
                s.clock.advanceMs(2000);
                WaitingWork::pool().waitForDone();
                QCoreApplication::processEvents();
            }
        };
        // The first reading was stored at 0, so at 30000 it is exactly 30 s old and still fresh.
        // The new snapshot stays unseen until the tick at 32000.
        stepTo(30000);
        QCOMPARE(s.fake.diskCalls.load(), 1);
        QVERIFY(s.status.snapshots().isEmpty());
        stepTo(32000);
        QTRY_COMPARE(s.status.snapshots(), QList<LocalSnapshot>{made});
        QCOMPARE(s.fake.diskCalls.load(), 2);
        // The second reading is from 32000. At 62000 it is exactly 30 s old, so the third comes at
        // 64000 and is 28 s old at 92000.
        stepTo(92000);
        QCOMPARE(s.fake.diskCalls.load(), 3);

        // A slow reading: the ticks meanwhile start no second one.
        QSemaphore gate;
        {
            QMutexLocker l(&s.fake.lock);
            s.fake.gate = &gate;
        }
        // (No draining of the pool here: the reading waits for the gate.)
        s.clock.advanceMs(2000);
        QCOMPARE(s.clock.monotonicMs(), 94000);
        QCOMPARE(s.fake.diskCalls.load(), 3);
        s.clock.advanceMs(2000);
        QTRY_COMPARE(s.fake.diskCalls.load(), 4);
        // Twenty ticks cover 40 s, well past the limit, so only the refresh still running holds
        // back another one.
        for (int i = 0; i < 20; ++i) {
            s.clock.advanceMs(2000);
            QCoreApplication::processEvents();
        }
        QCOMPARE(s.fake.diskCalls.load(), 4);
        gate.release();
        WaitingWork::pool().waitForDone();
        // The stamp is the time of storing, 136000 ms, not the 96000 at which the reading began.
        QTRY_COMPARE(s.status.lastDiskRefresh(), std::optional(s.clock.now()));

        s.status.unwatch("wartung");
        s.clock.advanceMs(120000);
        WaitingWork::pool().waitForDone();
        QCOMPARE(s.fake.diskCalls.load(), 4);
    }

    void changesRefreshWhatTheyName()
    {
        Subject s;
        const int memoryBefore = s.fake.memoryCalls;
        // The memory reading is done when changed() returns, so the count needs no waiting.
        s.status.changed(Change::memory);
        QCOMPARE(s.fake.memoryCalls.load(), memoryBefore + 1);
        QCOMPARE(s.fake.diskCalls.load(), 0);

        // No throttle: every disk report reads again.
        s.status.changed(Change::disk);
        // Waiting here makes sure the first reading has begun. It may still be running at the next
        // report, which reads again all the same.
        QTRY_COMPARE(s.fake.diskCalls.load(), 1);
        s.status.changed(Change::disk);
        QTRY_COMPARE(s.fake.diskCalls.load(), 2);
        QTRY_COMPARE(s.status.disk(), std::optional(DiskStats{100, 50, 50}));
        QCOMPARE(s.status.spotlightStatus(), std::optional<QString>("Indizierung aktiviert"));
        QCOMPARE(s.clock.pendingTimers(), 0);
    }

    void trashReportsCollapseIntoOneCleanupRefresh()
    {
        Subject s;
        int refreshes = 0;
        qint64 refreshedAt = -1;
        s.status.setCleanupHooks({[&] {
                                    ++refreshes;
                                    refreshedAt = s.clock.monotonicMs();
                                },
                                {},
                                {}});
        // Each report restarts a 2 s delay. The last one comes at 1000 ms, so nothing has run by
        // 2999 and the single refresh comes at 3000.
        s.status.changed(Change::trash);
        s.clock.advanceMs(500);
        s.status.changed(Change::trash);
        s.clock.advanceMs(500);
        s.status.changed(Change::trash | Change::disk);
        s.clock.advanceMs(1999);
        QCOMPARE(refreshes, 0);
        s.clock.advanceMs(10000);
        QCOMPARE(refreshes, 1);
        QCOMPARE(refreshedAt, 1000 + 2000);
        // apps counts like trash; memory and disk alone schedule nothing.
        s.status.changed(Change::memory | Change::disk);
        s.clock.advanceMs(5000);
        QCOMPARE(refreshes, 1);
        s.status.changed(Change::apps);
        s.clock.advanceMs(2000);
        QCOMPARE(refreshes, 2);
    }

    void activation_data()
    {
        QTest::addColumn<std::optional<qint64>>("scanAgeSeconds");
        QTest::addColumn<bool>("estimate");
        QTest::addColumn<int>("refreshes");
        QTest::newRow("200 s") << std::optional<qint64>(200) << true << 0;
        // With a known scan only its age counts: 300 s is still recent enough, 301 s is not. The
        // estimate matters only if there was no scan.
        QTest::newRow("300 s") << std::optional<qint64>(300) << true << 0;
        QTest::newRow("301 s") << std::optional<qint64>(301) << false << 1;
        QTest::newRow("never, no estimate") << std::optional<qint64>() << false << 0;
        QTest::newRow("never, estimate") << std::optional<qint64>() << true << 1;
    }

    void activation()
    {
        QFETCH(std::optional<qint64>, scanAgeSeconds);
        QFETCH(bool, estimate);
        QFETCH(int, refreshes);
        Subject s;
        int count = 0;
        qint64 at = -1;
        std::optional<QDateTime> scan;
        // The age is taken from the manual clock, so the boundary at 300 s does not depend on real
        // time. Without an age, scan stays empty and means never scanned.
        if (scanAgeSeconds)
            scan = s.clock.now().addSecs(-*scanAgeSeconds);
        s.status.setCleanupHooks({[&] {
                                    ++count;
                                    at = s.clock.monotonicMs();
                                },
                                [scan] { return scan; }, [estimate] { return estimate; }});
        const int memoryBefore = s.fake.memoryCalls;
        s.status.applicationStateChanged(Qt::ApplicationInactive);
        QCOMPARE(s.fake.memoryCalls.load(), memoryBefore);
        s.status.applicationStateChanged(Qt::ApplicationActive);
        // Always a memory reading and a disk refresh, without the 30 s rule.
        QCOMPARE(s.fake.memoryCalls.load(), memoryBefore + 1);
        QTRY_COMPARE(s.fake.diskCalls.load(), 1);
        // The cleanup check runs 1000 ms after activation; one millisecond earlier nothing may
        // have happened in any row.
        s.clock.advanceMs(999);
        QCOMPARE(count, 0);
        s.clock.advanceMs(5000);
        QCOMPARE(count, refreshes);
        if (refreshes)
            QCOMPARE(at, 1000);
    }

    void staleDiskRefreshIsDropped()
    {
        Subject s;
        const QList<LocalSnapshot> older = {{QStringLiteral("com.apple.TimeMachine.old.local"), std::nullopt}};
        const QList<LocalSnapshot> newer;
        QSemaphore gate;
        {
            QMutexLocker l(&s.fake.lock);
            s.fake.snapshots = older;
            s.fake.gate = &gate;
        }
        QFuture<void> first = s.status.refreshDisk();
        // The first refresh now waits inside its snapshot listing.
        auto gateTaken = [&] {
            QMutexLocker l(&s.fake.lock);
            return s.fake.gate == nullptr;
        };
        // Both the gate and the older list must be in the first reading's hands before the list is
        // replaced. Otherwise the second refresh could be the one held, or the first could return
        // the newer list.
        QTRY_VERIFY(gateTaken());
        {
            QMutexLocker l(&s.fake.lock);
            s.fake.snapshots = newer;
        }
        s.clock.advanceMs(1000);
        QFuture<void> second = s.status.refreshDisk();
        // A direct refreshDisk() does not wait for the one in progress, so the second finishes
        // while the first is still held.
        QTRY_VERIFY(second.isFinished());
        QCOMPARE(s.status.snapshots(), newer);
        const auto storedAt = s.status.lastDiskRefresh();
        QSignalSpy snapshotChanges(&s.status, &SystemStatus::snapshotsChanged);
        gate.release();
        // The overtaken refresh still completes its future, but its older list must neither
        // replace the newer one nor be announced.
        QTRY_VERIFY(first.isFinished());
        QCOMPARE(s.status.snapshots(), newer);
        QCOMPARE(s.status.lastDiskRefresh(), storedAt);
        QCOMPARE(snapshotChanges.count(), 0);
    }

    void reportsArriveThroughTheLink()
    {
        // Clock and fakes live outside the inner block, so the disk count can still be checked
        // after the model is gone.
        ManualClock clock;
        FakeReaders fake;
        {
            SystemStatus status(clock, fake.readers());
            DrainPool drain;
            status.attach();
            int refreshes = 0;
            status.setCleanupHooks({[&] { ++refreshes; }, {}, {}});
            // From a worker thread: handed to the model's thread.
            QtConcurrent::run([] { SystemStatusLink::changed(Change::trash); }).waitForFinished();
            // A trash report also reads the disk. Waiting for that runs the event loop and shows
            // the report has arrived, so the 2 s delay is running before the clock moves.
            QTRY_COMPARE(fake.diskCalls.load(), 1);
            clock.advanceMs(2000);
            QCOMPARE(refreshes, 1);
        }
        // Gone with the model: reports go nowhere.
        SystemStatusLink::changed(Change::disk);
        // Gives a reading that was started by mistake the time to show up in the count.
        WaitingWork::pool().waitForDone();
        QCOMPARE(fake.diskCalls.load(), 1);
    }
};

} // namespace

QTEST_GUILESS_MAIN(TestSystemStatus)
#include "tst_systemstatus.moc"
