#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

class Clock;
class QRandomGenerator;

// The success glow's timing: every layer is a simple function of the
// progress t (0 at the start, 1 after 3.4 s).
namespace GlowMath {

inline constexpr double durationSeconds = 3.4;

// x is clamped to 0…1 first.
double easeOutCubic(double x);
double easeInOutCubic(double x);
// Fades in over 0…rise and out over fall…1.
double envelope(double t, double rise, double fall);

// The counted-up byte figure at progress t: 0 up to t = 0.1, all from t = 0.55.
qint64 byteFigure(double t, qint64 bytes);
// A byte count in file style (decimal units): "0 Byte", "12 KB", "1,5 GB".
QString byteText(qint64 bytes);

} // namespace GlowMath

// One rising spark; every field is drawn once, uniformly, when the effect is made.
struct Spark
{
    double x = 0;          // 0.05…0.95 of the width
    double delay = 0;      // 0.05…0.45 of the duration
    double life = 0;       // 0.35…0.55 of the duration
    double height = 0;     // 0.35…0.8 of the height risen over the life
    double radius = 0;     // 1.2…2.6 pt at the start
    double wobble = 0;     // 0.3…1.2 swings over the life
    double brightness = 0; // 0.55…1.0 peak opacity

    static Spark random(QRandomGenerator &generator);
    bool operator==(const Spark &) const = default;
};

// One playing glow: its start, its sparks and its progress. Made when the
// effect is made for a reward; calls `done` (and clears the reward centre)
// once, on the frame where t first reaches 1.
class RewardPlayback : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString rewardId READ rewardId WRITE setRewardId NOTIFY rewardIdChanged FINAL)
    Q_PROPERTY(double t READ t NOTIFY tChanged FINAL)
    Q_PROPERTY(bool finished READ isFinished NOTIFY tChanged FINAL)

public:
    static constexpr int sparkCount = 26;

    explicit RewardPlayback(QObject *parent = nullptr);

    // The clock new playbacks read (tests use a ManualClock); null restores the system clock.
    static void setClock(Clock *clock);

    QString rewardId() const { return m_rewardId; }
    void setRewardId(const QString &id);
    double t() const { return m_t; }
    bool isFinished() const { return m_done; }
    const QList<Spark> &sparks() const { return m_sparks; }

    // Reads the clock; called on every display frame.
    Q_INVOKABLE void advance();

    // Helpers for the views.
    Q_INVOKABLE double easeOutCubic(double x) const { return GlowMath::easeOutCubic(x); }
    Q_INVOKABLE double easeInOutCubic(double x) const { return GlowMath::easeInOutCubic(x); }
    Q_INVOKABLE double envelope(double t, double rise, double fall) const { return GlowMath::envelope(t, rise, fall); }
    // The byte figure at progress t, formatted.
    Q_INVOKABLE QString byteFigureText(double t, double bytes) const;

signals:
    void rewardIdChanged();
    void tChanged();
    void done();

private:
    Clock *m_clock;
    qint64 m_startMs;
    QString m_rewardId;
    QList<Spark> m_sparks;
    double m_t = 0;
    bool m_done = false;
};

// The moving backdrop of the glow, drawn in one pass per frame: the green
// wash, the rising aurora, the sweeping sheen, the sparks and the glowing
// window edge. With reduced motion only the wash is drawn.
class GlowBackdrop : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RewardPlayback *playback READ playback WRITE setPlayback NOTIFY changed FINAL)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed FINAL)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY changed FINAL)
    Q_PROPERTY(QColor green READ green WRITE setGreen NOTIFY changed FINAL)
    Q_PROPERTY(QColor lightGreen READ lightGreen WRITE setLightGreen NOTIFY changed FINAL)

public:
    explicit GlowBackdrop(QQuickItem *parent = nullptr);

    RewardPlayback *playback() const { return m_playback; }
    void setPlayback(RewardPlayback *playback);
    bool dark() const { return m_dark; }
    void setDark(bool dark);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    QColor green() const { return m_green; }
    void setGreen(const QColor &c);
    QColor lightGreen() const { return m_lightGreen; }
    void setLightGreen(const QColor &c);

    void paint(QPainter *painter) override;

signals:
    void changed();

private:
    void paintWash(QPainter *p, double t);
    void paintAurora(QPainter *p, double t);
    void paintSheen(QPainter *p, double t);
    void paintSparks(QPainter *p, double t);
    void paintEdge(QPainter *p, double t);

    QPointer<RewardPlayback> m_playback;
    bool m_dark = false;
    bool m_reduceMotion = false;
    QColor m_green = QColor(0x2E, 0x7D, 0x32);
    QColor m_lightGreen = QColor(0xC8, 0xE6, 0xC9);
};

// The seal card's plate: the raised fill under a green wash from the top, and
// a green gradient outline, in the app's squircle.
class GlowCardPlate : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor fill READ fill WRITE setFill NOTIFY changed FINAL)
    Q_PROPERTY(QColor green READ green WRITE setGreen NOTIFY changed FINAL)
    Q_PROPERTY(QColor lightGreen READ lightGreen WRITE setLightGreen NOTIFY changed FINAL)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed FINAL)

public:
    explicit GlowCardPlate(QQuickItem *parent = nullptr);

    QColor fill() const { return m_fill; }
    void setFill(const QColor &c);
    QColor green() const { return m_green; }
    void setGreen(const QColor &c);
    QColor lightGreen() const { return m_lightGreen; }
    void setLightGreen(const QColor &c);
    bool dark() const { return m_dark; }
    void setDark(bool dark);

    void paint(QPainter *painter) override;

signals:
    void changed();

private:
    QColor m_fill = Qt::white;
    QColor m_green = QColor(0x2E, 0x7D, 0x32);
    QColor m_lightGreen = QColor(0xC8, 0xE6, 0xC9);
    bool m_dark = false;
};

// The medallion's glow disk and green coin (140 × 140; the coin is 76 wide
// in the middle), with the coin's highlight, rim and shadow.
class GlowMedallion : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor green READ green WRITE setGreen NOTIFY changed FINAL)

public:
    explicit GlowMedallion(QQuickItem *parent = nullptr);

    QColor green() const { return m_green; }
    void setGreen(const QColor &c);

    void paint(QPainter *painter) override;

signals:
    void changed();

private:
    QColor m_green = QColor(0x2E, 0x7D, 0x32);
};
