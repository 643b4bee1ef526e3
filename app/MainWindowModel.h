#pragma once

#include "SidebarItem.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class Defaults;
class UpdateCenter;

// What the main window shows: the dashboard page or the split view with one
// section, the window title, and the settings tab its gear opens. One per
// window, read from the stored start section when the window opens.
// Main thread only.
class MainWindowModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString selection READ selectionName NOTIFY selectionChanged FINAL)
    Q_PROPERTY(bool showsDashboardPage READ showsDashboardPage NOTIFY pageChanged FINAL)
    Q_PROPERTY(bool dashboardEnabled READ dashboardEnabled NOTIFY pageChanged FINAL)
    // The dashboard page is on screen (wanted and enabled).
    Q_PROPERTY(bool dashboardShown READ dashboardShown NOTIFY pageChanged FINAL)
    Q_PROPERTY(QString windowTitle READ windowTitle NOTIFY titleChanged FINAL)
    // The settings tab of what the window shows; "" on the dashboard.
    Q_PROPERTY(QString gearContext READ gearContext NOTIFY titleChanged FINAL)
    // The version link: "Version 1.0 (1)" and the legal notice.
    Q_PROPERTY(QString versionLine READ versionLine CONSTANT FINAL)
    // The version as the About page and window say it ("1.0 (Build 1)"), for
    // the version link's spoken name.
    Q_PROPERTY(QString fullVersion READ fullVersion CONSTANT FINAL)
    Q_PROPERTY(QString legalNotice READ legalNotice CONSTANT FINAL)
    // The stored window mode's raw value, for the window's sizing.
    Q_PROPERTY(QString windowMode READ windowModeName NOTIFY windowModeChanged FINAL)
    // The badge of the sidebar's updates row: the available updates.
    Q_PROPERTY(int updateCount READ updateCount NOTIFY updateCountChanged FINAL)

public:
    explicit MainWindowModel(QObject *parent = nullptr);
    MainWindowModel(Defaults &defaults, QObject *parent = nullptr);
    ~MainWindowModel() override;

    SidebarItem selection() const { return m_selection; }
    QString selectionName() const;
    bool showsDashboardPage() const { return m_showsDashboardPage; }
    bool dashboardEnabled() const;
    bool dashboardShown() const { return m_showsDashboardPage && dashboardEnabled(); }
    QString windowTitle() const;
    QString gearContext() const;
    QString versionLine() const;
    static QString fullVersion();
    QString windowModeName() const;
    int updateCount() const;
    // The update center the sidebar's Updates row counts, for the models made
    // and those to come. Making the shared one starts engine work, so the
    // shell hands it over once the window has drawn; until then (and with
    // nullptr) the row counts none. Tests give their own.
    static void setUpdates(UpdateCenter *center);
    static QString legalNotice() { return QStringLiteral("© 2026 Pelkam"); }

    // A sidebar row.
    Q_INVOKABLE void select(const QString &section);
    // A dashboard tile: the section, then the split view.
    Q_INVOKABLE void openFromDashboard(const QString &section);
    // The sidebar's dashboard button.
    Q_INVOKABLE void showDashboard();
    // Up/Down in the sidebar; no wrap-around.
    Q_INVOKABLE void step(int offset);
    // The gear: stores the tab the settings window opens at.
    Q_INVOKABLE void requestSettingsTab();
    // The version link: the about tab.
    Q_INVOKABLE void requestAboutTab();

signals:
    void selectionChanged();
    void pageChanged();
    void titleChanged();
    void windowModeChanged();
    void updateCountChanged();

private:
    void setSelection(SidebarItem item);
    void setDashboardPage(bool on);
    // A section another part asked for: shown at once and the request cleared.
    void takeRequestedSection();
    // Counts the update center handed over last.
    void followUpdates();

    Defaults &m_defaults;
    QPointer<UpdateCenter> m_updates;
    SidebarItem m_selection = SidebarItem::cleanup;
    bool m_showsDashboardPage = false;
};
