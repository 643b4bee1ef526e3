#pragma once

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QTimer>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <map>

class ClockTimer;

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

protected:
    friend class ClockTimer;
    // A clock that moves only when told fires its timers itself; the real
    // clock leaves them to a QTimer.
    virtual bool firesTimers() const { return false; }
    virtual void arm(ClockTimer *, qint64 deadlineMs) const {}
    virtual void disarm(ClockTimer *) const {}
};

// A clock that only moves when told to. Thread-safe.
class ManualClock : public Clock
{
public:
    explicit ManualClock(const QDateTime &start = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC));
    ~ManualClock() override;
    QDateTime now() const override;
    qint64 monotonicMs() const override;

    // Moves both times forward. Timers that fall due meanwhile fire in
    // deadline order, each seeing the clock at its own deadline: directly
    // when they live on the calling thread, else queued to theirs.
    void advanceMs(qint64 ms);
    void advanceSeconds(double seconds) { advanceMs(qint64(seconds * 1000.0)); }
    void setNow(const QDateTime &t);

    // Timers waiting on this clock.
    int pendingTimers() const;

protected:
    bool firesTimers() const override { return true; }
    void arm(ClockTimer *timer, qint64 deadlineMs) const override;
    void disarm(ClockTimer *timer) const override;

private:
    std::atomic<qint64> m_wallMs;
    std::atomic<qint64> m_monoMs{0};
    mutable QMutex m_timerLock;
    // timer -> (deadline, arming order), so equal deadlines fire as armed.
    mutable std::map<ClockTimer *, std::pair<qint64, quint64>> m_armed;
    mutable quint64 m_armCount = 0;
};

// A timer that runs on a Clock: a QTimer on the real clock, fired by
// advanceMs() on a ManualClock. Lives on the thread that owns it.
class ClockTimer : public QObject
{
    Q_OBJECT

public:
    explicit ClockTimer(const Clock &clock = Clock::system(), QObject *parent = nullptr);
    ~ClockTimer() override;

    void setInterval(qint64 ms) { m_interval = ms; }
    qint64 interval() const { return m_interval; }
    void setSingleShot(bool single) { m_singleShot = single; }
    bool isSingleShot() const { return m_singleShot; }
    bool isActive() const { return m_active; }

    // (Re)starts the countdown from now.
    void start();
    void start(qint64 ms);
    void stop();

    // Calls `fn` on `context`'s thread after `ms` of the clock's time, unless
    // `context` is gone by then.
    static void singleShot(const Clock &clock, qint64 ms, QObject *context, std::function<void()> fn);

signals:
    void timeout();

private:
    friend class ManualClock;
    void fire(quint64 generation);

    const Clock &m_clock;
    QTimer *m_qtimer = nullptr;
    qint64 m_interval = 0;
    bool m_singleShot = false;
    std::atomic<bool> m_active{false};
    std::atomic<quint64> m_generation{0};
};
