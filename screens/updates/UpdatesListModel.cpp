/*
 * Joins rows from several UpdateRowsModel sources into one flat list. Each entry carries its own
 * values and may point to a source row by id; data() answers the model's own roles from the entry
 * and the rest from that row. Value changes in a source are passed on by sourceChanged, but rows
 * that come, go or move there show up only once setEntries is called. The maps built by reindex
 * link keys and source ids to positions in m_entries.
 */
#include "UpdatesListModel.h"

#include "UpdateRowsModel.h"

#include <QSet>

QList<QByteArray> UpdatesListModel::ownRoles()
{
    return {"key", "entry", "section", "rowKind", "card", "group", "count", "isOpen", "title", "text", "first", "last", "gap"};
}

UpdatesListModel::UpdatesListModel(const QList<UpdateRowsModel *> &sources, QObject *parent)
    : QAbstractListModel(parent), m_roles(ownRoles())
{
    // Taken before any source role is appended, this marks the border: role indexes below it are
    // read from the entry, those from it on from the source row.
    m_ownCount = int(m_roles.size());
    for (UpdateRowsModel *source : sources) {
        const QHash<int, QByteArray> names = source->roleNames();
        // QHash has no fixed order, so the numbers given to source roles can differ between runs;
        // look them up by name. Sources that share a role name share one number, and a name
        // already among the own roles keeps the entry's value.
        for (const QByteArray &name : names) {
            if (!m_roles.contains(name))
                m_roles.append(name);
        }
        connect(source, &QAbstractItemModel::dataChanged, this,
                [this, source](const QModelIndex &tl, const QModelIndex &br, const QList<int> &roles) {
                    sourceChanged(source, tl.row(), br.row(), roles);
                });
    }
    for (int i = 0; i < m_roles.size(); ++i)
        m_roleOf.insert(m_roles.at(i), Qt::UserRole + 1 + i);
}

int UpdatesListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_entries.size()); }

QHash<int, QByteArray> UpdatesListModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + 1 + i, m_roles.at(i));
    return names;
}

int UpdatesListModel::sourceRow(const Entry &entry) const
{
    // The rows a section holds change before the entries are laid out anew.
    if (!entry.source)
        return -1;
    // entry.row is only a remembered position, checked against the id before use. If it says 2 but
    // the row now sits at 4, the scan finds 4 and stores it for the next read; a vanished row
    // gives -1.
    const QList<QVariantMap> &rows = entry.source->rows();
    if (entry.row >= 0 && entry.row < rows.size()
        && rows.at(entry.row).value(QStringLiteral("id")).toString() == entry.id)
        return entry.row;
    entry.row = entry.source->indexOf(entry.id);
    return entry.row;
}

QVariant UpdatesListModel::data(const QModelIndex &index, int role) const
{
    const int r = index.row();
    const int k = role - Qt::UserRole - 1;
    if (!index.isValid() || r < 0 || r >= m_entries.size() || k < 0 || k >= m_roles.size())
        return {};
    const Entry &entry = m_entries.at(r);
    const QByteArray &name = m_roles.at(k);
    if (k < m_ownCount)
        return entry.values.value(QString::fromLatin1(name));
    const int row = sourceRow(entry);
    if (row < 0)
        return {};
    return entry.source->rows().at(row).value(QString::fromLatin1(name));
}

int UpdatesListModel::indexOfKey(const QString &key) const { return m_byKey.value(key, -1); }

QVariant UpdatesListModel::valueAt(int i, const QString &role) const
{
    // An unknown role name ends here with an invalid QVariant, and data() does the same for a
    // position out of range.
    const int r = m_roleOf.value(role.toLatin1(), -1);
    return r < 0 ? QVariant() : data(index(i), r);
}

void UpdatesListModel::reindex()
{
    m_byKey.clear();
    m_bySource.clear();
    for (int i = 0; i < m_entries.size(); ++i) {
        const Entry &e = m_entries.at(i);
        m_byKey.insert(e.key, i);
        if (e.source)
            m_bySource[e.source].insert(e.id, i);
    }
}

void UpdatesListModel::sourceChanged(UpdateRowsModel *source, int first, int last, const QList<int> &roles)
{
    const auto entries = m_bySource.constFind(source);
    if (entries == m_bySource.cend())
        return;
    const QHash<int, QByteArray> sourceNames = source->roleNames();
    QList<int> mapped;
    // Role numbers differ between the models, so each is translated through its name. A source's
    // "id" may be Qt::UserRole + 1, while here it comes after 13 own roles, at Qt::UserRole + 14
    // or higher.
    for (int role : roles)
        mapped.append(m_roleOf.value(sourceNames.value(role), -1));
    mapped.removeAll(-1);
    for (int r = first; r <= last && r < source->count(); ++r) {
        const int at = entries->value(source->rows().at(r).value(QStringLiteral("id")).toString(), -1);
        if (at < 0)
            continue;
        const QModelIndex i = index(at);
        // In Qt an empty role list means that any role may have changed, so it is passed on empty.
        emit dataChanged(i, i, roles.isEmpty() ? QList<int>() : mapped);
    }
}

void UpdatesListModel::setEntries(const QList<Entry> &wantedIn)
{
    const int before = count();
    QList<Entry> wanted;
    QSet<QString> keys;
    for (const Entry &e : wantedIn) {
        if (!keys.contains(e.key)) {
            keys.insert(e.key);
            wanted.append(e);
        }
    }
    for (int i = int(m_entries.size()) - 1; i >= 0; --i) {
        if (!keys.contains(m_entries.at(i).key)) {
            beginRemoveRows({}, i, i);
            m_entries.removeAt(i);
            endRemoveRows();
        }
    }
    reindex();
    for (int i = 0; i < wanted.size(); ++i) {
        const Entry &e = wanted.at(i);
        int at = -1;
        // Entries before i are settled, so the search starts at i. From [a, b, c] to [b, x, a]: c
        // is already removed, b moves from 1 to 0, x is inserted at 1, and a is found in place at
        // 2.
        for (int j = i; j < m_entries.size(); ++j) {
            if (m_entries.at(j).key == e.key) {
                at = j;
                break;
            }
        }
        if (at < 0) {
            beginInsertRows({}, i, i);
            m_entries.insert(i, e);
            endInsertRows();
            continue;
        }
        if (at != i) {
            beginMoveRows({}, at, at, {}, i);
            m_entries.move(at, i);
            endMoveRows();
        }
        Entry &old = m_entries[i];
        QList<int> changed;
        for (int k = 0; k < m_ownCount; ++k) {
            const QString name = QString::fromLatin1(m_roles.at(k));
            if (old.values.value(name) != e.values.value(name))
                changed.append(Qt::UserRole + 1 + k);
        }
        // A row's own values may have changed with its section's new list.
        const bool sourceMoved = old.source != e.source || old.id != e.id;
        // Has to follow the comparisons, which need the old values, and precede the signals, whose
        // receivers read the new ones.
        old = e;
        if (sourceMoved) {
            // Sent without roles because the entry now shows another source row, so its source
            // values may differ too.
            emit dataChanged(index(i), index(i));
        } else if (!changed.isEmpty()) {
            emit dataChanged(index(i), index(i), changed);
        }
    }
    // Inserts and moves have shifted positions since the last reindex, so the maps are rebuilt
    // before countChanged lets receivers look up keys.
    reindex();
    if (count() != before)
        emit countChanged();
}

#include "moc_UpdatesListModel.cpp"
