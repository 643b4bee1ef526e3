// Putting the previous version of a recently updated application back.
#include "UpdateCenter.h"

#include "Async.h"
#include "Restore.h"

void UpdateCenter::restorePrevious(const RecentUpdate &record, Done done, const std::optional<QString> &named)
{
    const auto finish = [done] {
        if (done)
            done();
    };
    const std::optional<UpdateSafety::Backup> backup = previousVersion(record);
    if (!backup || m_restoring.contains(record.bundleID))
        return finish();
    setRestoring(m_restoring + QSet<QString>{record.bundleID});
    const auto end = [this, record, finish] {
        QSet<QString> set = m_restoring;
        set.remove(record.bundleID);
        setRestoring(set);
        finish();
    };
    const auto failed = [this, record](const QString &reason) {
        setRestoreNotice(Notice{tr("Die vorherige Version von „%1“ ließ sich nicht wiederherstellen: %2").arg(record.name, reason),
                                false});
    };
    // The dialog named the version that goes to the Trash: another one in
    // place (its own updater ran meanwhile) is not touched, nor quit.
    if (const std::optional<QString> changed = UpdateSafety::placeChanged(*backup, record.toVersion)) {
        failed(*changed);
        const std::optional<InstalledApp> app = m_env.apps->read(record.url);
        if (!app)
            return end();
        return recheck(*app, end);
    }
    // The question named the version the backup kept then; an edited or
    // newer record is not what the user agreed to put back.
    if (named) {
        if (const std::optional<QString> changed = UpdateSafety::backupChanged(*backup, *named)) {
            failed(*changed);
            return end();
        }
    }
    quitApp(record.bundleID, 100, [this, record, backup, end, failed](bool quit) {
        if (!quit) {
            setRestoreNotice(Notice{
                tr("„%1“ ließ sich nicht beenden. Bitte die App schließen und erneut versuchen.").arg(record.name), false});
            return end();
        }
        Async::whenDone(m_env.safety->restore(*backup, UpdateSafety::RestoreReason::previousVersion, record.toVersion),
                        this, [this, record, backup, end, failed](const std::optional<QString> &error) {
            if (error) {
                failed(*error);
                return end();
            }
            m_env.safety->discard(record.bundleID);
            QList<RecentUpdate> list = m_recentUpdates;
            list.removeIf([&](const RecentUpdate &r) { return r.id() == record.id(); });
            setRecentUpdates(list);
            saveHistory();
            removeState(record.url);
            const QString version = backup->version.value_or(backup->build.value_or(QStringLiteral("–")));
            setRestoreNotice(Notice{tr("„%1“ ist wieder auf Version %2. Die neuere Version liegt im Papierkorb.")
                                        .arg(record.name, version),
                                    true});
            const std::optional<InstalledApp> app = m_env.apps->read(record.url);
            if (!app)
                return end();
            recheck(*app, end);
        });
    });
}
