#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

// The measures of the process card's moving parts, as pure functions so the
// card draws exactly what the tests compute: the filled bar, the segment of
// the bar without a known fraction, and when a press counts as a click.
namespace DevCardGeometry {

inline constexpr qreal barHeight = 6;
inline constexpr qreal minFill = 6;
inline constexpr qreal segmentShare = 0.35;
inline constexpr qreal minSegment = 30;
inline constexpr int segmentCycleMs = 1300;
// A press released this far away (or farther) on either axis is dropped.
inline constexpr qreal pressSlop = 30;

// The filled part of a bar with a known fraction: never thinner than a stub,
// never wider than the bar.
qreal filledWidth(double fraction, qreal barWidth);

qreal segmentWidth(qreal barWidth);
// Leading edge of the moving segment at `phase` (0…1): it enters at −width
// and leaves past the trailing edge; with reduced motion it stands centred.
qreal segmentX(qreal barWidth, qreal phase, bool reduceMotion);
// The part of the segment inside the bar (x, 0, width, barHeight); what lies
// outside is hidden as by the bar's clip. Empty when nothing shows.
QRectF visibleSegment(qreal barWidth, qreal phase, bool reduceMotion);

// A press from `start` to `end` runs the button's action.
bool pressRunsAction(QPointF start, QPointF end);

} // namespace DevCardGeometry

// QML face: DevCardGeometry.filledWidth(f, w), .visibleSegment(w, phase, reduce),
// .pressRunsAction(start, end).
class DevCardGeometryQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(DevCardGeometry)
    QML_SINGLETON
    Q_PROPERTY(int segmentCycleMs READ segmentCycleMs CONSTANT FINAL)

public:
    explicit DevCardGeometryQml(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
    int segmentCycleMs() const { return DevCardGeometry::segmentCycleMs; }
    Q_INVOKABLE qreal filledWidth(double fraction, qreal barWidth) const
    {
        return DevCardGeometry::filledWidth(fraction, barWidth);
    }
    Q_INVOKABLE QRectF visibleSegment(qreal barWidth, qreal phase, bool reduceMotion) const
    {
        return DevCardGeometry::visibleSegment(barWidth, phase, reduceMotion);
    }
    Q_INVOKABLE bool pressRunsAction(QPointF start, QPointF end) const
    {
        return DevCardGeometry::pressRunsAction(start, end);
    }
};
