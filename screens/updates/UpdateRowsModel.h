#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// One section's rows of the updates screen. Each row is a map of finished
// values under fixed role names, identified by its "id". A new list is laid
// over the old one by identity: rows that went are removed, new ones
// inserted, moved ones moved, and a row whose values changed gets one
// dataChanged with exactly those roles; the model is never reset, so a
// progress change repaints one row. Main thread only.
class UpdateRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by UpdatesViewModel")
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    explicit UpdateRowsModel(const QList<QByteArray> &roles, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QList<QVariantMap> &rows() const { return m_rows; }
    // The row with this id, or an empty map.
    Q_INVOKABLE QVariantMap row(const QString &id) const;
    int indexOf(const QString &id) const;

    void setRows(const QList<QVariantMap> &rows);
    // The row with the same id takes these values, with one dataChanged for
    // the roles that differ; false when there is no such row.
    bool setRow(const QVariantMap &row);

signals:
    void countChanged();

private:
    void replace(int i, const QVariantMap &row);

    QList<QByteArray> m_roles;
    QList<QVariantMap> m_rows;
};
