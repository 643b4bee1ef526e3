/*
 * Drives an update swap from start to finish inside a fake file tree and checks what is left on
 * disk, which steps were announced and what the user is told. A fixture builds an installed 1.0
 * and an unpacked 2.0, and stands in for the process list, the launcher and the clock, so that no
 * real app is touched and no real time passes. Most tests arrange one failure, call the swap
 * through the fixture and compare message, steps, version and backup. The interrupted-job test
 * instead lays out the leftovers by hand and runs only the recovery. The free-space probe is
 * shared by the whole process, so the fixture sets it and clears it again.
 */
#include "InstallFixture.h"
#include "SwapIn.h"

#include "AppLauncher.h"
#include "Clock.h"
#include "RunningApps.h"
#include "PropertyList.h"
#include "UpdateSafety.h"
#include "Journal.h"

#include <QProcess>

#include <QtTest>

namespace {

using UpdateInstaller::Step;
using Kind = UpdateInstaller::Step::Kind;

namespace {

// Also names the backup folder below UpdateSafety::root(); restoreFailsToo spells that path out
// literally and must change along with it.
const QString kIDSwapin = QStringLiteral("com.example.X");

// Must not be copied or moved: env points at sibling members, and the pollWait lambda holds this.
struct FixtureSwapin
{
    // In the codesign script the loop overwrites b with each argument, so b ends up as the last
    // one, which is taken as the bundle path.
    FixtureSwapin()
    {
        // Reports 2^50 free bytes, so the space check before a backup passes unless a test
        // installs a smaller probe afterwards.
        UpdateSafety::setFreeSpaceProbe([](const QString &) { return std::optional<qint64>(qint64(1) << 50); });
        // Valid unless the bundle holds a file that its seal does not list.
        world.tree.fakeToolScript(QStringLiteral("/usr/bin/codesign"),
                                  "for a; do b=\"$a\"; done\n"
                                  "[ -e \"$b/Contents/Resources/tampered\" ] || exit 0\n"
                                  "echo 'a sealed resource is missing or invalid' >&2; exit 1\n");
        installed = makeRunnableApp(world.tree, QStringLiteral("/Applications/X.app"), kIDSwapin, QStringLiteral("1.0"));
        newApp = makeRunnableApp(world.tree, QStringLiteral("/private/tmp/work/entpackt/X.app"), kIDSwapin,
                                 QStringLiteral("2.0"), QStringLiteral("2"), QByteArray(4000, 'n'));
        // These fields describe the bundle built above and have to agree with it; the restore
        // messages quote version 1.0.
        app.url = installed;
        app.name = QStringLiteral("X");
        app.bundleID = kIDSwapin;
        app.version = QStringLiteral("1.0");
        app.buildVersion = QStringLiteral("1");
        env.running = &running;
        env.launcher = &launcher;
        env.clock = &clock;
        // Moves the manual clock forward instead of sleeping, so a wait that times out ends at
        // once while the elapsed time still adds up.
        env.pollWait = [this](qint64 ms) {
            ++polls;
            clock.advanceMs(ms);
        };
    }
    // An empty function removes the probe, so no later test inherits the one set here or by a test
    // body.
    ~FixtureSwapin() { UpdateSafety::setFreeSpaceProbe({}); }

    // Instances are numbered from 100, so setRunning(2) gives 100 and 101, the values the tests
    // expect among the terminate requests. They all share the installed path and bundle ID.
    void setRunning(int instances)
    {
        QList<RunningApp> list;
        for (int i = 0; i < instances; ++i)
            list << RunningApp{100 + i, 1, installed + QStringLiteral("/Contents/MacOS/X"), installed, kIDSwapin, "X", {}};
        running.setApps(list);
    }

    // Returns nothing on success. Each step is recorded before onStep runs, so a hook can alter
    // the tree just as a step is announced, before the swap goes on with it.
    std::optional<UpdateInstaller::InstallError> swapIn(bool skipVerification = false)
    {
        return UpdateInstaller::swapIn(newApp, app, skipVerification,
                                       [this](const Step &s) {
                                           steps << s.kind;
                                           if (onStep)
                                               onStep(s.kind);
                                       },
                                       env, &trashed);
    }

    // Members are destroyed in reverse order, so the world and the fakes outlive env, which points
    // at them.
    PrivilegedWorld world;
    ManualClock clock;
    FakeRunningApps running;
    RecordingAppLauncher launcher;
    UpdateInstaller::InstallEnvironment env;
    InstalledApp app;
    QString installed;
    QString newApp;
    QList<Kind> steps;
    std::function<void(Kind)> onStep;
    // Where the previous version was moved to; stays empty when it was put back after a failed
    // check.
    std::optional<QString> trashed;
    int polls = 0;
};

// Turns success into an empty string, so that comparing with QString() prints the actual error
// text when a swap fails unexpectedly.
QString message(const std::optional<UpdateInstaller::InstallError> &e) { return e ? e->message : QString(); }

} // namespace

// Each test builds its own fixture, so the tests do not depend on their order. Qt Test calls a
// _data slot first, then the slot of the same name once per row.
class TestSwapIn : public QObject
{
    Q_OBJECT

private slots:
    void notRunning()
    {
        FixtureSwapin fx;
        QVERIFY(fx.world.isValid());
        QCOMPARE(message(fx.swapIn()), QString());
        QCOMPARE(fx.steps, (QList<Kind>{Kind::securing, Kind::installing, Kind::checking}));
        QCOMPARE(versionAt(fx.installed), QStringLiteral("2.0"));
        QVERIFY(fx.trashed && versionAt(*fx.trashed) == QStringLiteral("1.0"));
        // With no instance running there is nothing to quit, and so nothing to open again: the
        // relaunching step is missing from the list above too.
        QVERIFY(fx.running.terminateRequests().isEmpty());
        QVERIFY(fx.launcher.requests().isEmpty());
        // The backup stays for a later restore of the previous version.
        const std::optional<UpdateSafety::Backup> backup = UpdateSafety::existingBackup(kIDSwapin);
        QVERIFY(backup);
        QCOMPARE(backup->version, std::optional<QString>(QStringLiteral("1.0")));
        QVERIFY(backup->signatureValid);
        // The backup takes its date from the injected clock, so it can be compared exactly rather
        // than within a tolerance.
        QCOMPARE(backup->date, fx.clock.now());
    }

    void twoInstancesQuitAndOneOpensAgain()
    {
        FixtureSwapin fx;
        fx.setRunning(2);
        QCOMPARE(message(fx.swapIn()), QString());
        QCOMPARE(fx.running.terminateRequests(), (QList<qint64>{100, 101}));
        QCOMPARE(fx.steps, (QList<Kind>{Kind::securing, Kind::installing, Kind::checking, Kind::relaunching}));
        QCOMPARE(fx.launcher.requests(), (QList<RecordingAppLauncher::Request>{{fx.installed, {}}}));
        // The fake instances are gone as soon as they are asked to quit, so the wait ends before
        // its first poll.
        QCOMPARE(fx.polls, 0);
    }

    // A save dialog left open: 100 polls on the clock, then the message; the
    // installed version is untouched and no backup remains.
    void instanceThatKeepsRunning()
    {
        FixtureSwapin fx;
        fx.setRunning(1);
        // The request is still recorded, but the instance stays in the list, which forces the wait
        // to run to its limit.
        fx.running.ignoresTerminate.insert(kIDSwapin);
        const qint64 start = fx.clock.monotonicMs();
        QCOMPARE(message(fx.swapIn()),
                 QStringLiteral("„X“ ließ sich nicht beenden. Bitte die App schließen und erneut versuchen."));
        QCOMPARE(fx.polls, 100);
        // 100 polls over 10000 ms make 100 ms each; changing either the interval or the limit
        // breaks one of these two checks.
        QCOMPARE(fx.clock.monotonicMs() - start, qint64(10000));
        // The app is asked to quit once, not again at every poll.
        QCOMPARE(fx.running.terminateRequests(), QList<qint64>{100});
        QCOMPARE(versionAt(fx.installed), QStringLiteral("1.0"));
        QVERIFY(!UpdateSafety::existingBackup(kIDSwapin));
        QVERIFY(fx.launcher.requests().isEmpty());
        // Installing is announced before the app has quit, so it appears here although nothing was
        // replaced.
        QCOMPARE(fx.steps, (QList<Kind>{Kind::securing, Kind::installing}));
    }

    // The new version fails its check: the previous one comes back and opens again.
    void failedCheckRestores_data()
    {
        // An empty message column means the swap must succeed. The breakage column selects which
        // files are planted in the bundles before the swap starts.
        QTest::addColumn<bool>("skipVerification");
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<QString>("message");
        QTest::newRow("signature invalid") << false << "tampered" << "Das Update ist fehlgeschlagen (Prüfung nach dem Austausch: die Code-Signatur ist ungültig – Dateien fehlen oder wurden verändert). Die bisherige Version 1.0 wurde wiederhergestellt.";
        QTest::newRow("signature skipped") << true << "tampered" << "";
        // The installed version already fails its signature check, so the same failure in the new
        // one is not held against the update.
        QTest::newRow("previous version not validly signed") << false << "bothTampered" << "";
        // Skipping verification drops only the signature check; a damaged program is still found
        // and leads to a restore.
        QTest::newRow("executable broken") << true << "script" << "Das Update ist fehlgeschlagen (Prüfung nach dem Austausch: die Programmdatei ist beschädigt). Die bisherige Version 1.0 wurde wiederhergestellt.";
    }
    void failedCheckRestores()
    {
        QFETCH(bool, skipVerification);
        QFETCH(QString, breakage);
        QFETCH(QString, message);
        FixtureSwapin fx;
        fx.setRunning(1);
        if (breakage == "bothTampered")
            fx.world.tree.writeFile(QStringLiteral("/Applications/X.app/Contents/Resources/tampered"), "x");
        // Leaving out the first letter matches both "tampered" and "bothTampered", whose T is a
        // capital; "script" matches neither.
        if (breakage.contains("ampered"))
            fx.world.tree.writeFile(QStringLiteral("/private/tmp/work/entpackt/X.app/Contents/Resources/tampered"), "x");
        if (breakage == "script")
            fx.world.tree.writeFile(QStringLiteral("/private/tmp/work/entpackt/X.app/Contents/MacOS/X"), "#!/bin/sh\n");
        // The leading colons are needed because the fetched column named message hides the
        // function.
        QCOMPARE(::message(fx.swapIn(skipVerification)), message);
        if (message.isEmpty())
            return;
        // No relaunching step is announced after a restore, although the launcher does get its one
        // request, checked below.
        QCOMPARE(fx.steps, (QList<Kind>{Kind::securing, Kind::installing, Kind::checking, Kind::restoring}));
        QCOMPARE(versionAt(fx.installed), QStringLiteral("1.0"));
        QVERIFY(!UpdateSafety::existingBackup(kIDSwapin));
        QCOMPARE(fx.launcher.requests().size(), 1);
        QVERIFY(!fx.trashed);
    }

    // A replacement that failed and left the previous version as it was: its
    // own message, the backup goes, nothing is opened again.
    void cleanFailureKeepsThePreviousVersion()
    {
        FixtureSwapin fx;
        fx.setRunning(1);
        // The folder has to go first so that a plain file can take its name. With no folder there,
        // the old version cannot be moved aside, and the swap stops before the new one is put in
        // place.
        QVERIFY(QDir(fx.world.tree.path(QStringLiteral("/Users/tester/.Trash"))).removeRecursively());
        fx.world.tree.writeFile(QStringLiteral("/Users/tester/.Trash"), "not a folder");
        QCOMPARE(message(fx.swapIn()),
                 QStringLiteral("Die bisherige Version ließ sich nicht beiseitelegen. Es wurde nichts verändert."));
        QCOMPARE(versionAt(fx.installed), QStringLiteral("1.0"));
        QVERIFY(!UpdateSafety::existingBackup(kIDSwapin));
        QVERIFY(fx.launcher.requests().isEmpty());
        QCOMPARE(fx.steps, (QList<Kind>{Kind::securing, Kind::installing}));
    }

    // A replacement that reports failure but left another, intact version in
    // place: only the backed-up version and build count as unchanged, so the
    // backup is restored rather than thrown away.
    void failureWithAnotherVersionInPlaceRestores()
    {
        FixtureSwapin fx;
        const QString folder = fx.world.tree.path(QStringLiteral("/Applications"));
        fx.world.setRoute(PrivilegedWorld::Route::prompt, folder);
        // The final move happens, yet the step reports failure.
        const QString staging = folder + QStringLiteral("/.X.app.quorvel-neu");
        // The script runs the real helper with its own arguments and then exits with 1 regardless,
        // so 2.0 (build 2) is in place while the caller sees a failure. Since that differs from
        // the backed-up 1.0 (build 1), the swap must restore.
        fx.world.failingHelper(staging, "'" + PromptHelper::program().toUtf8() + "' \"$@\"; exit 1");
        QCOMPARE(message(fx.swapIn(true)),
                 QStringLiteral("Das Update ist fehlgeschlagen (Der Vorgang mit Administratorrechten ist "
                                "fehlgeschlagen.). Die bisherige Version 1.0 wurde wiederhergestellt."));
        QCOMPARE(versionAt(fx.installed), QStringLiteral("1.0"));
        QVERIFY(!UpdateSafety::existingBackup(kIDSwapin));
    }

    // The restore fails too: both failures and where the backup lies; the
    // backup stays and nothing is opened again.
    void restoreFailsToo()
    {
        FixtureSwapin fx;
        fx.setRunning(1);
        fx.world.tree.writeFile(QStringLiteral("/private/tmp/work/entpackt/X.app/Contents/MacOS/X"), "#!/bin/sh\n");
        const QString copy = UpdateSafety::root() + QStringLiteral("/com.example.X/App.sicherung");
        // The backup has to be damaged only now: during securing it does not exist yet, and the
        // broken program must first make the check fail so that a restore begins. Without the
        // payload file the backup counts as incomplete.
        fx.onStep = [&](Kind k) {
            if (k == Kind::restoring)
                QFile::remove(copy + QStringLiteral("/Contents/Resources/payload-1.0"));
        };
        QCOMPARE(message(fx.swapIn(true)),
                 QStringLiteral("Das Update ist fehlgeschlagen (Prüfung nach dem Austausch: die Programmdatei ist "
                                "beschädigt) und die bisherige Version ließ sich nicht automatisch zurücklegen: Die "
                                "Sicherung von „X“ ist unvollständig. Die Sicherung liegt unter „%1“.")
                     .arg(copy));
        QVERIFY(QFileInfo::exists(copy));
        QVERIFY(fx.launcher.requests().isEmpty());
    }

    void backupFailsBeforeAnythingElse()
    {
        FixtureSwapin fx;
        fx.setRunning(1);
        // Has to follow the fixture, whose constructor sets a generous probe. Ten bytes are too
        // few for the backup.
        UpdateSafety::setFreeSpaceProbe([](const QString &) { return std::optional<qint64>(10); });
        const std::optional<UpdateInstaller::InstallError> e = fx.swapIn();
        QVERIFY(e && e->message.startsWith(QStringLiteral("Zu wenig freier Speicher für eine sichere Aktualisierung")));
        QCOMPARE(fx.steps, QList<Kind>{Kind::securing});
        // The backup comes before quitting, so a failed one leaves the running app undisturbed.
        QVERIFY(fx.running.terminateRequests().isEmpty());
        QCOMPARE(versionAt(fx.installed), QStringLiteral("1.0"));
    }

    // What a cut-off job left, as the next start finds it: the job's record
    // (or, from earlier versions, only the hidden copies) and the place. The
    // start finishes what it can, else puts the backup back, and logs which;
    // hidden copies beside a good bundle go. Without a record or a hidden
    // copy an empty place is the user's doing and stays as it is.
    void interruptedJobs_data()
    {
        QTest::addColumn<QString>("job");       // the record, empty: none
        QTest::addColumn<QString>("place");     // old, new, damaged (the new one without its program) or empty
        QTest::addColumn<QString>("incoming");  // the hidden new version: complete, incomplete or none
        QTest::addColumn<QString>("returning"); // the hidden copy of the backup: complete, incomplete or none
        QTest::addColumn<QString>("version");   // at the app's place afterwards, empty: nothing
        QTest::addColumn<QString>("log");
        QTest::addColumn<bool>("backupStays");
        // The backup holds 1.0 while 2.0 ends up in place, so it stays as the way back. In the
        // next row 1.0 itself returns, and the backup goes.
        QTest::newRow("new version complete") << "" << "empty" << "complete" << "" << "2.0" << "abgeschlossen" << true;
        QTest::newRow("new version incomplete") << "" << "empty" << "incomplete" << "" << "1.0" << "zurückgelegt" << false;
        QTest::newRow("app removed, nothing hidden") << "" << "empty" << "" << "" << "" << "" << true;
        // Without a record, a complete hidden copy beside an intact app is only cleared away, not
        // installed. The row with the recorded update has the same files, but there the job is
        // logged as not carried out and the backup is dropped.
        QTest::newRow("app in place, new copy left") << "" << "old" << "complete" << "" << "1.0" << "" << true;
        QTest::newRow("app in place, restore copy left") << "" << "old" << "" << "complete" << "1.0" << "" << true;
        QTest::newRow("restore between its moves") << "" << "empty" << "" << "complete" << "1.0" << "abgeschlossen" << false;
        QTest::newRow("restore copy half made") << "" << "empty" << "" << "incomplete" << "1.0" << "zurückgelegt" << false;
        QTest::newRow("update recorded, damaged in place") << "update" << "damaged" << "" << "" << "1.0" << "zurückgelegt" << false;
        QTest::newRow("update recorded, old untouched") << "update" << "old" << "complete" << "" << "1.0" << "nicht ausgeführt" << false;
        QTest::newRow("undo recorded, half copy beside damage")
            << "undo" << "damaged" << "" << "incomplete" << "1.0" << "zurückgelegt" << false;
        // The 2.0 in place is intact, so the recorded restore is not carried out even though its
        // hidden copy is complete. The backup of 1.0 stays.
        QTest::newRow("restore recorded, newer untouched")
            << "restore" << "new" << "" << "complete" << "2.0" << "nicht ausgeführt" << true;
    }
    void interruptedJobs()
    {
        QFETCH(QString, job);
        QFETCH(QString, place);
        QFETCH(QString, incoming);
        QFETCH(QString, returning);
        QFETCH(QString, version);
        QFETCH(QString, log);
        QFETCH(bool, backupStays);
        FixtureSwapin fx;
        UpdateSafety::Failure failure;
        // Made first, while 1.0 is still in place, because the hidden returning copy below is
        // taken from this backup.
        QVERIFY2(UpdateSafety::backup(fx.installed, kIDSwapin, "X", 0, &failure, fx.clock), qPrintable(failure.message));
        const QString incomingPath = UpdateSafety::incomingCopy(fx.installed);
        const QString returningPath = UpdateSafety::returningCopy(fx.installed);
        const QString copy = UpdateSafety::root() + "/" + kIDSwapin + "/App.sicherung";
        if (!returning.isEmpty())
            QCOMPARE(QProcess::execute("cp", {"-a", copy, returningPath}), 0);
        if (returning == "incomplete")
            QVERIFY(QFile::remove(returningPath + "/Contents/MacOS/X"));
        // Copies from newApp, so it has to run before that bundle is renamed into place further
        // down.
        if (!incoming.isEmpty())
            QCOMPARE(QProcess::execute("cp", {"-a", fx.newApp, incomingPath}), 0);
        if (incoming == "incomplete")
            QVERIFY(QFile::remove(incomingPath + "/Contents/MacOS/X"));
        // The old bundle has to leave first, since QDir::rename does not replace an existing
        // target. For "empty" nothing follows it.
        if (place != "old")
            QVERIFY(QDir().rename(fx.installed, fx.world.tree.path("/Users/tester/.Trash/X.app")));
        if (place == "new" || place == "damaged")
            QVERIFY(QDir().rename(fx.newApp, fx.installed));
        if (place == "damaged")
            QVERIFY(QFile::remove(fx.installed + "/Contents/MacOS/X"));
        if (!job.isEmpty()) {
            UpdateSafety::Job record;
            record.kind = job == "update" ? UpdateSafety::Job::Kind::update
                        : job == "undo"   ? UpdateSafety::Job::Kind::undo
                                          : UpdateSafety::Job::Kind::restore;
            record.target = fx.installed;
            // Version and build of the unpacked bundle, recorded alike for update, undo and
            // restore.
            record.newVersion = {QStringLiteral("2.0"), QStringLiteral("2")};
            QVERIFY(UpdateSafety::recordJob(kIDSwapin, record));
        }
        // Has to be registered before the recovery runs; Qt Test then fails the row if no matching
        // message arrives. Rows with an empty log set no expectation.
        if (!log.isEmpty())
            QTest::ignoreMessage(QtInfoMsg, QRegularExpression("X.*" + log));

        UpdateSafety::recoverInterrupted();

        QCOMPARE(versionAt(fx.installed), version);
        // With an app in place, it must be a sound bundle, no hidden copies may remain beside it,
        // and the record must be gone, or the next start would take up the job again. The row that
        // leaves the place empty has no bundle to check.
        if (!version.isEmpty()) {
            QVERIFY(!UpdateSafety::problem(fx.installed, kIDSwapin, true));
            QCOMPARE(stagingLeft(QFileInfo(fx.installed).path()), QStringList());
            QVERIFY(!UpdateSafety::recordedJob(kIDSwapin));
        }
        // A backup of the version in place has served its purpose once a job
        // is settled; one of a version the app can go back to stays.
        QCOMPARE(UpdateSafety::existingBackup(kIDSwapin).has_value(), backupStays);
    }

    void failedRelaunchStillSucceeds()
    {
        FixtureSwapin fx;
        fx.setRunning(1);
        // The swap is already complete when the app fails to open, so this is not reported as an
        // error and no restoring step follows.
        fx.launcher.answer = [](const RecordingAppLauncher::Request &) {
            return AppLauncher::Result{std::nullopt, QStringLiteral("„X“ ließ sich nicht öffnen.")};
        };
        QCOMPARE(message(fx.swapIn()), QString());
        QCOMPARE(fx.steps.last(), Kind::relaunching);
        QCOMPARE(versionAt(fx.installed), QStringLiteral("2.0"));
    }
};

} // namespace

// Runs on a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestSwapIn)
#include "tst_swapin.moc"
