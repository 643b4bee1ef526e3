/*
 * Measures sample texts and hands out three column widths, each the widest rounded-up text plus a
 * fixed padding. The first call to a getter measures for all three, and later calls read the
 * stored result.
 */
#include "CleanupColumns.h"

#include "CleanupItem.h"
#include "Typography.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace CleanupColumns {

namespace {

struct Widths
{
    qreal button = 0;
    qreal status = 0;
    qreal size = 0;
};

qreal widest(const QStringList &texts, PelkamFont::TextStyle style, bool bold)
{
    qreal w = 0;
    // Rounded up per text, so 80.2 reserves 81; an empty list gives 0.
    for (const QString &text : texts)
        w = std::max(w, std::ceil(TextMeasure::width(text, style, bold)));
    return w;
}

const Widths &widths()
{
    // A local static is initialised once even when threads call it together, so no caller sees
    // half-filled widths.
    static const Widths w = [] {
        using S = CleanupItem::Status;
        Widths m;
        m.button = widest({QCoreApplication::translate("CleanupListRow", "Im Finder zeigen"),
                           QCoreApplication::translate("CleanupSummary", "Jetzt prüfen"),
                           QCoreApplication::translate("CleanupReportBox", "Protokoll")},
                          PelkamFont::TextStyle::caption, true)
            + 24 + 4;
        m.status = widest({S::safe().label(), S::likely().label(), S::blocked({}).label(), S::infoOnly({}).label()},
                          PelkamFont::TextStyle::caption2, true)
            + 22 + 4;
        m.size = std::ceil(TextMeasure::width(QStringLiteral("999,9 MB"), PelkamFont::TextStyle::caption, false)) + 12;
        return m;
    }();
    return w;
}

} // namespace

qreal button() { return widths().button; }
qreal status() { return widths().status; }
qreal size() { return widths().size; }

} // namespace CleanupColumns
