/*
 * Turns a byte count into short text by scaling its magnitude in steps of 1000, rounding to the
 * unit's precision and putting the sign back in front at the end.
 */
#include "ByteCount.h"

#include <cmath>

namespace ByteCount {

QString fileStyle(qint64 bytes, const QLocale &locale)
{
    static const char *const units[] = {"Byte", "KB", "MB", "GB", "TB", "PB"};
    static const int decimals[] = {0, 0, 1, 2, 2, 2};
    const bool negative = bytes < 0;
    // Converted to double before the sign is dropped, because the smallest qint64 has no positive
    // counterpart in its own type.
    double value = std::abs(double(bytes));
    int unit = 0;
    while (value >= 1000 && unit < 5) {
        value /= 1000;
        ++unit;
    }
    const double scale = std::pow(10.0, decimals[unit]);
    double rounded = std::round(value * scale) / scale;
    // Rounding can reach the next unit: 999 999 bytes scale to 999.999 KB, round to 1000 and
    // become 1 MB here. PB is the last unit, so its number just grows.
    if (rounded >= 1000 && unit < 5) {
        ++unit;
        rounded = std::round(rounded / 1000 * std::pow(10.0, decimals[unit])) / std::pow(10.0, decimals[unit]);
    }
    QString number = locale.toString(rounded, 'f', decimals[unit]);
    // Only fractions lose zeros; without this test 120 KB would shrink to 12 KB.
    if (decimals[unit] > 0) {
        const QString point = locale.decimalPoint();
        while (number.endsWith(QLatin1Char('0')))
            number.chop(1);
        if (number.endsWith(point))
            number.chop(point.size());
    }
    // English counts bytes as the Mac says them: "Zero KB", "1 byte", "512 bytes".
    if (unit == 0 && locale.language() == QLocale::English) {
        if (bytes == 0)
            return QStringLiteral("Zero KB");
        return (negative ? QStringLiteral("-") : QString()) + number
            + (rounded == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
    }
    return (negative ? QStringLiteral("-") : QString()) + number + QLatin1Char(' ') + QLatin1String(units[unit]);
}

} // namespace ByteCount
