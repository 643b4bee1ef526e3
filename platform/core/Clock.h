#pragma once

#include <QDateTime>
#include <QtGlobal>

#include <atomic>

// Time as the app sees it. Behaviour that depends on elapsed time takes a Clock
// so that tests move time forward instead of sleeping.
class Clock
{
public:
    virtual ~Clock() = default;
    // Wall-clock time (UTC based).
    virtual QDateTime now() const = 0;
    // Monotonic milliseconds, for measuring intervals.
    virtual qint64 monotonicMs() const = 0;

    // The real clock.
    static Clock &system();
};

// A clock that only moves when told to. Thread-safe.
class ManualClock : public Clock
{
public:
    explicit ManualClock(const QDateTime &start = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC));
    QDateTime now() const override;
    qint64 monotonicMs() const override;

    void advanceMs(qint64 ms);
    void advanceSeconds(double seconds) { advanceMs(qint64(seconds * 1000.0)); }
    void setNow(const QDateTime &t);

private:
    std::atomic<qint64> m_wallMs;
    std::atomic<qint64> m_monoMs{0};
};
