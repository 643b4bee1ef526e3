/*
 * Checks timers against a manual clock, whose time moves only through advanceMs, so deadlines and
 * tick counts are exact and need no waiting. Timers are armed first, then the clock is advanced,
 * and the callbacks record what fired and at what time. Two cases leave this pattern: one timer
 * lives on a worker thread and is awaited through the event loop, and the last case uses the
 * system clock.
 */
#include "Clock.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

namespace {

class TestClock : public QObject
{
    Q_OBJECT

private slots:
    void manualTimersFireInDeadlineOrder()
    {
        ManualClock clock;
        QStringList fired;
        QList<qint64> seen;
        // Armed in the order b, a, c, so firing by deadline cannot be mistaken for firing by
        // arming order.
        ClockTimer::singleShot(clock, 300, this, [&] { fired << "b"; seen << clock.monotonicMs(); });
        ClockTimer::singleShot(clock, 100, this, [&] { fired << "a"; seen << clock.monotonicMs(); });
        ClockTimer::singleShot(clock, 300, this, [&] { fired << "c"; });
        clock.advanceMs(99);
        QVERIFY(fired.isEmpty());
        clock.advanceMs(1000);
        // Each fires at its own deadline; equal deadlines in arming order.
        QCOMPARE(fired, (QStringList{"a", "b", "c"}));
        QCOMPARE(seen, (QList<qint64>{100, 300}));
        // 99 + 1000: the clock ends at the full advance, not at the last deadline.
        QCOMPARE(clock.monotonicMs(), 1099);
        QCOMPARE(clock.pendingTimers(), 0);
    }

    void repeatingStopAndRestart()
    {
        ManualClock clock;
        ClockTimer timer(clock);
        timer.setInterval(2000);
        int ticks = 0;
        connect(&timer, &ClockTimer::timeout, this, [&] { ++ticks; });
        timer.start();
        // Ticks fall at 2000, 4000 and 6000; the fourth would be due at 8000.
        clock.advanceMs(6999);
        QCOMPARE(ticks, 3);
        // A restart counts from now.
        timer.start();
        // Restarted at 6999, the next tick is due at 8999. The clock now stands at 8998, past the
        // old deadline of 8000, and there is still no tick.
        clock.advanceMs(1999);
        QCOMPARE(ticks, 3);
        clock.advanceMs(1);
        QCOMPARE(ticks, 4);
        timer.stop();
        QVERIFY(!timer.isActive());
        clock.advanceMs(10000);
        QCOMPARE(ticks, 4);
    }

    void timerStartedInsideATimerFiresInTheSameAdvance()
    {
        ManualClock clock;
        qint64 second = -1;
        ClockTimer::singleShot(clock, 50, this, [&] {
            // Armed when the clock shows 50, so it is due at 300, exactly where the advance ends.
            ClockTimer::singleShot(clock, 250, this, [&] { second = clock.monotonicMs(); });
        });
        clock.advanceMs(300);
        QCOMPARE(second, 300);
    }

    void goneContextNeverFires()
    {
        ManualClock clock;
        bool fired = false;
        auto *context = new QObject;
        ClockTimer::singleShot(clock, 10, context, [&] { fired = true; });
        delete context;
        clock.advanceMs(100);
        QVERIFY(!fired);
        QCOMPARE(clock.pendingTimers(), 0);
    }

    void timerOfAnotherThreadFiresThere()
    {
        ManualClock clock;
        QThread worker;
        worker.start();
        auto *timer = new ClockTimer(clock);
        timer->setSingleShot(true);
        timer->moveToThread(&worker);
        std::atomic<bool> onWorker{false};
        connect(timer, &ClockTimer::timeout, timer, [&] { onWorker = QThread::currentThread() == &worker; });
        // Blocking, so the timer is armed before the clock advances.
        QMetaObject::invokeMethod(timer, [timer] { timer->start(100); }, Qt::BlockingQueuedConnection);
        clock.advanceMs(100);
        QTRY_VERIFY(onWorker);
        // A QObject is deleted in its own thread, and the call needs that thread's event loop, so
        // this comes before quit().
        QMetaObject::invokeMethod(timer, [timer] { delete timer; }, Qt::BlockingQueuedConnection);
        worker.quit();
        worker.wait();
    }

    void realClockUsesRealTimers()
    {
        bool fired = false;
        ClockTimer::singleShot(Clock::system(), 0, this, [&] { fired = true; });
        QTRY_VERIFY(fired);
    }
};

} // namespace

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
