#include "BackgroundMode.h"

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
    stopGrace();
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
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

void BackgroundMode::showMainWindow()
{
    emit leaveBackgroundRequested();
    if (openWindowAction)
        openWindowAction();
    else
        emit raiseMainWindowRequested();
}
