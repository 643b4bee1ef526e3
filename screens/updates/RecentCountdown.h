#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class Clock;
class ClockTimer;

// How long a recently updated entry stays, as texts and as the ring's
// fraction. Pure functions of the dates they are given.
namespace RecentCountdown {
// "noch 5 Min." below an hour, else "noch 2 Std." (minutes rounded up, at
// least 1; hours rounded up from those minutes).
QString shortText(const QDateTime &until, const QDateTime &now);
// Every short text an entry can show in its stay of at most a day: 1 to 59
// minutes, 1 to 24 hours.
QStringList shortTexts();
// "blendet sich in 5 Min. aus", after "läuft – " once the new version ran.
QString text(const QDateTime &until, const QDateTime &now, bool launched);
// The tooltip of "Erledigt", with text() in its parenthesis.
QString tooltip(const QDateTime &until, const QDateTime &now, bool launched);
// What is left of the stay from start to until: 0…1; 0 when until is not
// after start.
double fraction(const QDateTime &start, const QDateTime &until, const QDateTime &now);
} // namespace RecentCountdown

// The countdown of one entry: now, redrawn every 30 s from when it is made,
// and the texts and fraction for that now. GUI thread.
class CountdownTicker : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QDateTime expiresAt READ expiresAt WRITE setExpiresAt NOTIFY changed FINAL)
    Q_PROPERTY(QDateTime startsAt READ startsAt WRITE setStartsAt NOTIFY changed FINAL)
    Q_PROPERTY(bool launched READ launched WRITE setLaunched NOTIFY changed FINAL)
    Q_PROPERTY(QDateTime now READ now NOTIFY changed FINAL)
    Q_PROPERTY(QString shortText READ shortText NOTIFY changed FINAL)
    Q_PROPERTY(QString text READ text NOTIFY changed FINAL)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY changed FINAL)
    Q_PROPERTY(double fraction READ fraction NOTIFY changed FINAL)

public:
    static constexpr qint64 tickMs = 30'000;

    explicit CountdownTicker(QObject *parent = nullptr);
    CountdownTicker(const Clock &clock, QObject *parent = nullptr);

    QDateTime expiresAt() const { return m_expiresAt; }
    void setExpiresAt(const QDateTime &date);
    QDateTime startsAt() const { return m_startsAt; }
    void setStartsAt(const QDateTime &date);
    bool launched() const { return m_launched; }
    void setLaunched(bool launched);
    QDateTime now() const { return m_now; }

    QString shortText() const { return RecentCountdown::shortText(m_expiresAt, m_now); }
    QString text() const { return RecentCountdown::text(m_expiresAt, m_now, m_launched); }
    QString tooltip() const { return RecentCountdown::tooltip(m_expiresAt, m_now, m_launched); }
    double fraction() const { return RecentCountdown::fraction(m_startsAt, m_expiresAt, m_now); }

signals:
    void changed();

private:
    void tick();

    const Clock &m_clock;
    ClockTimer *m_timer = nullptr;
    QDateTime m_expiresAt;
    QDateTime m_startsAt;
    bool m_launched = false;
    QDateTime m_now;
};
