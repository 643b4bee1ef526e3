#pragma once

#include "Clock.h"
#include "Readings.h"
#include "SystemStatusLink.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

// The live readings the screens show: memory, the startup volume, the local
// snapshots and the Spotlight state. GUI thread only. Memory is read every
// 2 s while a screen watches; the disk figures when a screen starts watching
// and, while it watches, whenever they have grown older than 30 s (so a
// screen left open never shows snapshots or free space from long ago), after
// every reported change of disk, Trash or apps, and on every activation of the
// application.
// Parts that changed disk or memory report through SystemStatusLink, which
// this model receives once attached.
class SystemStatus : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant memory READ memoryVariant NOTIFY memoryChanged FINAL)
    Q_PROPERTY(QVariant disk READ diskVariant NOTIFY diskChanged FINAL)
    Q_PROPERTY(int snapshotCount READ snapshotCount NOTIFY snapshotsChanged FINAL)
    Q_PROPERTY(QString spotlightStatus READ spotlightStatusText NOTIFY spotlightStatusChanged FINAL)
    Q_PROPERTY(QDateTime lastDiskRefresh READ lastDiskRefreshValue NOTIFY lastDiskRefreshChanged FINAL)

public:
    using Change = SystemStatusLink::Change;
    using Changes = SystemStatusLink::Changes;

    // Where the readings come from (defaults: the readers of Readings.h).
    // The disk readers run together on a worker thread.
    struct Readers
    {
        std::function<std::optional<MemoryStats>()> memory = [] { return MemoryStats::current(); };
        std::function<std::optional<DiskStats>()> disk = [] { return DiskStats::current(); };
        std::function<QList<LocalSnapshot>()> snapshots = [] { return LocalSnapshot::list(); };
        std::function<std::optional<QString>()> spotlight = [] { return Spotlight::status(); };
    };

    // What this model needs of the cleanup model, which sits above it and
    // fills these at start. Unset hooks mean: no cleanup model yet.
    struct CleanupHooks
    {
        std::function<void()> refreshInBackground;
        // End of the last full scan; nullopt when there was none.
        std::function<std::optional<QDateTime>()> lastScan;
        // A quick estimate exists (counts as outdated when never scanned).
        std::function<bool()> hasEstimate;
    };

    static constexpr qint64 memoryIntervalMs = 2000;
    static constexpr qint64 diskStaleMs = 30000;
    static constexpr qint64 outdatedScanSeconds = 300;
    static constexpr qint64 cleanupDelayAfterChangeMs = 2000;
    static constexpr qint64 cleanupDelayAfterActivationMs = 1000;

    // Created on first use with the real readers and clock, attached to the
    // application (activation, change reports) and given a first memory reading.
    static SystemStatus &shared();

    explicit SystemStatus(const Clock &clock = Clock::system(), QObject *parent = nullptr);
    SystemStatus(const Clock &clock, Readers readers, QObject *parent = nullptr);
    ~SystemStatus() override;

    // Receives SystemStatusLink reports (hopping to this thread) and
    // activations of the application.
    void attach();
    void setCleanupHooks(CleanupHooks hooks);

    const std::optional<MemoryStats> &memory() const { return m_memory; }
    const std::optional<DiskStats> &disk() const { return m_disk; }
    const QList<LocalSnapshot> &snapshots() const { return m_snapshots; }
    const std::optional<QString> &spotlightStatus() const { return m_spotlightStatus; }
    const std::optional<QDateTime> &lastDiskRefresh() const { return m_lastDiskRefresh; }

    // One reading through this model's readers, not stored (jobs measure
    // what they freed with these).
    std::optional<MemoryStats> readMemory() const { return m_readers.memory(); }
    std::optional<DiskStats> readDisk() const { return m_readers.disk(); }
    // The snapshot reader itself, to be run on a worker thread (it starts a tool).
    std::function<QList<LocalSnapshot>()> snapshotReader() const { return m_readers.snapshots; }
    // The disk reader itself, to run off the GUI thread (a stand-in volume's
    // reading runs a tool).
    std::function<std::optional<DiskStats>()> diskReader() const { return m_readers.disk; }

    Q_INVOKABLE void watch(const QString &watcher);
    Q_INVOKABLE void unwatch(const QString &watcher);
    bool isTimerRunning() const;

    // Returns at once; the disk work runs on a worker thread.
    void changed(Changes what);
    // Finishes when this refresh's results are stored, or dropped because a
    // newer refresh has stored its own already.
    QFuture<void> refreshDisk();
    QFuture<void> refreshAll();
    void refreshMemory();

    // The application became active (or another state).
    void applicationStateChanged(Qt::ApplicationState state);

    QVariant memoryVariant() const;
    QVariant diskVariant() const;
    int snapshotCount() const { return int(m_snapshots.size()); }
    QString spotlightStatusText() const { return m_spotlightStatus.value_or(QString()); }
    QDateTime lastDiskRefreshValue() const { return m_lastDiskRefresh.value_or(QDateTime()); }

signals:
    void memoryChanged();
    void diskChanged();
    void snapshotsChanged();
    void spotlightStatusChanged();
    void lastDiskRefreshChanged();
    // The cleanup refresh was started (after its delay).
    void cleanupRefreshStarted();

private:
    // A tick of the watch timer: memory, and the disk figures once stale.
    void tick();
    bool diskIsStale() const;
    void appBecameActive();
    void scheduleCleanupRefresh(qint64 delayMs);
    bool cleanupIsOutdated() const;

    const Clock &m_clock;
    Readers m_readers;
    CleanupHooks m_cleanup;
    std::optional<MemoryStats> m_memory;
    std::optional<DiskStats> m_disk;
    QList<LocalSnapshot> m_snapshots;
    std::optional<QString> m_spotlightStatus;
    std::optional<QDateTime> m_lastDiskRefresh;
    QSet<QString> m_watchers;
    ClockTimer *m_timer = nullptr;
    ClockTimer *m_cleanupRefresh = nullptr;
    // Refreshes are numbered at their start; a result older than the one
    // stored last is dropped, so an old snapshot list never overwrites a newer.
    quint64 m_diskRequests = 0;
    quint64 m_diskStored = 0;
    int m_diskRunning = 0; // refreshes started and not yet ended

    bool m_attached = false;
};
