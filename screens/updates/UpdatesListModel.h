#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class UpdateRowsModel;

// Everything of the updates screen below its summary, flat and in screen
// order: each section's heading, its rows and its footer, so that one list
// view makes only the entries in sight, whatever the number of apps. A row
// entry reads its values from its section's model (the section models' role
// names pass through) and follows that model's changes row by row: a
// download's progress repaints its own row. A new layout is laid over the
// old one by key, never reset, so rows that stay keep their items.
// Main thread only.
class UpdatesListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by UpdatesViewModel")
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    // One entry; `values` holds its own roles (below), a row also its source.
    struct Entry
    {
        QString key;
        QVariantMap values;
        UpdateRowsModel *source = nullptr;
        QString id; // the source row's id
        mutable int row = -1; // where it was last found in the source
    };

    // The entry's own roles: "key"; "entry" (cardTitle, availableHeader,
    // groupHeader, row, footer); "section"; "rowKind" (available,
    // compact, recent); "card" (the card's name); "group", "count", "isOpen"
    // of a group header; "title" and "text" of a card heading; "first" and "last" in
    // its card; "gap" above it (section, inner, none).
    static QList<QByteArray> ownRoles();

    // `sources`: every section model whose rows the entries may show.
    explicit UpdatesListModel(const QList<UpdateRowsModel *> &sources, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_entries.size()); }
    const QList<Entry> &entries() const { return m_entries; }
    // The index of the entry with this key, or -1.
    Q_INVOKABLE int indexOfKey(const QString &key) const;
    // The value of one role of an entry, by index (for the view's focus moves).
    Q_INVOKABLE QVariant valueAt(int index, const QString &role) const;

    void setEntries(const QList<Entry> &entries);

signals:
    void countChanged();

private:
    void sourceChanged(UpdateRowsModel *source, int first, int last, const QList<int> &roles);
    int sourceRow(const Entry &entry) const;
    void reindex();

    QList<QByteArray> m_roles; // own roles, then the sources' roles
    QHash<QByteArray, int> m_roleOf;
    int m_ownCount = 0;
    QList<Entry> m_entries;
    QHash<QString, int> m_byKey;
    // Per source: the row's id → the entry's index.
    QHash<const UpdateRowsModel *, QHash<QString, int>> m_bySource;
};
