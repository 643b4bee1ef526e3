/*
 * Turns a loosely typed progress value into the bar's texts and geometry. The value passes through
 * fraction(), which drops unusable input, then percent(), on which both texts rest; the width and
 * offset functions are plain arithmetic on track size and animation phase.
 */
#include "UpdateProgress.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace UpdateProgress {

std::optional<double> fraction(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const double f = value.toDouble(&ok);
    if (!ok || !std::isfinite(f))
        return std::nullopt;
    return f;
}

std::optional<int> percent(std::optional<double> fraction)
{
    if (!fraction || !std::isfinite(*fraction))
        return std::nullopt;
    // std::round takes halves away from zero: 0.125 shows 13 %, not 12 %.
    const double p = std::round(std::clamp(*fraction, -1.0, 2.0) * 100.0);
    // The clamp above keeps the int conversion in range for huge input; this one lifts 0 and
    // negative values to 1.
    return std::clamp(int(p), 1, 100);
}

QString percentText(std::optional<double> fraction)
{
    const auto p = percent(fraction);
    return p ? QCoreApplication::translate("UpdateProgressBar", "%1 %").arg(*p) : QString();
}

QString accessibleValue(std::optional<double> fraction)
{
    const auto p = percent(fraction);
    return p ? QCoreApplication::translate("UpdateProgressBar", "%1 Prozent").arg(*p)
             : QCoreApplication::translate("UpdateProgressBar", "läuft");
}

double fillWidth(double width, double fraction, double height)
{
    const double f = std::isfinite(fraction) ? std::max(0.0, fraction) : 0.0;
    // On a track 200 wide and 8 high, 0.01 gives 2 and is raised to 8, while 1.5 gives 300 and is
    // cut to 200.
    return std::min(std::max(width * f, height), std::max(width, height));
}

double segmentWidth(double width) { return std::max(width * 0.3, 30.0); }

double segmentOffset(double width, double phase, bool reduceMotion)
{
    const double s = segmentWidth(width);
    // At width 200 the segment is 60 wide and runs from -60 to 200.
    return reduceMotion ? (width - s) / 2 : (s + width) * phase - s;
}

double sweepOffset(double fillWidth, double phase) { return (fillWidth + sweepWidth) * phase - sweepWidth; }

} // namespace UpdateProgress

#include "moc_UpdateProgress.cpp"
