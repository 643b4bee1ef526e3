// The uninstall screen's searches and removals wait on files, tools and the
// administrator (the helper offer): they run off the global pool, which the
// raster painter borrows for each large fill and waits for. With one CPU a
// step waiting there for the next frame would stop that frame, and the frame
// the step.
#include "AppDetailFlows.h"
#include "MacTree.h"

#include "support/OneCpuPainter.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>

class TestUninstallWaits : public QObject
{
    Q_OBJECT

private slots:
    void stepsLeaveThePainterItsPool_data()
    {
        QTest::addColumn<bool>("removal");
        QTest::newRow("search") << false;
        // The search again right before the removal, then the removal.
        QTest::newRow("removal") << true;
    }
    void stepsLeaveThePainterItsPool()
    {
        QFETCH(bool, removal);
        MacTree tree;
        tree.activate();
        const QString url = tree.makeApp(QStringLiteral("/Applications/Jäger Notizen.app"), QStringLiteral("de.jaeger.notizen"),
                                         QStringLiteral("1.0"));
        const std::optional<InstalledApp> app = InstalledApp::fromBundle(url);
        QVERIFY(app);

        OneCpuPainter painter;
        std::atomic<bool> searching{false};
        std::atomic<bool> onShared{false};
        std::atomic<bool> framed{false};
        AppDetailFlows &flows = AppDetailFlows::shared();
        // The search waits for a frame as a step waits for the offer's answer.
        flows.setFinder([&](const InstalledApp &, const QList<InstalledApp> &) {
            onShared = OneCpuPainter::onSharedPool();
            searching = true;
            framed = painter.awaitFrame();
            return QList<Leftover>{};
        });
        auto reset = qScopeGuard([&flows] { flows.setFinder({}); });
        QSignalSpy finished(&flows, &AppDetailFlows::finished);
        QFuture<AppDetailFlows::Found> found;
        if (removal)
            QVERIFY(flows.remove(*app, AppDetailFlows::Found{}, {}, RemovalMode::trash, {*app}));
        else
            found = flows.find(*app, {*app});
        QTRY_VERIFY_WITH_TIMEOUT(searching, 60000);
        painter.paint();
        if (removal)
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(found.isFinished(), 60000);
        QVERIFY(!onShared);
        QVERIFY(framed);
        // What was shown differs from what lies there: nothing went.
        QVERIFY(QFileInfo::exists(url));
    }
};

QTEST_GUILESS_MAIN(TestUninstallWaits)
#include "tst_uninstall_waits.moc"
