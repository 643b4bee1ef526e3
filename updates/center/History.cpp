// Saving, refreshing and dismissing the recent-update history.
#include "UpdateCenter.h"

#include "Clock.h"
#include "Defaults.h"
#include "SystemStatusLink.h"

#include <QDir>

void UpdateCenter::saveHistory()
{
    m_env.defaults->setValue(QStringLiteral("updateHistory"), RecentUpdate::encode(m_recentUpdates));
}

// Works in two passes: first it notes which updated applications have been launched, which can
// bring their expiry forward, then it dismisses the expired entries.
void UpdateCenter::refreshRecentUpdates()
{
    bool changed = false;
    QList<RecentUpdate> list = m_recentUpdates;
    const QDateTime current = now();
    for (RecentUpdate &r : list) {
        // The first launch noticed counts; later ones don't extend the entry's life.
        if (r.launchedAt)
            continue;
        const QList<UpdateCenterServices::AppProcesses::Instance> running = m_env.running->instances(r.bundleID);
        if (running.isEmpty())
            continue;
        QDateTime latest;
        for (const auto &instance : running) {
            // An instance without a launch date counts as started just now, and so as the new
            // version. Of several instances the latest decides.
            const QDateTime launched = instance.launchDate.value_or(current);
            if (!latest.isValid() || launched > latest)
                latest = launched;
        }
        // An instance started well before the update is the old version.
        if (latest >= r.date.addSecs(-120)) {
            r.launchedAt = current;
            changed = true;
        }
    }
    if (changed)
        setRecentUpdates(list);
    // dismissRecent() changes m_recentUpdates, so the loop runs over a copy.
    const QList<RecentUpdate> snapshot = m_recentUpdates;
    for (const RecentUpdate &r : snapshot) {
        // A restore copies this backup back right now; the entry goes at a
        // later refresh, once the restore has ended.
        if (m_restoring.contains(r.bundleID))
            continue;
        if (current >= r.expiresAt()) {
            // Not saved here: one saveHistory() at the end covers all changes.
            dismissRecent(r, false);
            changed = true;
        }
    }
    if (changed)
        saveHistory();
}

void UpdateCenter::dismissRecent(const RecentUpdate &record, bool save)
{
    if (m_states.value(record.url).kind == RowState::Kind::done)
        removeState(record.url);
    // Has to run while the record is at hand: the backup is discarded only if it belongs to this
    // very application path.
    if (previousVersion(record)) {
        m_env.safety->discard(record.bundleID);
        SystemStatusLink::changed(SystemStatusLink::Change::disk);
    }
    QList<RecentUpdate> list = m_recentUpdates;
    list.removeIf([&](const RecentUpdate &r) { return r.id() == record.id(); });
    setRecentUpdates(list);
    if (save)
        saveHistory();
}

std::optional<UpdateSafety::Backup> UpdateCenter::previousVersion(const RecentUpdate &record) const
{
    std::optional<UpdateSafety::Backup> backup = m_env.safety->existingBackup(record.bundleID);
    if (!backup)
        return std::nullopt;
    // Backups are looked up by bundle ID, so the one found may come from a copy of the application
    // elsewhere. Cleaned paths make "/Applications/A.app/" and "/Applications/A.app" equal.
    if (QDir::cleanPath(backup->originalPath) != QDir::cleanPath(record.url))
        return std::nullopt;
    return backup;
}
