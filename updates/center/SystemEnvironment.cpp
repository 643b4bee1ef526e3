// The update center's collaborators on the real system.
#include "UpdateCenterEnvironment.h"

#include "BackgroundAnswer.h"

#include "ActivityInhibitor.h"
#include "AppLauncher.h"
#include "AppScanner.h"
#include "BackgroundMode.h"
#include "Clock.h"
#include "Defaults.h"
#include "DiskImages.h"
#include "Paths.h"
#include "PropertyList.h"
#include "Restore.h"
#include "RunningApplications.h"
#include "InstallRun.h"
#include "UpdateChecker.h"
#include "UserNotifications.h"
#include "WindowList.h"
#include "Workspace.h"
#include "WaitingWork.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPromise>
#include <QThreadPool>

#include <memory>

namespace {

using namespace UpdateCenterServices;

// The GUI thread's object that callbacks of the platform land on.
QObject &guiContext()
{
    // Created once and not deleted, so callbacks always find their context. The first call may
    // come from a worker thread, hence the move to the application's thread; without an
    // application object it stays on the thread that created it.
    static QObject *context = [] {
        auto *o = new QObject;
        if (QCoreApplication *app = QCoreApplication::instance())
            o->moveToThread(app->thread());
        return o;
    }();
    return *context;
}

class SystemApps : public Apps
{
public:
    QFuture<QList<InstalledApp>> scan() override { return AppScanner::scanAsync(true); }
    // Reads the bundle on the calling thread, unlike scan(), which returns a future.
    std::optional<InstalledApp> read(const QString &bundle) override { return InstalledApp::fromBundle(bundle); }
};

class SystemChecker : public Checker
{
public:
    QFuture<QList<UpdateInfo>> check(const QList<InstalledApp> &apps,
                                     std::function<void(const UpdateInfo &)> onResult) override
    {
        // The check blocks, so it runs as waiting work. The list and the callback are copied into
        // the job, which outlives this call.
        return WaitingWork::run([apps, onResult] { return UpdateChecker::check(apps, onResult); });
    }
};

class SystemTrigger : public Trigger
{
public:
    QFuture<InAppUpdateTrigger::Outcome> run(const InstalledApp &app) override
    {
        // Bridges the trigger's callback to a future. QPromise cannot be copied, so the callback
        // shares it, which also keeps it alive until the outcome is there. If the callback were
        // dropped unused, the promise would go with it and the future would end as cancelled.
        auto promise = std::make_shared<QPromise<InAppUpdateTrigger::Outcome>>();
        promise->start();
        QFuture<InAppUpdateTrigger::Outcome> future = promise->future();
        InAppUpdateTrigger::run(app, &guiContext(), [promise](const InAppUpdateTrigger::Outcome &outcome) {
            promise->addResult(outcome);
            promise->finish();
        });
        return future;
    }
};

// An Instance carries only the pid, the launch date and whether it is hidden, while the platform
// wants its own RunningApp. instances() therefore remembers each one by pid, and terminate() and
// isTerminated() look it up there: they work only for instances that instances() has returned.
class SystemRunningApps : public UpdateCenterServices::AppProcesses
{
public:
    explicit SystemRunningApps(::RunningApps *apps)
        : m_apps(apps)
    {
    }

    QList<Instance> instances(const QString &bundleID) override
    {
        QList<Instance> out;
        for (const RunningApp &app : m_apps->withBundleIdentifier(bundleID)) {
            if (m_apps->isTerminated(app))
                continue;
            // A pid used again by a later process replaces the earlier entry.
            m_known.insert(app.pid, app);
            out << Instance{app.pid, app.launchDate.isValid() ? std::optional(app.launchDate) : std::nullopt,
                            app.isHidden()};
        }
        return out;
    }
    void terminate(const Instance &instance) override
    {
        const auto it = m_known.constFind(instance.pid);
        if (it != m_known.cend())
            m_apps->terminate(*it);
    }
    // A pid that was never handed out counts as terminated, so that waiting for it ends at once.
    bool isTerminated(const Instance &instance) override
    {
        const auto it = m_known.constFind(instance.pid);
        return it == m_known.cend() || m_apps->isTerminated(*it);
    }
    // Returns a token for unobserve(), counted from 1. The observer runs on the thread of
    // guiContext() and gets no identifier for a process that has none. The signals are connected
    // before observing begins, so nothing reported from the start on is missed.
    int observe(Observer observer) override
    {
        const int token = ++m_tokens;
        QList<QMetaObject::Connection> connections;
        connections << QObject::connect(m_apps, &::RunningApps::launched, &guiContext(), [observer](const RunningApp &a) {
            observer(a.bundleID.isEmpty() ? std::nullopt : std::optional(a.bundleID), true);
        });
        connections << QObject::connect(m_apps, &::RunningApps::terminated, &guiContext(), [observer](const RunningApp &a) {
            observer(a.bundleID.isEmpty() ? std::nullopt : std::optional(a.bundleID), false);
        });
        m_connections.insert(token, connections);
        m_apps->beginObserving();
        return token;
    }
    void unobserve(int token) override
    {
        // An unknown token, or one given back twice, returns before endObserving(), so every end
        // matches one begin.
        const auto it = m_connections.find(token);
        if (it == m_connections.end())
            return;
        for (const QMetaObject::Connection &c : *it)
            QObject::disconnect(c);
        m_connections.erase(it);
        m_apps->endObserving();
    }

private:
    ::RunningApps *m_apps;
    // Entries stay when a process ends, because isTerminated() is asked about them afterwards.
    QHash<qint64, RunningApp> m_known;
    QHash<int, QList<QMetaObject::Connection>> m_connections;
    int m_tokens = 0;
};

// The address's opener (xdg-mime, up to 5 s) and the installed applications
// (a scan of the bundles) are found off the GUI thread and kept; each read
// starts the next look in the background.
class SystemLauncher : public Launcher
{
public:
    // The launcher is only referenced and must outlive this object. The looks for https, http and
    // the installed bundles start here, so that answers are likely to be there by the time the
    // first button is pressed.
    explicit SystemLauncher(AppLauncher *launcher)
        : m_launcher(*launcher), m_installed([] { return installedApplications(); })
    {
        for (const char *scheme : {"https", "http"})
            openerOf(QString::fromLatin1(scheme)).prepare();
        m_installed.prepare();
    }
    // Lets system() give the installer the same platform launcher.
    AppLauncher *platform() { return &m_launcher; }
    bool openUrl(const QUrl &url) override { return Workspace::current().openUrl(url); }
    // Only the scheme decides, so two https addresses share one kept answer.
    std::optional<QString> opener(const QUrl &url) override { return openerOf(url.scheme().toLower()).value(); }
    std::optional<QString> applicationPath(const QString &bundleID) override
    {
        // The map is the one of the last look: an application installed since then is found only
        // after the next one.
        const QString bundle = m_installed.value().value(bundleID);
        // Removed since the last look: not there.
        if (bundle.isEmpty() || !QFileInfo(bundle).isDir())
            return std::nullopt;
        return bundle;
    }
    // Opens before it returns; the future is already finished and carries the result.
    QFuture<bool> openApplication(const QString &bundle) override
    {
        return QtFuture::makeReadyFuture(m_launcher.openApplication(bundle).ok());
    }

private:
    // Bundle identifier -> the first bundle found with it.
    static QHash<QString, QString> installedApplications()
    {
        QHash<QString, QString> found;
        for (const QString &root : {Paths::applications(), Paths::home() + QStringLiteral("/Applications")}) {
            for (const QString &bundle : AppScanner::appBundles(root, 3)) {
                const QString id = RunningApplications::readBundle(bundle).bundleID;
                if (!id.isEmpty() && !found.contains(id))
                    found.insert(id, bundle);
            }
        }
        return found;
    }
    // Creates the answer for a scheme on first use. It is held by a shared pointer because QHash
    // may move its values when it grows; the reference returned here stays valid all the same.
    BackgroundAnswer<std::optional<QString>> &openerOf(const QString &scheme)
    {
        auto it = m_openers.find(scheme);
        if (it == m_openers.end()) {
            AppLauncher *launcher = &m_launcher;
            // The address asked about has a scheme and nothing else, so no part of a real address
            // goes into the question.
            QUrl url;
            url.setScheme(scheme);
            it = m_openers.insert(scheme, std::make_shared<BackgroundAnswer<std::optional<QString>>>(
                                              [launcher, url] { return launcher->opener(url); }));
        }
        return **it;
    }

    AppLauncher &m_launcher;
    QHash<QString, std::shared_ptr<BackgroundAnswer<std::optional<QString>>>> m_openers;
    BackgroundAnswer<QHash<QString, QString>> m_installed;
};

class SystemInstaller : public Installer
{
public:
    // Both pointers are kept, not owned. They are the same objects the other services use, so the
    // installer sees the same processes and launcher.
    SystemInstaller(::RunningApps *running, AppLauncher *launcher)
    {
        m_env.running = running;
        m_env.launcher = launcher;
    }
    QFuture<UpdateInstaller::Outcome> install(const UpdateInfo &info, bool skipVerification,
                                              std::function<void(const UpdateInstaller::Step &)> step) override
    {
        return UpdateInstaller::installAsync(info, false, skipVerification, step, m_env);
    }

private:
    UpdateInstaller::InstallEnvironment m_env;
};

class SystemWindows : public Windows
{
public:
    // The list is always set here: no window on screen gives an empty list, not an absent one.
    std::optional<QList<Window>> onScreen() override
    {
        QList<Window> out;
        for (const WindowInfo &w : WindowList::current().onScreenWindows())
            out << Window{w.ownerPid, w.layer, double(w.bounds.width()), double(w.bounds.height())};
        return out;
    }
};

class SystemActivity : public Activity
{
public:
    // One activity is held at a time. If one is still held, the new one is obtained before the old
    // is released, so there is no gap between them. Calling end() without one does nothing.
    void begin(const QString &reason) override { m_activity = ActivityInhibitor::current().begin(reason); }
    void end() override { m_activity.reset(); }

private:
    std::unique_ptr<ActivityInhibitor::Activity> m_activity;
};

// Linux asks nobody for permission: notifications may be shown while the
// desktop's notification service is there.
class SystemNotifications : public Notifications
{
public:
    // Answers only authorized or denied, depending on whether notifications can be shown. There is
    // no open question to put to the user, which is why requestAuthorization() is empty.
    QFuture<Authorization> authorization() override
    {
        auto promise = std::make_shared<QPromise<Authorization>>();
        promise->start();
        QFuture<Authorization> future = promise->future();
        UserNotifications::current().checkAuthorized([promise](bool authorized) {
            promise->addResult(authorized ? Authorization::authorized : Authorization::denied);
            promise->finish();
        });
        return future;
    }
    void requestAuthorization() override {}
    // The future tells whether the notification was accepted, not whether anybody saw it.
    QFuture<bool> add(const QString &identifier, const QString &title, const QString &body, bool sound) override
    {
        auto promise = std::make_shared<QPromise<bool>>();
        promise->start();
        QFuture<bool> future = promise->future();
        UserNotifications::current().add(identifier, {title, body, sound}, [promise](bool accepted) {
            promise->addResult(accepted);
            promise->finish();
        });
        return future;
    }
};

class SystemSafety : public Safety
{
public:
    QFuture<std::optional<QString>> problem(const QString &bundle, const QString &bundleID,
                                            bool checkSignature) override
    {
        // The arguments are captured by value, since the references may be gone before the job
        // runs.
        return WaitingWork::run([=] { return UpdateSafety::problem(bundle, bundleID, checkSignature); });
    }
    // No value means the restore succeeded; otherwise it is the failure's message, ready to be
    // shown. The return type is spelled out because the two returns below have different types.
    QFuture<std::optional<QString>> restore(const UpdateSafety::Backup &backup, UpdateSafety::RestoreReason reason,
                                            const std::optional<QString> &replaces) override
    {
        return WaitingWork::run([backup, reason, replaces]() -> std::optional<QString> {
            const std::optional<UpdateSafety::Failure> failure = UpdateSafety::restore(backup, reason, replaces);
            if (!failure)
                return std::nullopt;
            return failure->message;
        });
    }
    // Answered on the calling thread, as is discard(), so a caller sees the result of either in
    // its next statement.
    std::optional<UpdateSafety::Backup> existingBackup(const QString &bundleID) override
    {
        return UpdateSafety::existingBackup(bundleID);
    }
    void discard(const QString &bundleID) override { UpdateSafety::discard(bundleID); }
    void pruneExpired() override
    {
        // A replacement cut off by a crash is mended first: its record must not expire with it.
        WaitingWork::pool().start(
            [] {
                UpdateSafety::recoverInterrupted();
                UpdateSafety::pruneExpired(Clock::system());
            },
            QThread::LowestPriority);
    }
    QString root() override { return UpdateSafety::root(); }
};

class SystemImages : public Images
{
public:
    QFuture<bool> routineStillRunning(const QString &bundleID) override
    {
        return WaitingWork::run([bundleID] { return DiskImages::routineStillRunning(bundleID); });
    }
    QFuture<QStringList> cleanUp(const QString &bundleID, const QString &appName, const QDateTime &since) override
    {
        return WaitingWork::run([=] { return DiskImages::cleanUp(bundleID, appName, since); });
    }
    // Runs on the calling thread and returns when the files are dealt with; trashDownloads()
    // updates its record from the result right away.
    DiskImages::Trashed trash(const QList<DiskImages::SeenFile> &files) override { return DiskImages::trash(files); }
};

} // namespace

// The collaborators are created on the first call and live as long as the process. An environment
// holds only pointers to them, so it can be copied freely, and environments from several calls
// share the same kept answers, tokens and activity.
UpdateCenterEnvironment UpdateCenterEnvironment::system()
{
    ::RunningApps *procApps = &RunningApplications::shared();
    static SystemApps apps;
    static SystemChecker checker;
    static SystemTrigger trigger;
    static SystemRunningApps running(procApps);
    static SystemLauncher launcher(&RunningApplications::launcher());
    // Must come after the launcher, whose platform object it takes.
    static SystemInstaller installer(procApps, launcher.platform());
    static SystemWindows windows;
    static SystemActivity activity;
    static SystemNotifications notifications;
    static SystemSafety safety;
    static SystemImages images;

    UpdateCenterEnvironment env;
    env.clock = &Clock::system();
    env.defaults = &Defaults::shared();
    env.apps = &apps;
    env.checker = &checker;
    env.trigger = &trigger;
    env.installer = &installer;
    env.running = &running;
    env.launcher = &launcher;
    env.windows = &windows;
    env.activity = &activity;
    env.notifications = &notifications;
    env.safety = &safety;
    env.images = &images;
    // BackgroundMode is looked up when the window is wanted, not while the environment is being
    // built.
    env.showMainWindow = [] { BackgroundMode::shared().showMainWindow(); };
    return env;
}
