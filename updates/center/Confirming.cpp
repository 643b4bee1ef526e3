// Confirming an update that is on disk, recording it, and the follow-up
// that collects its installer files.
#include "UpdateCenter.h"

#include "Clock.h"
#include "Defaults.h"
#include "RewardCenter.h"
#include "SystemStatusLink.h"

// Records an update once the safety check finds no problem, or at once with `alreadyChecked`.
// `done` gets nothing on success and the problem text otherwise; in that case no state, history or
// known version has been changed here.
void UpdateCenter::confirmUpdate(const InstalledApp &app, const std::optional<QString> &from, const QString &to,
                                 const QString &method, const QDateTime &since, bool alreadyChecked,
                                 const QDateTime &at, bool celebrate, std::function<void(std::optional<QString>)> done)
{
    const auto confirm = [this, app, from, to, method, since, at, celebrate, done] {
        // Only an update less than a day old gets a "done" row. One installed 30 hours ago takes
        // the other branch, where recordUpdate() still stores its version but adds no history
        // entry, as that would have expired already.
        if (at.addSecs(86400) > now()) {
            setState(app.url, RowState::done(tr("Aktualisiert: %1 → %2").arg(from.value_or(QStringLiteral("–")), to)));
            confirmCurrent(app.bundleID, to);
            recordUpdate(app, from, to, method, at, celebrate);
            clearRowAfterReward(app.url);
        } else {
            confirmCurrent(app.bundleID, to);
            recordUpdate(app, from, to, method, at, celebrate);
        }
        // Queued, so the follow-up starts from a later turn of the event loop and not inside this
        // call.
        QMetaObject::invokeMethod(
            this, [this, app, since, to] { followDownloads(app.bundleID, app.name, since, to, 0); },
            Qt::QueuedConnection);
        if (done)
            done(std::nullopt);
    };
    if (alreadyChecked) {
        confirm();
        return;
    }
    m_env.safety->problem(app.url, app.bundleID, true).then(this, [confirm, done](const std::optional<QString> &problem) {
        if (problem) {
            if (done)
                done(problem);
            return;
        }
        confirm();
    });
}

// Asks every 5 s whether the installer still runs and collects its files once it has ended.
// `waits` counts the pauses: 360 × 5 s = 1,800 s, after which it collects without asking again.
void UpdateCenter::followDownloads(const QString &bundleID, const QString &name, const QDateTime &since,
                                   const QString &to, int waits)
{
    const auto collect = [this, bundleID, name, since, to] {
        m_env.images->cleanUp(bundleID, name, since).then(this, [this, bundleID, to](const QStringList &files) {
            if (files.isEmpty())
                return;
            // The entry is looked up again by bundle ID and version, because it may have been
            // dismissed or replaced during the wait; then nothing is stored.
            QList<RecentUpdate> list = m_recentUpdates;
            for (RecentUpdate &r : list) {
                if (r.bundleID == bundleID && r.toVersion == to) {
                    r.downloads = files;
                    // What the update left there now: later only these very
                    // files go to the Trash.
                    r.downloadsSeen.clear();
                    // A file whose identity can't be read stays in `downloads` but gets no entry
                    // here.
                    for (const QString &f : files)
                        if (const std::optional<ItemIdentity> seen = ItemIdentity::at(f))
                            r.downloadsSeen.insert(f, *seen);
                    setRecentUpdates(list);
                    saveHistory();
                    return;
                }
            }
        });
    };
    // The installer may still be running from its disk image: wait up to 30 minutes.
    if (waits >= 360) {
        collect();
        return;
    }
    m_env.images->routineStillRunning(bundleID).then(this, [this, bundleID, name, since, to, waits, collect](bool running) {
        if (!running) {
            collect();
            return;
        }
        sleep(5000, [this, bundleID, name, since, to, waits] { followDownloads(bundleID, name, since, to, waits + 1); });
    });
}

void UpdateCenter::recordUpdate(const InstalledApp &app, const std::optional<QString> &from, const QString &to,
                                const QString &method, const QDateTime &at, bool celebrate)
{
    // Stored before the early returns below, so that the next check doesn't take this update for
    // one made outside the app, even when no history entry is added.
    QMap<QString, QStringList> known = knownVersions();
    // What is on disk wins over what was announced; `to` and the build in `app` only fill gaps.
    const BundleVersion installed = installedVersion(app.url);
    known.insert(app.bundleID, {installed.version.value_or(to),
                                installed.build.value_or(app.buildVersion.value_or(QString()))});
    setKnownVersions(known);

    RecentUpdate entry;
    entry.url = app.url;
    entry.name = app.name;
    entry.bundleID = app.bundleID;
    entry.fromVersion = from.value_or(app.version.value_or(QStringLiteral("–")));
    entry.toVersion = to;
    entry.date = at;
    entry.method = method;
    // An update that is already listed ends here, so it is neither moved to the front nor rewarded
    // twice.
    for (const RecentUpdate &r : m_recentUpdates)
        if (r.id() == entry.id())
            return;
    if (!(entry.expiresAt() > now()))
        return;
    QList<RecentUpdate> list = m_recentUpdates;
    // One entry per application, newest first: after 1.0 → 1.1 and then 1.1 → 1.2 only the second
    // remains.
    list.removeIf([&](const RecentUpdate &r) { return r.bundleID == entry.bundleID; });
    list.prepend(entry);
    setRecentUpdates(list);
    saveHistory();

    if (celebrate && RewardCenter::isEnabled()) {
        RewardCenter::shared().setCurrent(Reward::make(QStringLiteral("arrow.down.circle.fill"),
                                                       tr("„%1“ aktualisiert").arg(app.name),
                                                       tr("Version %1").arg(to)));
    }
    SystemStatusLink::changed(SystemStatusLink::Change::apps | SystemStatusLink::Change::trash);
}

void UpdateCenter::clearRowAfterReward(const QString &url)
{
    // Each request gets a new number, and the row remembers the latest. If request 7 is followed
    // by request 8 for the same row, the timer of 7 finds 8 stored and does nothing, so the row
    // stays for the full time of the later one.
    const quint64 generation = ++m_rowCleanupCount;
    m_rowCleanups.insert(url, generation);
    // The row stays 3.4 s when rewards are on, otherwise 1.2 s.
    sleep(RewardCenter::isEnabled() ? 3400 : 1200, [this, url, generation] {
        if (m_rowCleanups.value(url) != generation)
            return; // a later request for this row took over
        m_rowCleanups.remove(url);
        // The row may have taken another state during the wait, such as a new installation; that
        // one must stay.
        if (m_states.value(url).kind != RowState::Kind::done)
            return;
        removeState(url);
        // Removing the state alone would leave the application's check result in the list.
        QList<UpdateInfo> list = m_results;
        if (list.removeIf([&](const UpdateInfo &i) { return i.app.url == url; }) > 0)
            setResults(list);
    });
}
