/*
 * Computes where a tooltip bubble goes and, for windows without see-through parts, its outline.
 * place() works in y-up screen coordinates and shape() in y-down view coordinates, so the same
 * arrowOnTop means a lower screen y in the one and a body shifted down in the other.
 */
#include "TooltipGeometry.h"

#include "Squircle.h"

#include <algorithm>
#include <cmath>

namespace TooltipGeometry {

qreal textWidth(qreal measuredWidth) { return std::min(measuredWidth + 1, maxTextWidth); }

std::optional<Placement> place(const QRectF &anchor, const QRectF &visible, const QSizeF &measured, qreal margin)
{
    // The shared inset of 32 already includes a margin of 20, so it is rebased here: a margin of 0
    // gives 12.
    const qreal arrowEdgeInset = TooltipGeometry::arrowEdgeInset - TooltipGeometry::margin + margin;
    const qreal w = std::ceil(measured.width());
    const qreal h = std::ceil(measured.height());
    // Written as negations so that a NaN size is refused too.
    if (!(w > 0) || !(h > 0))
        return std::nullopt;

    const qreal anchorMinY = anchor.y();
    const qreal anchorMaxY = anchor.y() + anchor.height();
    const qreal anchorMidX = anchor.x() + anchor.width() / 2;

    Placement p;
    // The top of the screen is not tested: below first, else above.
    qreal y = anchorMinY - anchorGap - h + margin;
    if (visible.y() <= y) {
        p.arrowOnTop = true;
    } else {
        y = anchorMaxY + anchorGap - margin;
        p.arrowOnTop = false;
    }

    qreal x = anchorMidX - w / 2;
    x = std::max(x, visible.x() + screenInset - margin);
    // The right limit comes last and wins when the bubble is wider than the room between the
    // insets.
    x = std::min(x, visible.x() + visible.width() - w - screenInset + margin);

    p.arrowX = std::min(std::max(anchorMidX - x, arrowEdgeInset), w - arrowEdgeInset);
    p.frame = QRectF(x, y, w, h);
    return p;
}

QPainterPath shape(const QSizeF &size, qreal arrowX, bool arrowOnTop)
{
    // The arrow overlaps the body's border by 1, as the bubble draws it.
    const qreal arrowSpace = arrowHeight - 1;
    // The body is 5 shorter than the whole, on the arrow's side.
    const QRectF body(0, arrowOnTop ? arrowSpace : 0, size.width(), size.height() - arrowSpace);
    QPainterPath outline = Squircle::path(body, bodyRadius);
    const qreal left = std::max(0.0, arrowX - arrowWidth / 2);
    QPainterPath arrow;
    if (arrowOnTop) {
        arrow.moveTo(left, arrowHeight);
        arrow.lineTo(left + arrowWidth / 2, 0);
        arrow.lineTo(left + arrowWidth, arrowHeight);
    } else {
        const qreal base = size.height() - arrowHeight;
        arrow.moveTo(left, base);
        arrow.lineTo(left + arrowWidth / 2, size.height());
        arrow.lineTo(left + arrowWidth, base);
    }
    arrow.closeSubpath();
    return outline.united(arrow);
}

} // namespace TooltipGeometry
