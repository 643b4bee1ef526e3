// The updates screen's view model over the real update center, whose
// collaborators are the center's own doubles on a manual clock: appearance,
// the notice's dismissal, the recent entries, the settings, the install
// confirmations and which addresses may leave the app.
#include "update-center/CenterFakes.h"

#include "AppLauncher.h"
#include "DialogRequest.h"
#include "InAppUpdateTrigger.h"
#include "LayoutModel.h"
#include "RecentRowColumns.h"
#include "RunningApps.h"
#include "UpdateRowsModel.h"
#include "UpdatesViewModel.h"
#include "Workspace.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace tst_updates_flows {

// Trust is a plain field that a test sets by hand, and asking for it only counts. A request
// therefore never grants anything, so a test can tell having asked from having been trusted.
struct Accessibility : InAppUpdateTrigger::Accessibility
{
    bool trusted = false;
    int requests = 0;
    bool isTrusted() const override { return trusted; }
    bool hasFinishedLaunching(qint64) const override { return true; }
    std::shared_ptr<InAppUpdateTrigger::Element> menuBar(qint64) const override { return {}; }
    void requestTrust() override { ++requests; }
};

// The rig of the center's tests, a view model over it, and the workspace,
// running applications and launcher the screen itself talks to.
struct Fixture
{
    // Members are destroyed from the bottom up, so the rig is declared first and goes last. The
    // view model is given plain addresses of the members above it and has to go before them.
    CenterRig rig;
    std::unique_ptr<UpdateCenter> center;
    FakeRunningApps running;
    RecordingAppLauncher launcher;
    Accessibility accessibility;
    RecordingWorkspace workspace;
    std::unique_ptr<UpdatesViewModel> model;

    // The current workspace is one static setting, so two fixtures must not live at once: the
    // second would take it over, and the first to go would clear it for both.
    Fixture() { Workspace::setCurrent(&workspace); }
    ~Fixture()
    {
        // The view model goes while the recording workspace is still current, so nothing it does
        // on its way out can meet a cleared one.
        model.reset();
        Workspace::setCurrent(nullptr);
    }

    // Passes on addresses and no ownership. The center has to exist by now, since a null one would
    // be handed on as it is; make() sees to that.
    UpdatesViewModel::Environment environment()
    {
        UpdatesViewModel::Environment env;
        env.center = center.get();
        env.defaults = rig.defaults.get();
        env.clock = &rig.clock;
        env.running = &running;
        env.launcher = &launcher;
        env.accessibility = &accessibility;
        env.processorName = QStringLiteral("Apple-Chip");
        env.macOSVersion = QStringLiteral("15.1");
        return env;
    }
    // Keeps a center that checkAll() or startWithHistory() has already made, with its results, and
    // makes one only if there is none. Calling it again replaces the view model, and the reference
    // returned earlier is then no longer valid.
    UpdatesViewModel &make()
    {
        if (!center)
            center = rig.make();
        model = std::make_unique<UpdatesViewModel>(environment());
        return *model;
    }
    // An application whose check answers with this update.
    InstalledApp answer(const QString &name, const QString &id, const std::function<void(UpdateInfo &)> &shape)
    {
        const InstalledApp app = rig.app(name, id, QStringLiteral("1.0"));
        UpdateInfo info = CenterRig::info(app, UpdateInfo::StatusKind::available, QStringLiteral("2.0"));
        // Runs after the defaults are filled in (1.0 installed, 2.0 available), so a test can
        // replace any of them, even the status. The answer is stored only afterwards, under the
        // bundle ID.
        shape(info);
        rig.fakes.answers.insert(id, info);
        rig.fakes.installed << app;
        return app;
    }
    // With a download item, start() leads to an install. The updates in these tests that have only
    // a homepage lead to their page being opened instead.
    static void installable(UpdateInfo &info)
    {
        SparkleItem item;
        item.downloadURL = QUrl(QStringLiteral("https://updates.example.com/App.zip"));
        // Copied from the update, so latestVersion must be set before this is called; answer() has
        // already set it to 2.0.
        item.shortVersion = info.latestVersion;
        info.sparkleItem = item;
    }
    // Used before make(), so that the view model finds the results when it is built. The answers
    // have to be registered first, or the check has nothing to find.
    void checkAll()
    {
        if (!center)
            center = rig.make();
        CenterRig::check(*center);
    }
    RecentUpdate recent(const InstalledApp &app, const QString &to)
    {
        RecentUpdate r;
        r.url = app.url;
        r.name = app.name;
        r.bundleID = app.bundleID;
        r.fromVersion = QStringLiteral("1.0");
        r.toVersion = to;
        // Taken from the manual clock, so that a test can move an entry past its day by advancing
        // that clock.
        r.date = rig.clock.now();
        r.method = QStringLiteral("Über Quorvel installiert");
        return r;
    }
    // Stores the history and backups, then makes the center that reads them.
    void startWithHistory(const QList<RecentUpdate> &list)
    {
        rig.defaults->setValue(QStringLiteral("updateHistory"), RecentUpdate::encode(list));
        // Each entry gets a backup of 1.0, the version recent() names as the one before, so that
        // there is something to go back to and something to discard.
        for (const RecentUpdate &r : list)
            rig.fakes.backups.insert(r.bundleID, backupOf(r.bundleID, r.url, QStringLiteral("1.0")));
        // Replaces a center made earlier, so this has to come before make(): an existing view
        // model would keep the address of the old one.
        center = rig.make();
    }
};

// Returns the names shown, in the model's order, and not the bundle IDs. Comparing the list thus
// checks the order and the contents at once.
QStringList ids(const UpdateRowsModel &model)
{
    QStringList out;
    for (const QVariantMap &row : model.rows())
        out << row.value(QStringLiteral("name")).toString();
    return out;
}

class TestUpdatesFlows : public QObject
{
    Q_OBJECT

private slots:
    void appearanceChecksOrRefreshes()
    {
        Fixture f;
        f.answer("Alpha", "com.example.alpha", [](UpdateInfo &) {});
        // Checks wait in `held` until the test finishes them, which gives it time to look at the
        // headline while the search is still running.
        f.rig.fakes.holdChecks = true;
        UpdatesViewModel &m = f.make();
        QCOMPARE(m.headline(), QStringLiteral("Noch nicht geprüft"));
        m.appear(nullptr, 500, false);
        QTRY_COMPARE(f.rig.fakes.held.size(), 1);
        QCOMPARE(m.headline(), QStringLiteral("Updates werden gesucht"));
        // A check started elsewhere and still without results: no second one.
        m.appear(nullptr, 500, false);
        QCOMPARE(f.rig.fakes.checkCalls.size(), 1);
        const auto held = f.rig.fakes.held.takeFirst();
        // The answer is delivered from another thread, so the view model can't be expected to have
        // it on return; the next line waits for it.
        CenterFakes::finishFromThread(held, {f.rig.fakes.answerFor(held.apps.first())});
        QTRY_VERIFY(!m.isChecking());
        QCOMPARE(m.headline(), QStringLiteral("1 Update verfügbar"));
        // With results: a refresh of changed applications, no full check.
        m.appear(nullptr, 500, true);
        QCOMPARE(f.rig.fakes.checkCalls.size(), 1);
    }

    void appearanceReportsItsWidth()
    {
        Fixture f;
        f.center = f.rig.make();
        UpdatesViewModel &m = f.make();
        LayoutModel layout;
        // The other tests pass no layout, so it is optional. For the same 500 the last argument
        // makes a difference of 12: 958 with it and 970 without. The second call shows that a
        // later appearance writes the width again.
        m.appear(&layout, 500, true);
        QCOMPARE(layout.detailWidth(), 958.0);
        m.appear(&layout, 500, false);
        QCOMPARE(layout.detailWidth(), 970.0);
    }

    void namesSortLikeTheFinder()
    {
        Fixture f;
        f.answer("App 10", "com.example.ten", [](UpdateInfo &i) { i.homepage = QUrl("https://ten.example"); });
        f.answer("app 2", "com.example.two", [](UpdateInfo &i) { i.homepage = QUrl("https://two.example"); });
        f.answer("Zeta", "com.example.zeta1", [](UpdateInfo &i) { i.homepage = QUrl("https://z1.example"); });
        f.answer("Bär", "com.example.baer", [](UpdateInfo &i) { i.homepage = QUrl("https://b.example"); });
        f.checkAll();
        UpdatesViewModel &m = f.make();
        // Plain character order would give "App 10", "Bär", "Zeta", "app 2", with capitals before
        // small letters. The order wanted here ignores case and compares digits as numbers, so 2
        // comes before 10.
        QCOMPARE(ids(*m.available()), (QStringList{"app 2", "App 10", "Bär", "Zeta"}));
        QCOMPARE(m.availableHeader(), QStringLiteral("Updates verfügbar (4)"));
    }

    void aStateChangeRepaintsOneRow()
    {
        Fixture f;
        const InstalledApp a = f.answer("Alpha", "com.example.alpha", Fixture::installable);
        f.answer("Beta", "com.example.beta", Fixture::installable);
        f.checkAll();
        // Without the question start() installs at once, so the test needs no dialog. It has to be
        // stored before start() is called.
        f.rig.defaults->setValue(QStringLiteral("asksBeforeUpdate"), false);
        UpdatesViewModel &m = f.make();
        // Watches the model for as long as it lives and turns any breach of the item model's
        // contract into a test failure, even one that the counts below would miss.
        QAbstractItemModelTester tester(m.available(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(m.available(), &QAbstractItemModel::modelReset);
        QSignalSpy removed(m.available(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(m.available(), &QAbstractItemModel::dataChanged);
        m.start(a.url);
        QCOMPARE(f.rig.fakes.installCalls.size(), 1);
        f.rig.fakes.installStep(UpdateInstaller::Step::downloading(500, 1000));
        QTRY_COMPARE(m.available()->row(a.url).value("stepLabel").toString(), QStringLiteral("Wird geladen …"));
        QVERIFY(changed.size() >= 1);
        // Alpha sorts before Beta and is row 0. Each signal must begin and end there, since a
        // range of 0 to 1 would repaint Beta as well.
        for (const QList<QVariant> &signal : changed) {
            QCOMPARE(signal.at(0).toModelIndex().row(), 0);
            QCOMPARE(signal.at(1).toModelIndex().row(), 0);
        }
        // A reset or a removal would also end with the right text, but a view would have to build
        // its rows again and could lose focus and position.
        QCOMPARE(resets.size(), 0);
        QCOMPARE(removed.size(), 0);
    }

    // A download reports every percent: its row is built again, and nothing
    // else, neither the header nor the counts nor the other rows; the row
    // then equals what a whole rebuild makes of it.
    void aProgressStepRebuildsOnlyItsRow()
    {
        Fixture f;
        const InstalledApp a = f.answer("Alpha", "com.example.alpha", Fixture::installable);
        f.answer("Beta", "com.example.beta", Fixture::installable);
        f.checkAll();
        f.rig.defaults->setValue(QStringLiteral("asksBeforeUpdate"), false);
        UpdatesViewModel &m = f.make();
        QSignalSpy sections(&m, &UpdatesViewModel::sectionsChanged);
        m.start(a.url);
        f.rig.fakes.installStep(UpdateInstaller::Step::downloading(300, 1000));
        f.rig.fakes.installStep(UpdateInstaller::Step::downloading(600, 1000));
        // 600 of 1000 bytes is 0.6, and the download fills only the first 0.75 of the bar, which
        // makes 0.45. The step before it would give 0.225, so the wait ends only when the second
        // has arrived.
        QTRY_COMPARE(m.available()->row(a.url).value("fraction").toDouble(), 0.6 * 0.75);
        QCOMPARE(sections.size(), 0);
        QCOMPARE(m.available()->row(a.url).value("stateKind").toString(), QStringLiteral("installing"));
        // A whole rebuild (the arrangement written again) finds nothing to change.
        QSignalSpy changed(m.available(), &QAbstractItemModel::dataChanged);
        // Two writes, so that the arrangement really changes and still ends at "byName", where it
        // began. Any row left different by the progress steps would show up as a dataChanged.
        f.rig.defaults->setValue(QStringLiteral("updatesArrangement"), QStringLiteral("byKind"));
        f.rig.defaults->setValue(QStringLiteral("updatesArrangement"), QStringLiteral("byName"));
        QCOMPARE(changed.size(), 0);
        // The arrangement may well have changed the sections, so counting starts again here and
        // covers only the end of the run and the reset.
        sections.clear();
        // The end of the run and the reset: the row follows.
        f.rig.fakes.finishInstall(UpdateInstaller::Outcome::failed(QStringLiteral("Kaputt"), false));
        QTRY_COMPARE(m.available()->row(a.url).value("stateKind").toString(), QStringLiteral("failed"));
        m.resetState(a.url);
        QCOMPARE(m.available()->row(a.url).value("stateKind").toString(), QStringLiteral("idle"));
        QCOMPARE(sections.size(), 0);
    }

    void asksBeforeUpdate_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("asks");
        // An invalid QVariant stands for a setting that was never stored.
        QTest::newRow("missing") << QVariant() << true;
        QTest::newRow("true") << QVariant(true) << true;
        QTest::newRow("false") << QVariant(false) << false;
        // Only a real boolean false turns the question off. The text "false" is the wrong type and
        // reads as the default, which is to ask.
        QTest::newRow("text false") << QVariant(QStringLiteral("false")) << true;
    }
    void asksBeforeUpdate()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, asks);
        Fixture f;
        const InstalledApp a = f.answer("Alpha", "com.example.alpha", Fixture::installable);
        const InstalledApp w = f.answer("Web", "com.example.web", [](UpdateInfo &i) { i.homepage = QUrl("https://w.example"); });
        f.checkAll();
        f.rig.defaults->setValue(QStringLiteral("asksBeforeUpdate"), stored);
        UpdatesViewModel &m = f.make();
        m.start(a.url);
        QCOMPARE(m.confirming().isEmpty(), !asks);
        QCOMPARE(m.dialog()->isOpen(), asks);
        // While the question is open nothing may have started; without a question the install has
        // begun by the time start() returns.
        QCOMPARE(f.rig.fakes.installCalls.size(), asks ? 0 : 1);
        if (asks) {
            QCOMPARE(m.dialog()->request()->title(), QStringLiteral("„Alpha“ auf 2.0 aktualisieren?"));
            m.dialog()->request()->choose(0);
            // The list has one bool for each install started, so this checks both that there was
            // exactly one and what it was called with.
            QCOMPARE(f.rig.fakes.installCalls, QList<bool>{false});
            QVERIFY(m.confirming().isEmpty());
            QVERIFY(!m.dialog()->isOpen());
        }
        // A website never asks.
        m.start(w.url);
        QVERIFY(!m.dialog()->isOpen());
        QCOMPARE(f.rig.fakes.opened, QList<QUrl>{QUrl("https://w.example")});
    }

    // The run found another version in the download than the one agreed to:
    // the row says so, and trying again asks about the version found.
    void anotherVersionFoundIsAskedAbout()
    {
        Fixture f;
        const InstalledApp a = f.answer("Alpha", "com.example.alpha", Fixture::installable);
        f.checkAll();
        UpdatesViewModel &m = f.make();
        m.start(a.url);
        QCOMPARE(m.dialog()->request()->title(), QStringLiteral("„Alpha“ auf 2.0 aktualisieren?"));
        m.dialog()->request()->choose(0);
        UpdateInstaller::Outcome other = UpdateInstaller::Outcome::failed(
            QStringLiteral("Das geladene Update enthält Version 3.0, nicht 2.0 wie angekündigt – es wurde nichts ersetzt."), false);
        // The version found travels as a value of its own beside the message, which is meant for
        // reading.
        other.foundVersion = QStringLiteral("3.0");
        f.rig.fakes.finishInstall(other);
        QTRY_COMPARE(m.available()->row(a.url).value("stateKind").toString(), QStringLiteral("failed"));
        m.retry(a.url);
        QVERIFY(m.dialog()->isOpen());
        QCOMPARE(m.dialog()->request()->title(), QStringLiteral("„Alpha“ auf 3.0 aktualisieren?"));
        // Trying again has only opened the question, so the count is still 1 from the first run.
        // It reaches 2 once the new version has been agreed to.
        QCOMPARE(f.rig.fakes.installCalls.size(), 1);
        m.dialog()->request()->choose(0);
        QCOMPARE(f.rig.fakes.installCalls.size(), 2);
    }

    void escapeStartsNothing()
    {
        Fixture f;
        const InstalledApp a = f.answer("Alpha", "com.example.alpha", Fixture::installable);
        f.checkAll();
        UpdatesViewModel &m = f.make();
        m.start(a.url);
        QVERIFY(m.dialog()->isOpen());
        m.dialog()->request()->cancel();
        QVERIFY(m.confirming().isEmpty());
        QVERIFY(!m.dialog()->isOpen());
        // The question about installing without the check keeps its application in overriding(),
        // apart from confirming(), so cancelling has to clear each of them.
        m.askOverride(a.url);
        QCOMPARE(m.overriding(), a.url);
        QCOMPARE(m.dialog()->request()->title(), QStringLiteral("„Alpha“ ohne Prüfung installieren?"));
        m.dialog()->request()->cancel();
        QVERIFY(m.overriding().isEmpty());
        QVERIFY(f.rig.fakes.installCalls.isEmpty());
    }

    void theConfirmationFollowsTheRunningApp()
    {
        Fixture f;
        const InstalledApp a = f.answer("Alpha", "com.example.alpha", Fixture::installable);
        f.checkAll();
        UpdatesViewModel &m = f.make();
        m.start(a.url);
        // Checked before the application runs, so that the sentence found later is known to come
        // from the change and not to have been there from the start.
        QVERIFY(!m.dialog()->request()->message().endsWith(QStringLiteral(" Die App wird dafür beendet.")));
        QVERIFY(f.running.isObserving());
        RunningApp running;
        running.pid = 4242;
        running.bundleID = a.bundleID;
        running.bundlePath = a.url;
        running.name = a.name;
        // Both the bundle ID and the path match Alpha's. The list changes while the dialog is
        // open, and its text has to follow without the question being asked anew.
        f.running.setApps({running});
        QTRY_VERIFY(m.dialog()->request()->message().endsWith(QStringLiteral(" Die App wird dafür beendet.")));
        QVERIFY(!m.confirming().isEmpty()); // the fresher text is no answer
        m.dialog()->request()->choose(0);
        QCOMPARE(f.rig.fakes.installCalls.size(), 1);
        // Running applications are observed only while the question is open; the answer ends it.
        QVERIFY(!f.running.isObserving());
    }

    void retryResetsThenActs()
    {
        Fixture f;
        const InstalledApp a = f.answer("Alpha", "com.example.alpha", Fixture::installable);
        f.checkAll();
        f.rig.defaults->setValue(QStringLiteral("asksBeforeUpdate"), false);
        UpdatesViewModel &m = f.make();
        m.start(a.url);
        // The last argument allows the install without the check: with true the row offers
        // canOverride, as the lines below verify.
        f.rig.fakes.finishInstall(UpdateInstaller::Outcome::failed(QStringLiteral("Signatur ungültig."), true));
        QTRY_COMPARE(m.available()->row(a.url).value("stateKind").toString(), QStringLiteral("failed"));
        QVERIFY(m.available()->row(a.url).value("canOverride").toBool());
        m.askOverride(a.url);
        QVERIFY(m.dialog()->request()->message().startsWith(QStringLiteral("Grund: Signatur ungültig.\n\n")));
        m.dialog()->request()->cancel();
        m.retry(a.url);
        // One call from the first start and one from the retry. The override that was cancelled
        // added none, and the retry is called just like an ordinary install.
        QCOMPARE(f.rig.fakes.installCalls, (QList<bool>{false, false}));
        QCOMPARE(m.available()->row(a.url).value("stateKind").toString(), QStringLiteral("installing"));
        QVERIFY(!m.available()->row(a.url).value("canOverride").toBool());
    }

    void allDoneSavesOnce()
    {
        Fixture f;
        const InstalledApp a = f.rig.app("Alpha", "com.example.alpha", "2.0");
        const InstalledApp b = f.rig.app("Beta", "com.example.beta", "2.0");
        const InstalledApp c = f.rig.app("Gamma", "com.example.gamma", "2.0");
        f.startWithHistory({f.recent(a, "2.0"), f.recent(b, "2.0"), f.recent(c, "2.0")});
        UpdatesViewModel &m = f.make();
        QCOMPARE(m.recent()->count(), 3);
        QCOMPARE(m.recentTitle(), QStringLiteral("Gerade aktualisiert (3)"));
        QVERIFY(m.recentHasPrevious());
        // Made after the history was stored and the view model built, so it counts only what the
        // dismissal writes.
        QSignalSpy saves(f.rig.defaults.get(), &Defaults::changed);
        m.dismissAllRecent();
        QCOMPARE(m.recent()->count(), 0);
        // Three entries go in one write. Saving after each would count 3 and announce
        // half-finished lists in between.
        QCOMPARE(saves.count(), 1);
        QCOMPARE(saves.first().first().toString(), QStringLiteral("updateHistory"));
        QCOMPARE(f.rig.fakes.discarded.size(), 3);
    }

    void aRestoreInFlightKeepsItsBackup()
    {
        Fixture f;
        const InstalledApp a = f.rig.app("Alpha", "com.example.alpha", "2.0");
        const InstalledApp b = f.rig.app("Beta", "com.example.beta", "2.0");
        f.startWithHistory({f.recent(a, "2.0"), f.recent(b, "2.0")});
        // The restore ends only when the test gives this promise a result, so everything until
        // then happens with the restore in flight.
        f.rig.fakes.restorePromise = std::make_shared<QPromise<std::optional<QString>>>();
        f.rig.fakes.restorePromise->start();
        UpdatesViewModel &m = f.make();
        m.askRestore(a.bundleID + "@2.0");
        QCOMPARE(m.dialog()->request()->title(), QStringLiteral("„Alpha“ auf Version 1.0 zurücksetzen?"));
        m.dialog()->request()->choose(0);
        QTRY_VERIFY(f.center->restoring().contains(a.bundleID));
        // The center's state and the row are waited for separately, because the row must have lost
        // its dismissal before the next step relies on it.
        QTRY_VERIFY(!m.recent()->row(a.bundleID + "@2.0").value("columns").value<RecentRowColumns>().canDismiss);

        m.dismissAllRecent();
        // Comparing the whole list shows both that Beta's backup went and that Alpha's, which the
        // restore is still reading from, did not.
        QCOMPARE(f.rig.fakes.discarded, QList<QString>{b.bundleID});
        QCOMPARE(m.recent()->count(), 1);
        // Past its day: the expiry passes it over too.
        f.rig.clock.advanceSeconds(86400 + 60);
        f.center->refreshRecentUpdates();
        QCOMPARE(f.rig.fakes.discarded, QList<QString>{b.bundleID});
        QCOMPARE(f.center->recentUpdates().size(), 1);

        // An empty optional means there is no error to report, so the restore counts as done and
        // its entry leaves the list.
        f.rig.fakes.restorePromise->addResult(std::optional<QString>());
        f.rig.fakes.restorePromise->finish();
        QTRY_VERIFY(f.center->restoring().isEmpty());
        QVERIFY(f.rig.fakes.restored.contains(a.bundleID));
        QCOMPARE(m.recent()->count(), 0);
    }

    void noticeFades()
    {
        Fixture f;
        UpdatesViewModel &m = f.make();
        f.center->setRestoreNotice(Notice{QStringLiteral("Zurück auf 1.0"), true});
        QVERIFY(m.hasNotice());
        // The wait is 8 seconds: after 7 the notice must still be there, and one more takes it
        // away.
        f.rig.advance(7);
        QVERIFY(m.hasNotice());
        f.rig.advance(1);
        QTRY_VERIFY(!m.hasNotice());

        // Held while the pointer rests on it; the full wait again when it leaves.
        f.center->setRestoreNotice(Notice{QStringLiteral("Zweite"), true});
        m.setNoticeHovered(true);
        f.rig.advance(20);
        QVERIFY(m.hasNotice());
        // The 20 seconds under the pointer don't count. Leaving starts a new wait of 8, so the
        // notice is still there after 7.
        m.setNoticeHovered(false);
        f.rig.advance(7);
        QVERIFY(m.hasNotice());
        f.rig.advance(1);
        QTRY_VERIFY(!m.hasNotice());

        // A newer notice survives the wait of the one before.
        f.center->setRestoreNotice(Notice{QStringLiteral("Erste"), true});
        f.rig.advance(5);
        f.center->setRestoreNotice(Notice{QStringLiteral("Neuere"), true});
        // 5 and 4 make 9 seconds since the first notice, past its 8, but only 4 since the newer
        // one. A wait left over from the first would have removed the newer one after 3.
        f.rig.advance(4);
        QCOMPARE(m.noticeText(), QStringLiteral("Neuere"));

        // A failed one stays until "OK".
        f.center->setRestoreNotice(Notice{QStringLiteral("Fehlgeschlagen"), false});
        f.rig.advance(30);
        QCOMPARE(m.noticeText(), QStringLiteral("Fehlgeschlagen"));
        m.dismissNotice();
        QVERIFY(!m.hasNotice());
    }

    void groupStatesSurviveARelaunch()
    {
        Fixture f;
        UpdatesViewModel &m = f.make();
        QVERIFY(m.showsManaged());
        QVERIFY(!m.showsUnconfirmed());
        QVERIFY(!m.showsUpToDate());
        QVERIFY(!m.showsUnknown());
        m.toggleGroup(QStringLiteral("upToDate"));
        m.toggleGroup(QStringLiteral("managed"));
        const QString file = f.rig.defaults->file();
        // Taken down in order of use: the view model holds addresses of the center and the
        // settings, so it goes first, and the center goes before the settings are replaced. The
        // new settings read the same file, and make() builds a new center because there is none.
        f.model.reset();
        f.center.reset();
        f.rig.defaults = std::make_unique<Defaults>(file);
        UpdatesViewModel &again = f.make();
        QVERIFY(again.showsUpToDate());
        QVERIFY(!again.showsManaged());
        QVERIFY(!again.showsUnknown());
    }

    void badSettingsReadAsDefaults()
    {
        Fixture f;
        f.answer("Alpha", "com.example.alpha", Fixture::installable);
        f.checkAll();
        // One bad value of each sort: text and a number where a boolean belongs, an arrangement
        // that doesn't exist, and a number where text belongs. Each has to read as its default.
        f.rig.defaults->setValue(QStringLiteral("updatesShowsManaged"), QStringLiteral("nein"));
        f.rig.defaults->setValue(QStringLiteral("updatesShowsUnknown"), qint64(1));
        f.rig.defaults->setValue(QStringLiteral("updatesArrangement"), QStringLiteral("byColour"));
        f.rig.defaults->setValue(QStringLiteral("updatesKindFilter"), qint64(3));
        UpdatesViewModel &m = f.make();
        QVERIFY(m.showsManaged());
        QVERIFY(!m.showsUnknown());
        QCOMPARE(m.arrangement(), QStringLiteral("byName"));
        QCOMPARE(m.kindFilter(), QStringLiteral("all"));
        QCOMPARE(m.available()->count(), 1);
        // An unknown kind keeps nothing and offers "Alle zeigen"; nothing is rewritten.
        f.rig.defaults->setValue(QStringLiteral("updatesKindFilter"), QStringLiteral("teleport"));
        // Text is the right type here, so unlike the number above it is kept as the filter, even
        // though no kind has that name.
        QCOMPARE(m.kindFilter(), QStringLiteral("teleport"));
        QVERIFY(m.filterHidesAll());
        // The header counts the updates before the filter, so it still says 1 while the list shows
        // none.
        QCOMPARE(m.availableHeader(), QStringLiteral("Updates verfügbar (1)"));
        QCOMPARE(f.rig.defaults->value("updatesShowsManaged"), QVariant(QStringLiteral("nein")));
        QCOMPARE(f.rig.defaults->value("updatesArrangement"), QVariant(QStringLiteral("byColour")));
        m.setKindFilter(QStringLiteral("all"));
        QVERIFY(!m.filterHidesAll());
    }

    void byKindCardsAndEntries()
    {
        Fixture f;
        f.answer("Alpha", "com.example.alpha", Fixture::installable);
        f.answer("Web", "com.example.web", [](UpdateInfo &i) { i.homepage = QUrl("https://w.example"); });
        // With neither a download nor a homepage this update belongs to no kind that gets a card.
        // It counts only under "Alle Arten", which is why 3 stands above two entries of 1.
        f.answer("Nothing", "com.example.none", [](UpdateInfo &) {});
        f.checkAll();
        UpdatesViewModel &m = f.make();
        m.setArrangement(QStringLiteral("byKind"));
        QStringList titles;
        for (const QVariant &card : m.kindCards())
            titles << card.toMap().value("title").toString();
        QCOMPARE(titles, (QStringList{"Direkt installieren (1)", "Download-Seite (1)"}));
        QStringList entries;
        for (const QVariant &e : m.kindEntries())
            entries << e.toMap().value("title").toString();
        QCOMPARE(entries, (QStringList{"Alle Arten (3)", "Direkt installieren (1)", "Download-Seite (1)"}));
        m.setKindFilter(QStringLiteral("website"));
        QCOMPARE(m.kindCards().size(), 1);
        // The filter narrows the cards but not the counts, so the other kinds keep their numbers
        // while one is chosen.
        QCOMPARE(m.count(QStringLiteral("install")), 1);
    }

    // "App öffnen" on an up-to-date row and on a recently updated one: an app
    // that starts says nothing; one that cannot start has the notice say
    // why, with the launcher's reason.
    void openAppTellsWhyItDidNotStart_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("error");
        QTest::newRow("up-to-date row, started") << "upToDate" << "";
        QTest::newRow("up-to-date row, not for this machine") << "upToDate" << "Das Programm läuft nicht auf diesem Rechner.";
        QTest::newRow("recent row, program missing") << "recent" << "Die Programmdatei fehlt.";
    }
    void openAppTellsWhyItDidNotStart()
    {
        QFETCH(QString, from);
        QFETCH(QString, error);
        Fixture f;
        QStringList told;
        Workspace::setFailureReporter([&told](const QString &message) { told << message; });
        // The reporter is shared by the whole process and writes to a local list. Declared after
        // that list, the guard runs before it is destroyed, even when a failed comparison returns
        // early.
        auto unset = qScopeGuard([] { Workspace::setFailureReporter({}); });
        const InstalledApp app = f.answer("Grüße Über", "com.example.gruesse", [](UpdateInfo &i) {
            i.status = UpdateInfo::Status::of(UpdateInfo::StatusKind::upToDate);
        });
        // Has to come before checkAll(), because it makes a new center; the check then runs on
        // that one.
        if (from == QLatin1String("recent"))
            f.startWithHistory({f.recent(app, QStringLiteral("2.0"))});
        f.checkAll();
        // A start that works gives a process ID and no text, one that fails gives no ID and the
        // reason. The reason is held by reference, which is enough because the launcher is gone
        // before the test's data.
        f.launcher.answer = [&error](const RecordingAppLauncher::Request &) {
            return error.isEmpty() ? AppLauncher::Result{4711, {}} : AppLauncher::Result{std::nullopt, error};
        };
        UpdatesViewModel &m = f.make();
        if (from == QLatin1String("upToDate"))
            m.trailingAction(QStringLiteral("upToDate"), app.url);
        else
            m.openApp(app.url);
        QCOMPARE(f.launcher.requests().size(), 1);
        QCOMPARE(f.launcher.requests().first().bundlePath, app.url);
        // The whole list is compared, so a start that worked must have said nothing, and one that
        // failed must have said it exactly once.
        QCOMPARE(told, error.isEmpty() ? QStringList() : QStringList{"„Grüße Über“ ließ sich nicht öffnen. " + error});
    }

    void theHintNeedsAnUntrustedInAppUpdate()
    {
        Fixture f;
        f.answer("Alpha", "com.example.alpha", [](UpdateInfo &i) {
            i.mechanism = UpdateMechanism::of(UpdateMechanism::Kind::squirrel);
        });
        f.checkAll();
        UpdatesViewModel &m = f.make();
        QVERIFY(m.showsAccessibilityHint());
        m.requestAccessibility();
        QCOMPARE(f.accessibility.requests, 1);
        // Asking alone doesn't settle it: trust is still missing, so the hint stays.
        QVERIFY(m.showsAccessibilityHint());
        f.accessibility.trusted = true;
        // Trust is granted outside the application and this double announces no change, so it is
        // read again when the application becomes active.
        m.becameActive();
        QVERIFY(!m.showsAccessibilityHint());
    }

    void onlyWebAddressesLeaveTheApp_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("file") << "file:///Users/t/evil.command";
        QTest::newRow("javascript") << "javascript:alert(1)";
        QTest::newRow("smb") << "smb://attacker.example/share/App.dmg";
    }
    void onlyWebAddressesLeaveTheApp()
    {
        QFETCH(QString, address);
        Fixture f;
        const QUrl url(address);
        const InstalledApp web = f.answer("Web", "com.example.web", [&](UpdateInfo &i) { i.homepage = url; });
        const InstalledApp managed = f.rig.app("Managed", "com.example.managed", "1.0");
        // The same address goes into the direct download, the download page and the release notes,
        // so that no field can let through what another one holds back.
        UpdateInfo m1 = CenterRig::info(managed, UpdateInfo::StatusKind::managedByApp, QStringLiteral("2.0"));
        m1.mechanism = UpdateMechanism::of(UpdateMechanism::Kind::ownUpdater);
        m1.directDownload = url;
        m1.downloadPage = url;
        m1.releaseNotesURL = url;
        f.rig.fakes.answers.insert(managed.bundleID, m1);
        f.rig.fakes.installed << managed;
        f.checkAll();
        UpdatesViewModel &m = f.make();
        m.start(web.url);
        m.openDirectDownload(managed.url);
        m.openDownloadPage(managed.url);
        m.openAddress(address);
        // There are two ways out, through the center and through the workspace, and both have to
        // stay unused.
        QVERIFY(f.rig.fakes.opened.isEmpty());
        QVERIFY(f.workspace.opened().isEmpty());
        // The refused start leaves no trace on the row either: it neither runs nor fails.
        QVERIFY(f.center->state(managed.url).kind == RowState::Kind::idle);
        // Nothing offers what cannot be opened.
        QCOMPARE(m.managed()->row(managed.url).value("middleKind").toString(), QString());
        // The update itself is still listed; it only loses its button and its address.
        QCOMPARE(m.available()->count(), 1);
        QCOMPARE(m.available()->row(web.url).value("hasAction").toBool(), false);
        QCOMPARE(m.available()->row(web.url).value("homepage").toString(), QString());
    }
};

} // namespace tst_updates_flows

// The class sits in a namespace and is named in full here. It is declared in a source file, so its
// moc output has to be included below for the test to link.
QTEST_MAIN(tst_updates_flows::TestUpdatesFlows)
#include "tst_updates_flows.moc"
