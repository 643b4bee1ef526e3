#include "UpdatesRows.h"

#include "UpdatesTexts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaEnum>

namespace UpdatesRows {

namespace {

QString tr(const char *text) { return QCoreApplication::translate("UpdateKind", text); }

QString webText(const std::optional<QUrl> &address)
{
    const std::optional<QUrl> web = UpdateInfo::webAddress(address);
    return web ? web->toString(QUrl::FullyEncoded) : QString();
}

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
            "canOverride", "releaseNotes", "homepage"};
}

QList<QByteArray> compactRoles()
{
    return {"id", "appPath", "name", "bundleID", "section", "detail", "stateKind", "stateText", "stepLabel",
            "fraction", "pill", "tooltip", "mechanismLabel", "mechanismExplanation", "statusKind", "middleKind",
            "middleTitle", "middleTooltip", "trailingKind", "trailingTitle", "trailingTooltip", "trailingProminent",
            "stopsWatching"};
}

QList<QByteArray> recentRoles()
{
    return {"id", "appPath", "name", "bundleID", "fromVersion", "toVersion", "method", "date", "launchedAt",
            "expiresAt", "hasPrevious", "backupLabel", "downloads", "downloadNames", "isRestoring"};
}

const QStringList &kinds()
{
    static const QStringList all{QStringLiteral("install"), QStringLiteral("appStore"), QStringLiteral("inApp"),
                                 QStringLiteral("website")};
    return all;
}

QString kindOf(const UpdateInfo &info)
{
    const std::optional<UpdateInfo::Action> action = info.action();
    if (!action)
        return {};
    switch (action->kind) {
    case UpdateInfo::ActionKind::openAppStore:
        return QStringLiteral("appStore");
    case UpdateInfo::ActionKind::openWebsite:
        return QStringLiteral("website");
    case UpdateInfo::ActionKind::install:
        return QStringLiteral("install");
    case UpdateInfo::ActionKind::updateInApp:
        return QStringLiteral("inApp");
    }
    return {};
}

QString kindTitle(const QString &kind)
{
    if (kind == QLatin1String("install"))
        return tr("Direkt installieren");
    if (kind == QLatin1String("appStore"))
        return tr("App Store");
    if (kind == QLatin1String("inApp"))
        return tr("In der App");
    if (kind == QLatin1String("website"))
        return tr("Download-Seite");
    return {};
}

QString kindExplanation(const QString &kind)
{
    if (kind == QLatin1String("install"))
        return tr("Quorvel lädt das Update direkt vom Hersteller, prüft Signatur, Entwickler und Prozessor und "
                  "installiert es.");
    if (kind == QLatin1String("appStore"))
        return tr("Wird im App Store aktualisiert.");
    if (kind == QLatin1String("inApp"))
        return tr("Die App aktualisiert sich über ihren eigenen Menüpunkt „Nach Updates suchen“.");
    if (kind == QLatin1String("website"))
        return tr("Neue Version von der Download-Seite des Herstellers laden.");
    return {};
}

QString stateName(const RowState &state)
{
    return QString::fromLatin1(QMetaEnum::fromType<RowState::Kind>().valueToKey(int(state.kind)));
}

QVariantMap availableRow(const UpdateInfo &info, const RowState &state, bool canOverride)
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
                    {"homepage", webText(info.homepage)}};
    putState(row, state);
    return row;
}

QVariantMap compactRow(const UpdateInfo &info, const QString &section, const RowState &state,
                       const QString &processor)
{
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
    static const char *const trailingNames[] = {"restart", "openManager", "checkInApp", "openDownloadPage",
                                                "openApp", "unskip", ""};
    row.insert("trailingKind", QString::fromLatin1(trailingNames[int(trailing.kind)]));
    row.insert("trailingTitle", trailing.title);
    row.insert("trailingTooltip", trailing.tooltip);
    row.insert("trailingProminent", trailing.prominent);
    putState(row, shown);
    return row;
}

QString backupLabel(const std::optional<UpdateSafety::Backup> &previous, const QString &fallback)
{
    if (!previous)
        return fallback;
    return previous->version.value_or(previous->build.value_or(QStringLiteral("–")));
}

QVariantMap recentRow(const RecentUpdate &update, const std::optional<UpdateSafety::Backup> &previous,
                      const QStringList &files, bool isRestoring)
{
    QStringList names;
    for (const QString &f : files)
        names << QFileInfo(f).fileName();
    return {{"id", update.id()},
            {"appPath", update.url},
            {"name", update.name},
            {"bundleID", update.bundleID},
            {"fromVersion", update.fromVersion},
            {"toVersion", update.toVersion},
            {"method", update.method},
            {"date", update.date},
            {"launchedAt", update.launchedAt ? QVariant(*update.launchedAt) : QVariant()},
            {"expiresAt", update.expiresAt()},
            {"hasPrevious", previous.has_value()},
            {"backupLabel", backupLabel(previous, QStringLiteral("–"))},
            {"downloads", files},
            {"downloadNames", names},
            {"isRestoring", isRestoring}};
}

} // namespace UpdatesRows
