#include "TraySymbol.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cmath>

namespace TraySymbol {

namespace {

// Shapes are laid out on a 16-unit square and scaled to the pixel size.

// A four-pointed star with inward-curving sides; `waist` (0…1) is how far
// the sides stay from the centre: more waist, more ink at small sizes.
QPainterPath star(QPointF c, qreal r, qreal waist)
{
    const qreal w = r * waist;
    QPainterPath p(QPointF(c.x(), c.y() - r));
    p.quadTo(QPointF(c.x() + w, c.y() - w), QPointF(c.x() + r, c.y()));
    p.quadTo(QPointF(c.x() + w, c.y() + w), QPointF(c.x(), c.y() + r));
    p.quadTo(QPointF(c.x() - w, c.y() + w), QPointF(c.x() - r, c.y()));
    p.quadTo(QPointF(c.x() - w, c.y() - w), QPointF(c.x(), c.y() - r));
    p.closeSubpath();
    return p;
}

QPainterPath sparkles()
{
    QPainterPath p = star({6.8, 9.2}, 6.7, 0.28);
    p.addPath(star({12.9, 3.2}, 3.1, 0.32));
    return p.simplified();
}

// Two arcs round the centre, each ending in an arrowhead.
QPainterPath circlingArrows()
{
    const QPointF c(8, 8);
    const qreal radius = 5.0;
    const qreal stroke = 2.8;
    QPainterPathStroker stroker;
    stroker.setWidth(stroke);
    stroker.setCapStyle(Qt::FlatCap);
    QPainterPath out;
    const QRectF box(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius);
    for (qreal start : {100.0, 280.0}) {
        QPainterPath arc;
        arc.arcMoveTo(box, start);
        arc.arcTo(box, start, 125);
        out.addPath(stroker.createStroke(arc));
        // The head sits where the arc ends and points on along the circle.
        const qreal end = qDegreesToRadians(start + 125);
        const QPointF tip(c.x() + radius * std::cos(end), c.y() - radius * std::sin(end));
        const QPointF outward(std::cos(end), -std::sin(end));
        // Qt's positive sweep runs anticlockwise on screen.
        const QPointF along(-std::sin(end), -std::cos(end));
        const qreal half = 3.0;
        QPainterPath head;
        head.moveTo(tip + outward * half);
        head.lineTo(tip - outward * half);
        head.lineTo(tip + along * 3.0);
        head.closeSubpath();
        out.addPath(head);
    }
    out.setFillRule(Qt::WindingFill);
    return out.simplified();
}

} // namespace

QImage image(int pixels, bool searching, const QColor &tint)
{
    QImage img(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    // Round strokes only a few pixels wide turn to grey fringe at the
    // smallest size: there the arrows keep hard pixel edges.
    p.setRenderHint(QPainter::Antialiasing, !(searching && pixels < 20));
    p.scale(pixels / 16.0, pixels / 16.0);
    p.fillPath(searching ? circlingArrows() : sparkles(), QColor(tint.red(), tint.green(), tint.blue()));
    p.end();
    return img;
}

} // namespace TraySymbol
