/*
 * Turns a library's applications into the filtered, sorted rows of a Qt list view. A change of
 * content, query or order leads to computeRows(), which yields positions in m_apps, and update()
 * expresses the difference from m_rows as insert, remove or data signals. m_apps, m_rows and
 * m_texts belong together by position, so a list with other entries needs m_rows remapped and
 * m_texts reset with it. During that step a row can hold -1, which the reading methods treat as no
 * entry.
 */
#include "AppListModel.h"

#include "AppLibrary.h"

#include <QDateTime>

#include <algorithm>

AppListModel::AppListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void AppListModel::setLibrary(AppLibrary *library)
{
    if (m_library == library)
        return;
    // Without this, a replaced library that lives on would still drive this model.
    if (m_library)
        disconnect(m_library, nullptr, this, nullptr);
    m_library = library;
    if (m_library) {
        connect(m_library, &AppLibrary::appsChanged, this, &AppListModel::libraryChanged);
        connect(m_library, &AppLibrary::removalsChanged, this, &AppListModel::removalsChanged);
    }
    // The new list is taken over at once, without waiting for a signal. A null library gives an
    // empty list, so the rows go.
    libraryChanged();
}

QString AppListModel::trimmedQuery(const QString &text)
{
    // Spaces and tabs only: a line break typed or pasted stays part of it.
    qsizetype from = 0;
    qsizetype to = text.size();
    // Tab is named because Unicode files it under control characters, not space separators. For "
    // a b\t" the loops stop at 1 and 4, leaving "a b".
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    while (from < to && blank(text.at(from)))
        ++from;
    // The lower bound is from, so a text of nothing but blanks ends as an empty query.
    while (to > from && blank(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

bool AppListModel::matches(const InstalledApp &app, const QString &query)
{
    return app.name.contains(query, Qt::CaseInsensitive) || app.bundleID.contains(query, Qt::CaseInsensitive);
}

void AppListModel::setQuery(const QString &text)
{
    const QString query = trimmedQuery(text);
    // Compared after trimming: a space typed at the end leaves the rows alone.
    if (query == m_query)
        return;
    m_query = query;
    update();
}

void AppListModel::setOrder(Order order)
{
    if (order == m_order)
        return;
    m_order = order;
    update();
}

// Positions are collected in library order and both sorts are stable, so applications that tie
// keep that order.
std::vector<int> AppListModel::computeRows() const
{
    std::vector<int> rows;
    rows.reserve(m_apps.size());
    for (int i = 0; i < int(m_apps.size()); ++i) {
        if (m_query.isEmpty() || matches(m_apps.at(i), m_query))
            rows.push_back(i);
    }
    switch (m_order) {
    case Order::name:
        break; // the library's own order is by name
    case Order::size:
        // Unmeasured counts as -1: after every measured one, 0 bytes included.
        std::stable_sort(rows.begin(), rows.end(), [this](int a, int b) {
            return m_apps.at(a).size.value_or(-1) > m_apps.at(b).size.value_or(-1);
        });
        break;
    case Order::lastUsed:
        // No date is the most distant past: those come first.
        std::stable_sort(rows.begin(), rows.end(), [this](int a, int b) {
            const auto &x = m_apps.at(a).lastUsed;
            const auto &y = m_apps.at(b).lastUsed;
            // Two missing dates give false both ways and so count as equal, which keeps the
            // comparison a valid strict ordering.
            if (!x || !y)
                return !x && y;
            return *x < *y;
        });
        break;
    }
    return rows;
}

// Compares the incoming list with the held one by url and position. The same entries in the same
// places can be handled row by row; anything else goes through a remapping of m_rows.
void AppListModel::libraryChanged()
{
    QList<InstalledApp> apps = m_library ? m_library->apps() : QList<InstalledApp>();
    bool sameEntries = apps.size() == m_apps.size();
    for (qsizetype i = 0; sameEntries && i < apps.size(); ++i)
        sameEntries = apps.at(i).url == m_apps.at(i).url;
    if (sameEntries) {
        // Sizes measured one by one: only those rows change, unless the
        // order or the filter depends on what changed.
        std::vector<int> changed;
        for (qsizetype i = 0; i < apps.size(); ++i) {
            if (!(apps.at(i) == m_apps.at(i))) {
                changed.push_back(int(i));
                m_texts[i].reset();
            }
        }
        m_apps = std::move(apps);
        // Remembered because renaming one application can alter the text of another whose own
        // entry is unchanged.
        const QSet<QString> shared = m_sharedNames;
        findSharedNames();
        if (shared != m_sharedNames) {
            // A name now listed once more or less: every row tells anew.
            std::fill(m_texts.begin(), m_texts.end(), std::nullopt);
            // Emptied first so that entries noted above are not announced twice.
            changed.clear();
            for (qsizetype i = 0; i < m_apps.size(); ++i)
                changed.push_back(int(i));
        }
        if (changed.empty())
            return;
        if (computeRows() == m_rows) {
            // The reverse of m_rows, from library position to shown row, with -1 for entries the
            // filter hides. With three applications, m_rows {2, 0} gives {1, -1, 0}.
            std::vector<int> position(m_apps.size(), -1);
            for (int r = 0; r < int(m_rows.size()); ++r)
                position[m_rows[r]] = r;
            for (int i : changed) {
                if (position[i] >= 0)
                    emit dataChanged(index(position[i]), index(position[i]));
            }
            return;
        }
        update();
        return;
    }
    // Other entries: carry the shown rows over to the new positions (gone
    // ones as -1 until they are removed), then move to the new rows.
    QHash<QString, int> newPosition;
    for (int i = 0; i < int(apps.size()); ++i)
        newPosition.insert(apps.at(i).url, i);
    // Must run while m_apps is still the old list, which these numbers index. If the first of
    // three applications is gone, {0, 1, 2} becomes {-1, 0, 1}.
    for (int &row : m_rows)
        row = newPosition.value(m_apps.at(row).url, -1);
    m_apps = std::move(apps);
    findSharedNames();
    m_texts.assign(m_apps.size(), std::nullopt);
    update();
    // A row that stayed may carry new details that inserting and removing others does not
    // announce, so the whole shown range is reported.
    if (!m_rows.empty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
}

void AppListModel::removalsChanged()
{
    // Row texts include the removal report, and this slot is not told which application it
    // concerns.
    std::fill(m_texts.begin(), m_texts.end(), std::nullopt);
    if (!m_rows.empty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
}

// Judges the whole library list, not the rows shown, so a search does not change which names count
// as shared.
void AppListModel::findSharedNames()
{
    QSet<QString> seen;
    m_sharedNames.clear();
    for (const InstalledApp &a : std::as_const(m_apps)) {
        if (seen.contains(a.name))
            m_sharedNames.insert(a.name);
        seen.insert(a.name);
    }
}

// Tries pure removal, then pure insertion, then reuse of rows as slots. m_rows may change size
// only between the begin and end calls, as Qt's model contract demands, because rowCount() reads
// it directly.
void AppListModel::update()
{
    if (m_texts.size() != size_t(m_apps.size()))
        m_texts.assign(m_apps.size(), std::nullopt);
    const std::vector<int> rows = computeRows();
    if (rows == m_rows)
        return;
    const int before = count();
    auto sameAt = [&](size_t oldRow, size_t newRow) { return m_rows[oldRow] == rows[newRow]; };

    // A narrower search: the new rows are the old ones with some left out.
    std::vector<bool> kept(m_rows.size(), false);
    size_t j = 0;
    // One greedy pass is enough, since a position occurs at most once in rows. A leftover -1
    // matches nothing and is thus removed.
    for (size_t i = 0; i < m_rows.size() && j < rows.size(); ++i) {
        if (sameAt(i, j)) {
            kept[i] = true;
            ++j;
        }
    }
    if (j == rows.size() && rows.size() < m_rows.size()) {
        // Goes from the back so that lower indexes and their marks in kept stay valid. {0, 1, 2,
        // 3, 4} against {0, 3} removes row 4, then rows 1 to 2.
        for (int last = int(m_rows.size()) - 1; last >= 0;) {
            if (kept[last]) {
                --last;
                continue;
            }
            int first = last;
            while (first > 0 && !kept[first - 1])
                --first;
            beginRemoveRows({}, first, last);
            m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
            endRemoveRows();
            last = first - 1;
        }
    } else {
        // A wider search: the old rows are among the new ones, in order.
        std::vector<bool> present(rows.size(), false);
        size_t i = 0;
        for (size_t n = 0; n < rows.size() && i < m_rows.size(); ++n) {
            if (rows[n] == m_rows[i]) {
                present[n] = true;
                ++i;
            }
        }
        if (i == m_rows.size() && rows.size() > m_rows.size()) {
            // Goes from the front: what lies before first already equals rows, so first is a final
            // index. {0, 3} growing to {0, 1, 2, 3, 4} inserts rows 1 to 2, then row 4.
            for (size_t first = 0; first < rows.size();) {
                if (present[first]) {
                    ++first;
                    continue;
                }
                size_t last = first;
                while (last + 1 < rows.size() && !present[last + 1])
                    ++last;
                beginInsertRows({}, int(first), int(last));
                m_rows.insert(m_rows.begin() + first, rows.begin() + first, rows.begin() + last + 1);
                endInsertRows();
                first = last + 1;
            }
        } else {
            // Another order or another mix: the rows are slots that take
            // their new entries, so the view rebinds the rows it shows
            // instead of building them all again.
            const size_t common = std::min(rows.size(), m_rows.size());
            std::copy(rows.begin(), rows.begin() + common, m_rows.begin());
            if (rows.size() < m_rows.size()) {
                beginRemoveRows({}, int(rows.size()), int(m_rows.size()) - 1);
                m_rows.resize(rows.size());
                endRemoveRows();
            } else if (rows.size() > m_rows.size()) {
                beginInsertRows({}, int(m_rows.size()), int(rows.size()) - 1);
                m_rows.insert(m_rows.end(), rows.begin() + common, rows.end());
                endInsertRows();
            }
            if (common > 0)
                emit dataChanged(index(0), index(int(common) - 1));
        }
    }
    if (count() != before)
        emit countChanged();
}

int AppListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : count(); }

QVariant AppListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const int at = m_rows[index.row()];
    // Covers the -1 of a vanished entry, which a view can still ask for while update() is removing
    // rows.
    if (at < 0 || at >= int(m_apps.size()))
        return {};
    const InstalledApp &app = m_apps.at(at);
    switch (role) {
    case UrlRole:
        return app.url;
    case AppRole: {
        // Cached by library position, not by row, so sorting or filtering does not discard it.
        std::optional<AppRowData> &text = m_texts[at];
        if (!text) {
            const RemovalReport *removal = nullptr;
            if (m_library) {
                const auto it = m_library->removals().constFind(app.url);
                if (it != m_library->removals().cend())
                    removal = &*it;
            }
            text = AppRowData::make(app, removal, m_sharedNames.contains(app.name));
        }
        return QVariant::fromValue(*text);
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> AppListModel::roleNames() const
{
    return {{AppRole, "rowData"}, {UrlRole, "url"}};
}

QList<InstalledApp> AppListModel::apps() const
{
    QList<InstalledApp> out;
    out.reserve(qsizetype(m_rows.size()));
    for (int at : m_rows) {
        if (at >= 0)
            out << m_apps.at(at);
    }
    return out;
}

QString AppListModel::urlAt(int row) const
{
    if (row < 0 || row >= count() || m_rows[row] < 0)
        return {};
    return m_apps.at(m_rows[row]).url;
}

int AppListModel::rowOf(const QString &url) const
{
    for (int r = 0; r < count(); ++r) {
        if (m_rows[r] >= 0 && m_apps.at(m_rows[r]).url == url)
            return r;
    }
    return -1;
}

#include "moc_AppListModel.cpp"
