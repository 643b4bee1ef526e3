#pragma once

#include "AppRecords.h"
#include "DiskImages.h"
#include "InAppUpdateTrigger.h"
#include "InstallRun.h"
#include "UpdateInfo.h"
#include "Restore.h"
#include "UpdateSafety.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class Defaults;

// Everything the update center asks of the rest of the system, one small
// interface each, so that tests run the whole model on doubles and a
// manual clock. Calls that block (tools, copies, the network) hand back a
// future and run off the GUI thread; the others are short and answer at once.
namespace UpdateCenterServices {

// The installed applications.
class Apps
{
public:
    virtual ~Apps() = default;
    // Every installed application, Apple's with a team included.
    virtual QFuture<QList<InstalledApp>> scan() = 0;
    // One bundle read afresh; none when it is gone or no application.
    virtual std::optional<InstalledApp> read(const QString &bundle) = 0;
};

// Update discovery's judgement.
class Checker
{
public:
    virtual ~Checker() = default;
    // `onResult` is called from any thread as each answer is ready; the
    // future holds all answers sorted by name.
    virtual QFuture<QList<UpdateInfo>> check(const QList<InstalledApp> &apps,
                                             std::function<void(const UpdateInfo &)> onResult) = 0;
};

// Opening an application and pressing its own update menu item.
class Trigger
{
public:
    virtual ~Trigger() = default;
    virtual QFuture<InAppUpdateTrigger::Outcome> run(const InstalledApp &app) = 0;
};

class Installer
{
public:
    virtual ~Installer() = default;
    // `step` may be called from any thread.
    virtual QFuture<UpdateInstaller::Outcome> install(const UpdateInfo &info, bool skipVerification,
                                            std::function<void(const UpdateInstaller::Step &)> step) = 0;
};

// The running applications of this user.
class AppProcesses
{
public:
    struct Instance
    {
        qint64 pid = 0;
        std::optional<QDateTime> launchDate;
        bool hidden = false;
        bool operator==(const Instance &) const = default;
    };
    using Observer = std::function<void(const std::optional<QString> &bundleID, bool launched)>;

    virtual ~AppProcesses() = default;
    // The instances of the identifier that have not ended.
    virtual QList<Instance> instances(const QString &bundleID) = 0;
    // The ordinary quit request, never a forced end.
    virtual void terminate(const Instance &instance) = 0;
    virtual bool isTerminated(const Instance &instance) = 0;
    // Launches and quits of any application, on the GUI thread, until the
    // returned token is handed back.
    virtual int observe(Observer observer) = 0;
    virtual void unobserve(int token) = 0;
};

// Opening addresses and applications.
class Launcher
{
public:
    virtual ~Launcher() = default;
    virtual bool openUrl(const QUrl &url) = 0;
    // The bundle identifier of the application that would open the address.
    virtual std::optional<QString> opener(const QUrl &url) = 0;
    // Where the application with this identifier is installed.
    virtual std::optional<QString> applicationPath(const QString &bundleID) = 0;
    // Opens and activates the application; true when it was opened.
    virtual QFuture<bool> openApplication(const QString &bundle) = 0;
};

// The windows on screen.
class Windows
{
public:
    struct Window
    {
        std::optional<qint64> pid;
        std::optional<int> layer;
        std::optional<double> width;
        std::optional<double> height;
    };
    virtual ~Windows() = default;
    // None when there is no window list at all.
    virtual std::optional<QList<Window>> onScreen() = 0;
};

// Keeps the system from idling while a watch runs.
class Activity
{
public:
    virtual ~Activity() = default;
    virtual void begin(const QString &reason) = 0;
    virtual void end() = 0;
};

// The system's user notifications.
class Notifications
{
public:
    enum class Authorization { notDetermined, denied, authorized, provisional };
    virtual ~Notifications() = default;
    virtual QFuture<Authorization> authorization() = 0;
    virtual void requestAuthorization() = 0;
    // Delivered at once; a newer request with the same identifier replaces it.
    virtual QFuture<bool> add(const QString &identifier, const QString &title, const QString &body,
                              bool sound) = 0;
};

// The backup store and the post-install check.
class Safety
{
public:
    virtual ~Safety() = default;
    virtual QFuture<std::optional<QString>> problem(const QString &bundle, const QString &bundleID,
                                                    bool checkSignature) = 0;
    // None when the backup is back in place, else the German reason.
    // `replaces`: the version the bundle in place must still show right
    // before it goes to the Trash (none: whatever is there).
    virtual QFuture<std::optional<QString>> restore(const UpdateSafety::Backup &backup,
                                                    UpdateSafety::RestoreReason reason,
                                                    const std::optional<QString> &replaces) = 0;
    virtual std::optional<UpdateSafety::Backup> existingBackup(const QString &bundleID) = 0;
    virtual void discard(const QString &bundleID) = 0;
    // Runs on its own at background priority.
    virtual void pruneExpired() = 0;
    virtual QString root() = 0;
};

// Installer disk images and downloads of an update.
class Images
{
public:
    virtual ~Images() = default;
    virtual QFuture<bool> routineStillRunning(const QString &bundleID) = 0;
    virtual QFuture<QStringList> cleanUp(const QString &bundleID, const QString &appName,
                                         const QDateTime &since) = 0;
    // Each file still as recorded goes to the Trash; which stayed and which
    // had changed, in input order.
    virtual DiskImages::Trashed trash(const QList<DiskImages::SeenFile> &files) = 0;
};

} // namespace UpdateCenterServices

// The collaborators of one update center. Not owned: they outlive it.
struct UpdateCenterEnvironment
{
    const Clock *clock = nullptr;
    Defaults *defaults = nullptr;
    UpdateCenterServices::Apps *apps = nullptr;
    UpdateCenterServices::Checker *checker = nullptr;
    UpdateCenterServices::Trigger *trigger = nullptr;
    UpdateCenterServices::Installer *installer = nullptr;
    UpdateCenterServices::AppProcesses *running = nullptr;
    UpdateCenterServices::Launcher *launcher = nullptr;
    UpdateCenterServices::Windows *windows = nullptr;
    UpdateCenterServices::Activity *activity = nullptr;
    UpdateCenterServices::Notifications *notifications = nullptr;
    UpdateCenterServices::Safety *safety = nullptr;
    UpdateCenterServices::Images *images = nullptr;
    // Brings the main window forward (background mode).
    std::function<void()> showMainWindow;

    // The real system: live for the life of the process.
    static UpdateCenterEnvironment system();
};
