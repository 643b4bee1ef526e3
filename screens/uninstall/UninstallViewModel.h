#pragma once

#include "AppRecords.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppLibrary;
class AppListModel;
class LayoutModel;

// The uninstall section: the library's applications filtered by the search
// and in the stored order, the selection (a bundle path) and the application
// shown in the detail pane, a copy taken when the selection changed; the
// width the list column needs, the refreshes the screen starts, a request
// from another screen and a bundle dropped onto the list. One per visit of
// the section; GUI thread only.
class UninstallViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    enum class SortOrder { name, size, lastUsed };
    Q_ENUM(SortOrder)

private:
    Q_PROPERTY(LayoutModel *layout READ layout WRITE setLayout NOTIFY layoutChanged FINAL)
    // The shown applications, one row (roles app, url) each.
    Q_PROPERTY(QAbstractItemModel *filteredApps READ filteredApps CONSTANT FINAL)
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged FINAL)
    Q_PROPERTY(SortOrder sortOrder READ sortOrder WRITE setSortOrder NOTIFY sortOrderChanged FINAL)
    // The titles of the orders, in declaration order.
    Q_PROPERTY(QStringList sortTitles READ sortTitles CONSTANT FINAL)
    Q_PROPERTY(QString selection READ selection WRITE select NOTIFY selectionChanged FINAL)
    // The bundle path of the displayed application; empty for the placeholder.
    Q_PROPERTY(QString displayedURL READ displayedURL NOTIFY selectionChanged FINAL)
    Q_PROPERTY(qreal listWidth READ listWidth NOTIFY listWidthChanged FINAL)
    // The least width of the detail area: the list column gives way to it.
    Q_PROPERTY(qreal detailMinimumWidth READ detailMinimumWidth CONSTANT FINAL)
    // The least width of the list column: it gives way no further.
    Q_PROPERTY(qreal listMinimumWidth READ listMinimumWidth CONSTANT FINAL)
    Q_PROPERTY(bool hasFullDiskAccess READ hasFullDiskAccess NOTIFY hasFullDiskAccessChanged FINAL)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY scanningChanged FINAL)
    // The first scan runs and nothing is listed yet: the progress indicator.
    Q_PROPERTY(bool showsProgress READ showsProgress NOTIFY scanningChanged FINAL)
    Q_PROPERTY(QString countText READ countText NOTIFY countTextChanged FINAL)
    Q_PROPERTY(QString refreshTitle READ refreshTitle NOTIFY scanningChanged FINAL)

public:
    explicit UninstallViewModel(QObject *parent = nullptr);
    ~UninstallViewModel() override;

    // Default: the library of the detail flows.
    void setLibrary(AppLibrary *library);
    AppLibrary *library() const { return m_library; }
    LayoutModel *layout() const { return m_layout; }
    void setLayout(LayoutModel *layout);

    QAbstractItemModel *filteredApps() const;
    AppListModel *list() const { return m_list; }
    int count() const;
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    SortOrder sortOrder() const { return m_sortOrder; }
    void setSortOrder(SortOrder order);
    static QStringList sortTitles();
    // The stored order: anything but one of the raw values reads as name.
    static SortOrder storedSortOrder();
    // The stored Apple-apps switch: anything but a Bool reads as off.
    static bool showsAppleApps();

    QString selection() const { return m_selection; }
    QString displayedURL() const { return m_displayed ? m_displayed->url : QString(); }
    const std::optional<InstalledApp> &displayedApp() const { return m_displayed; }
    qreal listWidth() const { return m_listWidth; }
    static constexpr qreal detailMinimumWidth() { return 560; }
    static constexpr qreal listMinimumWidth() { return 300; }
    bool hasFullDiskAccess() const { return m_hasFullDiskAccess; }
    bool isScanning() const;
    bool showsProgress() const;
    QString countText() const;
    QString refreshTitle() const;

    // The screen came on display: the first scan (or one for a changed
    // Apple-apps switch), the list width, a pending request.
    Q_INVOKABLE void appear();
    // Resolves the selection into the displayed application; none (or an
    // unknown path) brings the placeholder back with the width 640.
    Q_INVOKABLE void select(const QString &url);
    // The detail pane closed its case: no selection, no application, 640.
    Q_INVOKABLE void paneFinished();
    // Up/Down in the list: no selection (or a hidden one) goes to the first
    // row for a step down and to the last for a step up; no wrap-around.
    Q_INVOKABLE void moveSelection(int step);
    // The application another screen asked for (the library's request):
    // after a running scan has ended, the search is cleared and it is
    // selected when the library holds it; the request is dropped otherwise.
    Q_INVOKABLE void selectRequestedApp();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void openFullDiskAccess();
    // A drag over the list: its first item is a local path ending ".app"
    // that the library would take (listed, or a readable bundle in an
    // applications folder that is not this app). Reads the bundle's
    // Info.plist, nothing more.
    Q_INVOKABLE bool acceptsDrag(const QList<QUrl> &urls) const;
    // The drop itself: true when the library took the first item (listed
    // before or adopted now, in an applications folder) and it is selected.
    Q_INVOKABLE bool drop(const QList<QUrl> &urls);

    // The width of the list column for these names and density.
    static qreal listWidthFor(const QStringList &names, bool compact);

signals:
    void layoutChanged();
    void countChanged();
    void searchTextChanged();
    void sortOrderChanged();
    void selectionChanged();
    void listWidthChanged();
    void hasFullDiskAccessChanged();
    void scanningChanged();
    void countTextChanged();

private:
    void libraryListChanged();
    void updateListWidth();
    // Tells the layout model the widths of the shown screen.
    void reportWidths();
    void scanEnded();
    void settingChanged(const QString &key);
    // The Apple-apps switch differs from what the last scan used.
    bool scanIsStale() const;

    QPointer<AppLibrary> m_library;
    QPointer<LayoutModel> m_layout;
    AppListModel *m_list = nullptr;
    QString m_searchText;
    SortOrder m_sortOrder = SortOrder::name;
    QString m_selection;
    std::optional<InstalledApp> m_displayed;
    QStringList m_names;
    qreal m_listWidth = 300;
    bool m_hasFullDiskAccess = false;
    bool m_appeared = false;
    bool m_awaitsScanForRequest = false;
};
