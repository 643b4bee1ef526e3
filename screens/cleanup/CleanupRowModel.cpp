/*
 * Turns the categories' findings into flat rows and keeps them in step with the engine's lists and
 * the selection. update() builds the new rows, compares their keys with the old ones and removes,
 * inserts or refreshes only what differs. The selection calls go through reselect(), which edits
 * the flags and counts in place. Rows hold only positions: `pos` leads into the category's lists
 * and `item` into m_selected, so rows, lists and flags must be replaced together. recount() then
 * rebuilds the counts and section bounds that data() and reselect() rely on.
 */
#include "CleanupRowModel.h"

#include "CleanupTexts.h"
#include "DisplayText.h"
#include "Format.h"

#include <QCoreApplication>

#include <limits>
#include <optional>

namespace {

QString statusName(CleanupItem::Status::Kind kind)
{
    switch (kind) {
    case CleanupItem::Status::Kind::blocked:
        return QStringLiteral("blocked");
    case CleanupItem::Status::Kind::infoOnly:
        return QStringLiteral("infoOnly");
    case CleanupItem::Status::Kind::safe:
        return QStringLiteral("safe");
    // A kind without a case of its own would also be named "likely".
    case CleanupItem::Status::Kind::likely:
        break;
    }
    return QStringLiteral("likely");
}

QString stateText(CleanupRowModel::State state)
{
    switch (state) {
    case CleanupRowModel::State::activating:
        return QCoreApplication::translate("CleanupRowModel", "Aktiviert – wird untersucht …");
    case CleanupRowModel::State::scanning:
        return QCoreApplication::translate("CleanupRowModel", "Wird untersucht …");
    case CleanupRowModel::State::empty:
        break;
    }
    return QCoreApplication::translate("CleanupRowModel", "Nichts zu bereinigen – wird ab jetzt bei jeder Prüfung beachtet.");
}

} // namespace

CleanupRowModel::CleanupRowModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int CleanupRowModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QHash<int, QByteArray> CleanupRowModel::roleNames() const
{
    return {
        {KindRole, "kind"},
        {CategoryRole, "category"},
        {DeveloperRole, "developer"},
        {TitleRole, "title"},
        {DetailRole, "detail"},
        {PathRole, "path"},
        {DisplayPathRole, "displayPath"},
        {SizeTextRole, "sizeText"},
        {StatusRole, "status"},
        {StatusLabelRole, "statusLabel"},
        {ReasonRole, "reason"},
        {SelectedRole, "selected"},
        {SelectableRole, "selectable"},
        {FirstInCardRole, "firstInCard"},
        {LastInCardRole, "lastInCard"},
        {SymbolRole, "symbol"},
        {CheckStateRole, "checkState"},
        {SelectableCountRole, "selectableCount"},
        {SelectedCountRole, "selectedCount"},
        {StateRole, "lineState"},
        {StateTextRole, "stateText"},
        {ExplanationRole, "explanation"},
        {KeyRole, "key"},
    };
}


// The pointer leads into m_lists, so it must not be kept across an update(), which replaces the
// lists.
const CleanupItem *CleanupRowModel::itemAt(int row) const
{
    if (row < 0 || row >= m_rows.size() || m_rows[row].item < 0)
        return nullptr;
    return &itemOf(m_rows[row]);
}

const QString *CleanupRowModel::idAt(int row) const
{
    if (row < 0 || row >= m_rows.size() || m_rows[row].item < 0)
        return nullptr;
    return &idOf(m_rows[row]);
}

QVariant CleanupRowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows[index.row()];
    // Null for each row that is not a finding; the roles below then fall back to the category or
    // to an empty value.
    const CleanupItem *item = row.item >= 0 ? &itemOf(row) : nullptr;
    const Counts &counts = m_counts[size_t(row.category)];
    switch (role) {
    case KindRole:
        return int(row.kind);
    case CategoryRole:
        return CleanupCategories::rawValue(row.category);
    case DeveloperRole:
        return CleanupTexts::isDeveloperArea(row.category);
    case TitleRole:
        if (item)
            return DisplayText::oneLine(item->title);
        return CleanupCategories::title(row.category);
    case DetailRole:
        return item ? DisplayText::oneLine(item->detail) : QString();
    case PathRole:
        return item ? item->url : QString();
    case DisplayPathRole:
        return item ? DisplayText::oneLine(Format::path(item->url)) : QString();
    case SizeTextRole:
        if (item)
            return CleanupTexts::bytes(item->size);
        return CleanupTexts::bytes(counts.size);
    case StatusRole:
        return item ? statusName(item->status.kind) : QString();
    case StatusLabelRole:
        return item ? item->status.label() : QString();
    case ReasonRole:
        return item ? item->reason : QString();
    case SelectedRole:
        return row.item >= 0 && m_selected[size_t(row.item)];
    case SelectableRole:
        return item && item->status.isSelectable();
    case FirstInCardRole:
        return row.first;
    case LastInCardRole:
        return row.last;
    case SymbolRole:
        return CleanupCategories::symbol(row.category);
    case CheckStateRole:
        // Zero is tested first: a section without selectable findings has 0 of 0 selected and
        // would otherwise show as checked.
        return counts.selected == 0 ? int(Qt::Unchecked)
             : counts.selected == counts.selectable ? int(Qt::Checked)
                                                    : int(Qt::PartiallyChecked);
    case SelectableCountRole:
        return counts.selectable;
    case SelectedCountRole:
        return counts.selected;
    case StateRole:
        return int(row.state);
    case StateTextRole:
        // Other rows carry State::empty as their default, so without the check on the kind they
        // would all claim there is nothing to clean.
        return row.kind == Kind::stateLine ? stateText(row.state) : QString();
    case ExplanationRole:
        return row.kind == Kind::cardFooter ? CleanupCategories::explanation(row.category) : QString();
    case KeyRole:
        return keyOf(row, m_idLists);
    default:
        return {};
    }
}

// The identity of a row across updates: a finding's identifier, or for other rows the kind's
// number and the category, such as "0:" and the raw value for a section header. The lists are
// passed in because update() needs keys for both the old rows and the new.
QString CleanupRowModel::keyOf(const Row &row, const IdLists &ids) const
{
    if (row.kind == Kind::finding)
        return ids[size_t(row.category)].at(row.pos);
    return QString::number(int(row.kind)) + QLatin1Char(':') + CleanupCategories::rawValue(row.category);
}

// A footer's key and row stay the same when the setting changes, so update() would not tell the
// view about the new text.
void CleanupRowModel::refreshExplanations()
{
    for (int r = 0; r < m_rows.size(); ++r) {
        if (m_rows.at(r).kind == Kind::cardFooter)
            emit dataChanged(index(r), index(r), {ExplanationRole});
    }
}

// Works in three stages: build rows and lists aside, swap them in between the model's remove and
// insert signals, then report the kept rows whose content changed. Until the swap the members
// still describe the old rows.
void CleanupRowModel::update(const Input &input)
{
    Lists lists;
    IdLists ids;
    QList<Row> rows;
    // Indexed by category like the member arrays, so a category's value must stay below 18.
    std::vector<qint64> sizes(18, 0);
    int findings = 0;
    bool devHeadingDone = false;
    for (CleanupCategory c : input.shown) {
        const size_t ci = size_t(c);
        if (CleanupTexts::isDeveloperArea(c) && !devHeadingDone) {
            rows.append(Row{Kind::devHeading, c});
            devHeadingDone = true;
        }
        rows.append(Row{Kind::sectionHeader, c});
        lists[ci] = input.items.value(c);
        const QList<CleanupItem> &list = lists[ci];
        const auto known = input.ids.constFind(c);
        // Given identifiers are used only when they match the list in length, since they are
        // paired with the items by position; otherwise they are made from the items.
        if (known != input.ids.constEnd() && known->size() == list.size()) {
            ids[ci] = *known;
        } else {
            QStringList made;
            made.reserve(list.size());
            for (const CleanupItem &item : list)
                made.append(item.id());
            ids[ci] = made;
        }
        QList<qsizetype> shown;
        shown.reserve(list.size());
        for (qsizetype i = 0; i < list.size(); ++i) {
            // A blocked finding is left out only when hiding is on and it was not held back. The
            // size adds up just the findings kept here.
            if (!input.hidesBlocked || list.at(i).status.kind != CleanupItem::Status::Kind::blocked
                || (!input.heldBack.isEmpty() && input.heldBack.contains(ids[ci].at(i)))) {
                shown.append(i);
                sizes[ci] = CleanupTexts::addSize(sizes[ci], list.at(i).size);
            }
        }
        // Activation wins even when findings are already there: the card then shows the state line
        // in their place. Without findings the line depends on whether a scan is running.
        std::optional<State> state;
        if (input.activating.contains(c))
            state = State::activating;
        else if (shown.isEmpty())
            state = input.isScanning ? State::scanning : State::empty;
        if (state) {
            // The only row between header and footer, so it is both first and last in its card.
            rows.append(Row{Kind::stateLine, c, -1, -1, *state, true, true});
        } else {
            for (qsizetype k = 0; k < shown.size(); ++k) {
                const qsizetype i = shown.at(k);
                // `item` counts on across all categories, while `pos` is the place in the full
                // list, hidden findings included. If the second of three findings is hidden, the
                // rows get pos 0 and 2 but consecutive item numbers.
                rows.append(Row{Kind::finding, c, findings++, int(i), State::empty, k == 0, k == shown.size() - 1,
                                list.at(i).status.isSelectable()});
            }
        }
        rows.append(Row{Kind::cardFooter, c});
    }
    // The heading row names the first developer area; its key must not
    // follow that area around.
    for (Row &row : rows) {
        if (row.kind == Kind::devHeading)
            row.category = CleanupCategory::developer;
    }
    m_sizes.clear();
    m_twins.fill(false);
    for (CleanupCategory c : input.shown) {
        m_sizes.insert(c, sizes[size_t(c)]);
        m_twins[size_t(c)] = input.twins.contains(c);
    }

    QStringList oldKeys, newKeys;
    // Must run before m_idLists is replaced, as the old rows' positions fit only the old lists.
    for (const Row &row : std::as_const(m_rows))
        oldKeys.append(keyOf(row, m_idLists));
    for (const Row &row : std::as_const(rows))
        newKeys.append(keyOf(row, ids));

    qsizetype prefix = 0;
    while (prefix < oldKeys.size() && prefix < newKeys.size() && oldKeys[prefix] == newKeys[prefix])
        ++prefix;
    // The suffix may use only what the prefix left over. With old keys A A and new key A, the
    // prefix takes 1 and the suffix stays 0; otherwise the one new row would be counted twice.
    qsizetype suffix = 0;
    while (suffix < oldKeys.size() - prefix && suffix < newKeys.size() - prefix
           && oldKeys[oldKeys.size() - 1 - suffix] == newKeys[newKeys.size() - 1 - suffix])
        ++suffix;

    // Kept for the comparison at the end, when the members already hold the new state.
    const QList<Row> oldRows = m_rows;
    const Lists oldLists = m_lists;
    const std::vector<bool> oldSelected = m_selected;
    const std::array<Counts, 18> oldCounts = m_counts;

    // Old A B C D and new A X C D give prefix 1 and suffix 2, so one row goes and one comes at
    // index 1. With two changes far apart, the rows between them are removed and inserted again
    // too.
    const qsizetype oldMiddle = oldKeys.size() - prefix - suffix;
    const qsizetype newMiddle = newKeys.size() - prefix - suffix;
    // Removal comes while the old lists are still in place, so that the remaining old rows can be
    // read by whoever handles the signal.
    if (oldMiddle > 0) {
        beginRemoveRows({}, int(prefix), int(prefix + oldMiddle - 1));
        m_rows = oldRows.mid(0, prefix) + oldRows.mid(prefix + oldMiddle);
        endRemoveRows();
    }
    m_lists = lists;
    m_idLists = ids;
    m_selected.assign(size_t(findings), false);
    for (const Row &row : std::as_const(rows)) {
        // idOf() reads the new identifier lists, set just above. A finding that cannot be selected
        // stays off even if the input names it.
        if (row.kind == Kind::finding)
            m_selected[size_t(row.item)] = row.selectable && input.selected.contains(idOf(row));
    }
    if (newMiddle > 0) {
        // The kept rows take their new positions before the insertion is announced, because the
        // lists already changed; the new middle rows join only between begin and end.
        m_rows = rows.mid(0, prefix) + rows.mid(prefix + newMiddle);
        beginInsertRows({}, int(prefix), int(prefix + newMiddle - 1));
        m_rows = rows;
        endInsertRows();
    } else {
        m_rows = rows;
    }
    // Needs the final rows, flags and sizes, and must precede the comparison below, which reads
    // the new counts.
    recount();

    // Rows that stayed: tell only those whose content changed.
    auto changed = [&](qsizetype oldIndex, qsizetype newIndex) {
        const Row &o = oldRows[oldIndex];
        const Row &n = rows[newIndex];
        // A state line keeps its key when its state changes, for example from scanning to empty,
        // so the change shows only here.
        if (o.first != n.first || o.last != n.last || o.state != n.state)
            return true;
        // Compared by content, not by `item` or `pos`: those shift when a finding is inserted
        // further up, though nothing visible changed.
        if (n.kind == Kind::finding)
            return oldLists[size_t(o.category)].at(o.pos) != itemOf(n)
                || oldSelected[size_t(o.item)] != m_selected[size_t(n.item)];
        if (n.kind == Kind::sectionHeader)
            return oldCounts[size_t(n.category)] != m_counts[size_t(n.category)];
        return false;
    };
    for (qsizetype i = 0; i < prefix + suffix; ++i) {
        // Indexes past the prefix count from the end. With prefix 1, suffix 2, 4 old and 5 new
        // rows, i = 1 pairs old row 2 with new row 3.
        const qsizetype newIndex = i < prefix ? i : newKeys.size() - (prefix + suffix - i);
        const qsizetype oldIndex = i < prefix ? i : oldKeys.size() - (prefix + suffix - i);
        if (changed(oldIndex, newIndex))
            emit dataChanged(index(int(newIndex)), index(int(newIndex)));
    }
}

void CleanupRowModel::setView(QObject *view)
{
    if (m_view == view)
        return;
    m_view = view;
    // Cleared first: the handles belong to the former view's class, and the search below stops at
    // once if a method is still set.
    m_viewContentY = {};
    m_viewHeight = {};
    m_viewIndexAt = {};
    if (view) {
        // Looked up by name, so any object with these members will do. If one is missing, its
        // handle stays invalid and liveRows() returns all rows.
        const QMetaObject *meta = view->metaObject();
        m_viewContentY = meta->property(meta->indexOfProperty("contentY"));
        m_viewHeight = meta->property(meta->indexOfProperty("height"));
        for (int i = 0; i < meta->methodCount() && !m_viewIndexAt.isValid(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.name() == "indexAt" && method.parameterCount() == 2 && method.returnType() == QMetaType::Int)
                m_viewIndexAt = method;
        }
    }
    emit viewChanged();
}

// Both ends are inclusive, unlike the ranges of reselect(). An empty model gives {0, -1}, which
// holds no row.
std::pair<int, int> CleanupRowModel::liveRows() const
{
    const int last = int(m_rows.size()) - 1;
    // The guarded pointer turns null when the view is destroyed, which brings back telling every
    // row.
    if (!m_view)
        return {0, last};
    if (!m_viewContentY.isValid() || !m_viewHeight.isValid() || !m_viewIndexAt.isValid())
        return {0, last};
    const qreal top = m_viewContentY.read(m_view).toReal();
    const qreal bottom = top + m_viewHeight.read(m_view).toReal();
    int first = -1;
    int end = -1;
    if (!m_viewIndexAt.invoke(m_view, Qt::DirectConnection, Q_RETURN_ARG(int, first), Q_ARG(qreal, 0), Q_ARG(qreal, top))
        || !m_viewIndexAt.invoke(m_view, Qt::DirectConnection, Q_RETURN_ARG(int, end), Q_ARG(qreal, 0), Q_ARG(qreal, bottom)))
        return {0, last};
    // Above the first row (the header) or below the last (the footer): from
    // that end. The list keeps delegates in its cache beyond the view, far
    // fewer than the margin.
    constexpr int margin = 100;
    // With 1000 rows and rows 250 to 270 in view, this gives 150 to 370.
    return {first < 0 ? 0 : std::max(0, first - margin), end < 0 ? last : std::min(last, end + margin)};
}

// `now` is asked for finding rows only, so it may use idOf() and `item`, which are -1-based and
// unusable on other rows. To leave a row alone it returns the current flag.
template<typename F>
void CleanupRowModel::reselect(const QList<std::pair<int, int>> &ranges, F now)
{
    // Asked once: the view's rows do not move while the selection changes. A
    // few rows are told without asking: a row without a delegate costs
    // nothing to tell.
    qsizetype span = 0;
    for (const auto &[from, to] : ranges)
        span += to - from;
    const auto [lo, hi] = span <= 2 ? std::pair<int, int>{0, int(m_rows.size()) - 1} : liveRows();
    const int totalBefore = m_selectedTotal;
    std::array<bool, 18> touched{};
    bool any = false;
    const QList<Row> &rows = m_rows;
    for (const auto &[from, to] : ranges) {
        int runStart = -1;
        // Joins neighbouring changed rows into one signal: if rows 5 to 7 change and row 8 does
        // not, flush(8) reports 5 to 7.
        auto flush = [&](int end) {
            if (runStart >= 0)
                emit dataChanged(index(runStart), index(end - 1), {SelectedRole});
            runStart = -1;
        };
        for (int r = from; r < to; ++r) {
            const Row &row = rows[r];
            bool told = false;
            if (row.kind == Kind::finding) {
                const bool value = now(row);
                if (value != bool(m_selected[size_t(row.item)])) {
                    m_selected[size_t(row.item)] = value;
                    // The counts are corrected step by step in place of a recount(), so they must
                    // already match the flags on entry.
                    m_counts[size_t(row.category)].selected += value ? 1 : -1;
                    m_selectedTotal += value ? 1 : -1;
                    touched[size_t(row.category)] = true;
                    any = true;
                    // A row outside the live range still changes its flag; only the signal is left
                    // out.
                    told = r >= lo && r <= hi;
                }
            }
            if (told && runStart < 0)
                runStart = r;
            else if (!told)
                flush(r);
        }
        // Closes a run that reaches the end of the range.
        flush(to);
    }
    if (!any)
        return;
    // Each affected header is told once, after the loop, when its count is final.
    for (size_t c = 0; c < touched.size(); ++c) {
        const int r = m_sectionRow[c];
        if (touched[c] && r >= lo && r <= hi)
            emit dataChanged(index(r), index(r), {CheckStateRole, SelectedCountRole});
    }
    // Equal numbers switched on and off leave the total as it was, and no signal is sent.
    if (m_selectedTotal != totalBefore)
        emit countsChanged();
}

void CleanupRowModel::updateSelection(const QSet<QString> &selected)
{
    reselect({{0, int(m_rows.size())}}, [&](const Row &row) {
        return row.selectable && selected.contains(idOf(row));
    });
}

void CleanupRowModel::updateSelection(const QList<CleanupCategory> &categories, bool selected)
{
    // An empty list means all categories; those not shown have no section row and are skipped
    // below.
    const QList<CleanupCategory> all = categories.isEmpty() ? CleanupCategories::all() : categories;
    QList<std::pair<int, int>> ranges;
    for (CleanupCategory c : all) {
        if (m_sectionRow[size_t(c)] >= 0)
            ranges.append({m_sectionRow[size_t(c)], m_sectionEnd[size_t(c)]});
    }
    reselect(ranges, [&](const Row &row) { return row.selectable ? selected : bool(m_selected[size_t(row.item)]); });
}

void CleanupRowModel::updateSelection(CleanupCategory category, const QString &id, bool selected, int row)
{
    const int from = m_sectionRow[size_t(category)];
    if (from < 0)
        return;
    // The given row may be out of date, so it is used only if it lies in the section and still
    // holds that identifier. The kind is checked before idOf(), as other rows have no position.
    // With twins the shortcut would miss the second finding.
    if (!m_twins[size_t(category)] && row >= from && row < m_sectionEnd[size_t(category)]
        && m_rows[row].kind == Kind::finding && idOf(m_rows[row]) == id) {
        reselect({{row, row + 1}}, [&](const Row &r) { return r.selectable && selected; });
        return;
    }
    // Goes through the whole section, so every finding with this identifier changes and the rest
    // keep their flag.
    reselect({{from, m_sectionEnd[size_t(category)]}}, [&](const Row &row) {
        if (idOf(row) != id)
            return bool(m_selected[size_t(row.item)]);
        return row.selectable && selected;
    });
}

// Rebuilds counts and section bounds in one pass over the rows. It relies on each header standing
// before its findings, because the header row resets the category's counts.
void CleanupRowModel::recount()
{
    std::array<Counts, 18> counts{};
    int selectable = 0;
    int chosen = 0;
    m_sectionRow.fill(-1);
    m_sectionEnd.fill(-1);
    for (int r = 0; r < m_rows.size(); ++r) {
        const Row &row = m_rows[r];
        const size_t c = size_t(row.category);
        if (row.kind == Kind::sectionHeader) {
            counts[c] = Counts{0, 0, m_sizes.value(row.category)};
            m_sectionRow[c] = r;
        }
        // One past the footer: a header at row 4 with two findings has its footer at row 7 and its
        // end at 8.
        if (row.kind == Kind::cardFooter)
            m_sectionEnd[c] = r + 1;
        if (row.kind != Kind::finding)
            continue;
        Counts &n = counts[c];
        if (row.selectable) {
            ++n.selectable;
            ++selectable;
            if (m_selected[size_t(row.item)]) {
                ++n.selected;
                ++chosen;
            }
        }
    }
    const bool totalsChanged = selectable != m_selectableTotal || chosen != m_selectedTotal;
    m_counts = counts;
    m_selectableTotal = selectable;
    m_selectedTotal = chosen;
    if (totalsChanged)
        emit countsChanged();
}

int CleanupRowModel::rowOf(const QString &category) const
{
    const std::optional<CleanupCategory> c = CleanupCategories::fromRawValue(category);
    // An unknown name gives -1, just like a category that is not shown.
    return c ? m_sectionRow[size_t(*c)] : -1;
}

QList<CleanupCategory> CleanupRowModel::listedCategories() const
{
    QList<CleanupCategory> out;
    for (const Row &row : m_rows) {
        // The first finding stands for its category, so each is added once. A state line is also
        // marked first, hence the check on the kind.
        if (row.kind == Kind::finding && row.first)
            out.append(row.category);
    }
    return out;
}

// Twins share one entry in the set, so it can be smaller than the number of selectable findings.
QSet<QString> CleanupRowModel::selectableIds(const QString &category) const
{
    QSet<QString> out;
    for (const Row &row : m_rows) {
        if (row.kind != Kind::finding || !row.selectable)
            continue;
        if (category.isEmpty() || CleanupCategories::rawValue(row.category) == category)
            out.insert(idOf(row));
    }
    return out;
}

#include "moc_CleanupRowModel.cpp"
