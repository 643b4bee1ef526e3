// A job's coroutine that waits for an owner who dies meanwhile: its frame is
// destroyed with the owner (locals included) and it never runs on.
#include "Async.h"
#include "Clock.h"

#include <QCoreApplication>
#include <QPromise>
#include <QTest>

#include <memory>

namespace {

// The destructor writes through the pointer, so the flag has to outlive the coroutine frame that
// holds the marker.
struct Marker
{
    bool *destroyed;
    ~Marker() { *destroyed = true; }
};

struct Waits
{
    bool resumed = false;
    bool localGone = false;
};

Async::Task<> sleeper(QObject *owner, const Clock &clock, Waits &w)
{
    // Made before the wait, so it sits in the suspended frame and goes either when the body ends
    // or when the frame is destroyed.
    Marker marker{&w.localGone};
    co_await Async::sleep(owner, clock, 1000);
    w.resumed = true;
}

Async::Task<> waiter(QObject *owner, QFuture<int> future, Waits &w)
{
    Marker marker{&w.localGone};
    const int value = co_await Async::on(owner, future);
    // A wrong value counts as not resumed, so this also checks that the result came through.
    w.resumed = value == 7;
}

class TestAsync : public QObject
{
    Q_OBJECT

private slots:
    void waitingFrameGoesWithItsOwner_data()
    {
        QTest::addColumn<bool>("sleeps");
        QTest::addColumn<bool>("ownerDies");
        QTest::newRow("sleep, owner lives") << true << false;
        QTest::newRow("sleep, owner dies") << true << true;
        QTest::newRow("future, owner lives") << false << false;
        QTest::newRow("future, owner dies") << false << true;
    }
    void waitingFrameGoesWithItsOwner()
    {
        QFETCH(bool, sleeps);
        QFETCH(bool, ownerDies);
        // Counted first, so the checks below compare with this baseline and not with zero.
        const int idle = Async::liveFrames();
        ManualClock clock;
        QPromise<int> promise;
        promise.start();
        auto owner = std::make_unique<QObject>();
        Waits w;
        const Async::Task<> task = sleeps ? sleeper(owner.get(), clock, w) : waiter(owner.get(), promise.future(), w);
        // The frame is still there after the call returns: no time has passed and the promise has
        // no result yet.
        QCOMPARE(Async::liveFrames(), idle + 1);

        if (ownerDies) {
            // No event loop runs between this and the checks, so the frame must go within the
            // owner's destruction.
            owner.reset();
            QCOMPARE(Async::liveFrames(), idle);
            QVERIFY(w.localGone);
            QVERIFY(task.future.isFinished());
            QVERIFY(task.future.isCanceled());
            QCOMPARE(clock.pendingTimers(), 0);
        }
        // The wait ends: only a living owner's job runs on.
        clock.advanceMs(1000);
        promise.addResult(7);
        promise.finish();
        QTRY_VERIFY(task.future.isFinished());
        // With a dead owner the future was finished long ago and the line above returns at once;
        // this gives a wrongly queued resumption its chance to show.
        QCoreApplication::processEvents();
        QCOMPARE(w.resumed, !ownerDies);
        QVERIFY(w.localGone);
        QCOMPARE(Async::liveFrames(), idle);
    }
};

} // namespace

QTEST_GUILESS_MAIN(TestAsync)
#include "tst_async.moc"
