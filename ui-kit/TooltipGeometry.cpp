#include "TooltipGeometry.h"

#include <algorithm>
#include <cmath>

namespace TooltipGeometry {

qreal textWidth(qreal measuredWidth) { return std::min(measuredWidth + 1, maxTextWidth); }

std::optional<Placement> place(const QRectF &anchor, const QRectF &visible, const QSizeF &measured)
{
    const qreal w = std::ceil(measured.width());
    const qreal h = std::ceil(measured.height());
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
    x = std::min(x, visible.x() + visible.width() - w - screenInset + margin);

    p.arrowX = std::min(std::max(anchorMidX - x, arrowEdgeInset), w - arrowEdgeInset);
    p.frame = QRectF(x, y, w, h);
    return p;
}

} // namespace TooltipGeometry
