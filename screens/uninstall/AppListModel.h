#pragma once

#include "AppRecords.h"
#include "AppRowData.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class AppLibrary;

// The uninstall list as shown: the library's applications that match the
// search, in the chosen order. Rows are positions in the library's list;
// their texts (AppRowData) are made when a row is first read and kept until
// that entry changes. A narrower or wider search removes or inserts rows,
// a size measured in the background changes one row, so the view keeps the
// rows it already built. Roles: rowData (an appRowData), url. GUI thread only.
class AppListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    enum class Order { name, size, lastUsed };
    enum Role { AppRole = Qt::UserRole + 1, UrlRole };

    explicit AppListModel(QObject *parent = nullptr);

    void setLibrary(AppLibrary *library);
    // Spaces and tabs around the text are ignored; an empty query keeps all.
    void setQuery(const QString &text);
    void setOrder(Order order);

    int count() const { return int(m_rows.size()); }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The applications in display order (tests, arrow keys).
    QList<InstalledApp> apps() const;
    QString urlAt(int row) const;
    // The row of that bundle path, or -1 when it is not shown.
    Q_INVOKABLE int rowOf(const QString &url) const;

    // The query as the filter uses it.
    static QString trimmedQuery(const QString &text);
    // Whether the application matches a trimmed, non-empty query.
    static bool matches(const InstalledApp &app, const QString &query);

signals:
    void countChanged();

private:
    void libraryChanged();
    void removalsChanged();
    // Recomputes the rows and tells the view the least that changed.
    void update();
    std::vector<int> computeRows() const;
    // The names more than one listed application has.
    void findSharedNames();

    QPointer<AppLibrary> m_library;
    QString m_query;
    Order m_order = Order::name;
    std::vector<int> m_rows; // positions in m_apps
    QList<InstalledApp> m_apps; // the library's list when last seen
    mutable std::vector<std::optional<AppRowData>> m_texts; // per library position
    QSet<QString> m_sharedNames;
};
