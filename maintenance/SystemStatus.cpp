/*
 * Reads memory, disk, snapshot and Spotlight figures and keeps the last values for the screens.
 * Memory is read directly on the calling thread, while refreshDisk() hands the slower readers to a
 * worker and stores their results back on this object's thread. Watching, reported changes and
 * activation of the application lead to these two refreshes. Changes to Trash or apps, and an
 * activation that finds the last scan outdated, also start a delayed cleanup refresh through the
 * hooks.
 */
#include "SystemStatus.h"

#include "Observed.h"
#include "WaitingWork.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>

namespace {

// Carries one worker run's readings as one value, so that they are stored or dropped together.
struct DiskReading
{
    std::optional<DiskStats> disk;
    QList<LocalSnapshot> snapshots;
    std::optional<QString> spotlight;
};

} // namespace

SystemStatus &SystemStatus::shared()
{
    static SystemStatus *instance = [] {
        auto *status = new SystemStatus;
        // The first caller may be on a worker thread. The move comes before attach(), whose
        // receiver compares the current thread with this object's, and takes the child timer
        // along.
        if (QCoreApplication *app = QCoreApplication::instance())
            status->moveToThread(app->thread());
        status->attach();
        return status;
    }();
    return *instance;
}

SystemStatus::SystemStatus(const Clock &clock, QObject *parent) : SystemStatus(clock, Readers{}, parent) {}

SystemStatus::SystemStatus(const Clock &clock, Readers readers, QObject *parent)
    : QObject(parent), m_clock(clock), m_readers(std::move(readers))
{
    m_cleanupRefresh = new ClockTimer(m_clock, this);
    m_cleanupRefresh->setSingleShot(true);
    connect(m_cleanupRefresh, &ClockTimer::timeout, this, [this] {
        // Emitted even when no hook is set.
        emit cleanupRefreshStarted();
        if (m_cleanup.refreshInBackground)
            m_cleanup.refreshInBackground();
    });
    refreshMemory();
}

SystemStatus::~SystemStatus()
{
    // An instance that was never attached must not clear a receiver that belongs to another.
    if (m_attached)
        SystemStatusLink::setReceiver({});
}

void SystemStatus::attach()
{
    if (m_attached)
        return;
    m_attached = true;
    SystemStatusLink::setReceiver([this](Changes what) {
        // Reports come from worker threads too; the model lives on its own.
        const bool here = QThread::currentThread() == thread();
        QMetaObject::invokeMethod(this, [this, what] { changed(what); },
                                  here ? Qt::DirectConnection : Qt::QueuedConnection);
    });
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, &SystemStatus::applicationStateChanged);
}

void SystemStatus::setCleanupHooks(CleanupHooks hooks) { m_cleanup = std::move(hooks); }

void SystemStatus::refreshMemory()
{
    assignAndNotify(this, m_memory, m_readers.memory(), &SystemStatus::memoryChanged);
}

void SystemStatus::watch(const QString &watcher)
{
    // Names form a set: watching twice under one name still ends with a single unwatch().
    m_watchers.insert(watcher);
    refreshMemory();
    if (!m_timer) {
        m_timer = new ClockTimer(m_clock, this);
        m_timer->setInterval(memoryIntervalMs);
        connect(m_timer, &ClockTimer::timeout, this, &SystemStatus::tick);
        m_timer->start();
    }
    if (diskIsStale())
        refreshDisk();
}

bool SystemStatus::diskIsStale() const
{
    // Exactly 30 s is still fresh.
    return !m_lastDiskRefresh || m_lastDiskRefresh->msecsTo(m_clock.now()) > diskStaleMs;
}

void SystemStatus::tick()
{
    // With a disk result stored at 0 s and ticks every 2 s, the tick at 30 s still finds it fresh
    // and the one at 32 s refreshes.
    refreshMemory();
    // One tool run at a time from the ticks: a slow listing is not stacked.
    if (m_diskRunning == 0 && diskIsStale())
        refreshDisk();
}

void SystemStatus::unwatch(const QString &watcher)
{
    m_watchers.remove(watcher);
    if (m_watchers.isEmpty() && m_timer) {
        delete m_timer;
        // The null pointer is what makes the next watch() create and start a timer again.
        m_timer = nullptr;
    }
}

bool SystemStatus::isTimerRunning() const { return m_timer && m_timer->isActive(); }

void SystemStatus::changed(Changes what)
{
    if (what.testFlag(Change::memory))
        refreshMemory();
    if (what & (Change::disk | Change::trash | Change::apps))
        refreshDisk();
    if (what & (Change::trash | Change::apps))
        scheduleCleanupRefresh(cleanupDelayAfterChangeMs);
}

QFuture<void> SystemStatus::refreshDisk()
{
    const quint64 number = ++m_diskRequests;
    ++m_diskRunning;
    // The worker gets its own copy of the readers and so never touches the model.
    const Readers readers = m_readers;
    QFuture<DiskReading> work = WaitingWork::run([readers] {
        return DiskReading{readers.disk(), readers.snapshots(), readers.spotlight()};
    });
    // The continuation runs on this object's thread, so the counters need no lock.
    return work.then(this, [this, number](const DiskReading &r) {
        // Counted down before the check below: a dropped result has ended too, and a count left
        // above zero would keep ticks from refreshing.
        --m_diskRunning;
        // Overlapping refreshes end in any order; an older one must not
        // replace what a newer one stored.
        if (number < m_diskStored)
            return;
        // If refresh 2 ends before refresh 1, this becomes 2, and 1 is then dropped because 1 < 2.
        m_diskStored = number;
        assignAndNotify(this, m_disk, r.disk, &SystemStatus::diskChanged);
        assignAndNotify(this, m_snapshots, r.snapshots, &SystemStatus::snapshotsChanged);
        assignAndNotify(this, m_spotlightStatus, r.spotlight, &SystemStatus::spotlightStatusChanged);
        // The age used by diskIsStale() runs from this moment of storing, not from the start of
        // the read.
        assignAndNotify(this, m_lastDiskRefresh, std::optional<QDateTime>(m_clock.now()), &SystemStatus::lastDiskRefreshChanged);
    });
}

QFuture<void> SystemStatus::refreshAll()
{
    refreshMemory();
    return refreshDisk();
}

void SystemStatus::applicationStateChanged(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive)
        appBecameActive();
}

void SystemStatus::appBecameActive()
{
    refreshMemory();
    refreshDisk();
    if (cleanupIsOutdated())
        scheduleCleanupRefresh(cleanupDelayAfterActivationMs);
}

bool SystemStatus::cleanupIsOutdated() const
{
    const std::optional<QDateTime> last = m_cleanup.lastScan ? m_cleanup.lastScan() : std::nullopt;
    // The limit is 300 * 1000 = 300000 ms, so a scan exactly five minutes old is not yet outdated.
    if (last)
        return last->msecsTo(m_clock.now()) > outdatedScanSeconds * 1000;
    // Never scanned: only an existing estimate is worth refreshing, and unset hooks give false.
    return m_cleanup.hasEstimate && m_cleanup.hasEstimate();
}

void SystemStatus::scheduleCleanupRefresh(qint64 delayMs)
{
    // A newer report restarts the wait: reports in a burst give one refresh.
    m_cleanupRefresh->stop();
    // Both delays share this timer and the latest call wins: a change at 0 s is due at 2 s, but an
    // activation at 0.5 s that finds the scan outdated moves it to 1.5 s.
    m_cleanupRefresh->start(delayMs);
}

QVariant SystemStatus::memoryVariant() const
{
    return m_memory ? QVariant::fromValue(*m_memory) : QVariant();
}

QVariant SystemStatus::diskVariant() const { return m_disk ? QVariant::fromValue(*m_disk) : QVariant(); }

#include "moc_SystemStatus.cpp"
