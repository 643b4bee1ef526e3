// Row actions, watches and their endings, the installer follow-up, the
// restore of a previous version and the notifications.
#include "CenterFakes.h"
#include "UserNotifications.h"

#include <QtTest>

namespace {

using Kind = UpdateInfo::StatusKind;
using Window = UpdateCenterServices::Windows::Window;

namespace {

// Runs the event loop twice: a handler called in the first pass may post another event, and the
// second pass delivers it.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Moves the clock in single seconds and settles after each, so that every pass of a watch, and
// what it posts, is finished before the next second begins. One big jump would not give the
// results of a check the chance to arrive in between.
void advance(CenterRig &rig, int seconds)
{
    for (int i = 0; i < seconds; ++i) {
        rig.clock.advanceSeconds(1);
        settle();
    }
}

const QString giveUpText = "Kein Update festgestellt – Beobachtung nach 3 Stunden beendet.";

} // namespace

class TestCenterWatch : public QObject
{
    Q_OBJECT

private slots:
    void machineryStartsOnceAndStopsWithTheLastWatch()
    {
        CenterRig rig;
        const InstalledApp a = rig.app("A", "com.a", "1.0");
        const InstalledApp b = rig.app("B", "com.b", "1.0");
        auto center = rig.make();
        UpdateInfo ia = CenterRig::info(a, Kind::available, "2.0");
        ia.downloadPage = QUrl("https://a.example/get");
        ia.directDownload = QUrl("https://a.example/A.dmg");
        center->openDownloadPage(ia);
        // Both links are opened, but a bundle has one watch at a time, keyed by its path. With the
        // watch on the second app that makes two, not three, and the text and method are those of
        // the later call.
        center->openDirectDownload(ia); // replaces the first watch
        center->startWatching(b, "b", "m", std::nullopt, true, std::nullopt);
        QCOMPARE(center->watches().size(), 2);
        QCOMPARE(center->state(a.url), RowState::watching("Direkt-Download gestartet – die geladene Datei öffnen und "
                                                          "die App in den Programme-Ordner ziehen."));
        QCOMPARE(center->watches().value(a.url).method, "Direkt-Download");
        QCOMPARE(rig.fakes.opened, (QList<QUrl>{ia.downloadPage.value(), ia.directDownload.value()}));
        // All watches share one activity and one observer; the second and third start do not begin
        // another.
        QCOMPARE(rig.fakes.activityBegins, 1);
        QCOMPARE(rig.fakes.observers.size(), 1);
        // Stopping one of two watches must leave the shared parts running for the other. The last
        // one to stop releases the activity and the observer, and the rows of both apps are gone
        // as well.
        center->stopWatching(a);
        QVERIFY(center->isWatchMachineryRunning());
        QVERIFY(rig.fakes.activityHeld);
        center->stopWatching(b);
        QVERIFY(!center->isWatchMachineryRunning());
        QVERIFY(!rig.fakes.activityHeld);
        QVERIFY(rig.fakes.observers.isEmpty());
        QVERIFY(center->states().isEmpty());
    }

    void givesUpAfterThreeHours_data()
    {
        QTest::addColumn<bool>("unreadable");
        QTest::newRow("version unchanged") << false;
        QTest::newRow("bundle unreadable") << true;
    }

    void givesUpAfterThreeHours()
    {
        QFETCH(bool, unreadable);
        CenterRig rig;
        const InstalledApp a = rig.app("A", "com.a", "1.0");
        auto center = rig.make();
        UpdateInfo ia = CenterRig::info(a, Kind::available, "2.0");
        // Just the homepage is set, no download page, and openDownloadPage() still starts a watch.
        ia.homepage = QUrl("https://a.example/");
        center->openDownloadPage(ia); // no opener known: only time ends it
        // Without its plist the bundle has no readable version. That must neither pass for a new
        // version nor keep the watch from ending in time.
        if (unreadable)
            QVERIFY(QFile::remove(a.url + "/Contents/Info.plist"));
        // Three hours are 3 × 3600 = 10800 s. At exactly that time the watch still stands, and one
        // second later it gives up, so the limit itself belongs to the watch.
        rig.clock.advanceSeconds(10800);
        settle();
        QCOMPARE(center->state(a.url).kind, RowState::Kind::watching);
        advance(rig, 1);
        QCOMPARE(center->state(a.url), RowState::handedOff(giveUpText));
        QVERIFY(center->watches().isEmpty());
        QVERIFY(!rig.fakes.activityHeld);
    }

    void failingNewVersionWaitsForItsLimit_data()
    {
        // A new version that fails its check may simply be half copied, so it is checked again
        // until a limit has passed. The limit is longer while the app is in use.
        QTest::addColumn<bool>("inUse");
        QTest::addColumn<int>("limit");
        QTest::newRow("closed: 120 s") << false << 120;
        QTest::newRow("in use: 600 s") << true << 600;
    }

    void failingNewVersionWaitsForItsLimit()
    {
        QFETCH(bool, inUse);
        QFETCH(int, limit);
        CenterRig rig;
        const InstalledApp a = rig.app("A", "com.a", "1.0");
        if (inUse) {
            // Process 41 with a window of 800 × 600 on layer 0 is what isInUse() accepts; see the
            // rows of inUse_data().
            rig.fakes.runningByID["com.a"] = {{41, rig.clock.now(), false}};
            rig.fakes.windows = QList<Window>{{41, 0, 800.0, 600.0}};
        }
        auto center = rig.make();
        center->checkInApp(CenterRig::info(a, Kind::managedByApp)); // pressed: ends with the app itself
        QCOMPARE(center->state(a.url), RowState::watching("„Nach Updates suchen“ wurde in der App geöffnet."));
        // The new version and its problem are both in place before the clock moves, so the very
        // first pass finds a version that fails.
        rig.setVersion(a, "2.0", "1");
        rig.fakes.problems.insert(a.url, "die Signatur fehlt");
        const QString waiting = "Neue Version 2.0 erkannt – wird geprüft, sobald die Installation abgeschlossen ist …";
        advance(rig, 1);
        QCOMPARE(center->state(a.url), RowState::watching(waiting));
        advance(rig, 19);
        QCOMPARE(rig.fakes.problemCalls.size(), 1); // not again within 20 s
        // The test looks after 20 s + limit and again 20 s later. For 120 s that means still
        // waiting at 140 s and failed by 160 s: the verdict comes with a repeated check, and these
        // are 20 s apart.
        advance(rig, limit);
        QCOMPARE(center->state(a.url), RowState::watching(waiting));
        advance(rig, 20);
        QCOMPARE(center->state(a.url),
                 RowState::failed("„A“ liegt jetzt in Version 2.0 vor, ist aber nicht in Ordnung (die Signatur fehlt). "
                                  "Bitte die App neu vom Hersteller installieren."));
        // A version that failed its check must not enter the history, and the ended watch lets the
        // machinery stop.
        QVERIFY(center->recentUpdates().isEmpty());
        QVERIFY(!center->isWatchMachineryRunning());
    }

    void soundNewVersionIsRecorded()
    {
        CenterRig rig;
        const InstalledApp a = rig.app("A", "com.a", "1.0", "10");
        auto center = rig.make();
        center->checkInApp(CenterRig::info(a, Kind::managedByApp));
        // The version text is gone and just build 11 remains. It serves as the new version in the
        // record, the row, the notification and the confirmation.
        rig.setVersion(a, "", "11"); // only the build: it is the new version text
        advance(rig, 1);
        // The check and the notification finish through the event loop, so the test waits for each
        // instead of comparing at once.
        QTRY_COMPARE(center->recentUpdates().size(), 1);
        const RecentUpdate r = center->recentUpdates().first();
        QCOMPARE(r.toVersion, "11");
        QCOMPARE(r.fromVersion, "1.0");
        QCOMPARE(r.method, "In der App");
        QCOMPARE(center->state(a.url), RowState::done("Aktualisiert: 1.0 → 11"));
        QTRY_COMPARE(rig.fakes.delivered.size(), 1);
        QCOMPARE(rig.fakes.delivered.first().identifier, "updated-A");
        QCOMPARE(rig.fakes.delivered.first().title, "„A“ aktualisiert");
        QCOMPARE(rig.fakes.delivered.first().body, "Jetzt auf Version 11.");
        QVERIFY(!rig.fakes.delivered.first().sound);
        QVERIFY(center->watches().isEmpty());
        // An update that was recorded also counts as confirmed, so the app is not listed as
        // unconfirmed right after it.
        QCOMPARE(center->confirmedByApp().value("com.a"), "11");
        // The done row goes after the glow (1.2 s without the animation).
        advance(rig, 2);
        QVERIFY(!center->states().contains(a.url));
    }

    // The app quits without a new version. Only a pressed menu item or a
    // restart confirms the installed version as current.
    void quitEndsTheWatch_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("confirms");
        QTest::newRow("item pressed") << int(InAppUpdateTrigger::OutcomeKind::pressed) << true;
        QTest::newRow("item not pressed") << int(InAppUpdateTrigger::OutcomeKind::openedOnly) << false;
    }

    void quitEndsTheWatch()
    {
        QFETCH(int, outcome);
        QFETCH(bool, confirms);
        CenterRig rig;
        const InstalledApp a = rig.app("A", "com.a", "3.0");
        rig.fakes.runningByID["com.a"] = {{41, rig.clock.now(), false}};
        rig.fakes.windows = QList<Window>{{41, 0, 800.0, 600.0}};
        // The trigger's message is shown in the row if the menu item could not be pressed: "App
        // geöffnet." followed by this text.
        rig.fakes.triggerOutcome = {InAppUpdateTrigger::OutcomeKind(outcome), "Kein Menüpunkt."};
        auto center = rig.make();
        UpdateInfo info = CenterRig::info(a, Kind::managedByApp);
        info.mechanism = UpdateMechanism::sparkle(std::nullopt, std::nullopt);
        center->perform(info);
        if (!confirms)
            QCOMPARE(center->state(a.url), RowState::watching("App geöffnet. Kein Menüpunkt."));
        // The app has to be seen in use before it quits; the process and window above make sure of
        // it. The 30 s also show that a watch does not end while the app is being used.
        advance(rig, 30);
        QVERIFY(center->watches().value(a.url).sawInUse);
        // The process ends first and the announcement follows, as with a real quit, so the passes
        // after it no longer find the app running.
        rig.fakes.ended.insert(41);
        rig.fakes.announce("com.a", false);
        rig.fakes.announce("com.a", false); // a second quit keeps the first time
        settle();
        QCOMPARE(center->watches().value(a.url).closedSince, std::optional(rig.clock.now()));
        // The watch stays for 15 s after the quit, time for an updater to replace the bundle: at
        // 14 s it is still there, at 15 s it has gone.
        advance(rig, 14);
        QCOMPARE(center->watches().size(), 1);
        advance(rig, 1);
        QVERIFY(center->watches().isEmpty());
        // Nothing was installed, so the row vanishes without a message. Whether the installed
        // version is now taken as current depends on the outcome of the trigger alone.
        QVERIFY(!center->states().contains(a.url));
        QCOMPARE(center->confirmedByApp().contains("com.a"), confirms);
        if (confirms)
            QCOMPARE(center->confirmedByApp().value("com.a"), "3.0");
    }

    void launchClearsTheQuitTime()
    {
        CenterRig rig;
        const InstalledApp a = rig.app("A", "com.a", "3.0");
        auto center = rig.make();
        center->startWatching(a, "t", "m", std::nullopt, true, std::nullopt);
        // The flag says whether the app was launched (true) or quit (false). A launch takes back
        // the quit time; otherwise the countdown would go on and end the watch of an app that is
        // running again.
        rig.fakes.announce("com.a", false);
        QVERIFY(center->watches().value(a.url).closedSince);
        rig.fakes.announce("com.a", true);
        QVERIFY(!center->watches().value(a.url).closedSince);
        QVERIFY(center->watches().value(a.url).sawRunning);
    }

    void runningWithoutUseCountsAsClosed()
    {
        CenterRig rig;
        const InstalledApp a = rig.app("A", "com.a", "3.0");
        // The process runs, but has no window and is not hidden, so it is not in use and the watch
        // treats it like a closed app. It ends at 27 s, not at 26 s.
        rig.fakes.runningByID["com.a"] = {{41, rig.clock.now(), false}}; // no window
        auto center = rig.make();
        center->startWatching(a, "t", "m", std::nullopt, true, std::nullopt);
        advance(rig, 26);
        QCOMPARE(center->watches().size(), 1);
        advance(rig, 1);
        QVERIFY(center->watches().isEmpty());
    }

    void anotherProgramEndsOnTheFirstClosedPass()
    {
        CenterRig rig;
        const InstalledApp a = rig.app("A", "com.a", "3.0");
        // The program that opens https links becomes the one whose end closes the watch. It never
        // runs in this test, so the watch lasts 60 s and ends with the next second.
        rig.fakes.openers.insert("https", "org.browser");
        auto center = rig.make();
        UpdateInfo ia = CenterRig::info(a, Kind::available, "4.0");
        ia.homepage = QUrl("https://a.example/");
        center->openDownloadPage(ia);
        QCOMPARE(center->watches().value(a.url).endsWith, std::optional<QString>("org.browser"));
        advance(rig, 60);
        QCOMPARE(center->watches().size(), 1);
        advance(rig, 1);
        QVERIFY(center->watches().isEmpty());
        // That another program is closed says nothing about the version of the app, so nothing is
        // confirmed.
        QVERIFY(center->confirmedByApp().isEmpty());
    }

    // Decides what counts as use: the app runs and is either hidden or has a window on layer 0,
    // owned by its process, that is more than 50 wide and more than 50 high.
    void inUse_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("hidden");
        // A QVariant can be invalid, which keeps "no window list at all" apart from a list that
        // holds no suitable window.
        QTest::addColumn<QVariant>("windows"); // invalid: no window list
        QTest::addColumn<bool>("expected");
        const auto list = [](QList<Window> w) { return QVariant::fromValue(w); };
        QTest::newRow("not running") << false << false << list({{41, 0, 800.0, 600.0}}) << false;
        // A hidden app is in use even without a window list, since its windows cannot be expected
        // to show up there.
        QTest::newRow("hidden") << true << true << QVariant() << true;
        // 51 × 51 is just large enough. The next two rows have one side of exactly 50 and fail,
        // however long the other side is.
        QTest::newRow("large window") << true << false << list({{41, 0, 51.0, 51.0}}) << true;
        QTest::newRow("narrow window") << true << false << list({{41, 0, 50.0, 500.0}}) << false;
        QTest::newRow("low window") << true << false << list({{41, 0, 500.0, 50.0}}) << false;
        QTest::newRow("other layer") << true << false << list({{41, 3, 800.0, 600.0}}) << false;
        QTest::newRow("other process") << true << false << list({{42, 0, 800.0, 600.0}}) << false;
        // A window with a missing height or owner is passed over; a gap in the data never makes an
        // app count as in use.
        QTest::newRow("no height") << true << false << list({{41, 0, 800.0, std::nullopt}}) << false;
        QTest::newRow("no owner") << true << false << list({{std::nullopt, 0, 800.0, 600.0}}) << false;
        QTest::newRow("no window list") << true << false << QVariant() << false;
    }

    void inUse()
    {
        QFETCH(bool, running);
        QFETCH(bool, hidden);
        QFETCH(QVariant, windows);
        QFETCH(bool, expected);
        CenterRig rig;
        if (running)
            rig.fakes.runningByID["com.a"] = {{41, rig.clock.now(), hidden}};
        rig.fakes.windows = windows.isValid() ? std::optional(windows.value<QList<Window>>()) : std::nullopt;
        auto center = rig.make();
        QCOMPARE(center->isInUse("com.a"), expected);
    }

    void installerFollowUp_data()
    {
        QTest::addColumn<QString>("after"); // version after the Installer, "" unchanged
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("restoreError");
        QTest::addColumn<QString>("state");
        // The backup is discarded when it has no further use, because the bundle is unchanged or
        // has been put back. It is kept after a successful update, as the way back, and after a
        // failed restore, when it is the one copy left of the old version.
        QTest::addColumn<bool>("discarded");
        QTest::newRow("unchanged") << "" << "" << "" << "Installer beendet – „A“ ist unverändert (1.0)." << true;
        QTest::newRow("installed") << "2.0" << "" << "" << "Aktualisiert: 1.0 → 2.0" << false;
        QTest::newRow("broken, restored")
            << "2.0" << "der Code fehlt" << ""
            << "Die Installation ist gescheitert (der Code fehlt). Quorvel hat die bisherige Version 1.0 wiederhergestellt."
            << true;
        QTest::newRow("broken, restore failed")
            << "2.0" << "der Code fehlt" << "Kein Platz."
            << "Die Installation ist gescheitert (der Code fehlt), und die bisherige Version ließ sich nicht "
               "automatisch wiederherstellen: Kein Platz. Die Sicherung liegt unter „/home/t/Library/Application "
               "Support/Quorvel/Sicherungen/com.a/App.sicherung“."
            << false;
    }

    void installerFollowUp()
    {
        QFETCH(QString, after);
        QFETCH(QString, problem);
        QFETCH(QString, restoreError);
        QFETCH(QString, state);
        QFETCH(bool, discarded);
        CenterRig rig;
        const InstalledApp a = rig.app("A", "com.a", "1.0");
        // The package is a real folder in the rig's tree, so that its removal can be checked on
        // disk at the end.
        const QString package = rig.tree.mkdir("/Users/tester/Library/Caches/com.pelkam.Quorvel/Pakete/X");
        rig.tree.writeFile("/Users/tester/Library/Caches/com.pelkam.Quorvel/Pakete/X/A.pkg", "pkg");
        auto center = rig.make();
        UpdateInfo info = CenterRig::info(a, Kind::available, "2.0");
        info.sparkleItem = SparkleItem{};
        // The length of the feed item gives the total of the first progress step, before the
        // installer has reported anything itself.
        info.sparkleItem->length = 1000;
        center->install(info, false);
        QCOMPARE(center->state(a.url), RowState::installing(UpdateInstaller::Step::downloading(0, 1000)));
        UpdateSafety::Backup backup = backupOf("com.a", a.url, "1.0", "1");
        backup.signatureValid = true;
        // The outcome hands over the package's folder and the backup. From here on the row is a
        // watch on Apple's Installer, and the follow-up needs both: the folder to clean up, the
        // backup to restore from.
        rig.fakes.finishInstall(UpdateInstaller::Outcome::openedInstaller({package, backup}));
        QTRY_COMPARE(center->state(a.url).kind, RowState::Kind::watching);
        // Seen running, the Installer keeps the watch open. The 40 s are longer than the 30 s
        // after which a watch that never saw it makes its check, as the test below shows.
        rig.fakes.runningByID["com.apple.installer"] = {{99, rig.clock.now(), false}};
        advance(rig, 40);
        QVERIFY(center->watches().value(a.url).sawInstaller);
        // The end of the Installer, the new version, the problem and the restore error are all set
        // before the clock moves, so the next pass judges the complete state.
        rig.fakes.ended.insert(99);
        if (!after.isEmpty())
            rig.setVersion(a, after, "1");
        if (!problem.isEmpty())
            rig.fakes.problems.insert(a.url, problem);
        if (!restoreError.isEmpty())
            rig.fakes.restoreError = restoreError;
        advance(rig, 1);
        QTRY_VERIFY(center->state(a.url).kind != RowState::Kind::installing);
        QCOMPARE(center->state(a.url).text, state);
        QVERIFY(center->watches().isEmpty());
        // The package goes whatever the outcome. A restore is tried exactly in the rows with a
        // problem, also in the one where it fails.
        QVERIFY(!QFileInfo::exists(package));
        QCOMPARE(rig.fakes.discarded.contains("com.a"), discarded);
        QCOMPARE(rig.fakes.restored.isEmpty(), problem.isEmpty());
    }

    void installerNeverSeenIsCheckedAfter30Seconds()
    {
        CenterRig rig;
        const InstalledApp a = rig.app("A", "com.a", "1.0");
        auto center = rig.make();
        const UpdateSafety::Backup backup = backupOf("com.a", a.url, "1.0", "1");
        // The handoff names a folder that does not exist, and no Installer ever runs. After 30 s
        // the watch still waits; at 31 s it looks at the bundle, finds version 1.0 as before and
        // reports it unchanged.
        center->startWatching(a, "t", "m", UpdateInstaller::InstallerHandoff{rig.tree.home() + "/none", backup}, false,
                              std::nullopt);
        advance(rig, 30);
        QCOMPARE(center->state(a.url).kind, RowState::Kind::watching);
        advance(rig, 1);
        QCOMPARE(center->state(a.url), RowState::handedOff("Installer beendet – „A“ ist unverändert (1.0)."));
    }

    void installOutcomes()
    {
        CenterRig rig;
        const InstalledApp a = rig.app("A", "com.a", "1.0");
        rig.fakes.installed = {a};
        auto center = rig.make();
        UpdateInfo info = CenterRig::info(a, Kind::available, "2.0");
        info.sparkleItem = SparkleItem{};
        info.sparkleItem->downloadURL = QUrl("https://a.example/A.zip");

        // perform() leads to an install with the signature check in force, which the recorded
        // false stands for. A second call during the run must not start another.
        center->perform(info);
        QCOMPARE(rig.fakes.installCalls, QList<bool>{false});
        center->perform(info); // busy: nothing
        QCOMPARE(rig.fakes.installCalls.size(), 1);
        // Progress is reported from a second thread here. The row is changed through the event
        // loop of the main thread, so the new state is waited for; joining the thread first makes
        // sure that the step has been sent. The total is unknown this time.
        std::unique_ptr<QThread> t(QThread::create([&] { rig.fakes.installStep(UpdateInstaller::Step::downloading(500, std::nullopt)); }));
        t->start();
        t->wait();
        QTRY_COMPARE(center->state(a.url), RowState::installing(UpdateInstaller::Step::downloading(500, std::nullopt)));
        // The second argument says that this failure may be overridden, and the row then offers
        // it.
        rig.fakes.finishInstall(UpdateInstaller::Outcome::failed("Das Update ist nicht vom Hersteller signiert.", true));
        QTRY_COMPARE(center->state(a.url), RowState::failed("Das Update ist nicht vom Hersteller signiert."));
        QVERIFY(center->canOverride().contains(a.url));

        // Installing with the override takes the offer back at once. If the same failure comes
        // again it is not offered a second time, since the user has already used it.
        center->install(info, true);
        QVERIFY(!center->canOverride().contains(a.url));
        rig.fakes.finishInstall(UpdateInstaller::Outcome::failed("Das Update ist nicht vom Hersteller signiert.", true));
        QTRY_COMPARE(center->state(a.url).kind, RowState::Kind::failed);
        QVERIFY(!center->canOverride().contains(a.url));

        center->install(info, true);
        // The new bundle has to be on disk before the outcome arrives, because the app is checked
        // again afterwards and its result must show 2.0.
        rig.setVersion(a, "2.0", "1");
        rig.fakes.finishInstall(UpdateInstaller::Outcome::installed("2.0"));
        QTRY_COMPARE(rig.fakes.delivered.size(), 1);
        // The record's method tells that the signature check was left out, so the history shows
        // how this version came in.
        QCOMPARE(center->recentUpdates().first().method, "Über Quorvel – ohne Signaturprüfung");
        QCOMPARE(center->recentUpdates().first().date, rig.clock.now());
        QVERIFY(rig.fakes.problemCalls.isEmpty()); // the run has checked it
        QCOMPARE(center->results().size(), 1);
        QCOMPARE(center->results().first().app.version, std::optional<QString>("2.0"));

        // The download held another version than the one agreed to: the row
        // now offers that one, and nothing was recorded.
        const qsizetype recorded = center->recentUpdates().size();
        center->install(info, false);
        UpdateInstaller::Outcome other = UpdateInstaller::Outcome::failed(
            "Das geladene Update enthält Version 3.0, nicht 2.0 wie angekündigt – es wurde nichts ersetzt.", false);
        // The version found in the download replaces the one announced: the result now offers 3.0,
        // and a further attempt is agreed to for that one.
        other.foundVersion = "3.0";
        rig.fakes.finishInstall(other);
        QTRY_COMPARE(center->state(a.url), RowState::failed(other.message));
        QCOMPARE(center->results().first().latestVersion, std::optional<QString>("3.0"));
        QCOMPARE(center->recentUpdates().size(), recorded);
    }

    // A centre that goes while its install runs takes the outcome with it:
    // the install's end reaches no part of it (it asserted, or was dropped
    // with its promise unfinished) and records nothing in its place.
    void installOutcomeAfterTheCentreWent()
    {
        CenterRig rig;
        const InstalledApp a = rig.app("A", "com.a", "1.0");
        rig.fakes.installed = {a};
        auto center = rig.make();
        UpdateInfo info = CenterRig::info(a, Kind::available, "2.0");
        info.sparkleItem = SparkleItem{};
        info.sparkleItem->downloadURL = QUrl("https://a.example/A.zip");
        bool done = false;
        // The callback belongs to the center's side of the install. It must not run once the
        // center has gone, although the install itself still ends.
        center->install(info, false, [&] { done = true; });
        QCOMPARE(rig.fakes.installCalls.size(), 1);
        // Destroys the center while the promise of the install is unfinished. The promise is held
        // by the rig's fakes, so the outcome can still be delivered below.
        center.reset();

        rig.fakes.finishInstall(UpdateInstaller::Outcome::installed("2.0"));
        QTRY_VERIFY(rig.fakes.installPromise->future().isFinished());
        // Gives a late continuation the chance to run, if there were one, before the test
        // concludes that nothing happened.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(!done);
        QVERIFY(rig.fakes.delivered.isEmpty());

        // A centre made afresh has nothing of it.
        auto next = rig.make();
        QVERIFY(next->recentUpdates().isEmpty());
        QCOMPARE(next->state(a.url).kind, RowState::Kind::idle);
    }

    void confirmingAndRecording()
    {
        CenterRig rig;
        const InstalledApp a = rig.app("A", "com.a", "2.0", "20");
        rig.fakes.installed = {a};
        auto center = rig.make();
        CenterRig::check(*center);
        const QDateTime since = rig.clock.now().addSecs(-3600);
        std::optional<QString> problem;
        // Keeps the result of the latest confirmation: a problem text, or nothing on success. Each
        // comparison follows directly on its call, so the callback has to run before
        // confirmUpdate() returns.
        const auto keep = [&](std::optional<QString> p) { problem = p; };

        // A failing check changes nothing.
        rig.fakes.problems.insert(a.url, "kaputt");
        center->confirmUpdate(a, "1.0", "2.0", "m", since, false, rig.clock.now(), true, keep);
        QCOMPARE(problem, std::optional<QString>("kaputt"));
        QVERIFY(center->states().isEmpty());
        QVERIFY(center->recentUpdates().isEmpty());
        QVERIFY(!rig.defaults->contains("versionsConfirmedByApp"));
        rig.fakes.problems.clear();

        // Older than a day: confirmed and in the snapshot, but no row and no history.
        center->confirmUpdate(a, "1.0", "2.0", "m", since, false, rig.clock.now().addSecs(-86401), true, keep);
        QCOMPARE(problem, std::nullopt);
        QVERIFY(center->states().isEmpty());
        QVERIFY(center->recentUpdates().isEmpty());
        QCOMPARE(center->confirmedByApp().value("com.a"), "2.0");
        QCOMPARE(rig.defaults->value("knownAppVersions").toMap().value("com.a").toStringList(), (QStringList{"2.0", "20"}));

        // Recent: done, recorded once, cleared 1.2 s after the last request.
        rig.fakes.routineAnswersTrue = 6; // three follow-ups (one per confirmation) wait twice each
        rig.fakes.cleanedFiles = {rig.tree.userPath("Downloads/A-2.0.dmg")};
        // No old version is known here, so the row shows a dash in its place.
        center->confirmUpdate(a, std::nullopt, "2.0", "m", since, true, rig.clock.now(), true, keep);
        QCOMPARE(center->state(a.url), RowState::done("Aktualisiert: – → 2.0"));
        QCOMPARE(center->recentUpdates().size(), 1);
        QCOMPARE(center->recentUpdates().first().fromVersion, "2.0"); // the record's own version
        rig.clock.advanceSeconds(1);
        // A second confirmation of the same version adds no entry and leaves the method "m" of the
        // first, but it starts the time of the done row afresh. Asked at 0 s and 1 s, the row is
        // still there at 2.1 s and gone at 2.2 s; the first request alone would have cleared it at
        // 1.2 s.
        center->confirmUpdate(a, "1.0", "2.0", "n", since, true, rig.clock.now(), true, keep);
        QCOMPARE(center->recentUpdates().size(), 1);
        QCOMPARE(center->recentUpdates().first().method, "m");
        rig.clock.advanceSeconds(1.1);
        QCOMPARE(center->state(a.url).kind, RowState::Kind::done);
        rig.clock.advanceSeconds(0.1);
        QVERIFY(!center->states().contains(a.url));
        QVERIFY(center->results().isEmpty());

        // The installer files are attached once the routine has ended (two waits of 5 s).
        settle();
        // The ten seconds count from the settle() above, not from the confirmation: nothing is
        // attached at 9.9 s, and the files are there at 10 s, in the list as well as in the stored
        // history.
        rig.clock.advanceSeconds(9.9);
        settle();
        QCOMPARE(center->recentUpdates().first().downloads, std::nullopt);
        rig.clock.advanceSeconds(0.1);
        settle();
        QCOMPARE(center->recentUpdates().first().downloads, std::optional(rig.fakes.cleanedFiles));
        QCOMPARE(RecentUpdate::decode(rig.defaults->value("updateHistory").toByteArray())->first().downloads,
                 std::optional(rig.fakes.cleanedFiles));
    }

    void restartToInstall()
    {
        CenterRig rig;
        const InstalledApp a = rig.app("A", "com.a", "1.0");
        rig.fakes.runningByID["com.a"] = {{41, rig.clock.now(), false}};
        // The app gets the request to quit and keeps running. After 15 s the restart is given up,
        // and the callback runs in this case too.
        rig.fakes.ignoresTerminate.insert("com.a");
        auto center = rig.make();
        UpdateInfo info = CenterRig::info(a, Kind::managedByApp);
        info.pending = PendingUpdate{"1.5", "Sparkle"};
        bool done = false;
        center->restartToInstall(info, [&] { done = true; });
        QCOMPARE(center->state(a.url), RowState::openingApp());
        rig.clock.advanceSeconds(14.9);
        QVERIFY(!done);
        rig.clock.advanceSeconds(0.1);
        QVERIFY(done);
        QCOMPARE(center->state(a.url), RowState::failed("„A“ ließ sich nicht beenden. Bitte die App selbst schließen und neu öffnen."));
        QCOMPARE(rig.fakes.terminated, QList<qint64>{41});
        // As long as the old process lives the app is not opened again, because that would merely
        // bring the same process to the front without installing anything.
        QVERIFY(rig.fakes.openedApps.isEmpty());

        rig.fakes.ignoresTerminate.clear();
        done = false;
        // Now the app quits at once, so the whole restart is over before the call returns: the app
        // is opened again and watched.
        center->restartToInstall(info, [&] { done = true; });
        QVERIFY(done);
        QCOMPARE(rig.fakes.openedApps, QList<QString>{a.url});
        QCOMPARE(center->state(a.url), RowState::watching("Neu gestartet – die App installiert das bereitliegende Update 1.5."));
        // The restart is meant to install the waiting update, so if the watch ends without a new
        // version, the installed one is taken as confirmed.
        QVERIFY(center->watches().value(a.url).confirmsOnEnd);
        QCOMPARE(center->watches().value(a.url).method, "Neustart der App");
    }

    void managedAppWithoutItsManager()
    {
        CenterRig rig;
        const InstalledApp a = rig.app("A", "com.a", "1.0");
        auto center = rig.make();
        UpdateInfo info = CenterRig::info(a, Kind::managedByApp);
        // The app is updated by another program, which has to be installed. As long as no path is
        // known for it, the row fails and nothing is opened.
        info.mechanism = UpdateMechanism::managed("Setapp", "com.setapp.DesktopClient");
        center->updateInApp(info);
        QCOMPARE(center->state(a.url), RowState::failed("Setapp ist nicht installiert."));
        QVERIFY(rig.fakes.openedApps.isEmpty());
        rig.fakes.appPaths.insert("com.setapp.DesktopClient", "/Applications/Setapp.app");
        center->checkInApp(info);
        QCOMPARE(center->state(a.url), RowState::watching("Setapp geöffnet – dort „A“ aktualisieren."));
        // The watch ends with the managing program, not with the app, and that end confirms
        // nothing about the app's version.
        QCOMPARE(center->watches().value(a.url).endsWith, std::optional<QString>("com.setapp.DesktopClient"));
        QVERIFY(!center->watches().value(a.url).confirmsOnEnd);
    }

    void restorePrevious()
    {
        CenterRig rig;
        const InstalledApp a = rig.app("A", "com.a", "2.0");
        rig.fakes.installed = {a};
        const RecentUpdate record{a.url, "A", "com.a", "1.0", "2.0", rig.clock.now(), "m", {}, {}, {}};
        // Same bundle and same target version as the first record, but another old version and
        // method. A restore undoes the update for both, so both have to leave the history.
        const RecentUpdate twin{a.url, "A", "com.a", "0.9", "2.0", rig.clock.now(), "n", {}, {}, {}};
        rig.defaults->setValue("updateHistory", RecentUpdate::encode({record, twin}));
        // The backup has a build but no version, so the notice below speaks of "Version 77".
        rig.fakes.backups.insert("com.a", backupOf("com.a", a.url, std::nullopt, "77"));
        rig.fakes.runningByID["com.a"] = {{41, rig.clock.now(), false}};
        rig.fakes.ignoresTerminate.insert("com.a");
        auto center = rig.make();

        // It does not quit: after 100 polls the entry and backup stay.
        bool done = false;
        center->restorePrevious(record, [&] { done = true; });
        QVERIFY(center->restoring().contains("com.a"));
        bool second = false;
        // While a restore of this app is running, a second request does nothing except call its
        // callback at once, so a caller that waits for it is not left hanging.
        center->restorePrevious(record, [&] { second = true; });
        QVERIFY(second);
        // 100 polls in 10 s, one every 0.1 s. Then the attempt ends with a notice, nothing has
        // been replaced, and the app is free for another try.
        rig.clock.advanceSeconds(10);
        QVERIFY(done);
        QCOMPARE(center->restoreNotice(),
                 std::optional(Notice{"„A“ ließ sich nicht beenden. Bitte die App schließen und erneut versuchen.", false}));
        QVERIFY(rig.fakes.restored.isEmpty());
        QVERIFY(center->restoring().isEmpty());

        // The restore fails: the entry stays for another try.
        rig.fakes.ignoresTerminate.clear();
        rig.fakes.restoreError = "Die Sicherung ist unvollständig.";
        done = false;
        // The app quits this time and the restore itself fails. Both entries are kept, so that the
        // user can try again with the same backup.
        center->restorePrevious(record, [&] { done = true; });
        QTRY_VERIFY(done);
        QCOMPARE(center->restoreNotice()->text,
                 "Die vorherige Version von „A“ ließ sich nicht wiederherstellen: Die Sicherung ist unvollständig.");
        QCOMPARE(center->recentUpdates().size(), 2);

        rig.fakes.restoreError.reset();
        done = false;
        center->restorePrevious(record, [&] { done = true; });
        QTRY_VERIFY(done);
        QCOMPARE(center->restoreNotice(),
                 std::optional(Notice{"„A“ ist wieder auf Version 77. Die neuere Version liegt im Papierkorb.", true}));
        // After a successful restore the entries go from the list and from the stored history, and
        // the used backup is discarded. The app is not opened again.
        QVERIFY(center->recentUpdates().isEmpty());
        QVERIFY(RecentUpdate::decode(rig.defaults->value("updateHistory").toByteArray())->isEmpty());
        QCOMPARE(rig.fakes.discarded, QStringList{"com.a"});
        QCOMPARE(center->results().size(), 1); // checked again
        QVERIFY(rig.fakes.openedApps.isEmpty());

        // No backup of this place: nothing at all.
        rig.fakes.backups.insert("com.a", backupOf("com.a", "/elsewhere/A.app"));
        center->clearRestoreNotice();
        center->restorePrevious(record);
        QVERIFY(!center->restoreNotice());
    }

    void forgetDropsEverything()
    {
        CenterRig rig;
        const InstalledApp a = rig.app("A", "com.a", "2.0");
        rig.fakes.installed = {a};
        rig.defaults->setValue("updateHistory", RecentUpdate::encode({{a.url, "A", "com.a", "1", "2.0", rig.clock.now(), "m", {}, {}, {}}}));
        rig.fakes.backups.insert("com.a", backupOf("com.a", a.url));
        auto center = rig.make();
        // The check fills the results and the watch below fills watches and states. Together with
        // the stored record and the backup, there is something in every place that forget() has to
        // empty.
        CenterRig::check(*center);
        center->startWatching(a, "t", "m", std::nullopt, true, std::nullopt);
        center->forget(a);
        QVERIFY(center->results().isEmpty());
        QVERIFY(center->watches().isEmpty());
        QVERIFY(center->states().isEmpty());
        QVERIFY(center->recentUpdates().isEmpty());
        QCOMPARE(rig.fakes.discarded, QStringList{"com.a"});
        QVERIFY(RecentUpdate::decode(rig.defaults->value("updateHistory").toByteArray())->isEmpty());
        QVERIFY(!center->isWatchMachineryRunning());
    }

    void trashDownloads()
    {
        CenterRig rig;
        const QString one = rig.tree.writeFile("/Users/tester/Downloads/A-2.0.dmg", "x");
        const QString two = rig.tree.writeFile("/Users/tester/Downloads/A 2.0 (1).dmg", "x");
        // This path is named but no file is created for it, as if the user had already removed the
        // download.
        const QString gone = rig.tree.userPath("Downloads/A-old.dmg");
        RecentUpdate r{"/Applications/A.app", "A", "com.a", "1", "2.0", rig.clock.now(), "m", QStringList{one, gone, two}, {}, {}};
        // The identity of each file is taken now, so that it can later be told whether the same
        // file still lies under that name. The missing file has none.
        r.downloadsSeen = {{one, *ItemIdentity::at(one)}, {two, *ItemIdentity::at(two)}};
        rig.defaults->setValue("updateHistory", RecentUpdate::encode({r}));
        auto center = rig.make();
        QCOMPARE(center->downloads(r), (QStringList{one, two}));
        // One of two files cannot be moved to the trash. The record keeps exactly that one for
        // another try; the trashed file and the missing one leave it, and the notice names just
        // the file that stayed.
        rig.fakes.cannotTrash = {two};
        center->trashDownloads(r);
        QCOMPARE(center->recentUpdates().first().downloads, std::optional(QStringList{two}));
        QCOMPARE(center->restoreNotice(),
                 std::optional(Notice{"Nicht alle DMG-Dateien ließen sich in den Papierkorb legen: A 2.0 (1).dmg.", false}));
        rig.fakes.cannotTrash.clear();
        center->clearRestoreNotice();
        // Passes the changed record, not the old copy r. Once the last file is gone the downloads
        // are unset, not left as an empty list.
        center->trashDownloads(center->recentUpdates().first());
        QCOMPARE(center->recentUpdates().first().downloads, std::nullopt);
        QVERIFY(!center->restoreNotice());
        QCOMPARE(rig.fakes.trashed, (QStringList{one, two}));
    }

    // Days after the update a newer download of the same name lies there:
    // it stays, the notice says so, and the record lets go of it. A record
    // from before identities were kept trashes nothing it cannot tell apart.
    void trashDownloadsKeepsANewerFileOfTheSameName()
    {
        CenterRig rig;
        const QString mine = rig.tree.writeFile("/Users/tester/Downloads/A-2.0.dmg", "alt");
        const QString newer = rig.tree.writeFile("/Users/tester/Downloads/A-2.1.dmg", "x");
        const QString old = rig.tree.writeFile("/Users/tester/Downloads/A Setup.dmg", "x");
        RecentUpdate r{"/Applications/A.app", "A", "com.a", "1", "2.0", rig.clock.now(), "m", QStringList{mine, newer}, {}, {}};
        r.downloadsSeen = {{mine, *ItemIdentity::at(mine)}, {newer, *ItemIdentity::at(newer)}};
        // This record has paths but no identities, so there is nothing to compare its file with.
        RecentUpdate before{"/Applications/B.app", "B", "com.b", "1", "3.0", rig.clock.now(), "m", QStringList{old}, {}, {}};
        rig.defaults->setValue("updateHistory", RecentUpdate::encode({r, before}));
        // The download replaced under its name, as a browser saves a new one.
        const QString part = rig.tree.writeFile("/Users/tester/Downloads/A-2.1.dmg.part", "neuer Download");
        // rename() replaces the target in one step, so the name now belongs to another file than
        // the one whose identity was stored. QFile::rename() would refuse, because the target
        // exists.
        QVERIFY(::rename(QFile::encodeName(part).constData(), QFile::encodeName(newer).constData()) == 0);
        auto center = rig.make();
        QCOMPARE(center->recentUpdates().first().downloadsSeen.size(), 2); // read back from the stored history

        center->trashDownloads(center->recentUpdates().first());
        QCOMPARE(rig.fakes.trashed, QStringList{mine});
        QVERIFY(QFileInfo::exists(newer));
        // The replaced file is not ours to trash, now or later, so its path is dropped along with
        // the trashed one.
        QCOMPARE(center->recentUpdates().first().downloads, std::nullopt);
        QCOMPARE(center->restoreNotice(),
                 std::optional(Notice{"Seit dem Update ersetzt oder verändert und daher nicht in den Papierkorb gelegt: A-2.1.dmg.", false}));

        center->clearRestoreNotice();
        // The file itself is untouched, but without a stored identity that cannot be known. It
        // stays where it is and gets the same notice as a replaced file.
        center->trashDownloads(center->recentUpdates().at(1));
        QCOMPARE(rig.fakes.trashed, QStringList{mine});
        QCOMPARE(center->restoreNotice(),
                 std::optional(Notice{"Seit dem Update ersetzt oder verändert und daher nicht in den Papierkorb gelegt: A Setup.dmg.", false}));
    }

    void notifications_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("body");
        QTest::newRow("one") << 1 << "App0 2.0";
        QTest::newRow("three") << 3 << "App0 2.0, App1 2.0, App2 2.0";
        // The text names at most three apps; from the fourth on, an addition stands for the rest.
        QTest::newRow("four") << 4 << "App0 2.0, App1 2.0, App2 2.0 und weitere";
    }

    void notifications()
    {
        QFETCH(int, count);
        QFETCH(QString, body);
        CenterRig rig;
        for (int i = 0; i < count; ++i) {
            const InstalledApp a = rig.app(QStringLiteral("App%1").arg(i), QStringLiteral("com.app%1").arg(i), "1.0");
            rig.fakes.installed << a;
            rig.fakes.answers.insert(a.bundleID, CenterRig::info(a, Kind::available, "2.0"));
        }
        auto center = rig.make();
        CenterRig::check(*center);
        QCOMPARE(rig.fakes.delivered.size(), 1);
        QCOMPARE(rig.fakes.delivered.first().identifier, "updates");
        QCOMPARE(rig.fakes.delivered.first().title, QStringLiteral("%1 Updates verfügbar").arg(count));
        QCOMPARE(rig.fakes.delivered.first().body, body);
        QVERIFY(rig.fakes.delivered.first().sound);
        // The center stores what it has announced, one entry for each update. The second check
        // finds the same updates there and stays silent.
        QCOMPARE(rig.defaults->value("notifiedUpdates").toStringList().size(), count);
        CenterRig::check(*center);
        QCOMPARE(rig.fakes.delivered.size(), 1); // announced once
    }

    void notificationsRespectSettingAndAuthorization()
    {
        CenterRig rig;
        const InstalledApp a = rig.app("A", "com.a", "1.0");
        rig.fakes.installed = {a};
        // Without a latest version the texts end early: the body is "A " and the stored mark
        // "com.a@", both with nothing after the separator.
        UpdateInfo info = CenterRig::info(a, Kind::available, std::nullopt);
        rig.fakes.answers.insert("com.a", info);
        rig.fakes.authorizationStatus = Notifications::Authorization::denied;
        auto center = rig.make();
        CenterRig::check(*center);
        QVERIFY(rig.fakes.delivered.isEmpty());
        // What could not be shown must not be marked as announced, or the user would never hear of
        // it after allowing notifications.
        QVERIFY(!rig.defaults->contains("notifiedUpdates")); // announced once allowed

        rig.fakes.authorizationStatus = Notifications::Authorization::notDetermined;
        center->requestNotificationPermissionIfNeeded();
        QTRY_COMPARE(rig.fakes.authorizationRequests, 1);

        // A provisional permission is enough to deliver. If adding the notification fails, the
        // update is still marked, so it is not sent again at each check.
        rig.fakes.authorizationStatus = Notifications::Authorization::provisional;
        rig.fakes.addSucceeds = false;
        CenterRig::check(*center);
        QCOMPARE(rig.fakes.delivered.size(), 1);
        QCOMPARE(rig.fakes.delivered.first().body, "A ");
        QCOMPARE(rig.defaults->value("notifiedUpdates").toStringList(), QStringList{"com.a@"}); // marked even so

        // With the setting off, the new version 3.0 would be worth a notification and the
        // permission is still undecided; neither a notification nor another request for permission
        // may follow.
        rig.defaults->setValue("notifiesUpdates", false);
        rig.fakes.answers["com.a"].latestVersion = "3.0";
        rig.fakes.authorizationStatus = Notifications::Authorization::notDetermined;
        center->requestNotificationPermissionIfNeeded();
        CenterRig::check(*center);
        QCOMPARE(rig.fakes.delivered.size(), 1);
        QCOMPARE(rig.fakes.authorizationRequests, 1);
    }

    void showUpdatesAsksForTheSection()
    {
        CenterRig rig;
        auto center = rig.make();
        // Starts from no section, so that the first showUpdates() is a real change for the spy.
        center->setRequestedSection(std::nullopt);
        QSignalSpy changed(center.get(), &UpdateCenter::requestedSectionChanged);
        center->showUpdates();
        center->showUpdates();
        QCOMPARE(center->requestedSection(), std::optional(SidebarItem::updates));
        QCOMPARE(center->requestedSectionName(), "updates");
        // The second call asks for the section already requested: the signal is not sent again,
        // but the window is brought up both times.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(rig.fakes.mainWindowShown, 2);
        center->setRequestedSection(std::nullopt);

        // A click on a notification leads there too.
        RecordingNotifications desktop;
        NotificationHandler handler(desktop, [&] { center->showUpdates(); });
        QCOMPARE(handler.willPresent(), 18);
        // The click arrives through the event loop, so the section is waited for. The handler runs
        // the callback given above, which brings up the window a third time.
        desktop.click("updated-A");
        QTRY_COMPARE(center->requestedSection(), std::optional(SidebarItem::updates));
        QCOMPARE(rig.fakes.mainWindowShown, 3);
        center->setRequestedSection(std::nullopt);
    }
};

} // namespace

QTEST_MAIN(TestCenterWatch)
#include "tst_centerwatch.moc"
