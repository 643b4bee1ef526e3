/*
 * Computes the countdown's texts and fraction from dates, supplies them with a current time, and
 * draws the fraction as a ring. The texts share one rounding step, so the short text, the long
 * text and the tooltip agree on number and unit. The ticker stores its time, so properties read
 * between two ticks describe the same moment. The ring only marks its picture stale when something
 * changes; the drawing waits for the next updatePaintNode().
 */
#include "RecentCountdown.h"

#include "Clock.h"
#include "UpdatesClock.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>

#include <algorithm>
#include <cmath>

namespace {

// The translation tools read only tr() calls; a wrapper's literals stay unseen.
struct CountdownTr
{
    Q_DECLARE_TR_FUNCTIONS(RecentCountdown)
};

// The whole minutes left, rounded up, at least 1.
qint64 minutesLeft(const QDateTime &until, const QDateTime &now)
{
    // The fraction of a second is kept for the rounding: 60 s gives 1 minute, 61 s gives 2. A date
    // already past gives zero or less and is lifted to 1.
    const double seconds = double(now.msecsTo(until)) / 1000.0;
    const qint64 minutes = qint64(std::ceil(seconds / 60.0));
    return std::max<qint64>(minutes, 1);
}

// The duration, and whether it counts in hours.
std::pair<qint64, bool> remaining(const QDateTime &until, const QDateTime &now)
{
    const qint64 m = minutesLeft(until, now);
    if (m < 60)
        return {m, false};
    // Rounds up in whole numbers: 60 minutes give 1 hour, 61 give 2, 1440 give 24.
    return {(m + 59) / 60, true};
}

QString shortFor(qint64 count, bool hours)
{
    return hours ? CountdownTr::tr("noch %1 Std.").arg(count) : CountdownTr::tr("noch %1 Min.").arg(count);
}

} // namespace

QString RecentCountdown::shortText(const QDateTime &until, const QDateTime &now)
{
    const auto [count, hours] = remaining(until, now);
    return shortFor(count, hours);
}

QStringList RecentCountdown::shortTexts()
{
    QStringList texts;
    // Stops at 59 because remaining() changes to hours at 60; with the hours below this makes 83
    // texts.
    for (qint64 minutes = 1; minutes < 60; ++minutes)
        texts << shortFor(minutes, false);
    for (qint64 hours = 1; hours <= 24; ++hours)
        texts << shortFor(hours, true);
    return texts;
}

QString RecentCountdown::text(const QDateTime &until, const QDateTime &now, bool launched)
{
    const auto [count, hours] = remaining(until, now);
    const QString duration = hours ? CountdownTr::tr("%1 Std.").arg(count) : CountdownTr::tr("%1 Min.").arg(count);
    const QString lead = launched ? CountdownTr::tr("läuft – ") : QString();
    return lead + CountdownTr::tr("blendet sich in %1 aus").arg(duration);
}

QString RecentCountdown::tooltip(const QDateTime &until, const QDateTime &now, bool launched)
{
    return CountdownTr::tr("Erledigt – jetzt ausblenden. Sonst verschwindet der Eintrag von selbst (%1). Die "
                           "gesicherte Vorversion wird dabei gelöscht.")
        .arg(text(until, now, launched));
}

double RecentCountdown::fraction(const QDateTime &start, const QDateTime &until, const QDateTime &now)
{
    if (!start.isValid() || !until.isValid() || !now.isValid())
        return 0;
    const double total = double(start.msecsTo(until));
    if (total <= 0)
        return 0;
    // With 6 of 24 hours left the result is 0.25. A now past the end gives 0, one before the start
    // is capped at 1.
    const double left = std::max(0.0, double(now.msecsTo(until)));
    return std::min(1.0, left / total);
}

CountdownTicker::CountdownTicker(QObject *parent)
    : CountdownTicker(UpdatesClock::clock(), parent)
{
}

// The clock is held by reference and must outlive the ticker. The time is read here once, so the
// texts are usable before the first tick.
CountdownTicker::CountdownTicker(const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_now(clock.now())
{
    m_timer = new ClockTimer(m_clock, this);
    m_timer->setInterval(tickMs);
    connect(m_timer, &ClockTimer::timeout, this, &CountdownTicker::tick);
    m_timer->start();
}

void CountdownTicker::setExpiresAt(const QDateTime &date)
{
    if (date == m_expiresAt)
        return;
    // The stored now is not read anew, so the new date is measured from the last tick.
    m_expiresAt = date;
    emit changed();
}

void CountdownTicker::setStartsAt(const QDateTime &date)
{
    if (date == m_startsAt)
        return;
    m_startsAt = date;
    emit changed();
}

void CountdownTicker::setLaunched(bool launched)
{
    if (launched == m_launched)
        return;
    m_launched = launched;
    emit changed();
}

void CountdownTicker::tick()
{
    m_now = m_clock.now();
    emit changed();
}

CountdownRing::CountdownRing(QQuickItem *parent)
    : QQuickItem(parent)
{
    // Without this flag the scene graph would not call updatePaintNode().
    setFlag(ItemHasContents, true);
}

// The one way the setters change a field: an equal value costs no redraw, any other makes the
// picture stale and asks for a new frame.
template<typename T>
void CountdownRing::assign(T &field, const T &value)
{
    if (field == value)
        return;
    field = value;
    m_pictureStale = true;
    emit looksChanged();
    update();
}

// Clamped before the comparison, so going from 1.0 to 1.2 counts as no change.
void CountdownRing::setFraction(double fraction) { assign(m_fraction, std::clamp(fraction, 0.0, 1.0)); }
void CountdownRing::setColor(const QColor &color) { assign(m_color, color); }
void CountdownRing::setTrackColor(const QColor &color) { assign(m_trackColor, color); }
void CountdownRing::setLineWidth(qreal width) { assign(m_lineWidth, width); }

void CountdownRing::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The picture depends on the size only, so a mere move keeps it.
    if (newGeometry.size() != oldGeometry.size()) {
        m_pictureStale = true;
        update();
    }
}

void CountdownRing::paint(QPainter *painter, const QSizeF &size) const
{
    const qreal side = std::min(size.width(), size.height());
    // The circle's diameter, side less line width, would be zero or negative.
    if (side <= m_lineWidth)
        return;
    // The line's middle on a circle inside the square, centred.
    const qreal inset = m_lineWidth / 2;
    // For a size of 20 by 30 and a line of 4, side is 20 and inset 2: the circle starts at (2, 7)
    // and measures 16 by 16, so the line's outer edge touches the square.
    const QRectF circle((size.width() - side) / 2 + inset, (size.height() - side) / 2 + inset, side - m_lineWidth,
                        side - m_lineWidth);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    if (m_trackColor.alpha() > 0) {
        painter->setPen(QPen(m_trackColor, m_lineWidth));
        painter->drawEllipse(circle);
    }
    // Skipped at 0, where the round ends could still leave a dot at the top. Angles are in
    // sixteenths of a degree: a fraction of 0.25 gives a span of -1440, the minus sign meaning
    // clockwise.
    if (m_fraction > 0 && m_color.alpha() > 0) {
        QPen pen(m_color, m_lineWidth);
        pen.setCapStyle(Qt::RoundCap);
        painter->setPen(pen);
        // From the top (90° in QPainter's counter-clockwise degrees), clockwise.
        painter->drawArc(circle, 90 * 16, -int(std::lround(m_fraction * 360 * 16)));
    }
}

QSGNode *CountdownRing::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    QQuickWindow *w = window();
    if (!w || width() < 1 || height() < 1) {
        // The next call then has no old node and draws anew, whatever the stale flag says.
        delete oldNode;
        return nullptr;
    }
    // The cast holds because this function returns no other kind of node than the image node made
    // below.
    auto *node = static_cast<QSGImageNode *>(oldNode);
    if (node && !m_pictureStale) {
        node->setRect(QRectF(0, 0, width(), height()));
        return node;
    }
    // A new picture in a new node, which owns it; the old node takes its
    // picture with it.
    delete oldNode;
    const qreal dpr = w->effectiveDevicePixelRatio();
    // Counted in device pixels and rounded up so that no edge is cut: a width of 15 at a ratio of
    // 1.5 gives 23.
    QImage image(QSize(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr))), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(dpr);
    {
        // The inner block ends the painter before the image is turned into a texture.
        QPainter painter(&image);
        paint(&painter, size());
    }
    node = w->createImageNode();
    node->setOwnsTexture(true);
    node->setFiltering(QSGTexture::Linear);
    node->setTexture(w->createTextureFromImage(image, QQuickWindow::TextureHasAlphaChannel));
    m_pictureStale = false;
    node->setRect(QRectF(0, 0, width(), height()));
    return node;
}

#include "moc_RecentCountdown.cpp"
