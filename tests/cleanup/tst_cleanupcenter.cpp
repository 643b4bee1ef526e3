// The cleanup model's full scan, quick estimate, background refresh and rescan.
#include "CleanupCenterTestSupport.h"

#include <QSignalSpy>

namespace {

// Drives a CleanupCenter through overlapping work and checks which findings, selection and
// estimate it ends up with. init() builds a new ModelFixture with seeded findings for each test
// function or data row, so nothing carries over between them. The concurrent tests follow one
// pattern: close a gate, start an operation, wait until the gate reports it waiting, act on the
// model, open the gate and let the future finish. Time moves by hand through the fixture's clock,
// so delayed or repeated steps run when a test advances it. The recorded contexts and scanned
// categories show what work was really done.
class TestCleanupCenter : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> f;
    CleanupCenter &model() { return *f->center; }

    // caches: a (safe, proposed), b (likely, not proposed), c (blocked,
    // proposed), d (info only, proposed); temporary: t (proposed).
    void seed()
    {
        // The sizes use different decimal places, so a sum shows which findings went into it: 1054
        // is a, d and t, while 1084 also holds the blocked c. The 200 of b would show up at once,
        // because b is not proposed.
        f->work.set(C::caches, {finding(C::caches, "a", 1000), finding(C::caches, "b", 200, Status::likely(), false),
                                finding(C::caches, "c", 30, Status::blocked("läuft")),
                                finding(C::caches, "d", 4, Status::infoOnly("nur so"))});
        f->work.set(C::temporary, {finding(C::temporary, "t", 50)});
    }
    void scanOnce(bool interactive = true)
    {
        QVERIFY(f->finishes(model().scan(CleanupCenter::Priority::userInitiated, interactive)));
    }

private slots:
    void init()
    {
        // The fixture has to exist before seed(), which writes into its work object. Gates,
        // contexts and the clock belong to it too, so they all start afresh here.
        f = std::make_unique<ModelFixture>();
        seed();
    }
    void cleanup() { f.reset(); }

    void scanFillsCategoryByCategory()
    {
        Gate &temporary = f->work.gate(C::temporary);
        // Closed before the scan starts, so the scan is sure to stop at temporary with caches
        // already published. That makes the state between two categories observable.
        temporary.close();
        QSignalSpy estimates(&model(), &CleanupCenter::estimateChanged);
        const QFuture<void> running = model().scan(CleanupCenter::Priority::userInitiated, true);
        QTRY_COMPARE(temporary.waiting(), 1);
        QCOMPARE(model().scannedCount(), 1);
        QCOMPARE(model().scanning(), std::optional(C::temporary));
        QCOMPARE(model().items().keys(), QList<C>{C::caches});
        // Of the three proposed caches findings only a is selected: c is blocked and d is info
        // only, so neither can be selected. b can be, but is not proposed.
        QCOMPARE(model().selected(), QSet<QString>{finding(C::caches, "a", 0).id()});
        // Items and selection grow with each category, but the estimate is not announced halfway,
        // where it would be a partial sum.
        QCOMPARE(estimates.count(), 0);

        // Refused while it runs: nothing changes, no second context.
        QVERIFY(model().scan(CleanupCenter::Priority::userInitiated, true).isFinished());
        // The refused call returns a finished future, which looks like a scan that is already
        // done. The context count tells the two apart: a second scan would have built another one.
        QCOMPARE(f->work.contextCount(), 1);

        temporary.open();
        QVERIFY(f->finishes(running));
        QVERIFY(!model().isScanning());
        QCOMPARE(model().scanning(), std::nullopt);
        QCOMPARE(model().lastScan(), std::optional(f->clock.now()));
        // seed() fills two categories, yet three are counted: one with nothing seeded counts as
        // scanned too.
        QCOMPARE(model().scannedCount(), 3);
        // Blocked findings stay stored but are not shown; info-only ones count
        // into the proposal as their scanner marked them.
        QCOMPARE(model().allItems().size(), 4);
        // The estimate and the selection differ on purpose. d adds its 4 bytes here but is missing
        // from the selected items below, and the 30 of c stay out while blocked findings are
        // hidden.
        QCOMPARE(model().estimate(), std::optional<qint64>(1000 + 4 + 50));
        QCOMPARE(ids(model().selectedItems()),
                 (QSet<QString>{finding(C::caches, "a", 0).id(), finding(C::temporary, "t", 0).id()}));

        f->defaults().setValue(CleanupPrefs::showsBlockedKey, true);
        f->settle();
        QVERIFY(model().showsBlocked());
        QCOMPARE(model().allItems().size(), 5);
        // Showing blocked findings brings c in, so 1054 becomes 1084. This works without a rescan
        // because the scan had stored c all along.
        QCOMPARE(model().suggestedSize(), qint64(1000 + 30 + 4 + 50));
        // Only the switch changed: no rescan follows.
        f->clock.advanceSeconds(2);
        QCOMPARE(f->work.contextCount(), 1);
    }

    void scanRefusedWhileCleaning()
    {
        scanOnce();
        f->work.runGate.close();
        const QFuture<void> cleaning = model().clean();
        QTRY_VERIFY(model().isCleaning());
        // Taken while the clean is held at runGate, so any category the refused scan touched would
        // make the later comparison fail.
        const QList<C> before = f->work.scannedSoFar();
        QVERIFY(model().scan(CleanupCenter::Priority::userInitiated, true).isFinished());
        QVERIFY(!model().isScanning());
        QVERIFY(!model().needsScan());
        QCOMPARE(f->work.scannedSoFar(), before);
        // The clean must run to its end inside the test, as cleanup() destroys the fixture it
        // works on.
        f->work.runGate.open();
        QVERIFY(f->finishes(cleaning));
    }

    void protectedAccess_data()
    {
        QTest::addColumn<bool>("interactive");
        QTest::addColumn<bool>("access");
        QTest::addColumn<bool>("complete");
        // A scan is complete if it is interactive or if access is already there. This row has no
        // access and is still complete; the next one lacks both and is the single incomplete case.
        QTest::newRow("interactive") << true << false << true;
        QTest::newRow("background without access") << false << false << false;
        QTest::newRow("background with access") << false << true << true;
    }
    void protectedAccess()
    {
        QFETCH(bool, interactive);
        QFETCH(bool, access);
        QFETCH(bool, complete);
        f->work.fullDiskAccess = access;
        scanOnce(interactive);
        QCOMPARE(model().scannedCompletely(), complete);
        // In each recorded pair the first value is true for a full scan and false for an estimate,
        // the second tells whether protected places were included. The extra parentheses keep the
        // commas of the template arguments from splitting the macro's argument.
        QVERIFY((f->work.contexts == QList<std::pair<bool, bool>>{{true, complete}}));
    }

    void scanWithoutCategories()
    {
        // With nothing enabled a scan still runs to its end: the estimate becomes 0 instead of
        // staying unset, and lastScan is set, so the empty result counts as a real one.
        f->enable({});
        scanOnce();
        QVERIFY(model().allItems().isEmpty());
        QVERIFY(model().selected().isEmpty());
        QCOMPARE(model().scannedCount(), 0);
        QCOMPARE(model().estimate(), std::optional<qint64>(0));
        QVERIFY(model().lastScan());
    }

    void estimateCountsQuickCategoriesOnly()
    {
        f->enable({C::caches, C::browserCaches, C::privacy});
        f->work.set(C::browserCaches, {finding(C::browserCaches, "x", 7000)});
        // Before any scan or estimate there is nothing that could be outdated, so this is false
        // even though a scan is needed. The estimate below turns it true.
        QVERIFY(!model().isOutdated(300));
        QVERIFY(f->finishes(model().estimateQuickly()));
        // browserCaches and privacy are enabled but skipped. Had browserCaches been looked at, its
        // 7000 would also show in the estimate.
        QCOMPARE(f->work.scannedSoFar(), QList<C>{C::caches});
        QVERIFY((f->work.contexts == QList<std::pair<bool, bool>>{{false, false}}));
        // Only proposed findings that may be selected count.
        QCOMPARE(model().estimate(), std::optional<qint64>(1000));
        // An estimate stores nothing else, but counts as outdated.
        QVERIFY(model().allItems().isEmpty());
        QVERIFY(!model().lastScan());
        QVERIFY(model().isOutdated(300));
        QVERIFY(model().needsScan());
    }

    void scanDuringEstimateWins()
    {
        // largeFiles never enters an estimate, so only the full scan waits there.
        f->enable({C::caches, C::largeFiles});
        // Holds the estimate while it builds its context, so the scan started below overtakes it.
        // The estimate then ends first, while the scan still waits at largeFiles, and its late sum
        // of 1000 must not appear.
        f->work.estimateContextGate.close();
        const QFuture<void> estimating = model().estimateQuickly();
        QTRY_COMPARE(f->work.estimateContextGate.waiting(), 1);
        QVERIFY(model().isEstimating());
        QVERIFY(model().estimateQuickly().isFinished()); // one at a time
        Gate &large = f->work.gate(C::largeFiles);
        large.close();
        const QFuture<void> scanning = model().scan(CleanupCenter::Priority::userInitiated, true);
        QTRY_COMPARE(large.waiting(), 1);
        f->work.estimateContextGate.open();
        QVERIFY(f->finishes(estimating));
        QVERIFY(!model().isEstimating());
        // The estimate's sum was dropped: the scan sets it.
        QCOMPARE(model().estimate(), std::nullopt);
        large.open();
        QVERIFY(f->finishes(scanning));
        // The scan's own sum is a with 1000 plus the info-only d with 4. An estimate leaves d out
        // and would give 1000, so the value shows which of the two set it.
        QCOMPARE(model().estimate(), std::optional<qint64>(1004));
    }

    void needsScanAfterHalfAnHour()
    {
        QVERIFY(model().needsScan());
        scanOnce();
        QVERIFY(!model().needsScan());
        // Exactly 1800 seconds is still fresh, 1801 is not. isOutdated takes its own limit, so the
        // same age is already too old for 300 seconds.
        f->clock.advanceSeconds(1800);
        QVERIFY(!model().needsScan());
        QVERIFY(model().isOutdated(300));
        f->clock.advanceSeconds(1);
        QVERIFY(model().needsScan());
    }

    void refreshBeforeAnyScan()
    {
        // With neither a scan nor an estimate to renew, a refresh ends without building a context.
        // After an estimate it repeats the estimate, not a full scan, as the pair of two false
        // values shows.
        QVERIFY(f->finishes(model().refreshInBackground()));
        QCOMPARE(f->work.contextCount(), 0);
        QVERIFY(f->finishes(model().estimateQuickly()));
        QVERIFY(f->finishes(model().refreshInBackground()));
        QCOMPARE(f->work.contexts.size(), 2);
        QVERIFY((f->work.contexts.last() == std::make_pair(false, false)));
    }

    void refreshWaitsForRunningScan()
    {
        Gate &caches = f->work.gate(C::caches);
        caches.close();
        const QFuture<void> scanning = model().scan(CleanupCenter::Priority::userInitiated, true);
        QTRY_COMPARE(caches.waiting(), 1);
        const QFuture<void> refreshing = model().refreshInBackground();
        f->work.set(C::caches, {finding(C::caches, "new", 9)});
        caches.open();
        QVERIFY(f->finishes(scanning));
        // The refresh is still waiting: the one context belongs to the scan, and isEstimating
        // stays false until the refresh starts its own work. It would wait on for as long as the
        // clock stands still.
        QCOMPARE(f->work.contextCount(), 1);
        QVERIFY(!model().isEstimating());
        // It looks again every 0.5 s, then scans and applies.
        f->clock.advanceMs(500);
        QVERIFY(f->finishes(refreshing));
        QCOMPARE(model().items().value(C::caches).size(), 1);
        QVERIFY(model().selected().contains(finding(C::caches, "new", 0).id()));
        QCOMPARE(model().estimate(), std::optional<qint64>(9 + 50));
    }

    // The user's changes during the refresh's scan stand: a known finding
    // keeps the state it has when the result arrives, a new one follows its
    // proposal, one no longer selectable leaves the selection.
    void refreshKeepsSelectionAsItStands()
    {
        const CleanupItem a = finding(C::caches, "a", 1000), b = finding(C::caches, "b", 200, Status::likely(), false);
        const CleanupItem x = finding(C::caches, "x", 10);
        f->work.set(C::caches, {a, b, x});
        scanOnce();
        QCOMPARE(model().selected(), (QSet<QString>{a.id(), x.id(), finding(C::temporary, "t", 0).id()}));

        CleanupItem xBlocked = x;
        // The copy keeps the finding's identity and changes its status, so to the model x is a
        // known, selected finding that can no longer be selected.
        xBlocked.status = Status::blocked("läuft");
        const CleanupItem n = finding(C::caches, "n", 5), o = finding(C::caches, "o", 6, Status::safe(), false);
        f->work.set(C::caches, {a, b, xBlocked, n, o});
        Gate &caches = f->work.gate(C::caches);
        caches.close();
        const QFuture<void> refreshing = model().refreshInBackground();
        QTRY_COMPARE(caches.waiting(), 1);
        QVERIFY(model().isEstimating());
        QVERIFY(!model().isScanning());
        // Both changes come after the refresh has reached the gate, so they fall within its scan.
        // A selection remembered at the start of the refresh would bring a back and lose b.
        model().toggle(a); // deselected meanwhile
        model().set(b, true);
        caches.open();
        QVERIFY(f->finishes(refreshing));
        // a stays off although it is proposed, and b stays on although it is not. x leaves because
        // it is blocked, n enters by its proposal, and o, new but not proposed, stays out.
        QCOMPARE(model().selected(), (QSet<QString>{b.id(), n.id(), finding(C::temporary, "t", 0).id()}));
        QVERIFY(!model().isEstimating());
    }

    void refreshDropsStaleResult_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("activation") << "activate";
        QTest::newRow("deactivation") << "deactivate";
        QTest::newRow("clean") << "clean";
        QTest::newRow("full scan") << "scan";
        QTest::newRow("direct clean") << "direct";
    }
    void refreshDropsStaleResult()
    {
        QFETCH(QString, action);
        scanOnce();
        f->work.set(C::caches, {finding(C::caches, "seenByRefresh", 77)});
        Gate &caches = f->work.gate(C::caches);
        caches.close();
        const QFuture<void> refreshing = model().refreshInBackground();
        QTRY_COMPARE(caches.waiting(), 1);
        // The refresh has already picked up "seenByRefresh". From here on other scans find
        // "later", so if "seenByRefresh" is shown at the end, it can only have come from the
        // refresh.
        f->work.set(C::caches, {finding(C::caches, "later", 88)});

        QFuture<void> other;
        if (action == "activate") {
            other = model().activate(C::logs);
        } else if (action == "deactivate") {
            model().deactivate(C::temporary);
        } else if (action == "clean") {
            other = model().clean();
            // Two waiters mean that the refresh and the rescan are both held at caches, so the
            // clean is past its removal when the gate opens.
            QTRY_COMPARE(caches.waiting(), 2); // the rescan after the clean
        } else if (action == "scan") {
            other = model().scan(CleanupCenter::Priority::userInitiated, true);
            QTRY_COMPARE(caches.waiting(), 2);
        } else {
            // Cleans a category other than caches and finishes while the refresh is still held.
            // The refresh's result must go even though its own category was not touched.
            f->work.set(C::devPackages, {finding(C::devPackages, "npm", 300)});
            QVERIFY(f->finishes(model().cleanDirectly(C::devPackages)));
        }
        if (other.isValid() && action == "activate")
            QTRY_VERIFY(!model().activating().contains(C::logs));
        caches.open();
        QVERIFY(f->finishes(refreshing));
        // A default-constructed QFuture is not valid, so the deactivation and the direct clean,
        // which leave other unset, skip this wait.
        if (other.isValid()) {
            f->clock.advanceSeconds(3);
            QVERIFY(f->finishes(other));
        }
        QVERIFY(!model().isEstimating());
        const QSet<QString> shown = ids(model().items().value(C::caches));
        QVERIFY2(!shown.contains(finding(C::caches, "seenByRefresh", 0).id()), qPrintable(action));
    }

    // A direct clean removes files beside the model: a refresh whose scan
    // overlaps one would show what it removed. Before the refresh it is
    // waited for, during it (or during the refresh's wait) the result goes.
    void refreshAndDirectClean_data()
    {
        QTest::addColumn<QString>("when");
        QTest::addColumn<bool>("applied");
        QTest::newRow("before, ends during the refresh") << "before" << true;
        QTest::newRow("while the refresh waits") << "waiting" << false;
        QTest::newRow("during the refresh's scan") << "during" << false;
        QTest::newRow("after the refresh") << "after" << true;
    }
    void refreshAndDirectClean()
    {
        QFETCH(QString, when);
        QFETCH(bool, applied);
        f->enable({C::caches, C::temporary});
        f->settle();
        // The rescan that the settings change asks for runs now, not later
        // when the test moves the clock on.
        f->clock.advanceSeconds(1);
        QTRY_VERIFY(!model().isScanning());
        // A direct clean of caches removes "old" (safe), never "seenByRefresh" (likely).
        const CleanupItem old = finding(C::caches, "old", 300);
        const CleanupItem seen = finding(C::caches, "seenByRefresh", 77, Status::likely(), false);
        f->work.set(C::caches, {old});
        scanOnce();
        f->work.set(C::caches, {old, seen});
        Gate &caches = f->work.gate(C::caches);
        // The refresh looks again every 0.5 s while something runs.
        auto refreshFinishes = [&](const QFuture<void> &refreshing) {
            // qWaitFor processes events between its polls and each poll moves the clock on by 500
            // ms, so a waiting refresh gets to look again until it finishes or 20 seconds of real
            // time have passed.
            return QTest::qWaitFor([&] {
                f->clock.advanceMs(500);
                return refreshing.isFinished();
            }, 20000);
        };

        QFuture<void> refreshing;
        if (when == "before") {
            f->work.runGate.close();
            const QFuture<CleanupCenter::DirectResult> direct = model().cleanDirectly(C::caches);
            QTRY_COMPARE(f->work.runGate.waiting(), 1);
            // Closed only after the direct clean has reached runGate, so that this gate cannot
            // hold up the clean itself.
            caches.close();
            refreshing = model().refreshInBackground();
            // Lets the refresh start and meet the running direct clean before runGate opens.
            // Otherwise the clean might be over before the refresh had anything to wait for.
            f->settle();
            f->work.runGate.open();
            QVERIFY(f->finishes(direct));
            caches.open();
            QVERIFY(refreshFinishes(refreshing));
        } else if (when == "waiting") {
            // The running scan must not find "seenByRefresh" itself. The finding returns once that
            // scan has finished, so only the refresh could show it.
            f->work.set(C::caches, {old});
            caches.close();
            const QFuture<void> scanning = model().scan(CleanupCenter::Priority::userInitiated, true);
            QTRY_COMPARE(caches.waiting(), 1);
            refreshing = model().refreshInBackground();
            // This clean begins and ends while the refresh is still waiting for the scan. The
            // refresh's own scan has not started yet, but its result is dropped all the same.
            QVERIFY(f->finishes(model().cleanDirectly(C::temporary)));
            caches.open();
            QVERIFY(f->finishes(scanning));
            f->work.set(C::caches, {old, seen});
            QVERIFY(refreshFinishes(refreshing));
        } else if (when == "during") {
            caches.close();
            refreshing = model().refreshInBackground();
            QTRY_COMPARE(caches.waiting(), 1);
            QVERIFY(f->finishes(model().cleanDirectly(C::temporary)));
            caches.open();
            QVERIFY(refreshFinishes(refreshing));
        } else {
            QVERIFY(refreshFinishes(model().refreshInBackground()));
            QVERIFY(f->finishes(model().cleanDirectly(C::temporary)));
        }
        QVERIFY(!model().isEstimating());
        const QSet<QString> shown = ids(model().allItems());
        QCOMPARE(shown.contains(seen.id()), applied);
        // What the direct clean removed before the refresh looked is not shown again.
        if (when == "before")
            QVERIFY(!shown.contains(old.id()));
    }

    void refreshDropsCategoriesSwitchedOff()
    {
        scanOnce();
        f->enable({C::caches, C::trash});
        f->settle();
        QVERIFY(f->finishes(model().refreshInBackground()));
        // The first scan had stored t under temporary. Once the category is switched off, a
        // refresh must not carry its old findings over.
        QVERIFY(!model().items().contains(C::temporary));
        QCOMPARE(model().lastScan(), std::optional(f->clock.now()));
    }

    void rescanRebuildsOnlyItsCategories()
    {
        const CleanupItem a = finding(C::caches, "a", 1000), b = finding(C::caches, "b", 200, Status::likely(), false);
        const CleanupItem t = finding(C::temporary, "t", 50), u = finding(C::temporary, "u", 60, Status::safe(), false);
        f->work.set(C::caches, {a, b});
        f->work.set(C::temporary, {t, u});
        f->enable({C::caches, C::temporary});
        scanOnce();
        // These toggles turn every choice but t against its proposal: a goes off, b and u go on.
        // The rescan of caches puts a and b back to their proposals, while u in temporary keeps
        // the user's choice.
        model().toggle(a);
        model().toggle(b);
        model().toggle(u);
        QVERIFY(f->finishes(model().rescan({C::caches, C::trash})));
        QCOMPARE(model().scannedCount(), 1); // trash is not enabled
        QCOMPARE(model().selected(), (QSet<QString>{a.id(), t.id(), u.id()}));
        // The context of the earlier scan is refreshed and used again, so the list of built
        // contexts stays at one.
        QCOMPARE(f->work.refreshedContexts, 1);
        QCOMPARE(f->work.contexts.size(), 1);
    }

    void rescanWithoutScanBuildsFullContext()
    {
        // With no earlier context to reuse, the rescan builds a full one with protected places
        // included, yet scans just the category asked for. It still sets lastScan.
        QVERIFY(f->finishes(model().rescan({C::caches})));
        QVERIFY((f->work.contexts == QList<std::pair<bool, bool>>{{true, true}}));
        QCOMPARE(f->work.scannedSoFar(), QList<C>{C::caches});
        QVERIFY(model().lastScan());

        f->work.gate(C::caches).close();
        const QFuture<void> scanning = model().scan(CleanupCenter::Priority::userInitiated, true);
        QTRY_VERIFY(model().isScanning());
        // While a scan is held at the gate a rescan is refused: its future is finished at once,
        // although the caches gate is closed.
        QVERIFY(model().rescan({C::caches}).isFinished());
        f->work.gate(C::caches).open();
        QVERIFY(f->finishes(scanning));
    }
};

} // namespace

// Runs the tests with a QCoreApplication, which supplies the event loop the waits rely on without
// needing a display. The moc output is included below because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TestCleanupCenter)
#include "tst_cleanupcenter.moc"
