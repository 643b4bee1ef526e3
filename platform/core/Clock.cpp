#include "Clock.h"

#include <QElapsedTimer>

namespace {

class SystemClock final : public Clock
{
public:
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
    m_wallMs += ms;
    m_monoMs += ms;
}

void ManualClock::setNow(const QDateTime &t) { m_wallMs = t.toMSecsSinceEpoch(); }
