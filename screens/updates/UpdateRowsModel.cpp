/*
 * Holds rows as value maps and serves them to a view, with each role name doubling as the key into
 * the map. setRows turns the old list into a new one by removing rows first, then inserting and
 * moving from the top down, while setRow changes one row in place. Both rely on replace to compare
 * old and new values and to signal what differs. Lookups by id are linear scans over m_rows.
 */
#include "UpdateRowsModel.h"

#include <QSet>

namespace {

QString idOf(const QVariantMap &row) { return row.value(QStringLiteral("id")).toString(); }

} // namespace

UpdateRowsModel::UpdateRowsModel(const QList<QByteArray> &roles, QObject *parent)
    : QAbstractListModel(parent), m_roles(roles)
{
    // Rows are matched by id, so the role goes in front when it is absent. That shifts the others:
    // given only "title", title becomes Qt::UserRole + 2.
    if (!m_roles.contains("id"))
        m_roles.prepend("id");
}

int UpdateRowsModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant UpdateRowsModel::data(const QModelIndex &index, int role) const
{
    const int r = index.row();
    const int k = role - Qt::UserRole - 1;
    if (!index.isValid() || r < 0 || r >= m_rows.size() || k < 0 || k >= m_roles.size())
        return {};
    return m_rows.at(r).value(QString::fromLatin1(m_roles.at(k)));
}

QHash<int, QByteArray> UpdateRowsModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + 1 + i, m_roles.at(i));
    return names;
}

QVariantMap UpdateRowsModel::row(const QString &id) const
{
    const int i = indexOf(id);
    return i < 0 ? QVariantMap() : m_rows.at(i);
}

int UpdateRowsModel::indexOf(const QString &id) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (idOf(m_rows.at(i)) == id)
            return i;
    }
    return -1;
}

void UpdateRowsModel::setRows(const QList<QVariantMap> &rows)
{
    const int before = count();
    // A list with one id twice cannot be laid over by identity; keep the first.
    QList<QVariantMap> wanted;
    QSet<QString> ids;
    for (const QVariantMap &row : rows) {
        if (!ids.contains(idOf(row))) {
            ids.insert(idOf(row));
            wanted.append(row);
        }
    }
    // Runs from the end so that a removal leaves the indexes still to be visited unchanged.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        if (!ids.contains(idOf(m_rows.at(i)))) {
            beginRemoveRows({}, i, i);
            m_rows.removeAt(i);
            endRemoveRows();
        }
    }
    // Rows before i already match wanted, so a row that is found lies at i or later. From [A, B,
    // C] to [C, A, D]: B is already gone, C moves from 1 to 0, A stays at 1, D is inserted at 2.
    for (int i = 0; i < wanted.size(); ++i) {
        const QVariantMap &row = wanted.at(i);
        const int at = indexOf(idOf(row));
        if (at < 0) {
            beginInsertRows({}, i, i);
            m_rows.insert(i, row);
            endInsertRows();
            continue;
        }
        if (at != i) {
            beginMoveRows({}, at, at, {}, i);
            m_rows.move(at, i);
            endMoveRows();
        }
        replace(i, row);
    }
    if (count() != before)
        emit countChanged();
}

bool UpdateRowsModel::setRow(const QVariantMap &row)
{
    const int i = indexOf(idOf(row));
    if (i < 0)
        return false;
    replace(i, row);
    return true;
}

void UpdateRowsModel::replace(int i, const QVariantMap &row)
{
    QList<int> changed;
    for (int k = 0; k < m_roles.size(); ++k) {
        const QString key = QString::fromLatin1(m_roles.at(k));
        if (m_rows.at(i).value(key) != row.value(key))
            changed.append(Qt::UserRole + 1 + k);
    }
    // The new map is stored before the signal, because views read data() while handling it.
    if (!changed.isEmpty()) {
        m_rows[i] = row;
        const QModelIndex index = this->index(i);
        emit dataChanged(index, index, changed);
    }
}

#include "moc_UpdateRowsModel.cpp"
