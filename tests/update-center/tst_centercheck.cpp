// Checking all applications, outside updates, the schedule and the change
// detection.
#include "CenterFakes.h"

#include <QtTest>

namespace {

using Kind = UpdateInfo::StatusKind;

namespace {

QStringList names(const QList<UpdateInfo> &list)
{
    QStringList out;
    for (const UpdateInfo &i : list)
        out << i.app.name;
    return out;
}

// A call counts as full when it names any number of applications but one, so an empty list counts
// as full too. The schedule test relies on that, since it installs nothing.
int fullChecks(const CenterFakes &f)
{
    return int(std::count_if(f.checkCalls.cbegin(), f.checkCalls.cend(), [](const auto &c) { return c.size() != 1; }));
}

// A check of all applications with just one installed lands here as well. Tests with a single
// application therefore compare the count before and after.
int rechecks(const CenterFakes &f)
{
    return int(f.checkCalls.size()) - fullChecks(f);
}

} // namespace

// The test functions each build their own rig and center, so no list, clock or saved value of a
// rig carries over to the next one. The functions ending in _data supply the rows for the test of
// the same name.
class TestCenterCheck : public QObject
{
    Q_OBJECT

private slots:
    // Follows one held check through streaming, replacing, finishing and a late answer. The
    // expected order ignores case and compares numbers by value: "app 9" comes before "App 10",
    // where a plain text comparison would put "App 10" first.
    void answersStreamInByNameAndLateOnesAreDropped()
    {
        CenterRig rig;
        const InstalledApp zeta = rig.app("Zeta", "com.zeta", "1");
        const InstalledApp app10 = rig.app("App 10", "com.app10", "1");
        const InstalledApp app9 = rig.app("app 9", "com.app9", "1");
        const InstalledApp beta = rig.app("Beta", "com.beta", "1");
        rig.fakes.installed = {app10, app9, beta, zeta};
        rig.fakes.holdChecks = true;
        auto center = rig.make();
        QSignalSpy counted(center.get(), &UpdateCenter::checkedCountChanged);

        bool finished = false;
        center->check([&] { finished = true; });
        // The checker is reached only after the scan has been delivered, so the event loop has to
        // run before the held check shows up.
        QTRY_COMPARE(rig.fakes.held.size(), 1);
        QVERIFY(center->isChecking());
        QCOMPARE(center->totalCount(), 4);

        // A second check while one runs changes nothing.
        bool second = false;
        center->check([&] { second = true; });
        // Tested without running the event loop: the second callback has to come within the call
        // itself, not when the running check ends.
        QVERIFY(second);
        QCOMPARE(rig.fakes.held.size(), 1);

        // A copy, so its callback can still be called after the check has finished.
        const CenterFakes::HeldCheck held = rig.fakes.held.first();
        // The answers come from another thread and out of order. The center has to take them over
        // in its own thread, which is why the count below is waited for although the thread has
        // already ended.
        std::unique_ptr<QThread> answering(QThread::create([&] {
            for (const InstalledApp &a : {zeta, app10, app9, beta})
                held.onResult(rig.fakes.answerFor(a));
        }));
        answering->start();
        answering->wait();
        QTRY_COMPARE(center->checkedCount(), 4);
        QCOMPARE(names(center->results()), (QStringList{"app 9", "App 10", "Beta", "Zeta"}));

        // An answer for a listed application replaces it in place.
        UpdateInfo again = rig.fakes.answerFor(beta);
        again.status = UpdateInfo::Status::of(Kind::available);
        again.latestVersion = "2";
        held.onResult(again);
        // The count goes by answers, not by applications: the repeated answer for Beta makes it 5
        // with a total of 4.
        QTRY_COMPARE(center->checkedCount(), 5);
        // Beta is still third, after "app 9" and "App 10", so the index also proves that the row
        // has not moved.
        QCOMPARE(center->results().at(2).status.kind, Kind::available);

        QList<UpdateInfo> all;
        for (const InstalledApp &a : {app9, app10, beta})
            all << rig.fakes.answerFor(a); // Zeta left out by the checker
        // The final list replaces the streamed one. Zeta has a row from its streamed answer, but
        // it is missing here and so has to disappear.
        CenterFakes::finishFromThread(held, all);
        QTRY_VERIFY(finished);
        QVERIFY(!center->isChecking());
        QCOMPARE(names(center->results()), (QStringList{"app 9", "App 10", "Beta"}));
        // The exact comparison works because the manual clock stands still unless the test moves
        // it.
        QCOMPARE(center->lastCheck(), std::optional(rig.clock.now()));
        QCOMPARE(rig.defaults->value("lastUpdateCheck").toDateTime(), rig.clock.now());

        // Late answers are dropped.
        const int count = center->checkedCount();
        held.onResult(rig.fakes.answerFor(zeta));
        // Gives a queued delivery the chance to arrive. Without it the comparisons below could
        // pass just because the answer had not been handled yet.
        QCoreApplication::processEvents();
        QCOMPARE(center->checkedCount(), count);
        QCOMPARE(names(center->results()), (QStringList{"app 9", "App 10", "Beta"}));
    }

    // A second check keeps the row of A, which is being watched after its download page was
    // opened, and drops the finished failure of B.
    void checkKeepsOnlyRunningRowStates()
    {
        CenterRig rig;
        const InstalledApp a = rig.app("A", "com.a", "1");
        const InstalledApp b = rig.app("B", "com.b", "1");
        rig.fakes.installed = {a, b};
        auto center = rig.make();
        CenterRig::check(*center);
        UpdateInfo ia = CenterRig::info(a, Kind::available, "2");
        ia.homepage = QUrl("https://a.example/");
        center->openDownloadPage(ia);
        // Set before checkInApp(), because the trigger answers at once with whatever stands here.
        rig.fakes.triggerOutcome = {InAppUpdateTrigger::OutcomeKind::failed, "„B“ ließ sich nicht öffnen."};
        center->checkInApp(CenterRig::info(b, Kind::managedByApp));
        QCOMPARE(center->state(b.url), RowState::failed("„B“ ließ sich nicht öffnen."));
        CenterRig::check(*center);
        QCOMPARE(center->state(a.url).kind, RowState::Kind::watching);
        // Looks for the key itself, so the entry has to be gone and not merely reset.
        QVERIFY(!center->states().contains(b.url));
    }

    // Each row pairs a saved {version, build} with what the bundle says now. `from` is the old
    // version expected in the record, and an empty one means that no update may be recorded.
    void detection_data()
    {
        QTest::addColumn<QStringList>("old");  // snapshot pair, empty list: no entry
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<bool>("alreadyRecent");
        QTest::addColumn<bool>("problem");
        QTest::addColumn<QString>("from"); // "" not recorded
        // The version decides before the build: 2.0 to 1.9 is a step back, although the build
        // rises from 200 to 300.
        QTest::newRow("lower version, higher build") << QStringList{"2.0", "200"} << "1.9" << "300" << false << false << "";
        QTest::newRow("same version, higher build") << QStringList{"2.0", "200"} << "2.0" << "201" << false << false << "2.0";
        // Without any version the build alone decides, 5 to 6 here, and a dash stands in for the
        // missing old version.
        QTest::newRow("no versions, build raised") << QStringList{"", "5"} << "" << "6" << false << false << "–";
        QTest::newRow("unchanged, empty build") << QStringList{"2.0", ""} << "2.0" << "" << false << false << "";
        QTest::newRow("version raised") << QStringList{"1.0", "1"} << "1.0.1" << "1" << false << false << "1.0";
        QTest::newRow("already recorded") << QStringList{"1.0", "1"} << "2.0" << "1" << true << false << "";
        // The raised version is not recorded, and the snapshot has to keep 1.0/1 instead of moving
        // on to 2.0/1.
        QTest::newRow("not sound") << QStringList{"1.0", "1"} << "2.0" << "1" << false << true << "";
        // Anything but a pair counts as no entry: nothing is recorded, and the snapshot is
        // rewritten as a proper pair.
        QTest::newRow("entry of three texts") << QStringList{"1.0", "1", "x"} << "2.0" << "1" << false << false << "";
        QTest::newRow("no entry") << QStringList{} << "2.0" << "1" << false << false << "";
    }

    // Saves a snapshot, runs one check of all applications and compares the records, the row state
    // and the new snapshot with the row of data.
    void detection()
    {
        QFETCH(QStringList, old);
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(bool, alreadyRecent);
        QFETCH(bool, problem);
        QFETCH(QString, from);
        CenterRig rig;
        InstalledApp x = rig.app("X", "com.x", "1.0");
        x = rig.setVersion(x, version, build);
        const InstalledApp other = rig.app("Other", "com.other", "1.0");
        rig.fakes.installed = {other, x};
        // "Other" matches its bundle exactly, 1.0 with the default build 1, and so stays
        // unrecorded. "com.gone" is not installed and has to drop out of the snapshot.
        QVariantMap known{{"com.other", QStringList{"1.0", "1"}}, {"com.gone", QStringList{"1", "1"}}};
        if (!old.isEmpty())
            known.insert("com.x", old);
        rig.defaults->setValue("knownAppVersions", known);
        if (alreadyRecent)
            rig.defaults->setValue("updateHistory",
                                   RecentUpdate::encode({{x.url, "X", "com.x", "1.0", version, rig.clock.now(), "m", {}, {}, {}}}));
        if (problem)
            rig.fakes.problems.insert(x.url, "der Code fehlt");
        const QDateTime previous = rig.clock.now().addSecs(-7200);
        rig.defaults->setValue("lastUpdateCheck", previous);
        // Built after the defaults are filled, so the center meets them like values saved by an
        // earlier run.
        auto center = rig.make();
        CenterRig::check(*center);

        const bool recorded = !from.isEmpty();
        // The method text tells a record made by this check from the one with method "m" that was
        // put there beforehand.
        const auto it = std::find_if(center->recentUpdates().cbegin(), center->recentUpdates().cend(),
                                     [](const RecentUpdate &r) { return r.method == "Erkannt beim Prüfen"; });
        QCOMPARE(it != center->recentUpdates().cend(), recorded);
        if (recorded) {
            QCOMPARE(it->fromVersion, from);
            QCOMPARE(it->toVersion, x.version.value_or(QString())); // the bundle's version as the record reads it
            QCOMPARE(center->state(x.url), RowState::done(QStringLiteral("Aktualisiert: %1 → %2").arg(from, it->toVersion)));
        }
        const QVariantMap snapshot = rig.defaults->value("knownAppVersions").toMap();
        // QVariantMap keeps its keys sorted, so the order in this comparison is fixed.
        QCOMPARE(snapshot.keys(), (QStringList{"com.other", "com.x"})); // the removed app is gone
        const QStringList pair = snapshot.value("com.x").toStringList();
        // With a problem the old pair stays. Otherwise the bundle's values are stored, with an
        // empty text for a missing one.
        QCOMPARE(pair, (problem ? old : QStringList{x.version.value_or(QString()), x.buildVersion.value_or(QString())}));
    }

    // Without a saved snapshot there is nothing to compare with. The check stores 3.0/30 as the
    // starting point, records no update and never asks whether the bundle is sound.
    void firstCheckOnlyWritesTheSnapshot()
    {
        CenterRig rig;
        const InstalledApp a = rig.app("A", "com.a", "3.0", "30");
        rig.fakes.installed = {a};
        auto center = rig.make();
        CenterRig::check(*center);
        QVERIFY(center->recentUpdates().isEmpty());
        const QVariantMap known = rig.defaults->value("knownAppVersions").toMap();
        QCOMPARE(known.keys(), QStringList{"com.a"});
        QCOMPARE(known.value("com.a").toStringList(), (QStringList{"3.0", "30"}));
        QVERIFY(rig.fakes.problemCalls.isEmpty());
    }

    // Takes recheck() through its three outcomes: a row added, a row replaced and a row removed.
    void recheckReplacesAppendsOrRemoves()
    {
        CenterRig rig;
        const InstalledApp a = rig.app("A", "com.a", "1.0");
        const InstalledApp b = rig.app("B", "com.b", "1.0");
        rig.fakes.installed = {b};
        auto center = rig.make();
        CenterRig::check(*center);
        bool done = false;
        center->recheck(a, [&] { done = true; });
        QTRY_VERIFY(done);
        // A was not in the list and goes to the end, so the order is B, A and not by name.
        QCOMPARE(names(center->results()), (QStringList{"B", "A"}));
        rig.setVersion(b, "1.1", "2");
        done = false;
        // `b` still says 1.0 here. The 1.1 expected below shows that the bundle is read again
        // instead of the passed application being used.
        center->recheck(b, [&] { done = true; });
        QTRY_VERIFY(done);
        QCOMPARE(center->results().first().app.version, std::optional<QString>("1.1"));
        QVERIFY(QDir(a.url).removeRecursively());
        done = false;
        // The bundle is gone from disk, so its row goes too, and the callback still has to come.
        center->recheck(a, [&] { done = true; });
        QTRY_VERIFY(done);
        QCOMPARE(names(center->results()), QStringList{"B"});
    }

    // The expected times follow from a first look 20 s after the start and further ones every 900
    // s, each of which checks only if the interval has passed since the last check.
    void schedule_data()
    {
        QTest::addColumn<QVariant>("hours");
        QTest::addColumn<qint64>("lastAgo"); // seconds before the start, -1: none
        QTest::addColumn<QList<int>>("checksAt"); // seconds after the start when a check must have run
        QTest::newRow("first check after 20 s") << QVariant() << qint64(-1) << QList<int>{20};
        QTest::newRow("wrong type counts as 24") << QVariant("12") << qint64(-1) << QList<int>{20};
        // The last check was 85440 s before the start. At 900 s that makes 86340 s, a minute short
        // of the 86400 needed, so the check waits for the look at 1800 s.
        QTest::newRow("23 h 59 min at the firing") << QVariant(qint64(24)) << qint64(86340 - 900) << QList<int>{1800};
        // 85500 s before the start plus 900 s gives exactly 86400 s, and reaching the interval is
        // enough.
        QTest::newRow("exactly 24 h") << QVariant(qint64(24)) << qint64(86400 - 900) << QList<int>{900};
        QTest::newRow("off") << QVariant(qint64(0)) << qint64(-1) << QList<int>{};
        // The last check is long overdue, yet a negative interval switches the schedule off just
        // like 0.
        QTest::newRow("negative") << QVariant(qint64(-3)) << qint64(999999) << QList<int>{};
        // The last check is at the start itself, so the looks before 3600 s find less than an
        // hour. The check at 3600 s starts the next hour, which ends at 7200 s.
        QTest::newRow("every hour") << QVariant(qint64(1)) << qint64(0) << QList<int>{3600, 7200};
    }

    void schedule()
    {
        QFETCH(QVariant, hours);
        QFETCH(qint64, lastAgo);
        QFETCH(QList<int>, checksAt);
        CenterRig rig;
        // An invalid value leaves the setting unset, which is a different case from a stored value
        // of the wrong type.
        if (hours.isValid())
            rig.defaults->setValue("updateIntervalHours", hours);
        if (lastAgo >= 0)
            rig.defaults->setValue("lastUpdateCheck", rig.clock.now().addSecs(-lastAgo));
        auto center = rig.make();
        center->startSchedule();
        // The second start must do nothing: there is still one prune and one observer, and no
        // check may run twice.
        center->startSchedule();
        QCOMPARE(rig.fakes.prunes, 1);
        QCOMPARE(rig.fakes.observers.size(), 1);
        QList<int> seen;
        // Steps by single seconds to note the exact one in which a check ran. 7300 s reaches just
        // past the last expected check at 7200 s.
        for (int s = 1; s <= 7300; ++s) {
            const int before = fullChecks(rig.fakes);
            rig.clock.advanceSeconds(1);
            QCoreApplication::processEvents();
            if (fullChecks(rig.fakes) != before)
                seen << s;
        }
        QCOMPARE(seen, checksAt);
    }

    // "recheck" means that the row is asked for again without a record, "record" that an update is
    // recorded as well, and "none" that neither happens.
    void changeDetection_data()
    {
        QTest::addColumn<QString>("listed"); // "version/build", "-" none
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("busy"); // "", "watch", "install", "restore"
        QTest::addColumn<bool>("problem");
        QTest::addColumn<QString>("expect"); // "none", "recheck", "record"
        QTest::newRow("unchanged") << "5.0/100" << "5.0/100" << "" << false << "none";
        QTest::newRow("downgrade") << "5.0/100" << "4.9/100" << "" << false << "recheck";
        // The version is unchanged, but the build rises from 100 to 101, and that is enough for a
        // record.
        QTest::newRow("own updater, build") << "5.0/100" << "5.0/101" << "" << false << "record";
        QTest::newRow("raised") << "5.0/100" << "5.1/100" << "" << false << "record";
        QTest::newRow("version appears, no build") << "-/-" << "2.0/-" << "" << false << "recheck";
        // Differs from the check of all applications, which does record a raised build without
        // versions. Here a record needs a listed version, so 7 to 8 only leads to a recheck.
        QTest::newRow("only build there") << "-/7" << "-/8" << "" << false << "recheck";
        // A raised version in a bundle that is not sound leads neither to a record nor to a
        // recheck.
        QTest::newRow("raised, not sound") << "5.0/100" << "5.1/100" << "" << true << "none";
        QTest::newRow("raised while watched") << "5.0/100" << "5.1/100" << "watch" << false << "none";
        QTest::newRow("raised while installing") << "5.0/100" << "5.1/100" << "install" << false << "none";
        QTest::newRow("raised while restoring") << "5.0/100" << "5.1/100" << "restore" << false << "none";
    }

    // Lists the application in one state, changes the bundle behind the center's back and looks at
    // what refreshChangedApps() makes of it, with the row idle or busy.
    void changeDetection()
    {
        QFETCH(QString, listed);
        QFETCH(QString, now);
        QFETCH(QString, busy);
        QFETCH(bool, problem);
        QFETCH(QString, expect);
        // Splits "5.0/100" into 5.0 and 100. A "-" becomes an empty text, for which setVersion()
        // leaves the key out.
        const auto part = [](const QString &pair, int i) {
            const QString p = pair.section('/', i, i);
            return p == "-" ? QString() : p;
        };
        CenterRig rig;
        InstalledApp x = rig.app("X", "com.x", "1");
        x = rig.setVersion(x, part(listed, 0), part(listed, 1));
        rig.fakes.installed = {x};
        // The restore needs a history entry and a backup, both put in place before the center is
        // built. The promise is started but never finished, so the restore stays in progress for
        // the whole test.
        if (busy == "restore") {
            rig.defaults->setValue("updateHistory", RecentUpdate::encode({{x.url, "X", "com.x", "4.0", "5.0",
                                                                           rig.clock.now(), "m", {}, {}, {}}}));
            rig.fakes.backups.insert("com.x", backupOf("com.x", x.url));
            rig.fakes.restorePromise = std::make_shared<QPromise<std::optional<QString>>>();
            rig.fakes.restorePromise->start();
        }
        auto center = rig.make();
        CenterRig::check(*center);
        UpdateInfo row = center->results().first();
        if (busy == "watch") {
            row.homepage = QUrl("https://x.example/");
            center->openDownloadPage(row);
        } else if (busy == "install") {
            row.sparkleItem = SparkleItem{};
            // The fake installer leaves its future pending until finishInstall() is called, so the
            // row stays in the installing state.
            center->install(row, true);
            QCOMPARE(center->state(x.url).kind, RowState::Kind::installing);
        } else if (busy == "restore") {
            center->restorePrevious(center->recentUpdates().first());
            QVERIFY(center->restoring().contains("com.x"));
        }
        // Changed only after the check, so the row still shows the old version, which
        // refreshChangedApps() has to notice.
        rig.setVersion(x, part(now, 0), part(now, 1));
        if (problem)
            rig.fakes.problems.insert(x.url, "kaputt");
        // Both counts are taken beforehand: the restore case starts with one history entry, and
        // the check above, with a single application, already counts as a recheck.
        const int recentBefore = int(center->recentUpdates().size());
        const int rechecksBefore = rechecks(rig.fakes);
        bool done = false;
        center->refreshChangedApps([&] { done = true; });
        QTRY_VERIFY(done);
        const bool recorded = center->recentUpdates().size() > recentBefore;
        QCOMPARE(recorded, expect == "record");
        if (recorded) {
            QCOMPARE(center->recentUpdates().first().method, "Erkannt – App wurde aktualisiert");
            QCOMPARE(center->recentUpdates().first().fromVersion, part(listed, 0));
        }
        // A recorded update also has its row asked for again, so "record" expects one recheck just
        // as "recheck" does.
        QCOMPARE(rechecks(rig.fakes) - rechecksBefore, expect == "none" ? 0 : 1);
    }

    // While a check of all applications is held, refreshChangedApps() calls back within the call
    // and looks at nothing. The bundle is already at 2.0, yet nobody asks about its soundness and
    // no update is recorded.
    void changeDetectionWaitsForARunningCheck()
    {
        CenterRig rig;
        InstalledApp x = rig.app("X", "com.x", "1.0");
        rig.fakes.installed = {x};
        auto center = rig.make();
        CenterRig::check(*center);
        rig.setVersion(x, "2.0", "1");
        // Set only after the first check, which has to run to its end to give the list a row with
        // version 1.0.
        rig.fakes.holdChecks = true;
        center->check();
        QTRY_VERIFY(!rig.fakes.held.isEmpty());
        bool done = false;
        center->refreshChangedApps([&] { done = true; });
        QVERIFY(done);
        QVERIFY(rig.fakes.problemCalls.isEmpty());
        QVERIFY(center->recentUpdates().isEmpty());
    }

    // The state signals are sent by hand, so the test does not depend on the window system.
    // Becoming inactive must leave the changed bundle alone; becoming active has to find the step
    // from 1.0 to 2.0 and record it.
    void activationPollsWatchesThenLooksForChanges()
    {
        CenterRig rig;
        InstalledApp x = rig.app("X", "com.x", "1.0");
        rig.fakes.installed = {x};
        auto center = rig.make();
        CenterRig::check(*center);
        center->startSchedule();
        rig.setVersion(x, "2.0", "1");
        emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        QCoreApplication::processEvents();
        QVERIFY(rig.fakes.problemCalls.isEmpty());
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        // Waited for, because the record is not expected to be there as soon as the signal has
        // been sent.
        QTRY_COMPARE(center->recentUpdates().size(), 1);
    }
};

} // namespace

// Creates the application object that qGuiApp and the event loop need. The include below brings in
// the meta-object code for the Q_OBJECT class, which is declared in this .cpp and not in a header.
QTEST_MAIN(TestCenterCheck)
#include "tst_centercheck.moc"
