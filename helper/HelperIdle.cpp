// HelperService, the idle schedule: what counts as activity, and when the
// helper asks to exit.

#include "HelperService.h"

#include "Clock.h"

#include <QTimer>

void HelperService::touch()
{
    std::lock_guard lock(m_idleMutex);
    m_last = m_clock.monotonicMs();
}

void HelperService::begin()
{
    std::lock_guard lock(m_idleMutex);
    ++m_active;
    m_last = m_clock.monotonicMs();
}

void HelperService::end()
{
    std::lock_guard lock(m_idleMutex);
    --m_active;
}

int HelperService::activeCount() const
{
    std::lock_guard lock(m_idleMutex);
    return m_active;
}

void HelperService::start()
{
    {
        std::lock_guard lock(m_idleMutex);
        if (m_started)
            return;
        m_started = true;
        m_nextCheck = m_clock.monotonicMs() + firstCheckMs;
    }
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setSingleShot(true);
        m_timer->setTimerType(Qt::CoarseTimer);
        connect(m_timer, &QTimer::timeout, this, [this] {
            reapWorkers(false);
            if (!tick())
                armTimer();
        });
    }
    armTimer();
}

void HelperService::armTimer()
{
    if (m_timer)
        m_timer->start(int(qMin<qint64>(msUntilNextCheck(), 60 * 60 * 1000)));
}

qint64 HelperService::msUntilNextCheck() const
{
    std::lock_guard lock(m_idleMutex);
    return qMax<qint64>(0, m_nextCheck - m_clock.monotonicMs());
}

bool HelperService::tick()
{
    bool idle = false;
    {
        std::lock_guard lock(m_idleMutex);
        if (!m_started || m_exitRequested)
            return m_exitRequested;
        const qint64 now = m_clock.monotonicMs();
        // Each due check is judged at its own moment; a late tick does not
        // make an earlier check see more idle time than it would have.
        while (m_nextCheck <= now) {
            if (m_active == 0 && m_nextCheck - m_last > idleLimitMs) {
                idle = true;
                break;
            }
            m_nextCheck += checkIntervalMs;
        }
        m_exitRequested = idle;
    }
    if (idle) {
        closeListener();
        emit idleExit();
    }
    return idle;
}
