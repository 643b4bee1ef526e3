// The cleanup screen's view model on the real cleanup model with canned
// scanners and a recording runner, timed by a manual clock: the scan decision
// on appearance, access granted on activation, the jumps to a category, the
// report box's dismissal, the preselection, the batch selection and the
// confirmation that covers what it showed.
#include "cleanup/CleanupCenterTestSupport.h"
#include "CleanupPrefs.h"
#include "CleanupTexts.h"
#include "CleanupViewModel.h"
#include "FullDiskAccess.h"
#include "LayoutModel.h"
#include "Preferences.h"
#include "SettingsNavigator.h"
#include "ShellActions.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace tst_cleanup_flows {

// A model over the canned work with three categories; the view model is made
// by each test, after what it needs already happened.
struct Screen : ModelFixture
{
    // The access check installed in the constructor reads this flag anew on each call, so a test
    // grants or revokes full disk access by assigning it and then telling the view model that the
    // application was activated.
    bool granted = false;
    std::unique_ptr<CleanupViewModel> vm;
    // Recreated by make() together with the view model; it records scrolls from the end of the
    // view model's construction on.
    std::unique_ptr<QSignalSpy> scrolls;

    Screen()
    {
        // The check captures this Screen and is installed process-wide, which is why the
        // destructor has to take it out again.
        FullDiskAccess::setOpenCheckForTesting([this](const QString &) { return granted; });
        enable({C::caches, C::trash, C::installers});
        // The last argument false leaves a finding unticked after a scan. So a (1 MB) and old (4
        // MB) start selected, b (2 MB) and setup.dmg (3 MB) do not, and the blocked finding cannot
        // be selected at all. The 5 MB and 10 MB in the tests below come from these sizes.
        work.set(C::caches, {finding(C::caches, QStringLiteral("a"), 1000000),
                             finding(C::caches, QStringLiteral("b"), 2000000, Status::safe(), false),
                             finding(C::caches, QStringLiteral("locked"), 5, Status::blocked(QStringLiteral("läuft")))});
        work.set(C::trash, {finding(C::trash, QStringLiteral("old"), 4000000)});
        work.set(C::installers, {finding(C::installers, QStringLiteral("setup.dmg"), 3000000, Status::likely(), false)});
        center = std::make_unique<CleanupCenter>(work.services(), clock);
    }
    ~Screen()
    {
        // The view model refers to the base fixture's center and may ask for disk access, so it
        // goes first, while both are still there. Then the check that captures this Screen is
        // cleared, or a later caller would read a destroyed object.
        vm.reset();
        FullDiskAccess::setOpenCheckForTesting({});
    }
    CleanupViewModel &make()
    {
        // The view model keeps working on the fixture's center, so whatever a test did to the
        // center before this call (a scan, a clean, a pending reveal) is the state it starts from.
        vm = std::make_unique<CleanupViewModel>(*center);
        scrolls = std::make_unique<QSignalSpy>(vm.get(), &CleanupViewModel::scrollRequested);
        return *vm;
    }
    bool scanned()
    {
        // This gives the complete scan most tests start from. scanDecisionOnAppear passes utility
        // and false instead, which leaves scannedCompletely() false.
        QFuture<void> f = center->scan(CleanupCenter::Priority::userInitiated, true);
        return finishes(f);
    }
    bool idle()
    {
        // Waits in real time with the event loop running; the manual clock does not move
        // meanwhile. It returns at once when nothing is running, so work has to be started before
        // the call. Both flags are checked, so the wait does not end while either a scan or a
        // clean is still under way.
        return QTest::qWaitFor([this] { return !center->isScanning() && !center->isCleaning(); }, 20000);
    }
    QStringList scrollTargets() const
    {
        // Each recorded signal becomes one string of its target and its number, such as
        // "trash/350", so one list comparison checks the targets, the numbers and the order.
        QStringList out;
        for (const QList<QVariant> &args : *scrolls)
            out << args.at(0).toString() + QLatin1Char('/') + QString::number(args.at(1).toInt());
        return out;
    }
    CleanupItem item(C category, const QString &name)
    {
        // Takes the first finding with this category and title. An unknown name gives a
        // default-made item instead of a failure, so names here must match those set in the canned
        // work.
        for (const CleanupItem &i : center->allItems())
            if (i.category == category && i.title == name)
                return i;
        return {};
    }
};

} // namespace tst_cleanup_flows

using namespace tst_cleanup_flows;

class TestCleanupFlows : public QObject
{
    Q_OBJECT

private slots:
    // The expected texts are German. The default locale belongs to the whole process, so
    // cleanupTestCase sets it back to C.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    // "In Einstellungen bearbeiten" opens the settings at the list of areas.
    void settingsLink()
    {
        Screen s;
        int opened = 0;
        // The hook writes to a local counter. The guard is declared after that counter and so runs
        // before it goes, and it also clears the hook when a failed check leaves the test early.
        ShellActions::shared().openSettings = [&opened] { ++opened; };
        auto reset = qScopeGuard([] { ShellActions::shared().openSettings = {}; });
        s.make().editSettings();
        QCOMPARE(opened, 1);
        const auto target = SettingsNavigator::shared().target();
        // The target is optional, so this has to hold before the lines below dereference it.
        QVERIFY(target);
        QCOMPARE(target->tab, SettingsTab::cleanup);
        QCOMPARE(target->anchor, QStringLiteral("bereiche"));
        QCOMPARE(Defaults::shared().value(SettingsNavigator::requestedTabKey).toString(), QStringLiteral("cleanup"));
        // The navigator and the stored tab are reached through shared objects, so both are cleared
        // for whatever runs next.
        SettingsNavigator::shared().setTarget(std::nullopt);
        Defaults::shared().remove(SettingsNavigator::requestedTabKey);
    }

    // The expected number is the total of scans, including the one made before the screen appears.
    // "complete" thus stays at 1 because appearing adds none, while "old" and "incomplete" go from
    // 1 to 2.
    void scanDecisionOnAppear_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("scansAfter");
        QTest::newRow("never scanned") << QStringLiteral("none") << 1;
        QTest::newRow("complete and fresh") << QStringLiteral("complete") << 1;
        QTest::newRow("complete but old") << QStringLiteral("old") << 2;
        QTest::newRow("incomplete") << QStringLiteral("incomplete") << 2;
        QTest::newRow("incomplete, still running") << QStringLiteral("running") << 1;
    }
    void scanDecisionOnAppear()
    {
        QFETCH(QString, before);
        QFETCH(int, scansAfter);
        Screen s;
        if (before == QLatin1String("complete") || before == QLatin1String("old")) {
            QVERIFY(s.scanned());
            // One second more than half an hour passes on the manual clock, which is enough for a
            // complete scan to be made again.
            if (before == QLatin1String("old"))
                s.clock.advanceSeconds(1801);
        } else if (before != QLatin1String("none")) {
            // With the Trash's gate closed the scan cannot end, so the screen appears while it is
            // still running and must not start another.
            if (before == QLatin1String("running"))
                s.work.gate(C::trash).close();
            QFuture<void> f = s.center->scan(CleanupCenter::Priority::utility, false);
            if (before == QLatin1String("incomplete"))
                QVERIFY(Screen::finishes(f));
            // Holds for both cases of this branch: the finished scan was not a complete one, and
            // the other is still held at the gate.
            QVERIFY(!s.center->scannedCompletely());
        }
        LayoutModel layout;
        s.make().appear(&layout);
        // The first comparison waits for a scan that may start a little later. After the gates
        // open and everything is idle the count is compared again, which catches a surplus scan
        // that came afterwards.
        QTRY_COMPARE(s.work.contextCount(), scansAfter);
        s.work.openAll();
        QVERIFY(s.idle());
        QCOMPARE(s.work.contextCount(), scansAfter);
        // appear() hands the screen's required width to the layout it is given.
        QCOMPARE(layout.detailWidth(), s.vm->requiredWidth());
    }

    // What triggers a scan is the change from no access to access, not the activation itself: the
    // count stays at 1 without access, goes to 2 when access comes, and stays at 2 for a further
    // activation and for the loss of access.
    void accessGrantedOnActivation()
    {
        Screen s;
        QVERIFY(s.scanned());
        CleanupViewModel &vm = s.make();
        vm.appear();
        QVERIFY(!vm.hasFullDiskAccess());
        vm.applicationActivated();
        QCOMPARE(s.work.contextCount(), 1);

        s.granted = true;
        vm.applicationActivated();
        QVERIFY(vm.hasFullDiskAccess());
        // The new scan has to end before the next activation; otherwise a count of 2 could merely
        // mean that a running scan held back another one.
        QVERIFY(s.idle());
        vm.applicationActivated();
        QVERIFY(s.idle());
        QCOMPARE(s.work.contextCount(), 2);

        s.granted = false;
        vm.applicationActivated();
        QVERIFY(!vm.hasFullDiskAccess());
        QVERIFY(s.idle());
        QCOMPARE(s.work.contextCount(), 2);
    }

    void preselection()
    {
        Screen s;
        CleanupViewModel &vm = s.make();
        // Before the first scan the list is empty and the categories are not shown, although three
        // of them are enabled.
        QCOMPARE(vm.rows()->rowCount(), 0);
        QVERIFY(!vm.showsCategories());
        QVERIFY(s.scanned());
        // From here on the tester checks the row model's own consistency, at once and whenever it
        // signals a change, and reports a violation as a test failure.
        QAbstractItemModelTester tester(vm.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Caches (a, b; the blocked one hidden), Trash (old), Installers (setup.dmg): header, rows, footer each.
        QCOMPARE(vm.rows()->rowCount(), 4 + 3 + 3);
        // Selectable are a, b, old and setup.dmg; the blocked finding counts neither here nor in
        // the sums below. Selected are a and old.
        QCOMPARE(vm.selectableCount(), 4);
        QCOMPARE(vm.selectedSelectableCount(), 2);
        CleanupRowModel *rows = vm.rows();
        const int caches = rows->rowOf(QStringLiteral("caches"));
        // rowOf() gives the section's header row, and its findings follow directly: a at +1, b at
        // +2. One of the two is ticked, hence the mixed box.
        QCOMPARE(rows->index(caches).data(CleanupRowModel::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
        QCOMPARE(rows->index(caches + 1).data(CleanupRowModel::SelectedRole).toBool(), true);
        QCOMPARE(rows->index(caches + 2).data(CleanupRowModel::SelectedRole).toBool(), false);
        QCOMPARE(rows->index(rows->rowOf(QStringLiteral("installers"))).data(CleanupRowModel::CheckStateRole).toInt(),
                 int(Qt::Unchecked));
        // 1 MB of a and 4 MB of old make the 5 MB; b and setup.dmg bring the selectable total to
        // 10 MB. The last line says "gerade eben" because the manual clock has not moved since the
        // scan.
        QCOMPARE(vm.headline(), QStringLiteral("5 MB sicher bereinigen"));
        QCOMPARE(vm.selectionLine(), QStringLiteral("2 ausgewählt · 5 MB"));
        QCOMPARE(vm.actionSubline(), QStringLiteral("5 MB endgültig"));
        QCOMPARE(vm.subline(), QStringLiteral("Zuletzt geprüft gerade eben · insgesamt 10 MB auswählbar"));
    }

    // Select all is one change of the model and touches only rows that changed.
    void selectAllInOnePass()
    {
        Screen s;
        CleanupViewModel &vm = s.make();
        QVERIFY(s.scanned());
        // Both spies start after the scan, so the counts below contain nothing of the initial
        // filling.
        QSignalSpy selections(s.center.get(), &CleanupCenter::selectedChanged);
        QSignalSpy rowsChanged(vm.rows(), &QAbstractItemModel::dataChanged);
        // Without a category setAll() covers all sections; with a key, as further down, just that
        // one.
        vm.setAll(QString(), true);
        QCOMPARE(selections.count(), 1);
        QCOMPARE(vm.selectedSelectableCount(), 4);
        // b and setup.dmg changed, and the two sections' boxes.
        int touched = 0;
        // A change signal covers a range of rows, both ends included, hence the + 1. Signalling
        // rows 0 to 2 for the caches' box and b would also touch the unchanged a, count 3 instead
        // of 2, and fail the sum of 4. The Trash adds nothing, as it was fully ticked before.
        for (const QList<QVariant> &args : rowsChanged)
            touched += args.at(1).toModelIndex().row() - args.at(0).toModelIndex().row() + 1;
        QCOMPARE(touched, 4);
        vm.setAll(QStringLiteral("caches"), false);
        // Clearing two findings of one section is again a single signal: a and b go, old and
        // setup.dmg stay, so 4 becomes 2.
        QCOMPARE(selections.count(), 2);
        QCOMPARE(vm.selectedSelectableCount(), 2);
        // A blocked row does nothing; a selectable one toggles.
        vm.toggle(-1);
        // Row a, just cleared by its section's box, is ticked again: 2 becomes 3. The signal count
        // also goes up by just one, so the toggle of row -1 before it changed nothing.
        vm.toggle(vm.rows()->rowOf(QStringLiteral("caches")) + 1);
        QCOMPARE(vm.selectedSelectableCount(), 3);
        QCOMPARE(selections.count(), 3);
        s.center->set(QSet<QString>{s.item(C::caches, QStringLiteral("a")).id()}, true);
        // a was already selected, and setting it to the state it has sends no signal.
        QCOMPARE(selections.count(), 3);
    }

    // A finding listed twice in its category: a click on either row ticks
    // both; a finding listed once changes only its own row.
    void toggleFollowsTwins()
    {
        Screen s;
        // All three start unticked. The selection is a set of identifiers and both rows named a
        // have the same one, so they cannot differ in their tick.
        s.work.set(C::caches, {finding(C::caches, QStringLiteral("a"), 1000000, Status::safe(), false),
                               finding(C::caches, QStringLiteral("b"), 2000000, Status::safe(), false),
                               finding(C::caches, QStringLiteral("a"), 1000000, Status::safe(), false)});
        CleanupViewModel &vm = s.make();
        QVERIFY(s.scanned());
        CleanupRowModel *rows = vm.rows();
        const int caches = rows->rowOf(QStringLiteral("caches"));
        // Reads the three finding rows below the header in their order: a, b, a.
        auto ticks = [&] {
            QList<bool> out;
            for (int r = caches + 1; r <= caches + 3; ++r)
                out << rows->index(r).data(CleanupRowModel::SelectedRole).toBool();
            return out;
        };
        QCOMPARE(ticks(), (QList<bool>{false, false, false}));
        vm.toggle(caches + 3);
        QCOMPARE(ticks(), (QList<bool>{true, false, true}));
        // The section counts ticked rows, not identifiers: one selected identifier shown in two
        // rows gives 2.
        QCOMPARE(rows->index(caches).data(CleanupRowModel::SelectedCountRole).toInt(), 2);
        vm.toggle(caches + 2);
        QCOMPARE(ticks(), (QList<bool>{true, true, true}));
        // This clicks the first of the twins, after the third row was clicked above, so the pair
        // is shown to follow from either side.
        vm.toggle(caches + 1);
        QCOMPARE(ticks(), (QList<bool>{false, true, false}));
        QCOMPARE(rows->index(caches).data(CleanupRowModel::SelectedCountRole).toInt(), 1);
        QCOMPARE(rows->index(caches).data(CleanupRowModel::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
        const int trash = rows->rowOf(QStringLiteral("trash"));
        vm.toggle(trash + 1);
        // old was selected by the scan, so this click clears it. The row is compared with the
        // model's set, and the caches' rows must stay as they were.
        QCOMPARE(rows->index(trash + 1).data(CleanupRowModel::SelectedRole).toBool(),
                 s.center->selected().contains(s.item(C::trash, QStringLiteral("old")).id()));
        QCOMPARE(ticks(), (QList<bool>{false, true, false}));
        QCOMPARE(vm.selectedSelectableCount(), int(s.center->selectedItems().size()));
    }

    // The rows, the boxes and the bar's texts after a select-all or a toggle
    // (told to the rows directly) are what a full look at the model gives.
    void selectionShownAsTheModelHasIt()
    {
        Screen s;
        CleanupViewModel &vm = s.make();
        QVERIFY(s.scanned());
        // Works out the expected texts, ticks and counts afresh from the center after each step
        // and compares them with what the view model shows; the step's name goes into the failure
        // message.
        auto matches = [&](const char *step) {
            const QByteArray where = QByteArray("after ") + step;
            const QList<CleanupItem> chosen = s.center->selectedItems();
            // Read anew at each call, because a later step switches the setting between two
            // selections.
            const bool permanent = CleanupPrefs::deletesPermanently();
            QVERIFY2(vm.selectionLine() == CleanupTexts::selectionLine(chosen), where.constData());
            QVERIFY2(vm.actionSubline()
                         == CleanupTexts::destinationSummary(chosen, permanent, s.center->emptiesTrashWithRun(chosen)),
                     where.constData());
            QVERIFY2(vm.canClean() == !chosen.isEmpty(), where.constData());
            CleanupRowModel *rows = vm.rows();
            int selected = 0;
            QHash<QString, int> perSection;
            for (int r = 0; r < rows->rowCount(); ++r) {
                const QModelIndex index = rows->index(r);
                // Header and footer rows have no finding and are passed over.
                const CleanupItem *item = rows->itemAt(r);
                if (!item)
                    continue;
                const bool expected = item->status.isSelectable() && s.center->selected().contains(item->id());
                QVERIFY2(index.data(CleanupRowModel::SelectedRole).toBool() == expected, where.constData());
                selected += expected;
                // Adding false still creates the section's entry with 0, so a section with nothing
                // ticked has its header checked too.
                perSection[index.data(CleanupRowModel::CategoryRole).toString()] += expected;
            }
            QVERIFY2(vm.selectedSelectableCount() == selected, where.constData());
            for (auto it = perSection.cbegin(); it != perSection.cend(); ++it) {
                const QModelIndex header = rows->index(rows->rowOf(it.key()));
                QVERIFY2(header.data(CleanupRowModel::SelectedCountRole).toInt() == it.value(), where.constData());
            }
        };
        matches("the scan");
        vm.setAll(QString(), true);
        matches("select all");
        vm.toggle(vm.rows()->rowOf(QStringLiteral("trash")) + 1);
        matches("a toggle");
        vm.setAll(QStringLiteral("caches"), false);
        matches("a section's box");
        // The setting changes before the selection does, so the texts built for the next change
        // have to use the new value. That change clears setup.dmg, the last selected finding,
        // which also covers the empty selection.
        s.defaults().setValue(QString(CleanupPrefs::deletesPermanentlyKey), true);
        vm.setAll(QStringLiteral("installers"), false);
        matches("another section's box, deleting for good");
        // From elsewhere: the rows look again.
        s.center->set(s.item(C::caches, QStringLiteral("b")), true);
        matches("a change from elsewhere");
        vm.setAll(QString(), false);
        matches("deselect all");
        QVERIFY(s.center->selected().isEmpty());
    }

    // logs is not among the enabled categories, and its closed gate holds the examination that
    // activate() starts. The jump scrolls once when the section shows and a second time after the
    // examination has ended.
    void jumpToActivatedCategory()
    {
        Screen s;
        QVERIFY(s.scanned());
        CleanupViewModel &vm = s.make();
        vm.appear();
        s.work.set(C::logs, {finding(C::logs, QStringLiteral("log"), 10)});
        s.work.gate(C::logs).close();
        s.center->activate(C::logs);
        // Shown at the first poll: the first scroll, then waiting while it is examined.
        s.clock.advanceMs(50);
        QCOMPARE(s.scrollTargets(), QStringList{QStringLiteral("logs/350")});
        s.clock.advanceMs(1000);
        // A whole second brings no second scroll while the section is still being examined.
        QCOMPARE(s.scrolls->count(), 1);
        s.work.openAll();
        QTRY_VERIFY(s.center->activating().isEmpty());
        // The next poll comes after 50 ms and the second scroll 120 ms after that, 170 ms in all:
        // not yet there at 100 ms, there at 220 ms.
        s.clock.advanceMs(100);
        QCOMPARE(s.scrolls->count(), 1);
        s.clock.advanceMs(120);
        QCOMPARE(s.scrollTargets(), (QStringList{QStringLiteral("logs/350"), QStringLiteral("logs/250")}));
    }

    void jumpWaitsTwentySecondsAtMost()
    {
        Screen s;
        // The Trash itself is not held back, but one closed gate keeps the whole first scan from
        // ending, and until then no section is shown.
        s.work.gate(C::installers).close();
        CleanupViewModel &vm = s.make();
        vm.appear(); // nothing is shown until the first scan ends
        // The scanner must really have reached the gate before the clock is moved, or the scan
        // might not yet be under way.
        QTRY_VERIFY(s.work.gate(C::installers).waiting() == 1);
        s.center->requestReveal(C::trash);
        // At one poll every 50 ms this is 399 polls; the 50 ms further down bring the 400th and
        // last one, at 20,000 ms.
        s.clock.advanceMs(19950);
        QCOMPARE(s.scrolls->count(), 0);
        // Shown at the last poll: still found.
        s.work.openAll();
        QVERIFY(s.idle());
        s.clock.advanceMs(50);
        QCOMPARE(s.scrollTargets(), QStringList{QStringLiteral("trash/350")});

        // One that never shows ends after 400 polls without scrolling.
        s.center->requestReveal(C::privacy);
        // 25,000 ms is well past the limit, and privacy is not enabled. The count also stays at 1
        // because the new request arrived before the Trash's second scroll, due 120 ms after its
        // first, and cancelled it.
        s.clock.advanceMs(25000);
        QCOMPARE(s.scrolls->count(), 1);
    }

    void secondJumpCancelsTheFirst()
    {
        Screen s;
        s.work.gate(C::installers).close();
        CleanupViewModel &vm = s.make();
        vm.appear(); // no scan yet: one starts, nothing is shown until it ends
        QTRY_VERIFY(s.work.gate(C::installers).waiting() == 1);
        // This jump is still polling when the next request comes, as the gate keeps the sections
        // from showing. Once they show, caches gets no scroll, only trash.
        s.center->requestReveal(C::caches);
        s.clock.advanceMs(500);
        s.center->requestReveal(C::trash);
        s.work.openAll();
        QVERIFY(s.idle());
        s.clock.advanceMs(50);
        QCOMPARE(s.scrollTargets(), QStringList{QStringLiteral("trash/350")});
        s.clock.advanceMs(120);
        QCOMPARE(s.scrollTargets(), (QStringList{QStringLiteral("trash/350"), QStringLiteral("trash/250")}));

        // A deactivation cancels a running jump and scrolls to the inactive block after 0.12 s.
        s.center->requestReveal(C::orphans);
        s.center->deactivate(C::installers);
        // 119 ms and then 1 ms pin the delay to exactly 120 ms.
        s.clock.advanceMs(119);
        QCOMPARE(s.scrolls->count(), 2);
        s.clock.advanceMs(1);
        QCOMPARE(s.scrollTargets().last(), QStringLiteral("weitere/350"));
        s.clock.advanceMs(25000);
        QCOMPARE(s.scrolls->count(), 3);

        // Leaving the screen cancels the deactivation scroll.
        s.center->deactivate(C::trash);
        vm.disappear();
        // The scroll would be due after 120 ms, so 500 ms without one shows that disappear()
        // stopped it.
        s.clock.advanceMs(500);
        QCOMPARE(s.scrolls->count(), 3);
    }

    // The center keeps a request made before any view model exists. appear() takes it up and, as
    // the section is already shown, scrolls without the clock having to move.
    void revealPendingAtAppearance()
    {
        Screen s;
        QVERIFY(s.scanned());
        s.center->requestReveal(C::trash);
        CleanupViewModel &vm = s.make();
        QCOMPARE(s.scrolls->count(), 0);
        vm.appear();
        QCOMPARE(s.scrollTargets(), QStringList{QStringLiteral("trash/350")});
    }

    void reportDismissesAfterTenSeconds()
    {
        Screen s;
        QVERIFY(s.scanned());
        // Without the question clean() starts the run directly, and no dialog has to be answered.
        s.defaults().setValue(QString(PrefKey::asksBeforeCleanup), false);
        CleanupViewModel &vm = s.make();
        vm.appear();
        vm.clean();
        QVERIFY(s.idle());
        QVERIFY(vm.hasReport());
        QCOMPARE(vm.reportTone(), QStringLiteral("success"));
        s.clock.advanceMs(9999);
        QVERIFY(vm.hasReport());
        // The pointer arrives 1 ms before the end and stops the countdown. When it leaves, a full
        // 10 s start again rather than the remaining 1 ms, which the 9999 ms and 1 ms below show.
        vm.setReportHovered(true);
        s.clock.advanceMs(30000);
        QVERIFY(vm.hasReport());
        vm.setReportHovered(false);
        s.clock.advanceMs(9999);
        QVERIFY(vm.hasReport());
        s.clock.advanceMs(1);
        QVERIFY(!vm.hasReport());

        // With skipped findings it stays until "OK".
        s.work.cannedReport = CleanupRunner::Report{0, 0, 0, 0, {}, {{QStringLiteral("b"), QStringLiteral("offen")}}, {}, {}, {}};
        s.center->set(s.item(C::caches, QStringLiteral("b")), true);
        vm.clean();
        QVERIFY(s.idle());
        QCOMPARE(vm.reportTone(), QStringLiteral("hint"));
        s.clock.advanceMs(60000);
        QVERIFY(vm.hasReport());
        vm.dismissReport();
        QVERIFY(!vm.hasReport());
    }

    // A newer report within the 10 s of an older one keeps its own 10 s.
    void newerReportKeepsItsOwnTime()
    {
        Screen s;
        QVERIFY(s.scanned());
        s.defaults().setValue(QString(PrefKey::asksBeforeCleanup), false);
        CleanupViewModel &vm = s.make();
        vm.appear();
        vm.clean();
        QVERIFY(s.idle());
        QVERIFY(vm.hasReport());
        // The first report's time would end at 10 s. The second comes at 6 s, so at 12 s it must
        // still be there and at 16 s, its own 10 s, it must be gone.
        s.clock.advanceMs(6000);
        s.center->set(s.item(C::caches, QStringLiteral("b")), true);
        vm.clean();
        QVERIFY(s.idle());
        // The serial tells the reports apart; that a report is shown would not say which one.
        const quint64 second = s.center->reportSerial();
        s.clock.advanceMs(6000);
        QVERIFY2(vm.hasReport() && s.center->reportSerial() == second, "the newer report was closed by the older one's timer");
        s.clock.advanceMs(4000);
        QVERIFY(!vm.hasReport());
    }

    void storedReportAtStart()
    {
        Screen s;
        QVERIFY(s.scanned());
        // The run happens before any view model exists. The one made afterwards takes over the
        // center's report, and its 10 s run even though appear() is never called.
        QFuture<void> f = s.center->clean();
        QVERIFY(Screen::finishes(f));
        QVERIFY(s.center->report());
        CleanupViewModel &vm = s.make();
        QVERIFY(vm.hasReport());
        QVERIFY(vm.reportText().startsWith(QStringLiteral("5 MB freigegeben")));
        s.clock.advanceMs(10000);
        QVERIFY(!vm.hasReport());
    }

    void confirmationStartsOnce()
    {
        Screen s;
        QVERIFY(s.scanned());
        CleanupViewModel &vm = s.make();
        vm.appear();
        QVERIFY(vm.canClean());
        vm.clean();
        QVERIFY(vm.dialog()->request());
        QCOMPARE(vm.dialog()->request()->title(), QStringLiteral("Ausgewählte Einträge bereinigen?"));
        QCOMPARE(vm.dialog()->request()->buttons(), (QStringList{QStringLiteral("Bereinigen"), QStringLiteral("Abbrechen")}));
        // Cancelling leaves the run count at 0 and does not block the next attempt; clean() then
        // opens a new dialog.
        vm.dialog()->request()->cancel();
        QVERIFY(s.idle());
        QCOMPARE(s.work.runCount(), 0);
        vm.clean();
        // Button 0 is the first in the list compared above, "Bereinigen".
        vm.dialog()->request()->choose(0);
        QVERIFY(s.idle());
        QCOMPARE(s.work.runCount(), 1);
        // Just one scroll to the top is recorded over both attempts, so the cancelled one did not
        // move the screen.
        QCOMPARE(s.scrollTargets(), QStringList{QStringLiteral("top/300")});
    }

    void askingFollowsTheSettings_data()
    {
        QTest::addColumn<QVariant>("asks");
        QTest::addColumn<QVariant>("permanent");
        QTest::addColumn<bool>("withInstallers");
        QTest::addColumn<bool>("dialog");
        // An invalid value leaves a setting unset. Asking is on by default, and deleting for good
        // asks even with the question switched off. In the rows with text, "false" therefore still
        // asks and "true" does not count as deleting for good.
        QTest::newRow("asks missing") << QVariant() << QVariant() << false << true;
        QTest::newRow("asks off, permanent on") << QVariant(false) << QVariant(true) << false << true;
        QTest::newRow("both off") << QVariant(false) << QVariant(false) << false << false;
        // Installers the run trashes and then empties are gone for good: asked.
        QTest::newRow("both off, installers vanish") << QVariant(false) << QVariant(false) << true << true;
        // Settings of the wrong type read as their default.
        QTest::newRow("asks as text") << QVariant(QStringLiteral("false")) << QVariant() << false << true;
        QTest::newRow("permanent as text") << QVariant(false) << QVariant(QStringLiteral("true")) << false << false;
    }
    void askingFollowsTheSettings()
    {
        QFETCH(QVariant, asks);
        QFETCH(QVariant, permanent);
        QFETCH(bool, withInstallers);
        QFETCH(bool, dialog);
        Screen s;
        if (asks.isValid())
            s.defaults().setValue(QString(PrefKey::asksBeforeCleanup), asks);
        if (permanent.isValid())
            s.defaults().setValue(QString(CleanupPrefs::deletesPermanentlyKey), permanent);
        QVERIFY(s.scanned());
        CleanupViewModel &vm = s.make();
        if (withInstallers) {
            s.center->set(s.item(C::installers, QStringLiteral("setup.dmg")), true);
            // 5 MB plus the 3 MB of setup.dmg: the run empties the Trash after moving the
            // installer there, so the installer counts as gone for good as well.
            QCOMPARE(vm.actionSubline(), QStringLiteral("8 MB endgültig"));
        }
        vm.clean();
        // With a dialog expected, the run waits for button 0; without one it has already been
        // started. Either way exactly one run must follow.
        QCOMPARE(vm.dialog()->request() != nullptr, dialog);
        if (dialog)
            vm.dialog()->request()->choose(0);
        QVERIFY(s.idle());
        QCOMPARE(s.work.runCount(), 1);
    }

    // What the dialog showed is what runs: a changed selection or setting
    // runs nothing and asks again.
    void confirmationCoversWhatItShowed_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("selection grew") << QStringLiteral("selection");
        QTest::newRow("permanent switched on") << QStringLiteral("permanent");
    }
    void confirmationCoversWhatItShowed()
    {
        QFETCH(QString, change);
        Screen s;
        QVERIFY(s.scanned());
        CleanupViewModel &vm = s.make();
        vm.clean();
        QVERIFY(vm.dialog()->request());
        const QString shown = vm.dialog()->request()->message();
        if (change == QLatin1String("selection"))
            s.center->set(s.item(C::installers, QStringLiteral("setup.dmg")), true);
        else
            s.defaults().setValue(QString(CleanupPrefs::deletesPermanentlyKey), true);
        // Confirms the dialog that was opened before the change. It must start no run and leave a
        // new dialog open, whose confirmation then does run.
        vm.dialog()->request()->choose(0);
        QVERIFY(s.idle());
        QCOMPARE(s.work.runCount(), 0);
        QVERIFY(vm.dialog()->request());
        // A different text is required just for the grown selection. The switched setting must
        // lead to a new question whether or not the wording changes, so comparing messages would
        // not be enough.
        if (change == QLatin1String("selection"))
            QVERIFY(vm.dialog()->request()->message() != shown);
        QCOMPARE(vm.dialog()->request()->message(), vm.confirmMessage());
        vm.dialog()->request()->choose(0);
        QVERIFY(s.idle());
        QCOMPARE(s.work.runCount(), 1);
        // a and old, plus setup.dmg where the selection grew.
        QCOMPARE(s.work.runs.first().size(), change == QLatin1String("selection") ? 3 : 2);
    }

    // A background refresh that lands while the dialog is open replaces
    // findings under the same identifiers: whatever differs from what the
    // message was made from (bytes, status, the Trash's entries) runs
    // nothing, and the dialog asks again with the new content.
    void refreshWhileAsking_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("after");
        // "Papierkorb leeren (4 KB)", then a 5 MB file lands in the Trash.
        QTest::newRow("trash got a new entry") << QStringLiteral("trash") << QStringLiteral("Papierkorb leeren (5 MB)");
        QTest::newRow("cache grew to 900 MB") << QStringLiteral("grew") << QStringLiteral("Endgültig löschen (900 MB)");
        QTest::newRow("status dropped to prüfen") << QStringLiteral("status") << QStringLiteral("Endgültig löschen (4 KB)");
        // The control case: a refresh that finds the same content must not void the confirmation.
        // It returns before the expected text is used, so that stays empty.
        QTest::newRow("nothing changed") << QStringLiteral("none") << QString();
    }
    void refreshWhileAsking()
    {
        QFETCH(QString, change);
        QFETCH(QString, after);
        Screen s;
        CleanupItem trash = finding(C::trash, QStringLiteral("Papierkorb"), 4000);
        // The Trash is one finding whose targets are its entries, so a new file changes its
        // targets and size but not its identifier.
        trash.targets = {QStringLiteral("/findings/trash/Papierkorb/alt.txt")};
        s.work.set(C::trash, {trash});
        s.work.set(C::caches, {finding(C::caches, QStringLiteral("a"), 4000)});
        s.work.set(C::installers, {});
        QVERIFY(s.scanned());
        CleanupViewModel &vm = s.make();
        vm.appear();
        vm.clean();
        QVERIFY(vm.dialog()->request());
        const QString shown = vm.dialog()->request()->message();
        QVERIFY2(shown.startsWith(QStringLiteral("Papierkorb leeren (4 KB)")), qPrintable(shown));

        if (change == QLatin1String("trash")) {
            trash.targets << QStringLiteral("/findings/trash/Papierkorb/neu.mov");
            trash.size = 5000000;
            s.work.set(C::trash, {trash});
        } else if (change == QLatin1String("grew")) {
            s.work.set(C::caches, {finding(C::caches, QStringLiteral("a"), 900000000)});
        } else if (change == QLatin1String("status")) {
            s.work.set(C::caches, {finding(C::caches, QStringLiteral("a"), 4000, Status::likely())});
        }
        // What the system-status model starts when the app becomes active again.
        QVERIFY(Screen::finishes(s.center->refreshInBackground()));
        // The refreshed finding is still selected under its identifier, so the set of selected
        // identifiers alone would not show the change.
        QVERIFY(s.center->isSelected(C::trash, trash.id()));

        vm.dialog()->request()->choose(0);
        QVERIFY(s.idle());
        if (change == QLatin1String("none")) {
            QCOMPARE(s.work.runCount(), 1);
            return;
        }
        QCOMPARE(s.work.runCount(), 0);
        QVERIFY(vm.dialog()->request());
        const QString asked = vm.dialog()->request()->message();
        QVERIFY2(asked.contains(after), qPrintable(asked));
        // A status that drops to likely leaves the sizes as they were, so there the second message
        // may read the same as the first; it still has to be asked.
        QVERIFY(asked != shown || change == QLatin1String("status"));
        vm.dialog()->request()->choose(0);
        QVERIFY(s.idle());
        QCOMPARE(s.work.runCount(), 1);
        // What runs is what the second dialog was made from.
        const QList<CleanupItem> ran = s.work.runs.first();
        // The run gets the caches first and the Trash last, which first() and last() below rely
        // on.
        QCOMPARE(ran.size(), 2);
        QCOMPARE(ran.first().category, C::caches);
        // Both entries, the old one and the one that came in while the dialog was open.
        if (change == QLatin1String("trash"))
            QCOMPARE(ran.last().targets.size(), 2);
        if (change == QLatin1String("status"))
            QCOMPARE(ran.first().status, Status::likely());
    }

    // The model compares as well, right before the run takes the findings:
    // a plan confirmed before a refresh runs nothing after it.
    void runComparesThePlan()
    {
        Screen s;
        QVERIFY(s.scanned());
        // The plan is a snapshot of a and old. The refresh then replaces old with one of 9 MB
        // instead of 4 MB under the same name, so the plan no longer matches.
        const CleanupCenter::Plan confirmed = s.center->plan();
        QCOMPARE(confirmed.entries.size(), 2);
        s.work.set(C::trash, {finding(C::trash, QStringLiteral("old"), 9000000)});
        QVERIFY(Screen::finishes(s.center->refreshInBackground()));
        QFuture<bool> refused = s.center->clean(confirmed);
        QVERIFY(Screen::finishes(refused));
        // The refusal is told through the future's result, not by a failure: false means that
        // nothing was run. A plan taken after the refresh gives true.
        QVERIFY(!refused.result());
        QCOMPARE(s.work.runCount(), 0);
        QFuture<bool> ran = s.center->clean(s.center->plan());
        QVERIFY(Screen::finishes(ran));
        QVERIFY(ran.result());
        QCOMPARE(s.work.runCount(), 1);
    }

    void inactiveCategories()
    {
        Screen s;
        CleanupViewModel &vm = s.make();
        // Listed before the first scan.
        QVERIFY(vm.hasInactive());
        // These are the categories left beside the three enabled ones, 11 everyday and 4
        // developer; the numbers have to follow when a category is added or removed.
        QCOMPARE(vm.inactiveEveryday().size() + vm.inactiveDeveloper().size(), 15);
        QCOMPARE(vm.inactiveDeveloper().size(), 4);
        const QVariantMap first = vm.inactiveEveryday().first().toMap();
        QCOMPARE(first.value(QStringLiteral("category")).toString(), QStringLiteral("temporary"));
        QCOMPARE(first.value(QStringLiteral("teaser")).toString(),
                 QStringLiteral("Temporäre Dateien, die älter sind als eingestellt und von keinem Programm geöffnet sind."));
        s.enable(CleanupCategories::all());
        // Lets the changed setting reach the view model before it is asked again.
        Screen::settle();
        QVERIFY(!vm.hasInactive());
    }
};

// The test class is defined in a .cpp file, so the code moc generates for its Q_OBJECT has to be
// included below it.
QTEST_MAIN(TestCleanupFlows)
#include "tst_cleanup_flows.moc"
