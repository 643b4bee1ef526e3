/*
 * Gives an UpdateCenter ready answers and records what it asks for, so a test can drive the center
 * and then look at plain lists and counters. CenterRig owns a file tree, a hand-moved clock, a
 * defaults store and the fakes, and make() hands their addresses to a new center, so the rig has
 * to outlive the center. A test fills the answer fields first, then calls the center; checks,
 * installs and restores can be left pending to look at the state in between. Bundles are real
 * files in the tree and are read again on request, while the lists of installed and running
 * applications are only what the test put there.
 */
#pragma once

#include "Clock.h"
#include "Defaults.h"
#include "UpdateCenter.h"
#include "UpdateCenterEnvironment.h"
#include "fixtures/MacTree.h"

#include <QMap>
#include <QPromise>
#include <QSet>
#include <QThread>
#include <QtTest>

#include <memory>

using namespace UpdateCenterServices;

// Every collaborator of the update center as one recording double. Answers
// are ready at once unless a test holds them back with a promise.
struct CenterFakes : Apps, Checker, Trigger, Installer, AppProcesses, Launcher, Windows, Activity, Notifications,
                     Safety, Images
{
    // ---- apps
    QList<InstalledApp> installed;
    QFuture<QList<InstalledApp>> scan() override { return QtFuture::makeReadyFuture(installed); }
    // Reads the bundle on disk, not `installed`. After setVersion() or a deleted bundle the two
    // differ, which is how tests let an application change behind the center's back.
    std::optional<InstalledApp> read(const QString &bundle) override { return InstalledApp::fromBundle(bundle); }

    // ---- checker: answers from `answers` by bundle identifier (upToDate when absent)
    QHash<QString, UpdateInfo> answers;
    // Looked at when check() is called. Clearing it later does not release checks that are already
    // held.
    bool holdChecks = false;
    // What a test needs to answer a held check by hand. The promise is shared because QPromise
    // can't be copied, while this struct is copied into lists and thread lambdas.
    struct HeldCheck
    {
        QList<InstalledApp> apps;
        std::function<void(const UpdateInfo &)> onResult;
        std::shared_ptr<QPromise<QList<UpdateInfo>>> promise;
    };
    QList<HeldCheck> held;
    QList<QList<InstalledApp>> checkCalls;

    // Builds the answer for one application. An entry in `answers` must have its app.bundleID
    // filled in: an empty one is taken for a missing entry and its status becomes upToDate.
    UpdateInfo answerFor(const InstalledApp &app) const
    {
        UpdateInfo info = answers.value(app.bundleID);
        if (info.app.bundleID.isEmpty()) {
            info.status = UpdateInfo::Status::of(UpdateInfo::StatusKind::upToDate);
        }
        // The application asked about replaces the stored one, so the answer carries the version
        // the center passed in, even if `answers` was filled before an update.
        info.app = app;
        return info;
    }
    // Records the call, then either answers at once or parks it in `held`. In the immediate case
    // onResult is never called; the answers arrive only through the future. Tests of streamed
    // answers therefore need holdChecks.
    QFuture<QList<UpdateInfo>> check(const QList<InstalledApp> &apps,
                                     std::function<void(const UpdateInfo &)> onResult) override
    {
        checkCalls << apps;
        QList<UpdateInfo> all;
        for (const InstalledApp &a : apps)
            all << answerFor(a);
        if (!holdChecks)
            return QtFuture::makeReadyFuture(all);
        auto promise = std::make_shared<QPromise<QList<UpdateInfo>>>();
        promise->start();
        // Keeping the promise here keeps the future pending. A QPromise destroyed before finish()
        // would cancel its future.
        held << HeldCheck{apps, onResult, promise};
        return promise->future();
    }
    // Finishes a held check from another thread, as the real checker does.
    static void finishFromThread(const HeldCheck &c, const QList<UpdateInfo> &all)
    {
        // wait() returns once the thread has ended, so the unique_ptr deletes a finished thread.
        // What the center does with the result may still be queued then, so tests wait for it with
        // the event loop running.
        std::unique_ptr<QThread> t(QThread::create([c, all] {
            c.promise->addResult(all);
            c.promise->finish();
        }));
        t->start();
        t->wait();
    }

    // ---- trigger
    InAppUpdateTrigger::Outcome triggerOutcome{InAppUpdateTrigger::OutcomeKind::pressed, {}};
    QList<QString> triggered;
    QFuture<InAppUpdateTrigger::Outcome> run(const InstalledApp &app) override
    {
        triggered << app.url;
        return QtFuture::makeReadyFuture(triggerOutcome);
    }

    // ---- installer
    std::function<void(const UpdateInstaller::Step &)> installStep;
    // Belongs to the latest install() only; a further call replaces it together with installStep.
    // It is null until the first install, so finishInstall() needs an install() before it.
    std::shared_ptr<QPromise<UpdateInstaller::Outcome>> installPromise;
    QList<bool> installCalls; // skipVerification of each call
    QFuture<UpdateInstaller::Outcome> install(const UpdateInfo &, bool skipVerification,
                                              std::function<void(const UpdateInstaller::Step &)> step) override
    {
        installCalls << skipVerification;
        installStep = step;
        installPromise = std::make_shared<QPromise<UpdateInstaller::Outcome>>();
        installPromise->start();
        return installPromise->future();
    }
    void finishInstall(const UpdateInstaller::Outcome &outcome)
    {
        installPromise->addResult(outcome);
        installPromise->finish();
    }

    // ---- running applications
    QHash<QString, QList<Instance>> runningByID;
    // Process numbers that count as ended. instances() leaves them out and isTerminated() reports
    // them, while runningByID itself stays as the test set it.
    QSet<qint64> ended;
    // Bundle identifiers whose processes stay alive when asked to quit; the request is still
    // recorded in `terminated`.
    QSet<QString> ignoresTerminate;
    QList<qint64> terminated;
    QMap<int, Observer> observers;
    int tokens = 0;
    QList<Instance> instances(const QString &bundleID) override
    {
        QList<Instance> out;
        for (const Instance &i : runningByID.value(bundleID))
            if (!ended.contains(i.pid))
                out << i;
        return out;
    }
    // An Instance is matched by its process number across all bundle identifiers, because the
    // identifier is the key that ignoresTerminate needs. A process not in runningByID is recorded
    // but never marked as ended.
    void terminate(const Instance &instance) override
    {
        terminated << instance.pid;
        for (auto it = runningByID.cbegin(); it != runningByID.cend(); ++it)
            for (const Instance &i : *it)
                if (i.pid == instance.pid && !ignoresTerminate.contains(it.key()))
                    ended.insert(i.pid);
    }
    bool isTerminated(const Instance &instance) override { return ended.contains(instance.pid); }
    int observe(Observer observer) override
    {
        // Counting up before use makes the first token 1, and a removed token is not handed out
        // again.
        observers.insert(++tokens, observer);
        return tokens;
    }
    void unobserve(int token) override { observers.remove(token); }
    void announce(const QString &bundleID, bool launched)
    {
        // Observers may register or remove themselves while being called, so the loop runs over a
        // copy. One removed during the round is still called in it. runningByID is not touched; a
        // test changes it separately.
        const auto copy = observers;
        for (const Observer &o : copy)
            o(bundleID, launched);
    }

    // ---- launcher
    QList<QUrl> opened;
    QHash<QString, QString> openers; // scheme -> bundle identifier
    QHash<QString, QString> appPaths;
    QList<QString> openedApps;
    bool opensApps = true;
    bool openUrl(const QUrl &url) override
    {
        opened << url;
        return true;
    }
    // Only the scheme decides; host and path of the address are ignored. A scheme without an entry
    // has no opener.
    std::optional<QString> opener(const QUrl &url) override
    {
        const auto it = openers.constFind(url.scheme());
        return it == openers.cend() ? std::nullopt : std::optional(*it);
    }
    std::optional<QString> applicationPath(const QString &bundleID) override
    {
        const auto it = appPaths.constFind(bundleID);
        return it == appPaths.cend() ? std::nullopt : std::optional(*it);
    }
    // The path is recorded even when opensApps is false and the answer is a failure.
    QFuture<bool> openApplication(const QString &bundle) override
    {
        openedApps << bundle;
        return QtFuture::makeReadyFuture(opensApps);
    }

    // ---- windows
    std::optional<QList<Window>> windows = QList<Window>{};
    std::optional<QList<Window>> onScreen() override { return windows; }

    // ---- activity
    int activityBegins = 0;
    // A flag, not a depth: one end() clears it after several begin() calls. activityBegins tells
    // how many there were.
    bool activityHeld = false;
    void begin(const QString &) override
    {
        ++activityBegins;
        activityHeld = true;
    }
    void end() override { activityHeld = false; }

    // ---- notifications
    Authorization authorizationStatus = Authorization::authorized;
    int authorizationRequests = 0;
    struct Delivered
    {
        QString identifier, title, body;
        bool sound = false;
    };
    QList<Delivered> delivered;
    bool addSucceeds = true;
    QFuture<Authorization> authorization() override { return QtFuture::makeReadyFuture(authorizationStatus); }
    // Only counts. The status stays as it is until the test changes authorizationStatus itself.
    void requestAuthorization() override { ++authorizationRequests; }
    QFuture<bool> add(const QString &identifier, const QString &title, const QString &body, bool sound) override
    {
        delivered << Delivered{identifier, title, body, sound};
        return QtFuture::makeReadyFuture(addSucceeds);
    }

    // ---- safety
    QHash<QString, QString> problems; // bundle path -> problem
    QList<QString> problemCalls;
    std::optional<QString> restoreError;
    QList<QString> restored;
    std::shared_ptr<QPromise<std::optional<QString>>> restorePromise; // set to hold restores back
    QHash<QString, UpdateSafety::Backup> backups;
    QList<QString> discarded;
    int prunes = 0;
    // Each question is recorded before it is answered, so an empty problemCalls proves that the
    // center never asked. A bundle without an entry has no problem.
    QFuture<std::optional<QString>> problem(const QString &bundle, const QString &, bool) override
    {
        problemCalls << bundle;
        const auto it = problems.constFind(bundle);
        return QtFuture::makeReadyFuture(it == problems.cend() ? std::optional<QString>() : std::optional(*it));
    }
    QList<std::optional<QString>> restoreReplaces; // what each restore was told may go
    QFuture<std::optional<QString>> restore(const UpdateSafety::Backup &backup, UpdateSafety::RestoreReason,
                                            const std::optional<QString> &replaces) override
    {
        restored << backup.bundleID;
        restoreReplaces << replaces;
        // With a promise set, restoreError is ignored and the test supplies the result through the
        // promise. All restores share that one promise.
        if (restorePromise)
            return restorePromise->future();
        return QtFuture::makeReadyFuture(restoreError);
    }
    std::optional<UpdateSafety::Backup> existingBackup(const QString &bundleID) override
    {
        const auto it = backups.constFind(bundleID);
        return it == backups.cend() ? std::nullopt : std::optional(*it);
    }
    void discard(const QString &bundleID) override
    {
        discarded << bundleID;
        // Removing the entry makes existingBackup() come back empty afterwards, as the center
        // would see it after a real discard.
        backups.remove(bundleID);
    }
    void pruneExpired() override { ++prunes; }
    QString root() override { return QStringLiteral("/home/t/Library/Application Support/Quorvel/Sicherungen"); }

    // ---- images
    int routineAnswersTrue = 0; // how many more times the routine still runs
    int routineQuestions = 0;
    QStringList cleanedFiles;
    int cleanUps = 0;
    QStringList cannotTrash;
    QStringList trashed;
    // Counts down: with routineAnswersTrue at 2 the answers are true, true, then false from there
    // on.
    QFuture<bool> routineStillRunning(const QString &) override
    {
        ++routineQuestions;
        if (routineAnswersTrue > 0) {
            --routineAnswersTrue;
            return QtFuture::makeReadyFuture(true);
        }
        return QtFuture::makeReadyFuture(false);
    }
    QFuture<QStringList> cleanUp(const QString &, const QString &, const QDateTime &) override
    {
        ++cleanUps;
        return QtFuture::makeReadyFuture(cleanedFiles);
    }
    // Compares each file's identity now with the one seen earlier. A missing or replaced file goes
    // to `changed`, even if it is also in cannotTrash. The rest are only recorded in `trashed`;
    // nothing is removed from disk.
    DiskImages::Trashed trash(const QList<DiskImages::SeenFile> &files) override
    {
        DiskImages::Trashed out;
        for (const DiskImages::SeenFile &f : files) {
            const std::optional<ItemIdentity> now = ItemIdentity::at(f.path);
            if (!now || !f.seen.matches(*now))
                out.changed << f.path;
            else if (cannotTrash.contains(f.path))
                out.stayed << f.path;
            else
                trashed << f.path;
        }
        return out;
    }

    // ---- the environment over all of it
    UpdateCenterEnvironment environment(const Clock &clock, Defaults &defaults)
    {
        UpdateCenterEnvironment env;
        // Plain addresses without ownership: clock, defaults and fakes must stay alive and in
        // place while a center uses this environment. The lambda below holds `this` as well.
        env.clock = &clock;
        env.defaults = &defaults;
        env.apps = this;
        env.checker = this;
        env.trigger = this;
        env.installer = this;
        env.running = this;
        env.launcher = this;
        env.windows = this;
        env.activity = this;
        env.notifications = this;
        env.safety = this;
        env.images = this;
        env.showMainWindow = [this] { ++mainWindowShown; };
        return env;
    }
    int mainWindowShown = 0;
};

// Describes a backup without writing any files. existingBackup() finds it only after the test has
// put it into `backups`.
inline UpdateSafety::Backup backupOf(const QString &bundleID, const QString &original,
                                     std::optional<QString> version = {}, std::optional<QString> build = {})
{
    UpdateSafety::Backup b;
    b.bundleID = bundleID;
    b.name = bundleID;
    b.originalPath = original;
    b.version = version;
    b.build = build;
    return b;
}

// A tree, a clock, a defaults store and the fakes; make() builds a center on them.
struct CenterRig
{
    MacTree tree;
    ManualClock clock{QDateTime::currentDateTimeUtc()};
    // A pointer because its path comes from the tree, which the constructor activates first.
    std::unique_ptr<Defaults> defaults;
    CenterFakes fakes;

    CenterRig()
    {
        tree.activate();
        defaults = std::make_unique<Defaults>(tree.userPath(QStringLiteral("Library/Preferences/center.plist")));
        Defaults::shared().setValue(QStringLiteral("rewardAnimation"), false);
    }
    // Each call builds a new center on the same clock, defaults and fakes, so a second one finds
    // what the first one saved.
    std::unique_ptr<UpdateCenter> make() { return std::make_unique<UpdateCenter>(fakes.environment(clock, *defaults)); }

    // An installed application in /Applications, read back from its bundle.
    InstalledApp app(const QString &name, const QString &id, const QString &version, const QString &build = "1")
    {
        // The build defaults to "1", the value the snapshot tests expect. The application is not
        // added to fakes.installed; the test does that.
        const QString path = tree.makeApp(QStringLiteral("/Applications/%1.app").arg(name), id, version, build);
        std::optional<InstalledApp> a = InstalledApp::fromBundle(path);
        Q_ASSERT(a);
        return *a;
    }
    // Rewrites the bundle's Info.plist (empty texts leave a key out); the
    // application as read from it now.
    InstalledApp setVersion(const InstalledApp &a, const QString &version, const QString &build)
    {
        QMap<QString, QString> keys{{"CFBundleIdentifier", a.bundleID},
                                    {"CFBundleName", a.name},
                                    {"CFBundleExecutable", a.executableName.value_or(a.name)}};
        if (!version.isEmpty())
            keys.insert("CFBundleShortVersionString", version);
        if (!build.isEmpty())
            keys.insert("CFBundleVersion", build);
        QFile f(a.url + "/Contents/Info.plist");
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(xmlPlist(keys));
        // Closing writes out the buffered text; the bundle is read back right after.
        f.close();
        // If the bundle can't be read, the application passed in comes back unchanged. Copies held
        // by the test or in fakes.installed keep the old version.
        return InstalledApp::fromBundle(a.url).value_or(a);
    }

    // Moves the clock on a second at a time, letting the timers of each second fire.
    void advance(int seconds)
    {
        // Single steps keep timers of different seconds in order. The second processEvents()
        // delivers what the first one has queued.
        for (int i = 0; i < seconds; ++i) {
            clock.advanceSeconds(1);
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        }
    }

    // Runs a check of all applications to its end.
    static void check(UpdateCenter &center)
    {
        bool finished = false;
        center.check([&] { finished = true; });
        // Runs the event loop until the callback has come. holdChecks must be off, or the check
        // would stay pending and this would time out.
        QTRY_VERIFY(finished);
    }

    static UpdateInfo info(const InstalledApp &app, UpdateInfo::StatusKind kind,
                           std::optional<QString> latest = std::nullopt)
    {
        UpdateInfo i;
        i.app = app;
        // The unknown status is built with a text, so it can't go through of() like the other
        // kinds.
        i.status = kind == UpdateInfo::StatusKind::unknown ? UpdateInfo::Status::unknown(QStringLiteral("?"))
                                                           : UpdateInfo::Status::of(kind);
        i.latestVersion = latest;
        return i;
    }
};
