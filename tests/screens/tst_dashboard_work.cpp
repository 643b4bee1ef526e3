// The dashboard's work lasts as long as its visit: a page left while the
// quick estimate runs starts no cleanup scan after it, a page still in view
// does, and the next visit starts its work again. The page drawn in a window
// has left when its window is closed into the background, and comes back
// when it is shown again.
#include "cleanup/CleanupCenterTestSupport.h"
#include "ui-kit/KitTestSupport.h"
#include "DashboardModel.h"
#include "Kit.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tst_dashboard_work {

struct Fixture : ModelFixture
{
    DashboardModel &dashboard = DashboardModel::shared();

    Fixture()
    {
        enable({C::caches, C::logs});
        work.set(C::caches, {finding(C::caches, QStringLiteral("Safari"), 120000000)});
        work.set(C::logs, {finding(C::logs, QStringLiteral("Protokolle Ä"), 4000000)});
        dashboard.setCleanup(center.get());
        dashboard.setLibrary(nullptr);
        dashboard.setUpdates(nullptr);
        dashboard.setStartsWork(true);
    }
    ~Fixture()
    {
        dashboard.disappear();
        work.openAll();
        if (!QTest::qWaitFor([this] { return !center->isEstimating() && !center->isScanning(); }, 60000))
            qWarning("the cleanup model's work did not end with the test");
        dashboard.setCleanup(nullptr);
    }
    // The estimate's worker ran to its end and what it handed back was delivered.
    bool estimateEnded()
    {
        if (!QTest::qWaitFor([this] { return !center->isEstimating(); }, 20000))
            return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return true;
    }
    // Full scans build their context with the known identifiers.
    int fullScans()
    {
        QMutexLocker lock(&work.mutex);
        return int(std::count_if(work.contexts.cbegin(), work.contexts.cend(), [](const auto &c) { return c.first; }));
    }
};

} // namespace tst_dashboard_work

using namespace tst_dashboard_work;

class TestDashboardWork : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { KitTestSupport::quietPlatformMessages(); }

    // Left while the estimate runs: the estimate's worker ends, no scan
    // follows and no findings arrive. Still in view: the scan follows.
    void workEndsWithTheVisit_data()
    {
        QTest::addColumn<bool>("leaves");
        QTest::newRow("page left") << true;
        QTest::newRow("page stays") << false;
    }
    void workEndsWithTheVisit()
    {
        QFETCH(bool, leaves);
        Fixture f;
        f.work.estimateContextGate.close();
        f.dashboard.appear();
        QVERIFY(f.dashboard.isInView());
        QTRY_COMPARE(f.work.estimateContextGate.waiting(), 1);
        QVERIFY(f.center->isEstimating());
        if (leaves) {
            f.dashboard.disappear();
            QVERIFY(!f.dashboard.isInView());
        }
        f.work.estimateContextGate.open();
        QVERIFY(f.estimateEnded());
        QVERIFY(f.center->estimate());
        if (leaves) {
            QVERIFY(!f.center->isScanning());
            QCOMPARE(f.fullScans(), 0);
            QVERIFY(f.center->foundItems().isEmpty());
            QVERIFY(!f.center->lastScanValue().isValid());
            // The next visit measures what is still missing: the scan.
            f.dashboard.appear();
        }
        QTRY_VERIFY(f.center->lastScanValue().isValid());
        QCOMPARE(f.fullScans(), 1);
        QCOMPARE(f.center->foundItems().value(C::caches).size(), 1);
    }

    // A second appear() in the same visit starts nothing more; one while the
    // shell holds the work back does nothing at all.
    void oneStartPerVisit()
    {
        Fixture f;
        f.dashboard.setStartsWork(false);
        f.dashboard.appear();
        QVERIFY(!f.dashboard.isInView());
        QVERIFY(!f.center->isEstimating());
        f.dashboard.setStartsWork(true);
        f.work.estimateContextGate.close();
        f.dashboard.appear();
        f.dashboard.appear();
        QTRY_COMPARE(f.work.estimateContextGate.waiting(), 1);
        f.work.estimateContextGate.open();
        QVERIFY(f.estimateEnded());
        QTRY_VERIFY(f.center->lastScanValue().isValid());
        QCOMPARE(f.fullScans(), 1);
        QCOMPARE(f.work.contextCount(), 2);
    }

    // The page in a window: shown is in view; the window closed (hidden into
    // the background) has left it, its estimate then starts no scan; shown
    // again, a new visit.
    void windowClosedLeavesThePage()
    {
        Fixture f;
        QuorvelLook::apply();
        f.work.estimateContextGate.close();
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quorvel.Screens.Dashboard\n"
                          "Window { width: 1000; height: 700; Dashboard { anchors.fill: parent } }",
                          QUrl(QStringLiteral("qrc:/dashboard-work-test.qml")));
        std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
        QVERIFY2(window, qPrintable(component.errorString()));
        QVERIFY(!f.dashboard.isInView());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_VERIFY(f.dashboard.isInView());
        QTRY_COMPARE(f.work.estimateContextGate.waiting(), 1);
        window->close();
        QTRY_VERIFY(!f.dashboard.isInView());
        f.work.estimateContextGate.open();
        QVERIFY(f.estimateEnded());
        QVERIFY(!f.center->isScanning());
        QCOMPARE(f.fullScans(), 0);
        window->show();
        QTRY_VERIFY(f.dashboard.isInView());
        QTRY_VERIFY(f.center->lastScanValue().isValid());
        window.reset();
        QVERIFY(!f.dashboard.isInView());
    }
};

QTEST_MAIN(TestDashboardWork)
#include "tst_dashboard_work.moc"
