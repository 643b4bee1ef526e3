/*
 * Runs a single-shot timer that a changed property restarts or stops through rearm(), and reports
 * its end by signals. Also holds the clock pointer shared by the objects built without a clock of
 * their own.
 */
#include "NoticeDismissal.h"

#include "Clock.h"
#include "UpdatesClock.h"

#include <atomic>

namespace {
std::atomic<const Clock *> updatesClock{nullptr};
} // namespace

const Clock &UpdatesClock::clock()
{
    const Clock *set = updatesClock;
    return set ? *set : Clock::system();
}

// Only the pointer is kept, so the clock must outlive its use; null brings the system clock back.
void UpdatesClock::set(const Clock *clock)
{
    updatesClock = clock;
}

NoticeDismissal::NoticeDismissal(QObject *parent)
    : NoticeDismissal(UpdatesClock::clock(), parent)
{
}

NoticeDismissal::NoticeDismissal(const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_timer(new ClockTimer(clock, this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &ClockTimer::timeout, this, [this] {
        // Sent first, so that bindings read `waiting` again before a handler of dismiss() runs.
        emit changed();
        emit dismiss();
    });
}

void NoticeDismissal::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    rearm();
}

void NoticeDismissal::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    rearm();
}

void NoticeDismissal::setDelay(int ms)
{
    if (ms == m_delay)
        return;
    m_delay = ms;
    rearm();
}

bool NoticeDismissal::waiting() const
{
    return m_timer->isActive();
}

void NoticeDismissal::rearm()
{
    // Every change starts the full delay again, or stops the wait.
    if (m_active && !m_hovered)
        m_timer->start(m_delay);
    else
        m_timer->stop();
    // The setters leave their notification to this line.
    emit changed();
}

#include "moc_NoticeDismissal.cpp"
