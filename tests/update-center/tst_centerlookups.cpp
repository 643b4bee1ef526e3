#include "BackgroundAnswer.h"
#include "WaitingWork.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <atomic>

namespace {

// The opener of an address and the installed applications take a tool run
// or a scan: the GUI thread reads the last answer and never waits for the
// next look.
class TestCenterLookups : public QObject
{
    Q_OBJECT

private slots:
    void readsWithoutWaitingForTheNextLook()
    {
        QSemaphore gate;
        std::atomic<int> looks{0};
        std::atomic<bool> onGuiThread{false};
        QThread *gui = QThread::currentThread();
        BackgroundAnswer<int> answer([&] {
            if (QThread::currentThread() == gui)
                onGuiThread = true;
            // A look that is held until the test lets it go (a tool that hangs).
            gate.tryAcquire(1, 120000);
            return ++looks;
        });
        gate.release();
        answer.prepare();
        QCOMPARE(answer.value(), 1); // the first answer, found on a worker

        // The next look hangs: a read still answers at once with the last answer.
        QCOMPARE(answer.value(), 1);
        QCOMPARE(answer.value(), 1);
        QCOMPARE(looks.load(), 1);
        QCOMPARE(gate.available(), 0);

        // Once it has ended, its answer is read.
        gate.release();
        QTRY_COMPARE_WITH_TIMEOUT(answer.value(), 2, 60000);
        gate.release(8);
        QTRY_VERIFY_WITH_TIMEOUT(answer.value() >= 3, 60000);
        QVERIFY(!onGuiThread);
        // The look still running uses this frame's gate.
        gate.release(100);
        WaitingWork::pool().waitForDone();
    }
};

} // namespace

QTEST_GUILESS_MAIN(TestCenterLookups)
#include "tst_centerlookups.moc"
