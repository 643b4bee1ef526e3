/*
 * Turns an application record, and a removal report if there is one, into the finished texts and
 * flags of a list row. The row is filled in one pass: name and version, then size, then a badge
 * chosen by precedence. It keeps no pointer to the record or the report, so a change in either
 * needs a new row.
 */
#include "AppRowData.h"

#include "DisplayText.h"
#include "Format.h"
#include "Paths.h"
#include "RemovalReport.h"

#include <QCoreApplication>
#include <QFileInfo>

QString AppRowData::statusKind() const
{
    // Leaving out a default lets the compiler warn when a new status has no case here.
    switch (status) {
    case Status::removal: return QStringLiteral("removal");
    case Status::source: return QStringLiteral("source");
    case Status::unknown: break;
    }
    return QStringLiteral("unknown");
}

AppRowData AppRowData::make(const InstalledApp &app, const RemovalReport *removal, bool showsFolder)
{
    AppRowData row;
    row.url = app.url;
    row.name = DisplayText::oneLine(app.name);
    // A missing version and an empty one both give the dash; with a folder the line then reads "–
    // · ~/Applications".
    row.versionText = app.version && !app.version->isEmpty() ? DisplayText::oneLine(*app.version) : QStringLiteral("–");
    if (showsFolder) {
        // Two copies read the same otherwise: "1.2 · ~/Applications".
        const QString folder = QFileInfo(app.url).path();
        // Format::path may hand the folder back unchanged; only then is the text taken from
        // Paths::macPath.
        const QString home = Format::path(folder);
        row.versionText += QStringLiteral(" · ") + DisplayText::oneLine(home != folder ? home : Paths::macPath(folder));
    }
    if (app.size) {
        // A negative size is shown as 0 bytes, while a size not yet known takes the other branch
        // and shows "…".
        row.sizeText = Format::bytes(std::max<qint64>(0, *app.size));
        row.sizeTooltip = QCoreApplication::translate("AppRow", "Größe der App (ohne zugehörige Daten)");
    } else {
        row.sizeText = QStringLiteral("…");
        row.sizeTooltip = QCoreApplication::translate("AppRow", "Größe wird berechnet");
    }
    const QString label = InstalledApp::label(app.source);
    // A removal report wins over the source label, and the label wins over "Unbekannt". Only this
    // branch sets the two removed flags; elsewhere they keep their default, false.
    if (removal) {
        row.status = Status::removal;
        row.statusText = removal->statusTitle();
        // Both values go into a single arg() call, so a "%1" or "%2" inside the title or the
        // destination is not replaced in turn.
        row.statusExplanation = QCoreApplication::translate(
                                    "AppRow",
                                    "%1 – %2. Mit „Abschließen“ verschwindet die App aus der Liste; beim nächsten Start "
                                    "von Quorvel ist sie ohnehin nicht mehr aufgeführt.")
                                    .arg(removal->statusTitle(), removal->destination());
        row.isRemoved = true;
        // Kept apart from isRemoved because a report can exist although the bundle itself stayed.
        row.isBundleRemoved = removal->removedBundle();
    } else if (!label.isEmpty()) {
        row.status = Status::source;
        row.statusText = label;
        row.statusExplanation = InstalledApp::explanation(app.source);
    } else {
        row.status = Status::unknown;
        row.statusText = QCoreApplication::translate("AppRow", "Unbekannt");
        row.statusExplanation = QCoreApplication::translate(
            "AppRow", "Direkt vom Hersteller oder auf anderem Weg installiert – eine genaue Herkunft ist nicht erkennbar.");
    }
    return row;
}
#include "moc_AppRowData.cpp"
