/*
 * Plays and paints a timed green celebration effect for a reward. A playback notes the clock when
 * it is built and rolls its sparks. Each call to advance() turns the elapsed time into a progress
 * t from 0 to 1, and the change signal makes the backdrop repaint itself as a function of that t.
 * The easing functions at the top shape the backdrop's fades and movements and the counted byte
 * figure. The card plate and the medallion are still pictures that repaint only when a colour or
 * scheme setting changes.
 */
#include "SuccessGlow.h"

#include "ByteCount.h"

#include "Clock.h"
#include "RewardCenter.h"
#include "Squircle.h"

#include <QLocale>
#include <QPainter>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace GlowMath {

namespace {
double clamp01(double x)
{
    // Written as a negated comparison so that NaN, which compares false with everything, also
    // gives 0.
    if (!(x > 0))
        return 0;
    return x > 1 ? 1 : x;
}
} // namespace

// Fast start, slow end: the remaining distance is cubed, so x = 0.5 already gives 1 - 0.125 =
// 0.875.
double easeOutCubic(double x)
{
    x = clamp01(x);
    return 1 - std::pow(1 - x, 3);
}

double easeInOutCubic(double x)
{
    x = clamp01(x);
    // The two halves meet at x = 0.5, where both formulas give 0.5, so the movement has no jump.
    return x < 0.5 ? 4 * x * x * x : 1 - std::pow(2 - 2 * x, 3) / 2;
}

// Expects rise to be no larger than fall. With rise 0.14 and fall 0.72, t = 0.86 is halfway
// through the fade-out and gives 0.5. The strict comparisons keep rise = 0 and fall = 1 from
// dividing by zero for t within 0…1.
double envelope(double t, double rise, double fall)
{
    if (t < rise)
        return easeOutCubic(t / rise);
    if (t > fall)
        return 1 - easeInOutCubic((t - fall) / (1 - fall));
    return 1;
}

qint64 byteFigure(double t, qint64 bytes)
{
    // The easing clamps its input, so times before 0.1 give 0 and later ones stay at the full
    // count. At t = 0.325 the count is half through its time and shows about seven eighths of the
    // bytes.
    return qint64(std::floor(easeOutCubic((t - 0.1) / 0.45) * double(bytes)));
}

QString byteText(qint64 bytes)
{
    return ByteCount::fileStyle(bytes);
}

} // namespace GlowMath

// ---- sparks -------------------------------------------------------------------

Spark Spark::random(QRandomGenerator &g)
{
    // generateDouble() yields values from 0 up to but not including 1, scaled here to lo…hi.
    auto in = [&g](double lo, double hi) { return lo + (hi - lo) * g.generateDouble(); };
    Spark s;
    s.x = in(0.05, 0.95);
    s.delay = in(0.05, 0.45);
    // The largest delay and the largest life add up to 1.0, so every spark has burnt out when the
    // effect ends. Raising either limit would cut late sparks off in mid-flight.
    s.life = in(0.35, 0.55);
    s.height = in(0.35, 0.8);
    s.radius = in(1.2, 2.6);
    s.wobble = in(0.3, 1.2);
    s.brightness = in(0.55, 1.0);
    return s;
}

// ---- playback -------------------------------------------------------------------

namespace {
// Returns a reference to the pointer itself, so setClock() can assign through it. Null means that
// no replacement is set.
Clock *&playbackClock()
{
    static Clock *clock = nullptr;
    return clock;
}
} // namespace

// A playback picks its clock in its constructor, so this does not reach existing ones. Only the
// pointer is kept: the clock must outlive the playbacks that read it.
void RewardPlayback::setClock(Clock *clock) { playbackClock() = clock; }

RewardPlayback::RewardPlayback(QObject *parent)
    : QObject(parent), m_clock(playbackClock() ? playbackClock() : &Clock::system())
{
    // Time runs from construction, not from the first advance(), so a late first frame starts part
    // of the way in.
    m_startMs = m_clock->monotonicMs();
    m_sparks.reserve(sparkCount);
    for (int i = 0; i < sparkCount; ++i)
        m_sparks.append(Spark::random(*QRandomGenerator::system()));
}

void RewardPlayback::setRewardId(const QString &id)
{
    if (id == m_rewardId)
        return;
    m_rewardId = id;
    emit rewardIdChanged();
}

void RewardPlayback::advance()
{
    const double elapsed = double(m_clock->monotonicMs() - m_startMs) / 1000.0;
    // 1.7 s elapsed gives t = 0.5. The upper clamp makes t exactly 1 however late the last frame
    // comes, which the completion test relies on.
    const double t = std::min(std::max(elapsed / GlowMath::durationSeconds, 0.0), 1.0);
    const bool reached = t >= 1;
    if (t != m_t) {
        m_t = t;
        emit tChanged();
    }
    if (reached && !m_done) {
        // Set before the signals go out, so a handler that calls advance() again cannot complete
        // the playback twice. The second tChanged() is needed because `finished` shares that
        // signal and was still false at the first.
        m_done = true;
        emit tChanged();
        emit done();
        // A playback without an id ends without telling the reward centre.
        if (!m_rewardId.isEmpty())
            RewardCenter::shared().finished(QUuid::fromString(m_rewardId));
    }
}

QString RewardPlayback::byteFigureText(double t, double bytes) const
{
    return GlowMath::byteText(GlowMath::byteFigure(t, qint64(bytes)));
}

// ---- backdrop -----------------------------------------------------------------

namespace {

QColor withAlpha(QColor c, double a)
{
    // Replaces the colour's alpha rather than scaling it; a caller that wants to scale multiplies
    // by the present alpha first.
    c.setAlphaF(float(std::clamp(a, 0.0, 1.0)));
    return c;
}

// Tells the setters whether the value really changed, so that assigning an equal value triggers no
// signal and no repaint.
template <typename T>
bool assignField(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// A soft elliptical glow: a radial gradient of `radius` around `centre`,
// squeezed vertically so that it fades out inside an ellipse `height` high.
void paintGlow(QPainter *p, const QPointF &centre, qreal radius, qreal height, const QColor &colour,
               const QRectF &area)
{
    if (radius <= 0)
        return;
    // Never above 1, so the circle is only flattened, not stretched. Radius 420 with height 540
    // gives 270 / 420, about 0.64.
    const qreal squeeze = std::min<qreal>(1.0, (height / 2) / radius);
    QRadialGradient g(QPointF(0, 0), radius);
    g.setColorAt(0, colour);
    g.setColorAt(0.55, withAlpha(colour, colour.alphaF() * 0.45));
    g.setColorAt(1, withAlpha(colour, 0));
    QBrush brush(g);
    QTransform tf;
    tf.translate(centre.x(), centre.y());
    tf.scale(1, squeeze);
    // The gradient is built around the origin, then squeezed and moved by the brush, so the
    // squeeze acts around the glow's own centre. Beyond the radius the last, transparent stop
    // continues, which lets the whole area be filled.
    brush.setTransform(tf);
    p->fillRect(area, brush);
}

} // namespace

GlowBackdrop::GlowBackdrop(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
    connect(this, &GlowBackdrop::changed, this, [this] { update(); });
}

void GlowBackdrop::setPlayback(RewardPlayback *playback)
{
    if (playback == m_playback)
        return;
    // Drops the connections from the old playback, whose progress would otherwise go on repainting
    // this item.
    if (m_playback)
        disconnect(m_playback, nullptr, this, nullptr);
    m_playback = playback;
    if (playback)
        connect(playback, &RewardPlayback::tChanged, this, [this] { update(); });
    emit changed();
}

void GlowBackdrop::setDark(bool dark)
{
    if (assignField(m_dark, dark))
        emit changed();
}

void GlowBackdrop::setReduceMotion(bool reduce)
{
    if (assignField(m_reduceMotion, reduce))
        emit changed();
}

void GlowBackdrop::setGreen(const QColor &c)
{
    if (assignField(m_green, c))
        emit changed();
}

void GlowBackdrop::setLightGreen(const QColor &c)
{
    if (assignField(m_lightGreen, c))
        emit changed();
}

void GlowBackdrop::paint(QPainter *painter)
{
    if (!m_playback)
        return;
    const double t = m_playback->t();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    paintWash(painter, t);
    // The wash is already painted here; everything after it moves and is left out with reduced
    // motion.
    if (m_reduceMotion)
        return;
    paintAurora(painter, t);
    paintSheen(painter, t);
    paintSparks(painter, t);
    paintEdge(painter, t);
}

void GlowBackdrop::paintWash(QPainter *p, double t)
{
    const double a = (m_dark ? 0.16 : 0.10) * GlowMath::envelope(t, 0.14, 0.72);
    p->fillRect(boundingRect(), withAlpha(m_green, a));
}

void GlowBackdrop::paintAurora(QPainter *p, double t)
{
    const double w = width();
    const double h = height();
    // At the end of the rise, at t = 0.9, the two centres have moved from 1.25 and 1.35 of the
    // height to 0.70 and 0.75.
    const double rise = GlowMath::easeOutCubic(t / 0.9);
    const double opacity = GlowMath::envelope(t, 0.22, 0.66) * (m_dark ? 0.55 : 0.45);
    if (opacity <= 0)
        return;
    // The opacity set next must not carry over into the later layers.
    p->save();
    p->setOpacity(opacity);
    // Two glows start below the lower edge and rise into the lower part.
    paintGlow(p, QPointF(0.32 * w, (1.25 - 0.55 * rise) * h), 0.42 * w, 0.9 * h, withAlpha(m_green, 0.55),
              boundingRect());
    paintGlow(p, QPointF(0.74 * w, (1.35 - 0.6 * rise) * h), 0.36 * w, 0.8 * h, withAlpha(m_lightGreen, 0.5),
              boundingRect());
    p->restore();
}

void GlowBackdrop::paintSheen(QPainter *p, double t)
{
    if (!(t > 0.08 && t < 0.8))
        return;
    const double w = width();
    const double h = height();
    const double e = GlowMath::easeInOutCubic((t - 0.08) / 0.7);
    // Centred on the origin and twice the item's height, so that its centre line still passes the
    // top and bottom edges once tilted.
    const QRectF band(-0.175 * w, -h, 0.35 * w, 2 * h);
    QLinearGradient g(band.left(), 0, band.right(), 0);
    g.setColorAt(0, withAlpha(m_lightGreen, 0));
    g.setColorAt(0.25, withAlpha(m_lightGreen, 0.35));
    g.setColorAt(0.5, withAlpha(Qt::white, 0.28));
    g.setColorAt(0.75, withAlpha(m_lightGreen, 0.35));
    g.setColorAt(1, withAlpha(m_lightGreen, 0));
    p->save();
    p->setOpacity(0.9);
    // Moves the centre from -0.6 to 1.6 of the width, passing the middle at t = 0.43. Translating
    // before rotating keeps the path horizontal and turns the band around its own centre.
    p->translate(-0.6 * w + 2.2 * w * e, 0.5 * h);
    p->rotate(18);
    p->fillRect(band, g);
    p->restore();
}

void GlowBackdrop::paintSparks(QPainter *p, double t)
{
    const double w = width();
    const double h = height();
    for (const Spark &s : m_playback->sparks()) {
        // The spark's own progress: one with delay 0.2 and life 0.4 is at 0.5 when t is 0.4.
        // Outside 0…1 it is not drawn.
        const double progress = (t - s.delay) / s.life;
        if (!(progress > 0 && progress < 1))
            continue;
        // Starts just below the lower edge, at 1.02 of the height, and swings up to 14 units to
        // either side.
        const QPointF centre(s.x * w + std::sin(2 * M_PI * progress * s.wobble) * 14, (1.02 - progress * s.height) * h);
        // Half a sine wave: invisible at both ends of the life and brightest in the middle.
        const double a = std::sin(M_PI * progress) * s.brightness;
        const double r = s.radius * (1 - 0.4 * progress);

        QRadialGradient glow(centre, 3 * r);
        glow.setColorAt(0, withAlpha(m_lightGreen, 0.6 * a));
        glow.setColorAt(1, withAlpha(m_lightGreen, 0));
        p->setBrush(glow);
        p->drawEllipse(centre, 3 * r, 3 * r);
        p->setBrush(withAlpha(Qt::white, 0.9 * a));
        p->drawEllipse(centre, r, r);
    }
    p->setBrush(Qt::NoBrush);
}

void GlowBackdrop::paintEdge(QPainter *p, double t)
{
    const double opacity = GlowMath::envelope(t, 0.12, 0.5) * 0.9;
    if (opacity <= 0)
        return;
    const QRectF area = boundingRect();
    QLinearGradient g(area.topLeft(), area.bottomRight());
    g.setColorAt(0, m_lightGreen);
    g.setColorAt(0.5, m_green);
    g.setColorAt(1, m_lightGreen);
    p->save();
    p->setBrush(Qt::NoBrush);
    // The 3 pt line inside the edge, softened by two wider, fainter passes.
    const struct { double width; double alpha; } passes[] = {{11, 0.12}, {7, 0.3}, {3, 1.0}};
    // Widest and faintest first, so the sharp line ends up on top.
    for (const auto &pass : passes) {
        QPen pen(QBrush(g), pass.width);
        pen.setJoinStyle(Qt::MiterJoin);
        pen.setMiterLimit(10);
        p->setPen(pen);
        p->setOpacity(opacity * pass.alpha);
        const qreal in = 1.5;
        // A stroke is centred on its path, so an inset of 1.5 puts the 3 wide line exactly inside
        // the edge. The radius shrinks by the same amount to keep the curve parallel to an outer
        // radius of 12.
        p->drawPath(Squircle::path(area.adjusted(in, in, -in, -in), 12 - in));
    }
    p->restore();
}

// ---- card plate -------------------------------------------------------------------

GlowCardPlate::GlowCardPlate(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
    connect(this, &GlowCardPlate::changed, this, [this] { update(); });
}

void GlowCardPlate::setFill(const QColor &c)
{
    if (assignField(m_fill, c))
        emit changed();
}

void GlowCardPlate::setGreen(const QColor &c)
{
    if (assignField(m_green, c))
        emit changed();
}

void GlowCardPlate::setLightGreen(const QColor &c)
{
    if (assignField(m_lightGreen, c))
        emit changed();
}

void GlowCardPlate::setDark(bool dark)
{
    if (assignField(m_dark, dark))
        emit changed();
}

void GlowCardPlate::paint(QPainter *p)
{
    const QRectF r = boundingRect();
    const qreal radius = 26;
    p->setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = Squircle::path(r, radius);
    p->fillPath(shape, m_fill);
    // The gradient ends at the vertical centre, so the lower half keeps the plain fill.
    QLinearGradient wash(r.topLeft(), QPointF(r.left(), r.center().y()));
    wash.setColorAt(0, withAlpha(m_green, m_dark ? 0.16 : 0.10));
    wash.setColorAt(1, withAlpha(m_green, 0));
    p->fillPath(shape, wash);

    const qreal line = 1.2;
    QLinearGradient border(r.topLeft(), r.bottomLeft());
    border.setColorAt(0, withAlpha(m_lightGreen, 0.95));
    border.setColorAt(0.5, withAlpha(m_green, 0.45));
    border.setColorAt(1, withAlpha(m_lightGreen, 0.25));
    p->setPen(QPen(QBrush(border), line));
    p->setBrush(Qt::NoBrush);
    // Inset by half the line width, 0.6, so that the outline is not cut off at the item's edge.
    p->drawPath(Squircle::path(r.adjusted(line / 2, line / 2, -line / 2, -line / 2), radius - line / 2));
}

// ---- medallion ----------------------------------------------------------------------

GlowMedallion::GlowMedallion(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
    // Twice the glow disk's radius of 70. The painting uses fixed sizes around the centre and does
    // not scale with the item.
    setImplicitSize(140, 140);
    connect(this, &GlowMedallion::changed, this, [this] { update(); });
}

void GlowMedallion::setGreen(const QColor &c)
{
    if (assignField(m_green, c))
        emit changed();
}

void GlowMedallion::paint(QPainter *p)
{
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    const QPointF c = boundingRect().center();

    // Glow disk: full between radius 0 and 30, gone at 70.
    QRadialGradient disk(c, 70);
    disk.setColorAt(0, withAlpha(m_green, 0.30));
    disk.setColorAt(30.0 / 70.0, withAlpha(m_green, 0.30));
    disk.setColorAt(1, withAlpha(m_green, 0));
    p->setBrush(disk);
    p->drawEllipse(c, 70, 70);

    // The coin's shadow, 6 down, softened over 14.
    const QColor shadowGreen(0x2E, 0x7D, 0x32);
    const QPointF sc(c.x(), c.y() + 6);
    QRadialGradient shadow(sc, 38 + 14);
    shadow.setColorAt(0, withAlpha(shadowGreen, 0.45));
    // Stays nearly even up to radius 28, then fades out by 52, which is the coin's radius of 38
    // plus 14.
    shadow.setColorAt(28.0 / 52.0, withAlpha(shadowGreen, 0.40));
    shadow.setColorAt(1, withAlpha(shadowGreen, 0));
    p->setBrush(shadow);
    p->drawEllipse(sc, 52, 52);

    // The coin, the same in both schemes.
    const QRectF coin(c.x() - 38, c.y() - 38, 76, 76);
    QLinearGradient face(coin.topLeft(), coin.bottomRight());
    face.setColorAt(0, QColor(0x66, 0xBB, 0x6A));
    face.setColorAt(0.5, QColor(0x2E, 0x7D, 0x32));
    face.setColorAt(1, QColor(0x1B, 0x5E, 0x20));
    p->setBrush(face);
    p->drawEllipse(coin);

    p->setBrush(Qt::NoBrush);
    p->setPen(QPen(withAlpha(Qt::white, 0.45), 1));
    // Half the pen's width inwards, which keeps the rim within the coin.
    p->drawEllipse(coin.adjusted(0.5, 0.5, -0.5, -0.5));

    // Highlight: an ellipse 52 × 30, 18 up, fading downwards.
    const QRectF gloss(c.x() - 26, c.y() - 18 - 15, 52, 30);
    QLinearGradient shine(gloss.topLeft(), gloss.bottomLeft());
    shine.setColorAt(0, withAlpha(Qt::white, 0.45));
    shine.setColorAt(1, withAlpha(Qt::white, 0));
    // The rim's white pen is still set and would outline the highlight.
    p->setPen(Qt::NoPen);
    p->setBrush(shine);
    p->drawEllipse(gloss);
}

#include "moc_SuccessGlow.cpp"
