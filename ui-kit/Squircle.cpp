#include "Squircle.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace {

// Continuous-corner constants: each corner starts 1.528665 radii before the
// edge's end and is made of three cubic curves.
constexpr qreal kReach = 1.52866483;

// Three passes of a box blur approximate a Gaussian.
void blurAlpha(QImage &img, int radius)
{
    if (radius < 1)
        return;
    const int w = img.width();
    const int h = img.height();
    std::vector<int> line(std::max(w, h));
    auto pass = [&](bool horizontal) {
        const int outer = horizontal ? h : w;
        const int inner = horizontal ? w : h;
        for (int o = 0; o < outer; ++o) {
            auto at = [&](int i) -> uchar & {
                return horizontal ? img.scanLine(o)[i] : img.scanLine(i)[o];
            };
            for (int i = 0; i < inner; ++i)
                line[i] = at(i);
            int sum = 0;
            const int win = 2 * radius + 1;
            for (int i = -radius; i <= radius; ++i)
                sum += line[std::clamp(i, 0, inner - 1)];
            for (int i = 0; i < inner; ++i) {
                at(i) = uchar(sum / win);
                sum += line[std::clamp(i + radius + 1, 0, inner - 1)];
                sum -= line[std::clamp(i - radius, 0, inner - 1)];
            }
        }
    };
    for (int k = 0; k < 3; ++k) {
        pass(true);
        pass(false);
    }
}

} // namespace

Squircle::Squircle(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &Squircle::shapeChanged, this, [this] { update(); });
}

QPainterPath Squircle::path(const QRectF &rect, qreal radius)
{
    QPainterPath p;
    if (rect.isEmpty())
        return p;
    const qreal shorter = std::min(rect.width(), rect.height());
    radius = std::max<qreal>(0, radius);
    if (radius <= 0) {
        p.addRect(rect);
        return p;
    }
    if (radius * kReach * 2 > shorter) {
        // No room for the smooth transition: fall back to circular corners
        // (a capsule at half the shorter side).
        const qreal r = std::min(radius, shorter / 2);
        p.addRoundedRect(rect, r, r);
        return p;
    }
    const qreal r = radius;
    const qreal l = rect.left(), t = rect.top(), rt = rect.right(), b = rect.bottom();
    p.moveTo(l + kReach * r, t);
    // top edge, top-right corner
    p.lineTo(rt - kReach * r, t);
    p.cubicTo(rt - 1.08849323 * r, t, rt - 0.86840689 * r, t, rt - 0.66993427 * r, t + 0.06549600 * r);
    p.cubicTo(rt - 0.37282392 * r, t + 0.16906001 * r, rt - 0.16906001 * r, t + 0.37282392 * r,
              rt - 0.06549600 * r, t + 0.66993427 * r);
    p.cubicTo(rt, t + 0.86840689 * r, rt, t + 1.08849323 * r, rt, t + kReach * r);
    // right edge, bottom-right corner
    p.lineTo(rt, b - kReach * r);
    p.cubicTo(rt, b - 1.08849323 * r, rt, b - 0.86840689 * r, rt - 0.06549600 * r, b - 0.66993427 * r);
    p.cubicTo(rt - 0.16906001 * r, b - 0.37282392 * r, rt - 0.37282392 * r, b - 0.16906001 * r,
              rt - 0.66993427 * r, b - 0.06549600 * r);
    p.cubicTo(rt - 0.86840689 * r, b, rt - 1.08849323 * r, b, rt - kReach * r, b);
    // bottom edge, bottom-left corner
    p.lineTo(l + kReach * r, b);
    p.cubicTo(l + 1.08849323 * r, b, l + 0.86840689 * r, b, l + 0.66993427 * r, b - 0.06549600 * r);
    p.cubicTo(l + 0.37282392 * r, b - 0.16906001 * r, l + 0.16906001 * r, b - 0.37282392 * r,
              l + 0.06549600 * r, b - 0.66993427 * r);
    p.cubicTo(l, b - 0.86840689 * r, l, b - 1.08849323 * r, l, b - kReach * r);
    // left edge, top-left corner
    p.lineTo(l, t + kReach * r);
    p.cubicTo(l, t + 1.08849323 * r, l, t + 0.86840689 * r, l + 0.06549600 * r, t + 0.66993427 * r);
    p.cubicTo(l + 0.16906001 * r, t + 0.37282392 * r, l + 0.37282392 * r, t + 0.16906001 * r,
              l + 0.66993427 * r, t + 0.06549600 * r);
    p.cubicTo(l + 0.86840689 * r, t, l + 1.08849323 * r, t, l + kReach * r, t);
    p.closeSubpath();
    return p;
}

template <typename T>
void Squircle::assign(T &field, const T &value)
{
    if (field == value)
        return;
    field = value;
    emit shapeChanged();
}

void Squircle::setRadius(qreal r) { assign(m_radius, r); }
void Squircle::setInset(qreal i) { assign(m_inset, i); }
void Squircle::setCapsule(bool c) { assign(m_capsule, c); }
void Squircle::setColor(const QColor &c) { assign(m_color, c); }
void Squircle::setBorderColor(const QColor &c) { assign(m_borderColor, c); }
void Squircle::setBorderWidth(qreal w) { assign(m_borderWidth, w); }
void Squircle::setGlowColor(const QColor &c) { assign(m_glowColor, c); }
void Squircle::setGlowRadius(qreal r) { assign(m_glowRadius, r); }

QRectF Squircle::shapeRect() const
{
    return QRectF(0, 0, width(), height()).adjusted(m_inset, m_inset, -m_inset, -m_inset);
}

qreal Squircle::effectiveRadius() const
{
    const QRectF r = shapeRect();
    return m_capsule ? std::min(r.width(), r.height()) / 2 : m_radius;
}

QSGNode *Squircle::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data)
{
    if (width() < 1 || height() < 1) {
        delete oldNode;
        return nullptr;
    }
    return QQuickPaintedItem::updatePaintNode(oldNode, data);
}

void Squircle::paint(QPainter *painter)
{
    const QRectF rect = shapeRect();
    if (rect.isEmpty())
        return;
    const qreal radius = effectiveRadius();
    painter->setRenderHint(QPainter::Antialiasing, true);

    if (m_glowRadius > 0 && m_glowColor.alpha() > 0) {
        const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
        QImage mask(QSize(std::ceil(width() * dpr), std::ceil(height() * dpr)), QImage::Format_Alpha8);
        mask.fill(0);
        {
            QPainter mp(&mask);
            mp.setRenderHint(QPainter::Antialiasing, true);
            mp.scale(dpr, dpr);
            mp.fillPath(path(rect, radius), Qt::black);
        }
        blurAlpha(mask, std::max(1, int(std::lround(m_glowRadius * dpr / 2))));
        QImage glow(mask.size(), QImage::Format_ARGB32_Premultiplied);
        glow.fill(Qt::transparent);
        {
            QPainter gp(&glow);
            gp.drawImage(0, 0, mask);
            gp.setCompositionMode(QPainter::CompositionMode_SourceIn);
            gp.fillRect(glow.rect(), m_glowColor);
        }
        glow.setDevicePixelRatio(dpr);
        painter->drawImage(QPointF(0, 0), glow);
    }

    if (m_color.alpha() > 0)
        painter->fillPath(path(rect, radius), m_color);

    if (m_borderWidth > 0 && m_borderColor.alpha() > 0) {
        // Inside the edge: the same shape inset by half the line width.
        const qreal half = m_borderWidth / 2;
        const QRectF inner = rect.adjusted(half, half, -half, -half);
        const qreal innerRadius = m_capsule ? std::min(inner.width(), inner.height()) / 2 : radius;
        QPen pen(m_borderColor, m_borderWidth);
        pen.setJoinStyle(Qt::RoundJoin);
        painter->strokePath(path(inner, innerRadius), pen);
    }
}

bool Squircle::contains(const QPointF &point) const
{
    return path(shapeRect(), effectiveRadius()).contains(point);
}

#include "moc_Squircle.cpp"
