/*
 * Supplies the time the app reads and the timers that run on it, from the system or from a clock
 * moved by hand. On the system clock a ClockTimer wraps a QTimer; on a ManualClock, start() arms a
 * deadline in a table that advanceMs() works through, calling fire(), which emits timeout() and
 * arms a repeating timer anew. Each start and stop raises the timer's generation, so that a firing
 * queued earlier is dropped.
 */
#include "Clock.h"

#include <algorithm>

#include <QElapsedTimer>
#include <QThread>

namespace {

class SystemClock final : public Clock
{
public:
    // monotonicMs() counts from here, so only differences between two readings mean anything.
    SystemClock() { m_timer.start(); }
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    qint64 monotonicMs() const override { return m_timer.elapsed(); }

private:
    QElapsedTimer m_timer;
};

} // namespace

Clock &Clock::system()
{
    static SystemClock clock;
    return clock;
}

ManualClock::ManualClock(const QDateTime &start) : m_wallMs(start.toMSecsSinceEpoch()) {}

QDateTime ManualClock::now() const { return QDateTime::fromMSecsSinceEpoch(m_wallMs.load(), Qt::UTC); }

qint64 ManualClock::monotonicMs() const { return m_monoMs.load(); }

void ManualClock::advanceMs(qint64 ms)
{
    // A negative advance counts as 0, which still fires timers already due. With a repeating 40 ms
    // timer armed at 0, advancing by 100 fires it at 40 and 80, leaves it armed for 120 and moves
    // the last 20 ms after the loop.
    const qint64 target = m_monoMs.load() + std::max<qint64>(ms, 0);
    for (;;) {
        ClockTimer *due = nullptr;
        quint64 generation = 0;
        {
            QMutexLocker lock(&m_timerLock);
            for (const auto &[timer, when] : m_armed) {
                if (when.first > target)
                    continue;
                if (!due || when < m_armed.at(due))
                    due = timer;
            }
            if (!due)
                break;
            const qint64 step = m_armed.at(due).first - m_monoMs.load();
            if (step > 0) {
                m_monoMs += step;
                m_wallMs += step;
            }
            // Taken out before it fires, since a repeating timer puts its next deadline back under
            // the same key.
            m_armed.erase(due);
            generation = due->m_generation.load();
            if (due->thread() != QThread::currentThread()) {
                // Posted under the lock: the timer's destructor waits for it,
                // so the object is still whole here.
                QMetaObject::invokeMethod(
                    due, [due, generation] { due->fire(generation); }, Qt::QueuedConnection);
                continue;
            }
        }
        // Called without the lock: fire() and the timeout handlers may arm or disarm timers, which
        // takes this non-recursive mutex again.
        due->fire(generation);
    }
    const qint64 rest = target - m_monoMs.load();
    if (rest > 0) {
        m_monoMs += rest;
        m_wallMs += rest;
    }
}

ManualClock::~ManualClock()
{
    // Timers still waiting on this clock let go of it.
    QMutexLocker lock(&m_timerLock);
    for (const auto &entry : m_armed)
        entry.first->m_active = false;
    m_armed.clear();
}

int ManualClock::pendingTimers() const
{
    QMutexLocker lock(&m_timerLock);
    return int(m_armed.size());
}

void ManualClock::arm(ClockTimer *timer, qint64 deadlineMs) const
{
    QMutexLocker lock(&m_timerLock);
    // One entry per timer: a restart replaces the old deadline and goes behind others armed for
    // the same moment.
    m_armed[timer] = {deadlineMs, ++m_armCount};
}

void ManualClock::disarm(ClockTimer *timer) const
{
    QMutexLocker lock(&m_timerLock);
    m_armed.erase(timer);
}

ClockTimer::ClockTimer(const Clock &clock, QObject *parent) : QObject(parent), m_clock(clock)
{
    if (!m_clock.firesTimers()) {
        m_qtimer = new QTimer(this);
        m_qtimer->setTimerType(Qt::PreciseTimer);
        connect(m_qtimer, &QTimer::timeout, this, [this] { fire(m_generation.load()); });
    }
}

ClockTimer::~ClockTimer()
{
    // A timer that is not waiting never touches its clock again, so it may
    // outlive a manual clock.
    if (m_active && !m_qtimer)
        m_clock.disarm(this);
}

void ClockTimer::start(qint64 ms)
{
    m_interval = ms;
    start();
}

void ClockTimer::start()
{
    m_active = true;
    ++m_generation;
    if (m_qtimer) {
        m_qtimer->setSingleShot(m_singleShot);
        // QTimer takes an int, so longer intervals are cut to 2147483647 ms, about 24.8 days.
        m_qtimer->start(int(std::clamp<qint64>(m_interval, 0, 0x7fffffff)));
        return;
    }
    m_clock.arm(this, m_clock.monotonicMs() + std::max<qint64>(m_interval, 0));
}

void ClockTimer::stop()
{
    m_active = false;
    ++m_generation;
    if (m_qtimer)
        m_qtimer->stop();
    else
        m_clock.disarm(this);
}

void ClockTimer::fire(quint64 generation)
{
    // A stop or restart since this firing was posted makes it stale.
    if (!m_active || generation != m_generation.load())
        return;
    if (m_singleShot) {
        // Cleared before the signal, so that a handler may start the timer again.
        m_active = false;
    } else if (!m_qtimer) {
        // Repeating on a manual clock: the next deadline counts from this one;
        // at least 1 ms so that an advance always ends.
        m_clock.arm(this, m_clock.monotonicMs() + std::max<qint64>(m_interval, 1));
    }
    emit timeout();
}

void ClockTimer::singleShot(const Clock &clock, qint64 ms, QObject *context, std::function<void()> fn)
{
    auto *timer = new ClockTimer(clock, context);
    timer->setSingleShot(true);
    QObject::connect(timer, &ClockTimer::timeout, timer, [timer, fn = std::move(fn)] {
        // Scheduled before the call, because `fn` may destroy the context and with it this child
        // timer.
        timer->deleteLater();
        fn();
    });
    timer->start(ms);
}

// Moves wall time only; deadlines follow the monotonic time, so no timer falls due.
void ManualClock::setNow(const QDateTime &t) { m_wallMs = t.toMSecsSinceEpoch(); }

#include "moc_Clock.cpp"
