/*
 * Keeps two flags, waiting for a second quit and running in the background, and signals only real
 * changes of either. A single-shot timer clears the first; showing the main window clears the
 * second and entering the background sets it. Windows are reached only through the stored actions
 * and signals, so an action left unset is skipped or replaced by a fallback.
 */
#include "BackgroundMode.h"

#include "Clock.h"
#include "Defaults.h"

#include <QCoreApplication>

BackgroundMode &BackgroundMode::shared()
{
    static BackgroundMode *instance = [] {
        auto *m = new BackgroundMode;
        if (QCoreApplication *app = QCoreApplication::instance())
            m->moveToThread(app->thread());
        return m;
    }();
    return *instance;
}

void BackgroundMode::setAwaiting(bool on)
{
    if (m_awaitingSecondQuit == on)
        return;
    m_awaitingSecondQuit = on;
    emit isAwaitingSecondQuitChanged();
}

void BackgroundMode::beginGrace(double seconds)
{
    // A repeated call restarts the countdown; observers then see the flag go false and true again.
    stopGrace();
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    // Whole milliseconds, the fraction cut off: 1.5 becomes 1500.
    timer->setInterval(int(seconds * 1000.0));
    connect(timer, &QTimer::timeout, this, [this, timer] {
        if (m_grace == timer)
            m_grace = nullptr;
        timer->deleteLater();
        setAwaiting(false);
    });
    m_grace = timer;
    setAwaiting(true);
    timer->start();
}

void BackgroundMode::stopGrace()
{
    if (m_grace) {
        m_grace->stop();
        m_grace->deleteLater();
        m_grace = nullptr;
    }
    setAwaiting(false);
}

bool BackgroundMode::isEnabled(const Defaults &defaults)
{
    const QVariant v = defaults.value(QStringLiteral("runsInBackground"));
    // A missing value has no Bool type and so counts as on; so does a stored text "false".
    return v.typeId() != QMetaType::Bool || v.toBool();
}

bool BackgroundMode::isEnabled() { return isEnabled(Defaults::shared()); }

bool BackgroundMode::keepsDockIcon(const Defaults &defaults)
{
    const QVariant v = defaults.value(QStringLiteral("showsMenuBarIcon"));
    return v.typeId() == QMetaType::Bool && !v.toBool();
}

bool BackgroundMode::keepsDockIcon() { return keepsDockIcon(Defaults::shared()); }

void BackgroundMode::setInBackground(bool on)
{
    if (m_inBackground == on)
        return;
    m_inBackground = on;
    emit isInBackgroundChanged();
}

void BackgroundMode::showMainWindow()
{
    // Cleared before any window opens, so that re-checks still pending from a login start leave
    // that window alone.
    setInBackground(false);
    emit leaveBackgroundRequested();
    if (openWindowAction)
        openWindowAction();
    else
        emit raiseMainWindowRequested();
}

void BackgroundMode::showTrayPanel()
{
    // An unset action and one answering false both lead to the main window.
    if (!trayPanelAction || !trayPanelAction())
        showMainWindow();
}

void BackgroundMode::enterBackground()
{
    if (closeWindowsAction)
        closeWindowsAction();
    setInBackground(true);
}

void BackgroundMode::applyLaunchStyle(bool atLogin) { applyLaunchStyle(atLogin, Clock::system()); }

void BackgroundMode::applyLaunchStyle(bool atLogin, const Clock &clock)
{
    if (!atLogin || !isEnabled())
        return;
    enterBackground();
    // A window the toolkit opens on its own shortly after start is closed
    // again; what the user asked for meanwhile is theirs.
    for (int ms : {300, 800, 1500, 3000}) {
        ClockTimer::singleShot(clock, ms, this, [this] {
            // Tested when the timer fires, not when it is set: showMainWindow() may have run in
            // between.
            if (m_inBackground && closeStartWindowAction)
                closeStartWindowAction();
        });
    }
}

#include "moc_BackgroundMode.cpp"
