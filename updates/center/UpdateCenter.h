#pragma once

#include "RecentUpdate.h"
#include "RowState.h"
#include "SidebarItem.h"
#include "UpdateCenterEnvironment.h"
#include "UpdateInfo.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariant>

#include <functional>
#include <optional>

class ClockTimer;
class UserNotifications;

using RowStates = QHash<QString, RowState>;
using VersionMap = QMap<QString, QString>;

// The one model behind the updates section: checks all applications on a
// schedule, keeps the answers, row states and lists, follows updates that
// happen outside it, records finished ones for a day with the offer to go
// back, and notifies the user. GUI thread only; the work that blocks runs in
// the environment's futures.
class UpdateCenter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<UpdateInfo> results READ results NOTIFY resultsChanged FINAL)
    Q_PROPERTY(bool isChecking READ isChecking NOTIFY isCheckingChanged FINAL)
    Q_PROPERTY(int checkedCount READ checkedCount NOTIFY checkedCountChanged FINAL)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY totalCountChanged FINAL)
    Q_PROPERTY(QDateTime lastCheck READ lastCheckValue NOTIFY lastCheckChanged FINAL)
    Q_PROPERTY(RowStates states READ states NOTIFY statesChanged FINAL)
    Q_PROPERTY(VersionMap skipped READ skipped NOTIFY skippedChanged FINAL)
    Q_PROPERTY(QList<RecentUpdate> recentUpdates READ recentUpdates NOTIFY recentUpdatesChanged FINAL)
    Q_PROPERTY(QSet<QString> canOverride READ canOverride NOTIFY canOverrideChanged FINAL)
    Q_PROPERTY(QSet<QString> restoring READ restoring NOTIFY restoringChanged FINAL)
    Q_PROPERTY(QString requestedSection READ requestedSectionName WRITE setRequestedSectionName
                   NOTIFY requestedSectionChanged FINAL)
    Q_PROPERTY(VersionMap confirmedByApp READ confirmedByApp NOTIFY confirmedByAppChanged FINAL)
    Q_PROPERTY(QVariant restoreNotice READ restoreNoticeVariant NOTIFY restoreNoticeChanged FINAL)
    Q_PROPERTY(QList<UpdateInfo> available READ available NOTIFY listsChanged FINAL)
    Q_PROPERTY(QList<UpdateInfo> skippedUpdates READ skippedUpdates NOTIFY listsChanged FINAL)
    Q_PROPERTY(QList<UpdateInfo> upToDate READ upToDate NOTIFY listsChanged FINAL)
    Q_PROPERTY(QList<UpdateInfo> managedByApp READ managedByApp NOTIFY listsChanged FINAL)
    Q_PROPERTY(QList<UpdateInfo> unconfirmed READ unconfirmed NOTIFY listsChanged FINAL)
    Q_PROPERTY(QList<UpdateInfo> unknown READ unknown NOTIFY listsChanged FINAL)

public:
    // One application watched while it is updated outside the center.
    struct Watch
    {
        InstalledApp app;
        std::optional<QString> version; // baseline
        std::optional<QString> build;
        QDateTime started;
        QString method;
        std::optional<UpdateInstaller::InstallerHandoff> handoff;
        bool sawInstaller = false;
        std::optional<QDateTime> firstChange;
        std::optional<QDateTime> lastCheck;
        bool busy = false;
        std::optional<QString> endsWith;
        bool confirmsOnEnd = false;
        bool sawRunning = false;
        bool sawInUse = false;
        std::optional<QDateTime> closedSince;
    };

    // Called when an operation that suspends has finished.
    using Done = std::function<void()>;

    // The instance of the application, on the real system.
    static UpdateCenter &shared();

    explicit UpdateCenter(UpdateCenterEnvironment environment, QObject *parent = nullptr);
    ~UpdateCenter() override;

    // State.
    const QList<UpdateInfo> &results() const { return m_results; }
    bool isChecking() const { return m_isChecking; }
    int checkedCount() const { return m_checkedCount; }
    int totalCount() const { return m_totalCount; }
    const std::optional<QDateTime> &lastCheck() const { return m_lastCheck; }
    QDateTime lastCheckValue() const { return m_lastCheck.value_or(QDateTime()); }
    const RowStates &states() const { return m_states; }
    RowState state(const QString &url) const { return m_states.value(url); }
    const VersionMap &skipped() const { return m_skipped; }
    const QList<RecentUpdate> &recentUpdates() const { return m_recentUpdates; }
    const QSet<QString> &canOverride() const { return m_canOverride; }
    const QSet<QString> &restoring() const { return m_restoring; }
    const VersionMap &confirmedByApp() const { return m_confirmedByApp; }
    const std::optional<Notice> &restoreNotice() const { return m_restoreNotice; }
    void setRestoreNotice(const std::optional<Notice> &notice);
    QVariant restoreNoticeVariant() const;
    Q_INVOKABLE void clearRestoreNotice() { setRestoreNotice(std::nullopt); }

    std::optional<SidebarItem> requestedSection() const;
    void setRequestedSection(std::optional<SidebarItem> section);
    QString requestedSectionName() const;
    void setRequestedSectionName(const QString &name);

    // The watches (read-only, for the screens and tests).
    const QHash<QString, Watch> &watches() const { return m_watches; }
    bool isWatchMachineryRunning() const;

    // The six lists, computed from the state on every read.
    QList<UpdateInfo> available() const;
    QList<UpdateInfo> skippedUpdates() const;
    QList<UpdateInfo> upToDate() const;
    QList<UpdateInfo> managedByApp() const;
    QList<UpdateInfo> unconfirmed() const;
    QList<UpdateInfo> unknown() const;

    // The version and build in the bundle's Info.plist now.
    struct BundleVersion
    {
        std::optional<QString> version;
        std::optional<QString> build;
        bool operator==(const BundleVersion &) const = default;
    };
    static BundleVersion installedVersion(const QString &bundle);
    // When the item last changed on disk: the later of its modification and
    // status-change times (copies and archives keep the vendor's
    // modification time; the status change is when it arrived here).
    static std::optional<QDateTime> installedAt(const QString &path);
    // Whether a version went up: by the versions when both parse and differ,
    // else by the builds when both parse.
    static bool wasRaised(const std::optional<QString> &oldVersion, const std::optional<QString> &newVersion,
                          const std::optional<QString> &oldBuild, const std::optional<QString> &newBuild);
    // The snapshot "knownAppVersions": bundle identifier -> [version, build].
    QMap<QString, QStringList> knownVersions() const;
    void setKnownVersions(const QMap<QString, QStringList> &known);

    // History.
    void saveHistory();
    void refreshRecentUpdates();
    void dismissRecent(const RecentUpdate &record, bool save);
    std::optional<UpdateSafety::Backup> previousVersion(const RecentUpdate &record) const;

    // Checking.
    void check(Done done = {});
    void recheck(const InstalledApp &app, Done done = {});

    // Schedule.
    void startSchedule();
    bool isScheduleStarted() const;
    void refreshChangedApps(Done done = {});

    // Row actions.
    void perform(const UpdateInfo &info, Done done = {});
    void install(const UpdateInfo &info, bool skipVerification, Done done = {});
    void updateInApp(const UpdateInfo &info, Done done = {});
    void checkInApp(const UpdateInfo &info, Done done = {});
    void restartToInstall(const UpdateInfo &info, Done done = {});
    void openDirectDownload(const UpdateInfo &info);
    void openDownloadPage(const UpdateInfo &info);
    // Opens an address that a feed or a bundle gave (release notes, pages,
    // downloads); false when it was not opened.
    bool openAddress(const QUrl &url);
    void skip(const UpdateInfo &info);
    void unskip(const UpdateInfo &info);
    void resetState(const UpdateInfo &info);
    Q_INVOKABLE void showMavrix();
    QStringList downloads(const RecentUpdate &record) const;
    void trashDownloads(const RecentUpdate &record);

    // Watches.
    void startWatching(const InstalledApp &app, const QString &text, const QString &method,
                       const std::optional<UpdateInstaller::InstallerHandoff> &handoff, bool endsWithApp,
                       const std::optional<QString> &endsWith);
    void stopWatching(const InstalledApp &app);
    void forget(const InstalledApp &app);
    void pollWatches(Done done = {});
    bool isInUse(const QString &bundleID);

    // Notifications.
    void requestNotificationPermissionIfNeeded();
    Q_INVOKABLE void showUpdates();

    // Restore of the previous version. `named`: the backed-up version (as
    // shown) the question named; a backup that now keeps another is not used.
    void restorePrevious(const RecentUpdate &record, Done done = {}, const std::optional<QString> &named = std::nullopt);

    // Confirms and records an update that is on disk; `done` gets the
    // post-install problem, none when recorded.
    void confirmUpdate(const InstalledApp &app, const std::optional<QString> &from, const QString &to,
                       const QString &method, const QDateTime &since, bool alreadyChecked, const QDateTime &at,
                       bool celebrate, std::function<void(std::optional<QString>)> done);

signals:
    void resultsChanged();
    void isCheckingChanged();
    void checkedCountChanged();
    void totalCountChanged();
    void lastCheckChanged();
    void statesChanged();
    void skippedChanged();
    void recentUpdatesChanged();
    void canOverrideChanged();
    void restoringChanged();
    void requestedSectionChanged();
    void confirmedByAppChanged();
    void restoreNoticeChanged();
    void listsChanged();

private:
    // State setters that tell observers only of a change.
    void setResults(QList<UpdateInfo> results);
    void setChecking(bool checking);
    void setCheckedCount(int count);
    void setTotalCount(int count);
    void setLastCheck(const std::optional<QDateTime> &date);
    void setState(const QString &url, const RowState &state);
    void removeState(const QString &url);
    void setStates(RowStates states);
    void setSkipped(const VersionMap &skipped);
    void setRecentUpdates(QList<RecentUpdate> list);
    void setCanOverride(const QSet<QString> &set);
    void setRestoring(const QSet<QString> &set);
    bool isBusy(const QString &url) const { return m_states.value(url).isBusy(); }

    void loadSettings();
    void loadHistory();
    QList<UpdateInfo> filtered(const std::function<bool(const UpdateInfo &)> &keep) const;
    QList<UpdateInfo> withOwnStatus(UpdateInfo::StatusKind kind) const;
    // Writes a dictionary of texts to the defaults.
    void storeTexts(const QString &key, const VersionMap &map);
    bool isRecentlyUpdated(const UpdateInfo &info) const;
    bool isConfirmedCurrent(const UpdateInfo &info) const;
    void confirmCurrent(const QString &bundleID, const std::optional<QString> &version);

    void receive(const UpdateInfo &info);
    void detectUpdatesSinceLastCheck(Done done);
    void checkIfDue(Done done = {});
    void applicationBecameActive();

    void handleTriggerOutcome(const UpdateInfo &info, const InAppUpdateTrigger::Outcome &outcome);
    // The quit request to every instance, then up to `rounds` polls 0.1 s apart.
    void quitApp(const QString &bundleID, int rounds, std::function<void(bool quit)> done);
    void pollQuit(const QList<UpdateCenterServices::AppProcesses::Instance> &instances, int round, int rounds,
                  std::function<void(bool quit)> done);
    std::optional<QString> opener(const QUrl &url) const;

    void startWatchObservers();
    void stopWatchObservers();
    void stopTimerIfIdle();
    void appDidChangeRunState(const std::optional<QString> &bundleID, bool launched);
    void pollWatch(const QString &url, Done next);
    void pollInstaller(const QString &url, const Watch &watch, const UpdateInstaller::InstallerHandoff &handoff,
                       Done done);
    bool appEnded(const QString &url, const Watch &watch, const QString &bundleID);

    void recordUpdate(const InstalledApp &app, const std::optional<QString> &from, const QString &to,
                      const QString &method, const QDateTime &at, bool celebrate);
    void clearRowAfterReward(const QString &url);
    void followDownloads(const QString &bundleID, const QString &name, const QDateTime &since,
                         const QString &to, int waits);

    void notifyAboutNewUpdates(Done done);
    void markNotified(const QList<UpdateInfo> &infos);
    void notifyUpdated(const QString &name, const QString &version, Done done);
    void notificationsAllowed(std::function<void(bool)> done);
    bool notifiesUpdates() const;

    void sleep(qint64 ms, Done then);
    QDateTime now() const;

    UpdateCenterEnvironment m_env;

    QList<UpdateInfo> m_results;
    bool m_isChecking = false;
    int m_checkedCount = 0;
    int m_totalCount = 0;
    std::optional<QDateTime> m_lastCheck;
    RowStates m_states;
    VersionMap m_skipped;
    QList<RecentUpdate> m_recentUpdates;
    QSet<QString> m_canOverride;
    QSet<QString> m_restoring;
    bool m_watchActivity = false;
    QHash<QString, Watch> m_watches;
    ClockTimer *m_watchTimer = nullptr;
    QList<int> m_runningAppsObservers;
    QHash<QString, quint64> m_rowCleanups; // url -> generation of the pending clearing
    quint64 m_rowCleanupCount = 0;
    ClockTimer *m_timer = nullptr;
    QMetaObject::Connection m_activationObserver;
    VersionMap m_confirmedByApp;
    ClockTimer *m_recentTimer = nullptr;
    std::optional<int> m_launchObserver;
    bool m_isRefreshing = false;
    std::optional<Notice> m_restoreNotice;
};

// Shows notifications also while the app is in front, and opens the updates
// section when one is clicked.
class NotificationHandler : public QObject
{
    Q_OBJECT

public:
    // Listens to the desktop's notifications and shows the shared center.
    static NotificationHandler &shared();

    NotificationHandler(UserNotifications &notifications, std::function<void()> showUpdates,
                        QObject *parent = nullptr);

    // Presentation while the app is frontmost: banner and sound.
    static constexpr int presentationOptions = 18;
    int willPresent() const { return presentationOptions; }
    // A click on any of our notifications; `completion` is called at once,
    // the section is shown from the event loop.
    void didReceive(const std::function<void()> &completion = {});

private:
    std::function<void()> m_showUpdates;
};
