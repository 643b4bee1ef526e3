#pragma once

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QQuickItem>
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

// The countdown's ring inside the item's square: the whole circle in
// `trackColor` and over it the part from the top, clockwise, to `fraction`
// in `color`, both `lineWidth` wide, the part with round ends. Drawn as one
// picture, made anew when what it shows changes (the countdown moves every
// 30 s). A path item (QtQuick.Shapes) paints itself in the software scene
// graph the app uses without the clip of the scroll area around it: a ring
// scrolled up under the window's header was painted there and stayed, one
// ring per frame. A picture is clipped like everything else. GUI thread;
// the picture is made where the scene graph builds its nodes.
class CountdownRing : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double fraction READ fraction WRITE setFraction NOTIFY looksChanged FINAL)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY looksChanged FINAL)
    Q_PROPERTY(QColor trackColor READ trackColor WRITE setTrackColor NOTIFY looksChanged FINAL)
    Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY looksChanged FINAL)

public:
    explicit CountdownRing(QQuickItem *parent = nullptr);

    double fraction() const { return m_fraction; }
    void setFraction(double fraction);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QColor trackColor() const { return m_trackColor; }
    void setTrackColor(const QColor &color);
    qreal lineWidth() const { return m_lineWidth; }
    void setLineWidth(qreal width);

    // Paints the ring into `size` (device-independent pixels).
    void paint(QPainter *painter, const QSizeF &size) const;

signals:
    void looksChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    template<typename T>
    void assign(T &field, const T &value);

    double m_fraction = 0;
    QColor m_color = Qt::transparent;
    QColor m_trackColor = Qt::transparent;
    qreal m_lineWidth = 3;
    bool m_pictureStale = true;
};
