/*
 * Turns one update and its row state into a flat QVariantMap of finished texts and flags, and
 * lists the role names those maps fill. The available and compact builders first set the values
 * that come straight from the update, then add the state through one shared helper, and also pack
 * a typed "columns" object made from the same inputs. Recent rows take the short way: their
 * columns object arrives ready and is only wrapped. Nothing is kept between calls except the list
 * of kinds, whose order other code uses as an index. The role lists and the maps must name the
 * same keys, so a key added to one belongs in the other too.
 */
#include "UpdatesRows.h"

#include "UpdateRowColumns.h"
#include "UpdateVocabulary.h"
#include "UpdatesTexts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaEnum>

namespace UpdatesRows {

namespace {

// Gives the address as percent-encoded text, or an empty string when UpdateInfo::webAddress yields
// nothing, so the row holds plain text instead of an optional URL.
QString webText(const std::optional<QUrl> &address)
{
    const std::optional<QUrl> web = UpdateInfo::webAddress(address);
    return web ? web->toString(QUrl::FullyEncoded) : QString();
}

// Writes the four state keys together, so available and compact rows describe a state in the same
// way. The caller decides which state goes in; compactRow may pass a blank one instead of the
// app's real state.
void putState(QVariantMap &row, const RowState &state)
{
    row.insert(QStringLiteral("stateKind"), stateName(state));
    row.insert(QStringLiteral("stateText"), state.text);
    row.insert(QStringLiteral("stepLabel"), state.stepLabel());
    row.insert(QStringLiteral("fraction"), state.fractionVariant());
}

} // namespace

QList<QByteArray> availableRoles()
{
    return {"id", "appPath", "name", "bundleID", "installedVersion", "latestVersion", "mechanismLabel",
            "mechanismExplanation", "kind", "hasAction", "stateKind", "stateText", "stepLabel", "fraction",
            "canOverride", "releaseNotes", "homepage", "columns"};
}

QList<QByteArray> compactRoles()
{
    return {"id", "appPath", "name", "bundleID", "section", "detail", "stateKind", "stateText", "stepLabel",
            "fraction", "pill", "tooltip", "mechanismLabel", "mechanismExplanation", "statusKind", "middleKind",
            "middleTitle", "middleTooltip", "trailingKind", "trailingTitle", "trailingTooltip", "trailingProminent",
            "stopsWatching", "columns"};
}

QList<QByteArray> recentRoles()
{
    return {"id", "appPath", "columns"};
}

// Built once on the first call and then returned by reference. The position in this list is also
// the position of a kind's model in UpdatesSections, so the order has to stay the same for the
// whole run.
const QStringList &kinds()
{
    static const QStringList all = [] {
        QStringList raw;
        for (const UpdateKind &kind : UpdateKind::allCases())
            raw << kind.rawValue();
        return raw;
    }();
    return all;
}

QString kindOf(const UpdateInfo &info)
{
    const std::optional<UpdateKind> kind = UpdateKind::fromAction(info.action());
    return kind ? kind->rawValue() : QString();
}

// A text that is no known raw value gives an empty title, not an error; kindExplanation behaves
// the same way.
QString kindTitle(const QString &kind)
{
    const std::optional<UpdateKind> k = UpdateKind::fromRawValue(kind);
    return k ? k->title() : QString();
}

QString kindExplanation(const QString &kind)
{
    const std::optional<UpdateKind> k = UpdateKind::fromRawValue(kind);
    return k ? k->explanation() : QString();
}

// The name is the enumerator's own spelling, taken from Qt's meta-object data. Renaming a case of
// RowState::Kind therefore changes the text that readers of "stateKind" compare against.
QString stateName(const RowState &state)
{
    return QString::fromLatin1(QMetaEnum::fromType<RowState::Kind>().valueToKey(int(state.kind)));
}

QVariantMap availableRow(const UpdateInfo &info, const RowState &state, bool canOverride, bool showsUninstall)
{
    QVariantMap row{{"id", info.id()},
                    {"appPath", info.app.url},
                    {"name", info.app.name},
                    {"bundleID", info.app.bundleID},
                    {"installedVersion", UpdatesTexts::version(info.app.version)},
                    {"latestVersion", UpdatesTexts::version(info.latestVersion)},
                    {"mechanismLabel", info.mechanism.label()},
                    {"mechanismExplanation", info.mechanism.explanation()},
                    {"kind", kindOf(info)},
                    {"hasAction", info.action().has_value()},
                    {"canOverride", canOverride},
                    {"releaseNotes", webText(info.releaseNotesURL)},
                    {"homepage", webText(info.homepage)},
                    {"columns", QVariant::fromValue(UpdateRowColumns::make(info, state, canOverride, showsUninstall))}};
    // Adds the state keys that the initialiser above leaves out. The columns object was given the
    // whole state already, so both have to come from the same `state`.
    putState(row, state);
    return row;
}

// Builds a row in three steps: values common to all sections, then a branch that picks the detail,
// the buttons and the state to show, and last the keys derived from those picks. `reservesMiddle`
// speaks for the whole section, not for this row, and is only handed on to the columns.
QVariantMap compactRow(const UpdateInfo &info, const QString &section, const RowState &state,
                       const QString &processor, bool reservesMiddle, bool showsUninstall)
{
    // The optional keys start out empty or false, so a branch below sets only what its section
    // adds and every compact role still has a value.
    QVariantMap row{{"id", info.id()},
                    {"appPath", info.app.url},
                    {"name", info.app.name},
                    {"bundleID", info.app.bundleID},
                    {"section", section},
                    {"mechanismLabel", info.mechanism.label()},
                    {"mechanismExplanation", info.mechanism.explanation()},
                    {"statusKind", QString::fromLatin1(QMetaEnum::fromType<UpdateInfo::StatusKind>().valueToKey(
                                       int(info.status.kind)))},
                    {"pill", QString()},
                    {"tooltip", QString()},
                    {"middleKind", QString()},
                    {"middleTitle", QString()},
                    {"middleTooltip", QString()},
                    {"stopsWatching", false}};
    UpdatesTexts::Trailing trailing;
    // A copy, because the skipped and upToDate branches replace it with a default RowState. In
    // those sections the row never shows the state that was passed in.
    RowState shown = state;
    std::optional<UpdatesTexts::DownloadButton> middle;
    if (section == QLatin1String("skipped")) {
        row.insert("detail", UpdatesTexts::skippedDetail(info));
        row.insert("pill", QStringLiteral("skipped"));
        shown = RowState();
        trailing = {UpdatesTexts::Trailing::Kind::unskip, QCoreApplication::translate("UpdatesTexts", "Wieder anzeigen"),
                    {}, false};
    } else if (section == QLatin1String("managed")) {
        row.insert("detail", UpdatesTexts::managedDetail(info));
        row.insert("stopsWatching", true);
        // Only this branch and the last one ask for a download button. It may come back empty, and
        // then the middle keys keep their empty texts.
        middle = UpdatesTexts::downloadButton(info, processor);
        trailing = UpdatesTexts::managedTrailing(info);
    } else if (section == QLatin1String("unconfirmed")) {
        row.insert("detail", UpdatesTexts::unconfirmedDetail(info));
        row.insert("stopsWatching", true);
        row.insert("tooltip", info.note.value_or(QString()));
        trailing = UpdatesTexts::unconfirmedTrailing(info);
    } else if (section == QLatin1String("upToDate")) {
        row.insert("detail", UpdatesTexts::upToDateDetail(info));
        shown = RowState();
        trailing = {UpdatesTexts::Trailing::Kind::openApp, QCoreApplication::translate("UpdatesTexts", "App öffnen"),
                    QCoreApplication::translate("UpdatesTexts", "„%1“ öffnen").arg(info.app.name), false};
    } else {
        // Any section name not matched above ends up here, not just "unknown". A new section needs
        // its own branch, or its rows get this detail text and these buttons.
        row.insert("detail", UpdatesTexts::unknownReason(info));
        row.insert("stopsWatching", true);
        middle = UpdatesTexts::downloadButton(info, processor);
        trailing = {UpdatesTexts::Trailing::Kind::openApp, QCoreApplication::translate("UpdatesTexts", "App öffnen"),
                    {}, false};
    }
    if (middle) {
        row.insert("middleKind", middle->kind == UpdatesTexts::DownloadButton::Kind::directDownload
                                     ? QStringLiteral("directDownload")
                                     : QStringLiteral("downloadPage"));
        row.insert("middleTitle", middle->title);
        row.insert("middleTooltip", middle->tooltip);
    }
    // Indexed by the number of Trailing::Kind, so the names must stand in the order of the
    // enumerators, with the empty one last. A case added or moved in the enum without the same
    // change here gives wrong names or reads past the end.
    static const char *const trailingNames[] = {"restart", "openManager", "checkInApp", "openDownloadPage",
                                                "openApp", "unskip", ""};
    row.insert("trailingKind", QString::fromLatin1(trailingNames[int(trailing.kind)]));
    row.insert("trailingTitle", trailing.title);
    row.insert("trailingTooltip", trailing.tooltip);
    row.insert("trailingProminent", trailing.prominent);
    putState(row, shown);
    // The columns take the pill as a typed value, while the row's own "pill" key holds the text.
    // Both are set for the skipped section alone and have to agree.
    const std::optional<UpdateStatusPill> pill =
        section == QLatin1String("skipped") ? UpdateStatusPill::fromRawValue(QStringLiteral("skipped")) : std::nullopt;
    // Comes last because it reads "detail" back from the row and needs the final `shown` and
    // `middle`. It gets both facts about the middle button: whether this row has one, and whether
    // the section keeps room for one. A row can lack the button and still be told to reserve its
    // place.
    row.insert("columns", QVariant::fromValue(CompactRowColumns::make(info, row.value("detail").toString(), shown, pill,
                                                                      middle.has_value(), reservesMiddle,
                                                                      showsUninstall)));
    return row;
}

QVariantMap recentRow(const RecentRowColumns &columns)
{
    return {{"id", columns.id}, {"appPath", columns.url}, {"columns", QVariant::fromValue(columns)}};
}

} // namespace UpdatesRows
