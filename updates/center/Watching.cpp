// Watching applications that are updated outside the center, once a second,
// until the new version is there and sound, the attempt is over, or 3 hours
// have passed.
#include "UpdateCenter.h"

#include "InTurn.h"
#include "Restore.h"

#include "Clock.h"


#include <memory>

namespace {

// Applies only to watches without an installer handoff and is compared with a strict "greater
// than": 10,800,000 ms, or 3 hours.
constexpr qint64 giveUpMs = 10800 * 1000;

// None only when the bundle shows neither version nor build. A bundle with build "412" alone is
// therefore reported as "412".
std::optional<QString> versionText(const UpdateCenter::BundleVersion &v)
{
    return v.version ? v.version : v.build;
}

} // namespace

// Records what the bundle looked like before the update, because pollWatch and pollInstaller
// recognise a change only by comparing with it. Version and build are chosen separately: first
// from the backup, then from the scanned app, and last from the bundle on disk, which may already
// have changed by now. A second call for the same path replaces the earlier watch with all its
// progress.
void UpdateCenter::startWatching(const InstalledApp &app, const QString &text, const QString &method,
                                 const std::optional<UpdateInstaller::InstallerHandoff> &handoff, bool endsWithApp,
                                 const std::optional<QString> &endsWith)
{
    const BundleVersion read = installedVersion(app.url);
    Watch w;
    w.app = app;
    if (handoff && handoff->backup.version)
        w.version = handoff->backup.version;
    else
        w.version = app.version ? app.version : read.version;
    if (handoff && handoff->backup.build)
        w.build = handoff->backup.build;
    else
        w.build = app.buildVersion ? app.buildVersion : read.build;
    w.started = now();
    w.method = method;
    w.handoff = handoff;
    // With endsWithApp the watched app itself marks the end and the endsWith argument is ignored.
    // Only then does an end without a new version lead to confirmCurrent.
    w.endsWith = endsWithApp ? std::optional(app.bundleID) : endsWith;
    w.confirmsOnEnd = endsWithApp;
    m_watches.insert(app.url, w);
    setState(app.url, RowState::watching(text));

    // All watches share one activity, one observer and one timer. The flag and the null check keep
    // a second watch from starting them again, so that the single end in stopTimerIfIdle balances
    // the single begin.
    if (!m_watchActivity) {
        m_env.activity->begin(tr("Update wird beobachtet"));
        m_watchActivity = true;
    }
    startWatchObservers();
    if (!m_watchTimer) {
        m_watchTimer = new ClockTimer(*m_env.clock, this);
        m_watchTimer->setInterval(1000);
        connect(m_watchTimer, &ClockTimer::timeout, this, [this] { pollWatches(); });
        m_watchTimer->start();
    }
}

void UpdateCenter::startWatchObservers()
{
    if (!m_runningAppsObservers.isEmpty())
        return;
    m_runningAppsObservers << m_env.running->observe(
        [this](const std::optional<QString> &bundleID, bool launched) { appDidChangeRunState(bundleID, launched); });
}

void UpdateCenter::stopWatchObservers()
{
    for (int token : std::as_const(m_runningAppsObservers))
        m_env.running->unobserve(token);
    m_runningAppsObservers.clear();
}

// Counterpart of startWatching, due after a watch is removed. It does nothing while another watch
// remains, and calling it twice is harmless, as the timer is null and the flag cleared by then.
// Watches that pollWatch removes are covered by the call at the end of each round.
void UpdateCenter::stopTimerIfIdle()
{
    if (!m_watches.isEmpty())
        return;
    delete m_watchTimer;
    m_watchTimer = nullptr;
    stopWatchObservers();
    if (m_watchActivity) {
        m_env.activity->end();
        m_watchActivity = false;
    }
}

// Notes launches and quits between two polls. A launch clears closedSince, so an app that quits
// and comes back 5 seconds later, as many do while updating, does not count as ended. A repeated
// quit keeps the earlier time.
void UpdateCenter::appDidChangeRunState(const std::optional<QString> &bundleID, bool launched)
{
    if (!bundleID)
        return;
    bool matched = false;
    for (Watch &w : m_watches) {
        if (w.endsWith != bundleID)
            continue;
        matched = true;
        w.sawRunning = true;
        if (launched)
            w.closedSince.reset();
        else if (!w.closedSince)
            w.closedSince = now();
    }
    // Queued, because a poll can drop the last watch and unregister the very observer that is
    // being called here.
    if (matched)
        QMetaObject::invokeMethod(this, [this] { pollWatches(); }, Qt::QueuedConnection);
}

void UpdateCenter::stopWatching(const InstalledApp &app)
{
    m_watches.remove(app.url);
    removeState(app.url);
    stopTimerIfIdle();
}

void UpdateCenter::forget(const InstalledApp &app)
{
    // The change is made on a copy and passed to setResults only if an entry was really removed.
    QList<UpdateInfo> list = m_results;
    if (list.removeIf([&](const UpdateInfo &i) { return i.app.url == app.url; }) > 0)
        setResults(list);
    m_watches.remove(app.url);
    removeState(app.url);
    QSet<QString> overrides = m_canOverride;
    overrides.remove(app.url);
    setCanOverride(overrides);
    // Iterates over a copy, so that dismissRecent may change m_recentUpdates during the loop.
    const QList<RecentUpdate> snapshot = m_recentUpdates;
    for (const RecentUpdate &r : snapshot)
        if (r.url == app.url)
            dismissRecent(r, false);
    saveHistory();
    stopTimerIfIdle();
}

// Works through the paths held at the start of the round. Each pollWatch gets `next` and has to
// call it once on every path through it, else the round stops there and neither the idle check nor
// `done` runs.
void UpdateCenter::pollWatches(Done done)
{
    const auto keys = std::make_shared<QStringList>(m_watches.keys());
    inTurn(
        int(keys->size()), [this, keys](int i, Done next) { pollWatch(keys->at(i), next); },
        [this, done] {
            stopTimerIfIdle();
            if (done)
                done();
        });
}

// One pass for one watch. An unchanged bundle ends the watch when its app has ended or time is up;
// a changed one goes to confirmUpdate, and the watch stays until that finds no problem or the
// retry limit passes.
void UpdateCenter::pollWatch(const QString &url, Done next)
{
    if (!m_watches.contains(url))
        return next();
    // A copy, so it stays valid after the watch is removed. Changes meant for later passes must be
    // written to m_watches[url] instead.
    const Watch w = m_watches.value(url);
    if (w.handoff)
        return pollInstaller(url, w, *w.handoff, next);

    const BundleVersion read = installedVersion(url);
    const QDateTime current = now();
    const bool overdue = w.started.msecsTo(current) > giveUpMs;
    const auto giveUp = [&] {
        m_watches.remove(url);
        setState(url, RowState::handedOff(tr("Kein Update festgestellt – Beobachtung nach 3 Stunden beendet.")));
    };
    if (!read.version && !read.build) {
        // A bundle that stays unreadable must not keep the watch (and the
        // activity) forever.
        if (overdue)
            giveUp();
        return next();
    }
    // Both must match. If the version stays 2.1 while the build goes from 210 to 211, that is a
    // new version.
    if (read.version == w.version && read.build == w.build) {
        if (w.endsWith && appEnded(url, w, *w.endsWith)) {
            m_watches.remove(url);
            removeState(url);
            if (w.confirmsOnEnd)
                confirmCurrent(w.app.bundleID, versionText(read));
        } else if (overdue) {
            giveUp();
        }
        return next();
    }
    // One check at a time, and at least 20 seconds between the end of a failed check and the next.
    // The 3-hour limit no longer matters here, as the time since firstChange decides from now on.
    if (w.busy || (w.lastCheck && w.lastCheck->msecsTo(current) < 20000))
        return next();
    m_watches[url].busy = true;
    // Holds a value, since a bundle with neither version nor build has already returned above.
    const QString newVersion = *versionText(read);
    confirmUpdate(w.app, w.version, newVersion, w.method, w.started, false, current, true,
                  [this, url, w, newVersion, next](std::optional<QString> problem) {
                      if (!problem) {
                          m_watches.remove(url);
                          recheck(w.app, [this, w, newVersion, next] { notifyUpdated(w.app.name, newVersion, next); });
                          return;
                      }
                      // The watch can be stopped or forgotten while the check runs. Without this
                      // test, m_watches[url] would create an empty one.
                      if (!m_watches.contains(url))
                          return next();
                      const QDateTime at = now();
                      Watch &stored = m_watches[url];
                      stored.busy = false;
                      stored.lastCheck = at;
                      // Set at the first failed check and then kept, so that the limit below spans
                      // all retries.
                      if (!stored.firstChange)
                          stored.firstChange = at;
                      const QDateTime first = *stored.firstChange;
                      // An installation may still be copying, so a failed check is retried for 10
                      // minutes, or for 2 once the app named in endsWith is not in use. With a
                      // first failure at 12:00:00 and the app closed, a failure at 12:01:40 keeps
                      // waiting and one at 12:02:01 gives up. The limit is chosen anew each time,
                      // so closing the app can shorten it.
                      const qint64 limitMs = (w.endsWith && !isInUse(*w.endsWith)) ? 120000 : 600000;
                      if (first.msecsTo(at) > limitMs) {
                          m_watches.remove(url);
                          setState(url, RowState::failed(tr("„%1“ liegt jetzt in Version %2 vor, ist aber nicht in "
                                                            "Ordnung (%3). Bitte die App neu vom Hersteller installieren.")
                                                             .arg(w.app.name, newVersion, *problem)));
                      } else {
                          setState(url, RowState::watching(tr("Neue Version %1 erkannt – wird geprüft, sobald die "
                                                              "Installation abgeschlossen ist …")
                                                               .arg(newVersion)));
                      }
                      next();
                  });
}

// Waits until no Installer process is left and then judges the bundle by its soundness. A sound
// bundle is either unchanged or updated; an unsound one is replaced by the backup. From the
// removal of the watch on, the futures carry the work, and `done` is called at the end of each
// branch.
void UpdateCenter::pollInstaller(const QString &url, const Watch &watch,
                                 const UpdateInstaller::InstallerHandoff &handoff, Done done)
{
    if (!m_env.running->instances(QStringLiteral("com.apple.installer")).isEmpty()) {
        if (m_watches.contains(url))
            m_watches[url].sawInstaller = true;
        return done();
    }
    // An Installer that was never seen counts as finished once more than 30 seconds have passed;
    // one that was seen counts as soon as it is gone.
    if (!watch.sawInstaller && watch.started.msecsTo(now()) <= 30000)
        return done();
    // Gone before the first wait, so that a later pass cannot take it up again.
    m_watches.remove(url);
    stopTimerIfIdle();
    setState(url, RowState::installing(UpdateInstaller::Step::of(UpdateInstaller::Step::Kind::checking)));
    const UpdateSafety::Backup backup = handoff.backup;
    m_env.safety->problem(url, backup.bundleID, backup.signatureValid)
        .then(this, [this, url, watch, handoff, backup, done](const std::optional<QString> &problem) {
            // The folder the package was handed over in: our own, but what is
            // mounted in it stays.
            UpdateSafety::removeItem(handoff.packageFolder);
            const BundleVersion read = installedVersion(url);
            const QString previous = backup.version.value_or(backup.build.value_or(QStringLiteral("–")));
            if (!problem) {
                if (read.version == watch.version && read.build == watch.build) {
                    m_env.safety->discard(backup.bundleID);
                    setState(url, RowState::handedOff(tr("Installer beendet – „%1“ ist unverändert (%2).")
                                                          .arg(watch.app.name, previous)));
                    return done();
                }
                const QString version = versionText(read).value_or(QStringLiteral("neu"));
                confirmUpdate(watch.app, watch.version, version, watch.method, watch.started, true, now(), true,
                              [this, watch, version, done](std::optional<QString>) {
                                  recheck(watch.app, [this, watch, version, done] {
                                      notifyUpdated(watch.app.name, version, done);
                                  });
                              });
                return;
            }
            setState(url, RowState::installing(UpdateInstaller::Step::of(UpdateInstaller::Step::Kind::restoring)));
            m_env.safety->restore(backup, UpdateSafety::RestoreReason::undoUpdate, std::nullopt).then(
                this, [this, url, watch, backup, previous, problem, done](const std::optional<QString> &error) {
                    // The backup is discarded only after it is back in place. If restoring fails
                    // it is kept, as the message tells the user where to find it.
                    if (!error) {
                        m_env.safety->discard(backup.bundleID);
                        setState(url, RowState::failed(tr("Die Installation ist gescheitert (%1). Quorvel hat die "
                                                          "bisherige Version %2 wiederhergestellt.")
                                                           .arg(*problem, previous)));
                    } else {
                        const QString copy = m_env.safety->root() + QLatin1Char('/') + backup.bundleID
                                             + QStringLiteral("/App.sicherung");
                        setState(url, RowState::failed(tr("Die Installation ist gescheitert (%1), und die bisherige "
                                                          "Version ließ sich nicht automatisch wiederherstellen: %2 "
                                                          "Die Sicherung liegt unter „%3“.")
                                                           .arg(*problem, *error, copy)));
                    }
                    recheck(watch.app, done);
                });
        });
}

// Tells whether the app has ended, in stages: in use means no, running without a window is
// tolerated at first, and never having run is tolerated for 60 seconds. After that closedSince
// starts the countdown. `watch` is a copy, so findings are stored through stored() for the next
// pass.
bool UpdateCenter::appEnded(const QString &url, const Watch &watch, const QString &bundleID)
{
    const QDateTime current = now();
    const auto stored = [&]() -> Watch * { return m_watches.contains(url) ? &m_watches[url] : nullptr; };
    if (isInUse(bundleID)) {
        if (Watch *s = stored()) {
            s->sawRunning = true;
            s->sawInUse = true;
            s->closedSince.reset();
        }
        return false;
    }
    // Gives a starting app 12 seconds to show its first window. Once it has been in use, this
    // grace no longer applies.
    if (!m_env.running->instances(bundleID).isEmpty() && !watch.sawInUse
        && watch.started.msecsTo(current) < 12000) {
        if (Watch *s = stored())
            s->sawRunning = true;
        return false;
    }
    // Running without being in use counts as closed from here on.
    if (!watch.sawRunning && watch.started.msecsTo(current) <= 60000)
        return false;
    const QDateTime closed = watch.closedSince.value_or(current);
    if (Watch *s = stored())
        s->closedSince = closed;
    // The watched app must stay closed for 15 seconds, leaving time for a restart: closed at
    // second 40, it has ended from second 55 on. Any other app ends the watch in the same pass.
    const qint64 thresholdMs = bundleID == watch.app.bundleID ? 15000 : 0;
    return closed.msecsTo(current) >= thresholdMs;
}

// Being in use means more than having a process: an instance must be hidden or own an ordinary
// window on screen. Without a window list the answer is no.
bool UpdateCenter::isInUse(const QString &bundleID)
{
    const QList<UpdateCenterServices::AppProcesses::Instance> instances = m_env.running->instances(bundleID);
    if (instances.isEmpty())
        return false;
    QSet<qint64> pids;
    for (const auto &i : instances) {
        // A hidden app has no windows on screen, so the window test below would wrongly take it
        // for closed.
        if (i.hidden)
            return true;
        pids.insert(i.pid);
    }
    const std::optional<QList<UpdateCenterServices::Windows::Window>> windows = m_env.windows->onScreen();
    if (!windows)
        return false;
    return std::any_of(windows->cbegin(), windows->cend(), [&](const UpdateCenterServices::Windows::Window &w) {
        // Layer 0 holds ordinary windows, which leaves out menu bar items and the like. A window
        // of 50 by 50 is still too small, and one with a missing value does not count.
        return w.pid && pids.contains(*w.pid) && w.layer == 0 && w.width && *w.width > 50 && w.height
               && *w.height > 50;
    });
}
