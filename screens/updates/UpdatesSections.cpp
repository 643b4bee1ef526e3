/*
 * Fills one list model per section from the update center's lists and keeps those models current.
 * A full rebuild copies the available list and the row states, filters and sorts, and hands each
 * model its new rows. Later state changes are compared with the copied states, and only the rows
 * that differ are built again, using the list and the middle-button flags of the last rebuild. So
 * a rebuild has to come before state updates can reach a row, and again after a change of the
 * lists or settings. The recent section is filled by its own call and is left alone by the other
 * two.
 */
#include "UpdatesSections.h"

#include "AppInfo.h"
#include "RecentRowColumns.h"
#include "UpdateCenter.h"
#include "UpdateRowsModel.h"
#include "UpdatesRows.h"
#include "UpdatesSettings.h"
#include "UpdatesTexts.h"

#include <QCollator>

#include <algorithm>

namespace {

// A linear search by app URL that returns a copy of the first match, so the result stays valid if
// the list changes.
std::optional<UpdateInfo> updateIn(const QList<UpdateInfo> &list, const QString &url)
{
    for (const UpdateInfo &info : list) {
        if (info.app.url == url)
            return info;
    }
    return std::nullopt;
}

} // namespace

// The center and the settings are held by reference and must outlive this object. The models are
// created once, start empty and are never replaced, so pointers handed out stay the same across
// rebuilds.
UpdatesSections::UpdatesSections(const UpdateCenter &center, const UpdatesSettings &settings,
                                 const QString &processorName, QObject *owner)
    : m_center(center), m_settings(settings), m_processorName(processorName)
{
    m_recent = new UpdateRowsModel(UpdatesRows::recentRoles(), owner);
    m_available = new UpdateRowsModel(UpdatesRows::availableRoles(), owner);
    // One model per kind, appended in the order of kinds(). kindRows, kindCards and rebuild all
    // rely on index i meaning the same kind in both lists.
    for (int i = 0; i < UpdatesRows::kinds().size(); ++i)
        m_kindModels.append(new UpdateRowsModel(UpdatesRows::availableRoles(), owner));
    m_skipped = new UpdateRowsModel(UpdatesRows::compactRoles(), owner);
    m_managed = new UpdateRowsModel(UpdatesRows::compactRoles(), owner);
    m_unconfirmed = new UpdateRowsModel(UpdatesRows::compactRoles(), owner);
    m_upToDate = new UpdateRowsModel(UpdatesRows::compactRoles(), owner);
    m_unknown = new UpdateRowsModel(UpdatesRows::compactRoles(), owner);
}

// Counts come from the unfiltered list, so the other kinds stay on offer while a filter is active.
// With five updates, three of one kind, one of another and one without a kind, the entries count
// 5, 3 and 1: the last update is counted under "all" only.
QVariantList UpdatesSections::kindEntries() const
{
    QVariantList out;
    out << QVariantMap{{"value", QStringLiteral("all")},
                       {"title", UpdatesTexts::allKindsEntry(int(m_availableList.size()))}};
    for (const QString &kind : UpdatesRows::kinds()) {
        const int n = count(kind);
        if (n >= 1)
            out << QVariantMap{{"value", kind}, {"title", UpdatesTexts::kindEntry(UpdatesRows::kindTitle(kind), n)}};
    }
    return out;
}

// Compares the list of the last rebuild with the rows that rebuild kept. A newly stored filter
// shows up here only after the next rebuild.
bool UpdatesSections::filterHidesAll() const { return !m_availableList.isEmpty() && m_available->count() == 0; }

// Reads the filter from the settings at each call but works on the list of the last rebuild. A
// stored filter that matches no kind gives an empty result.
QList<UpdateInfo> UpdatesSections::filteredAvailable() const
{
    const QString filter = m_settings.kindFilter();
    QList<UpdateInfo> kept;
    for (const UpdateInfo &info : m_availableList) {
        if (filter == QLatin1String("all") || UpdatesRows::kindOf(info) == filter)
            kept.append(info);
    }
    QCollator collator(AppInfo::languageLocale());
    // Numeric mode puts "App 2" before "App 10", where plain text order would do the opposite.
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Names that differ only in case compare as equal. The stable sort then leaves them in the
    // center's order, so they don't swap places between rebuilds.
    std::stable_sort(kept.begin(), kept.end(), [&](const UpdateInfo &a, const UpdateInfo &b) {
        return collator.compare(a.app.name, b.app.name) < 0;
    });
    return kept;
}

int UpdatesSections::count(const QString &kind) const
{
    return int(std::count_if(m_availableList.cbegin(), m_availableList.cend(),
                             [&](const UpdateInfo &info) { return UpdatesRows::kindOf(info) == kind; }));
}

// Returns null for a text that is no kind. For a known kind the model exists but may be empty, as
// it is whenever the by-name arrangement was the one last built.
UpdateRowsModel *UpdatesSections::kindRows(const QString &kind) const
{
    const qsizetype i = UpdatesRows::kinds().indexOf(kind);
    return i < 0 ? nullptr : m_kindModels.at(i);
}

// The number in a card's title is the count of rows after the filter, unlike count(), which
// ignores the filter. In the by-name arrangement the kind models are empty, so no cards come out.
QVariantList UpdatesSections::kindCards() const
{
    QVariantList out;
    const QStringList kinds = UpdatesRows::kinds();
    for (int i = 0; i < kinds.size(); ++i) {
        UpdateRowsModel *rows = m_kindModels.at(i);
        if (rows->count() == 0)
            continue;
        out << QVariantMap{{"kind", kinds.at(i)},
                           {"title", UpdatesTexts::kindCardTitle(UpdatesRows::kindTitle(kinds.at(i)), rows->count())},
                           {"explanation", UpdatesRows::kindExplanation(kinds.at(i))},
                           {"rows", QVariant::fromValue(rows)}};
    }
    return out;
}

QList<QVariantMap> UpdatesSections::compactRows(const QList<UpdateInfo> &list, const QString &section,
                                                 bool reservesMiddle) const
{
    QList<QVariantMap> rows;
    rows.reserve(list.size());
    for (const UpdateInfo &info : list)
        rows.append(UpdatesRows::compactRow(info, section, m_center.state(info.app.url), m_processorName,
                                            reservesMiddle, m_settings.showsUninstall()));
    return rows;
}

void UpdatesSections::rebuild()
{
    const UpdateCenter &c = m_center;
    // Taken together with the rows built below, so that updateStates has a record of what they
    // show.
    m_shownStates = c.states();
    // Must be set before filteredAvailable() runs, because that reads this member and not the
    // center.
    m_availableList = c.available();
    const QList<UpdateInfo> filtered = filteredAvailable();
    QList<QVariantMap> rows;
    rows.reserve(filtered.size());
    QList<QList<QVariantMap>> byKind(UpdatesRows::kinds().size());
    for (const UpdateInfo &info : filtered) {
        const QVariantMap row = UpdatesRows::availableRow(info, c.state(info.app.url),
                                                          c.canOverride().contains(info.app.url), m_settings.showsUninstall());
        rows.append(row);
        // An update whose kind isn't in kinds() gives -1 here and appears in the flat list only.
        const qsizetype k = UpdatesRows::kinds().indexOf(UpdatesRows::kindOf(info));
        if (k >= 0)
            byKind[k].append(row);
    }
    // Only the shown arrangement is kept current; the other is filled when chosen.
    const bool byKindShown = m_settings.arrangement() == QLatin1String("byKind");
    // The flat model is filled in both arrangements, and filterHidesAll() depends on its count.
    // Only the kind models are emptied when they aren't shown.
    m_available->setRows(rows);
    for (int k = 0; k < m_kindModels.size(); ++k)
        m_kindModels.at(k)->setRows(byKindShown ? byKind.at(k) : QList<QVariantMap>());

    const QList<UpdateInfo> managed = c.managedByApp();
    const QList<UpdateInfo> unknown = c.unknown();
    const auto yieldsDownload = [this](const UpdateInfo &info) {
        return UpdatesTexts::downloadButton(info, m_processorName).has_value();
    };
    // One row with a download button is enough to make its whole section reserve the middle place.
    // The test makes the same downloadButton call as compactRow, so flag and rows agree. The
    // results are kept in members because updateRow builds single rows later and must pass the
    // same value as their neighbours got.
    m_managedReservesMiddle = std::any_of(managed.cbegin(), managed.cend(), yieldsDownload);
    m_unknownReservesMiddle = std::any_of(unknown.cbegin(), unknown.cend(), yieldsDownload);
    // Skipped, unconfirmed and up-to-date rows pass false, since compactRow never gives those
    // sections a middle button.
    m_skipped->setRows(compactRows(c.skippedUpdates(), QStringLiteral("skipped"), false));
    m_managed->setRows(compactRows(managed, QStringLiteral("managed"), m_managedReservesMiddle));
    m_unconfirmed->setRows(compactRows(c.unconfirmed(), QStringLiteral("unconfirmed"), false));
    m_upToDate->setRows(compactRows(c.upToDate(), QStringLiteral("upToDate"), false));
    m_unknown->setRows(compactRows(unknown, QStringLiteral("unknown"), m_unknownReservesMiddle));
}

void UpdatesSections::updateStates()
{
    // A row's state never moves it to another section, and no count or
    // header depends on it: only the rows whose state changed are built
    // again, so that a download reporting every percent repaints its own
    // row and nothing else.
    const RowStates &states = m_center.states();
    // Collects URLs in two passes. If a and b were shown and the center now holds an unchanged a
    // and a new c, the first pass adds c and the second adds b. No URL is added twice, as the
    // second pass takes only keys the center no longer has.
    QStringList changed;
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        const auto shown = m_shownStates.constFind(it.key());
        if (shown == m_shownStates.cend() || !(*shown == it.value()))
            changed << it.key();
    }
    // A state that has vanished counts as a change too; without this pass its row would keep
    // showing the last state it had.
    for (auto it = m_shownStates.cbegin(); it != m_shownStates.cend(); ++it) {
        if (!states.contains(it.key()))
            changed << it.key();
    }
    m_shownStates = states;
    for (const QString &url : std::as_const(changed))
        updateRow(url);
}

// Looks for the app first among the available updates of the last rebuild and stops there if it is
// found. Otherwise it goes through the compact sections.
void UpdatesSections::updateRow(const QString &url)
{
    const UpdateCenter &c = m_center;
    const RowState state = c.state(url);
    if (const std::optional<UpdateInfo> info = updateIn(m_availableList, url)) {
        // Rows the kind filter hides, or the arrangement not shown, stay absent.
        const QVariantMap row = UpdatesRows::availableRow(*info, state, c.canOverride().contains(url), m_settings.showsUninstall());
        m_available->setRow(row);
        for (UpdateRowsModel *kind : std::as_const(m_kindModels))
            kind->setRow(row);
        return;
    }
    const struct
    {
        UpdateRowsModel *model;
        QString section;
        bool reservesMiddle;
    } compact[] = {{m_skipped, QStringLiteral("skipped"), false},
                   {m_managed, QStringLiteral("managed"), m_managedReservesMiddle},
                   {m_unconfirmed, QStringLiteral("unconfirmed"), false},
                   {m_upToDate, QStringLiteral("upToDate"), false},
                   {m_unknown, QStringLiteral("unknown"), m_unknownReservesMiddle}};
    // There is no early exit, so an app listed in more than one compact section is refreshed in
    // each. If the center's results no longer contain the app, its row stays as it is until the
    // next rebuild.
    for (const auto &section : compact) {
        if (section.model->indexOf(url) < 0)
            continue;
        if (const std::optional<UpdateInfo> info = updateIn(m_center.results(), url))
            section.model->setRow(UpdatesRows::compactRow(*info, section.section, state, m_processorName,
                                                          section.reservesMiddle, m_settings.showsUninstall()));
    }
}

void UpdatesSections::updateRecent(const QDateTime &now)
{
    // The disk is read here once for all rows: the backup record and the
    // downloads of each entry.
    const UpdateCenter &c = m_center;
    // Both maps are keyed by the entry's id and filled before any row is built. The lookups below
    // capture them by reference, so they are valid only during this call and must not be stored.
    QHash<QString, std::optional<UpdateSafety::Backup>> previous;
    QHash<QString, QStringList> files;
    for (const RecentUpdate &r : c.recentUpdates()) {
        previous.insert(r.id(), c.previousVersion(r));
        files.insert(r.id(), c.downloads(r));
    }
    RecentRowColumns::Lookups lookups;
    lookups.previous = [&previous](const RecentUpdate &r) { return previous.value(r.id()); };
    lookups.downloads = [&files](const RecentUpdate &r) { return files.value(r.id()); };
    lookups.restoring = c.restoring();
    // Both flags come from the maps just read, so they match the rows without asking the disk
    // again.
    m_recentHasDownloads = std::any_of(files.cbegin(), files.cend(), [](const QStringList &f) { return !f.isEmpty(); });
    m_recentHasPrevious = std::any_of(previous.cbegin(), previous.cend(), [](const auto &p) { return p.has_value(); });
    QList<QVariantMap> rows;
    for (const RecentRowColumns &columns : RecentRowColumns::forList(c.recentUpdates(), lookups, m_settings.showsUninstall(), now))
        rows.append(UpdatesRows::recentRow(columns));
    m_recent->setRows(rows);
}
