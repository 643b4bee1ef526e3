/*
 * Runs a single-shot timer for one cycle at a time and decides at each timeout whether another
 * follows. The last wish is stored apart from the running state, so turning motion off only takes
 * effect in cycleEnded().
 */
#include "CycleRunner.h"

#include "Clock.h"
#include "MotionClock.h"

CycleRunner::CycleRunner(QObject *parent)
    : CycleRunner(1.0, MotionClock::clock(), parent)
{
}

CycleRunner::CycleRunner(double cycle, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_cycle(cycle)
    , m_loop(new ClockTimer(clock, this))
{
    m_loop->setSingleShot(true);
    connect(m_loop, &ClockTimer::timeout, this, &CycleRunner::cycleEnded);
}

void CycleRunner::setCycle(double seconds)
{
    if (seconds <= 0 || seconds == m_cycle)
        return;
    // A cycle already under way keeps its old length; the new one applies from the next start.
    m_cycle = seconds;
    emit cycleChanged();
}

void CycleRunner::set(bool wanted)
{
    // Stored before the early return because cycleEnded() reads it: off at 300 ms and on again at
    // 600 ms of a 1000 ms cycle leaves `running` on throughout.
    m_wanted = wanted;
    // Off: the cycle in progress plays to its end. On while a loop runs:
    // the same loop simply goes on.
    if (!wanted || m_loop->isActive())
        return;
    setRunning(true);
    m_loop->start(qint64(m_cycle * 1000.0));
}

void CycleRunner::stop()
{
    m_wanted = false;
    m_loop->stop();
    setRunning(false);
}

void CycleRunner::cycleEnded()
{
    if (m_wanted)
        m_loop->start(qint64(m_cycle * 1000.0));
    else
        setRunning(false);
}

void CycleRunner::setRunning(bool on)
{
    if (m_running == on)
        return;
    m_running = on;
    emit runningChanged();
}

#include "moc_CycleRunner.cpp"
