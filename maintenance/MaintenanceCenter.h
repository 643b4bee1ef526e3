#pragma once

#include "Async.h"
#include "Clock.h"
#include "Privileged.h"
#include "Readings.h"
#include "Shell.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class Defaults;
class SavingsCenter;
class SystemStatus;
class ToolHandle;
struct Reward;

// The maintenance section's model: the seven jobs, the three profiles and
// their job sets, single jobs and the run-all pass with its stop, and the
// log "Wartung.log". GUI thread only; tool runs and privileged calls go to
// worker threads and every pause runs on the injected clock.
class MaintenanceCenter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString running READ runningRaw NOTIFY runningChanged FINAL)
    Q_PROPERTY(QString cancellable READ cancellableRaw NOTIFY cancellableChanged FINAL)
    Q_PROPERTY(QString profile READ profileRaw NOTIFY profileChanged FINAL)
    Q_PROPERTY(bool isRunningAll READ isRunningAll NOTIFY isRunningAllChanged FINAL)
    Q_PROPERTY(int queueIndex READ queueIndex NOTIFY queueChanged FINAL)
    Q_PROPERTY(bool cancelRequested READ cancelRequested WRITE setCancelRequested NOTIFY cancelRequestedChanged FINAL)

public:
    enum class Job { memory, purgeable, dns, launchServices, quickLook, spotlight, verifyDisk };
    Q_ENUM(Job)
    enum class Profile { quick, thorough, custom };
    Q_ENUM(Profile)

    struct Outcome
    {
        Job task = Job::memory;
        bool success = false;
        QString message;
        // Stopped by the user before it could finish: not a success, not a
        // failure of the job either.
        bool cancelled = false;
        bool operator==(const Outcome &) const = default;
    };

    // How a job of a pass ended, as the pass counted it.
    enum class PassResult { done, failed, stopped };

    struct Summary
    {
        int done = 0;
        int failed = 0;
        int skipped = 0; // not started after a stop, or stopped before it could finish
        bool operator==(const Summary &) const = default;
    };

    // What the model talks to; the defaults are the app's own services.
    struct Environment
    {
        const Clock *clock = &Clock::system();
        std::function<Defaults &()> defaults;         // default Defaults::shared()
        std::function<SystemStatus &()> status;       // default SystemStatus::shared()
        std::function<SavingsCenter &()> savings;     // default SavingsCenter::shared()
        // Blocking; called on a worker thread.
        std::function<std::optional<Privileged::Failure>(const QList<PrivilegedOp> &, const QString &prompt)> require;
        std::function<Privileged::HelperStatus()> helperStatus;
        // Blocking; asked with the status (default Privileged::helperRefusal).
        std::function<std::optional<QString>()> helperRefusal;
        // Blocking; called on a worker thread (default Shell::run).
        std::function<Shell::Result(const QString &tool, const QStringList &args, double timeoutSeconds,
                                    const std::function<void(qint64 pid)> &started)>
            runTool;
        // The disk check's tool, run as a process group of its own so that a
        // cancel reaches what it starts (default Shell::runGroup).
        std::function<Shell::Result(const QString &tool, const QStringList &args, double timeoutSeconds,
                                    const std::function<void(qint64 pgid)> &started,
                                    const std::function<void()> &ending)>
            runGroupTool;
        std::function<QFuture<void>(int countdown)> announceFreeze;
        std::function<void()> hideFreeze;
        std::function<bool()> rewardsEnabled;
        std::function<void(const Reward &)> reward;
        // Where "/System/Volumes/Data" is looked for (default: under the system root).
        std::function<bool()> hasDataVolume;
    };

    static constexpr qint64 passPauseMs = 120;
    static constexpr qint64 glowPollMs = 50;
    static constexpr qint64 glowDelayMs = 250;
    static constexpr qint64 purgeSettleMs = 300;
    static constexpr qint64 spotlightRefreshDelayMs = 2000;
    static constexpr qint64 purgeableRoundMs = 500;
    static constexpr int purgeableRounds = 6;
    static constexpr qint64 immediateGainBytes = 100000000;
    static constexpr qint64 remainderWorthMentioning = 1000000000;
    static constexpr qint64 hardlyCachedBytes = 50000000;
    static constexpr int freezeCountdown = 3;
    static constexpr double verifyTimeoutSeconds = 3600;
    static constexpr qint64 terminateGraceMs = 3000;

    static MaintenanceCenter &shared();
    explicit MaintenanceCenter(QObject *parent = nullptr);
    explicit MaintenanceCenter(Environment environment, QObject *parent = nullptr);
    ~MaintenanceCenter() override;

    // Vocabulary.
    static QList<Job> allJobs();
    static QString rawValue(Job job);
    static std::optional<Job> jobFromRaw(const QString &raw);
    static QString rawValue(Profile profile);
    static std::optional<Profile> profileFromRaw(const QString &raw);
    static QString title(Job job);
    static QString rewardTitle(Job job);
    static QString symbol(Job job);
    static QStringList tools(Job job);
    static QString lsregisterTool();
    static bool runsPrivileged(Job job);
    static QString lastRunKey(Job job);
    static QString title(Profile profile);
    static QString explanation(Profile profile);

    // Selections.
    static QSet<Job> defaultJobs(Profile profile);
    // Every tool of the job resolves to an executable; asked anew each time.
    static bool isSupported(Job job);
    QSet<Job> jobs(Profile profile) const;
    QSet<Job> selection() const;
    QList<Job> selectedJobs() const;
    Profile profile() const { return m_profile; }
    void setProfile(Profile profile);
    void setSelected(Job job, bool on);
    void setJob(Job job, Profile profile, bool on);
    bool presetsAreDefault() const;
    void resetPresets();
    // From the helper state last asked (off the GUI thread: systemctl may
    // take long to answer); until the first answer the helper counts as not
    // enabled.
    bool selectionNeedsPassword() const;
    // Asks the helper state again on a worker thread; done at creation and
    // after each job. Emits selectionChanged when it changed.
    QFuture<void> refreshHelperStatus();
    std::optional<QDateTime> lastRun(Job job) const;

    // Running state.
    std::optional<Job> running() const { return m_running; }
    std::optional<Job> cancellable() const { return m_cancellable; }
    const QHash<Job, Outcome> &outcomes() const { return m_outcomes; }
    const QList<Job> &queue() const { return m_queue; }
    int queueIndex() const { return m_queueIndex; }
    // The ended jobs of the pass under way (or the last one) as it counted
    // them; a job dropped because another one ran is failed here, whatever
    // note its card keeps.
    const QHash<Job, PassResult> &passResults() const { return m_passResults; }
    bool isRunningAll() const { return m_isRunningAll; }
    bool cancelRequested() const { return m_cancelRequested; }
    // "Anhalten": the pass stops after the running job, which runs to its end
    // (a disk check in its countdown too).
    void setCancelRequested(bool requested);
    const std::optional<Summary> &summary() const { return m_summary; }
    void clearSummary();
    // Drops the job's result; with `shown`, only while the stored result is
    // still that one (a newer result of the job stays).
    void removeOutcome(Job job, const std::optional<Outcome> &shown = std::nullopt);
    // The helper state last asked; nullopt until the first answer.
    std::optional<Privileged::HelperStatus> helperStatus() const { return m_helperStatus; }
    // Why the helper cannot be set up from this bundle, asked with the status.
    const std::optional<QString> &helperRefusal() const { return m_helperRefusal; }
    // What the screens read beside the model: its clock, settings store and readings.
    const Clock &clock() const { return *m_env.clock; }
    Defaults &defaults() const;
    SystemStatus &status() const;

    // Jobs and the pass. Each future finishes when the job (or pass) has
    // ended, at once when it could not start.
    // The pass removes only `snapshots` (those its question showed; by
    // default the ones the status holds now).
    QFuture<void> runAll(std::optional<QList<LocalSnapshot>> snapshots = std::nullopt);
    QFuture<void> freeMemory();
    QFuture<void> flushDNS();
    QFuture<void> rebuildLaunchServices();
    QFuture<void> resetQuickLook();
    QFuture<void> reindexSpotlight();
    // Removes the snapshots the status holds now.
    QFuture<void> freePurgeable();
    // Removes exactly `confirmed`, by name. The list is read again right
    // before the privileged step: when it differs in any way, nothing is
    // removed, the outcome says so and snapshotsChangedBeforeRemoval follows.
    QFuture<void> freePurgeable(const QList<LocalSnapshot> &confirmed);
    QFuture<void> verifyDisk();
    QFuture<void> start(Job job);
    // Stops the disk check when it is the running, cancellable job.
    void cancelCurrent();
    // The disk tool has started and not yet ended.
    bool hasCancellableProcess() const;

    // The log's line for `text` at `time` in `locale` (numeric date, time with seconds).
    static QString logLine(const QDateTime &time, const QString &text, const QLocale &locale);
    static QString logFile(); // ~/Library/Logs/Quorvel/Wartung.log
    // A byte count as the user reads it: decimal units, "100 MB", "1,5 GB".
    static QString byteText(qint64 bytes, const QLocale &locale = QLocale());

    QString runningRaw() const { return m_running ? rawValue(*m_running) : QString(); }
    QString cancellableRaw() const { return m_cancellable ? rawValue(*m_cancellable) : QString(); }
    QString profileRaw() const { return rawValue(m_profile); }

signals:
    void runningChanged();
    void cancellableChanged();
    void outcomesChanged();
    void profileChanged();
    void selectionChanged();
    void queueChanged();
    void isRunningAllChanged();
    void cancelRequestedChanged();
    void summaryChanged();
    void lastRunChanged();
    void helperStatusChanged();
    // The snapshots read right before their removal were not those
    // confirmed: nothing went, and the status holds the list read since.
    void snapshotsChangedBeforeRemoval();

private:
    Async::Task<> runAllTask(QList<Job> jobs);
    QFuture<void> perform(Job job);
    Async::Task<> freeMemoryTask();
    Async::Task<> privilegedJob(Job job, PrivilegedOp op, QString prompt, QString successText);
    Async::Task<> rebuildLaunchServicesTask();
    Async::Task<> resetQuickLookTask();
    Async::Task<> freePurgeableTask(QList<LocalSnapshot> confirmed);
    Async::Task<> verifyDiskTask();
    Async::Task<> celebrateWhenDone(Job job);
    void finish(Job job, bool success, const QString &message);
    QFuture<std::optional<Privileged::Failure>> admin(const QList<PrivilegedOp> &ops, const QString &prompt);
    QString purgeableMessage(qint64 freed) const;
    void log(const QString &text) const;

    void setRunning(std::optional<Job> job);
    void setCancellable(std::optional<Job> job);
    void setOutcome(Job job, const Outcome &outcome);
    void setQueue(const QList<Job> &queue, int index);
    void setRunningAll(bool running);
    void setSummary(const std::optional<Summary> &summary);
    void storeSet(const QString &key, const QSet<Job> &jobs);
    std::optional<QSet<Job>> storedJobs(const QString &key) const;

    Environment m_env;
    std::optional<Job> m_running;
    std::optional<Job> m_cancellable;
    // The running disk tool, held by a pidfd taken when it starts.
    std::shared_ptr<ToolHandle> m_cancelProcess;
    bool m_cancelRequestedForJob = false;
    QHash<Job, Outcome> m_outcomes;
    std::optional<QSet<Job>> m_quickOverride;
    std::optional<QSet<Job>> m_thoroughOverride;
    Profile m_profile = Profile::thorough;
    QSet<Job> m_customSelection;
    QList<Job> m_queue;
    int m_queueIndex = 0;
    QList<LocalSnapshot> m_passSnapshots; // what the pass's purgeable job may remove
    QHash<Job, PassResult> m_passResults;
    bool m_isRunningAll = false;
    bool m_cancelRequested = false;
    std::optional<Summary> m_summary;
    std::optional<Privileged::HelperStatus> m_helperStatus;
    std::optional<QString> m_helperRefusal;
    using HelperFacts = std::pair<Privileged::HelperStatus, std::optional<QString>>;
    QList<QFuture<HelperFacts>> m_helperStatusAsked;
    quint64 m_helperStatusQuestion = 0; // only the answer to the latest question counts
};

inline size_t qHash(MaintenanceCenter::Job job, size_t seed = 0) { return qHash(int(job), seed); }
