/*
 * Works out two column widths by measuring sample texts and adding room around them. Each result
 * sits in a function-local static, so the first call fixes it and a later change of language does
 * not alter it.
 */
#include "AppListColumns.h"

#include "AppRecords.h"
#include "Format.h"
#include "RemovalReport.h"
#include "Typography.h"

#include <algorithm>
#include <cmath>

namespace AppListColumns {

qreal size()
{
    // The widest size a row shows in its usual form, in the language's own
    // digits and separator.
    static const qreal width =
        TextMeasure::width(Format::bytes(999'900'000), PelkamFont::TextStyle::caption, false) + 8;
    return width;
}

qreal status()
{
    static const qreal width = [] {
        // An empty report and one holding a removed app bundle are built only to ask for their
        // titles.
        RemovalReport dataOnly;
        RemovalReport bundle;
        Leftover app;
        app.kind = Leftover::Kind::appBundle;
        bundle.removed.append(app);
        // A new source with a label must join this list, or its badge does not count towards the
        // width.
        const QString labels[] = {InstalledApp::label(InstalledApp::Source::appStore),
                                  InstalledApp::label(InstalledApp::Source::setapp),
                                  InstalledApp::label(InstalledApp::Source::homebrew),
                                  InstalledApp::label(InstalledApp::Source::apple),
                                  bundle.statusTitle(),
                                  dataOnly.statusTitle()};
        qreal widest = 0;
        for (const QString &label : labels)
            widest = std::max(widest, std::ceil(TextMeasure::width(label, PelkamFont::TextStyle::caption2, true)));
        // If the widest label measures 61.2, it was rounded up to 62 and the column becomes 88.
        return widest + 22 + 4;
    }();
    return width;
}

} // namespace AppListColumns

#include "moc_AppListColumns.cpp"
