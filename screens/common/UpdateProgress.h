#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The texts and geometry of UpdateProgressBar, as pure functions: the bar
// only binds them. A fraction that is absent or not a finite number means
// open-ended work (no percentage, the gliding segment).
namespace UpdateProgress {

// The fraction as the bar reads it; none when absent or not finite.
std::optional<double> fraction(const QVariant &value);

// The fraction × 100, rounded half away from zero, limited to 1…100.
std::optional<int> percent(std::optional<double> fraction);
// "13 %", or empty without a fraction.
QString percentText(std::optional<double> fraction);
// What assistive tools read as the value: "13 Prozent", or "läuft".
QString accessibleValue(std::optional<double> fraction);

// The filled part of a track `width` wide: at least as wide as the bar is
// high, and never past the track's end.
double fillWidth(double width, double fraction, double height);
// The gliding segment: 30 % of the track, at least 30.
double segmentWidth(double width);
// Its offset from the leading edge at `phase` (0…1): from just before the
// track to just after it; resting in the middle with reduced motion.
double segmentOffset(double width, double phase, bool reduceMotion);
// The light over the fill, 60 wide: just left of the fill at phase 0, just
// right of it at 1.
inline constexpr double sweepWidth = 60;
double sweepOffset(double fillWidth, double phase);

} // namespace UpdateProgress

// QML face of UpdateProgress; `fraction` is a number, or undefined/null.
class UpdateProgressQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(UpdateProgress)
    QML_SINGLETON
    Q_PROPERTY(double sweepWidth READ sweepWidth CONSTANT FINAL)

public:
    explicit UpdateProgressQml(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
    double sweepWidth() const { return UpdateProgress::sweepWidth; }
    Q_INVOKABLE bool hasFraction(const QVariant &fraction) const { return UpdateProgress::fraction(fraction).has_value(); }
    Q_INVOKABLE QString percentText(const QVariant &fraction) const
    {
        return UpdateProgress::percentText(UpdateProgress::fraction(fraction));
    }
    Q_INVOKABLE QString accessibleValue(const QVariant &fraction) const
    {
        return UpdateProgress::accessibleValue(UpdateProgress::fraction(fraction));
    }
    Q_INVOKABLE double fillWidth(double width, const QVariant &fraction, double height) const
    {
        return UpdateProgress::fillWidth(width, UpdateProgress::fraction(fraction).value_or(0), height);
    }
    Q_INVOKABLE double segmentWidth(double width) const { return UpdateProgress::segmentWidth(width); }
    Q_INVOKABLE double segmentOffset(double width, double phase, bool reduceMotion) const
    {
        return UpdateProgress::segmentOffset(width, phase, reduceMotion);
    }
    Q_INVOKABLE double sweepOffset(double fillWidth, double phase) const
    {
        return UpdateProgress::sweepOffset(fillWidth, phase);
    }
};
