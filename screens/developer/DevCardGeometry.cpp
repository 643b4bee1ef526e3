/*
 * Computes the bar's filled width, the travelling segment and the click test from plain numbers,
 * without keeping state.
 */
#include "DevCardGeometry.h"

#include <algorithm>
#include <cmath>

namespace DevCardGeometry {

qreal filledWidth(double fraction, qreal barWidth)
{
    // NaN and both infinities count as 0, so the bar then shows just the stub.
    const double f = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    return std::min(std::max(f * barWidth, minFill), std::max(barWidth, minFill));
}

qreal segmentWidth(qreal barWidth) { return std::max(segmentShare * barWidth, minSegment); }

qreal segmentX(qreal barWidth, qreal phase, bool reduceMotion)
{
    const qreal s = segmentWidth(barWidth);
    if (reduceMotion)
        return (barWidth - s) / 2;
    // In a bar 200 wide s is 70: phase 0 gives −70, 0.5 gives 65 and 1 gives 200.
    return (s + barWidth) * phase - s;
}

QRectF visibleSegment(qreal barWidth, qreal phase, bool reduceMotion)
{
    const qreal x = segmentX(barWidth, phase, reduceMotion);
    const qreal left = std::max<qreal>(x, 0);
    const qreal right = std::min(x + segmentWidth(barWidth), barWidth);
    if (right <= left)
        return QRectF(left, 0, 0, barHeight);
    return QRectF(left, 0, right - left, barHeight);
}

bool pressRunsAction(QPointF start, QPointF end)
{
    // Each axis is judged alone: 29 off on both still runs the action.
    return std::abs(end.x() - start.x()) < pressSlop && std::abs(end.y() - start.y()) < pressSlop;
}

} // namespace DevCardGeometry

#include "moc_DevCardGeometry.cpp"
