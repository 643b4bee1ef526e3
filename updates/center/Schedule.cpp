// The schedule: periodic checks, the recent list, backups pruned once, and
// versions that changed behind the center's back.
#include "UpdateCenter.h"

#include "InTurn.h"

#include "Clock.h"
#include "Defaults.h"

#include <QGuiApplication>

#include <memory>

// Starts the timers, the observers and the one pruning of backups. A second call does nothing, as
// m_timer is set by then.
void UpdateCenter::startSchedule()
{
    if (m_timer)
        return;
    refreshRecentUpdates();

    m_recentTimer = new ClockTimer(*m_env.clock, this);
    m_recentTimer->setInterval(60000);
    connect(m_recentTimer, &ClockTimer::timeout, this, [this] {
        refreshRecentUpdates();
        refreshChangedApps();
    });
    m_recentTimer->start();

    // A first launch can bring a record's end forward to an hour later, so the list is refreshed
    // at once instead of at the next minute.
    m_launchObserver = m_env.running->observe([this](const std::optional<QString> &, bool launched) {
        if (launched)
            refreshRecentUpdates();
    });

    m_env.safety->pruneExpired();

    // The timer only asks every 15 minutes whether a check is due; the interval itself is read in
    // checkIfDue(), so a changed setting works without a restart. The first question comes after
    // 20 seconds.
    m_timer = new ClockTimer(*m_env.clock, this);
    m_timer->setInterval(900000);
    connect(m_timer, &ClockTimer::timeout, this, [this] { checkIfDue(); });
    m_timer->start();

    sleep(20000, [this] { checkIfDue(); });

    // There is no qGuiApp in a process without a GUI application; the timers then work alone.
    if (qGuiApp) {
        m_activationObserver = connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                                       [this](Qt::ApplicationState state) {
                                           if (state == Qt::ApplicationActive)
                                               applicationBecameActive();
                                       });
    }
}

// Watches go first: the refresh passes over rows still watched, so one whose watch ends in this
// poll is compared right afterwards.
void UpdateCenter::applicationBecameActive()
{
    pollWatches([this] { refreshChangedApps(); });
}

void UpdateCenter::checkIfDue(Done done)
{
    const QVariant stored = m_env.defaults->value(QStringLiteral("updateIntervalHours"));
    const bool integer = stored.typeId() == QMetaType::LongLong || stored.typeId() == QMetaType::Int;
    // A missing value or one of another type counts as 24 hours; zero or less turns the periodic
    // check off. With 24, a check made 23 hours ago is not repeated, and without any earlier check
    // one is due.
    const qint64 hours = integer ? stored.toLongLong() : 24;
    if (hours <= 0 || (m_lastCheck && m_lastCheck->msecsTo(now()) < hours * 3600 * 1000)) {
        if (done)
            done();
        return;
    }
    check(std::move(done));
}

void UpdateCenter::refreshChangedApps(Done done)
{
    if (m_isChecking || m_isRefreshing) {
        if (done)
            done();
        return;
    }
    m_isRefreshing = true;
    // A copy, because recheck() can change m_results while the entries are gone through one after
    // another. Each path must call next, or m_isRefreshing stays set and blocks later refreshes.
    const auto entries = std::make_shared<QList<UpdateInfo>>(m_results);
    inTurn(
        int(entries->size()),
        [this, entries](int i, Done next) {
            const UpdateInfo entry = entries->at(i);
            const QString &url = entry.app.url;
            // A watched application is followed by its watch; an install or a
            // restore under way is not an update made outside.
            if (m_watches.contains(url) || m_states.value(url).kind == RowState::Kind::installing
                || m_restoring.contains(entry.app.bundleID))
                return next();
            const BundleVersion installed = installedVersion(url);
            if ((!installed.version && !installed.build)
                || (installed.version == entry.app.version && installed.build == entry.app.buildVersion))
                return next();
            // A version that is unreadable or was not raised is no update to record; the row is
            // only checked again. This also guards the dereference of installed.version below.
            if (!installed.version
                || !wasRaised(entry.app.version, installed.version, entry.app.buildVersion, installed.build))
                return recheck(entry.app, next);
            confirmUpdate(entry.app, entry.app.version, *installed.version, tr("Erkannt – App wurde aktualisiert"),
                          m_lastCheck.value_or(now().addSecs(-86400)), false, now(), true,
                          [this, entry, next](std::optional<QString> problem) {
                              if (problem)
                                  next();
                              else
                                  recheck(entry.app, next);
                          });
        },
        [this, done] {
            m_isRefreshing = false;
            if (done)
                done();
        });
}
