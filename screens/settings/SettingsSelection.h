#pragma once

#include "SettingsTab.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class Defaults;
class SettingsNavigator;

// Which page one settings window shows. A pending request wins as the window
// comes on screen and whenever one arrives later; otherwise the window opens
// at the main window's context tab, else general. While the window is on
// screen the user's own choice stays. Main thread only.
class SettingsSelection : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // As requested or chosen, stored unchanged (may name no tab).
    Q_PROPERTY(QString tab READ tab NOTIFY tabChanged FINAL)
    // The page that shows: `tab`, or general when it names no tab.
    Q_PROPERTY(QString shownTab READ shownTabName NOTIFY tabChanged FINAL)
    Q_PROPERTY(bool windowVisible READ windowVisible WRITE setWindowVisible NOTIFY windowVisibleChanged FINAL)
    // The sidebar: {value, title, symbol} per tab, in order.
    Q_PROPERTY(QVariantList tabs READ tabs CONSTANT FINAL)

public:
    explicit SettingsSelection(QObject *parent = nullptr);
    SettingsSelection(Defaults &defaults, SettingsNavigator &navigator, QObject *parent = nullptr);

    QString tab() const { return m_tab; }
    SettingsTab shownTab() const { return SettingsTabs::shown(m_tab); }
    QString shownTabName() const { return SettingsTabs::rawValue(shownTab()); }
    bool windowVisible() const { return m_windowVisible; }
    static QVariantList tabs();
    // Coming on screen takes the pending request or the context tab.
    void setWindowVisible(bool visible);

    // A click in the sidebar.
    Q_INVOKABLE void select(const QString &tab);
    // The settings window is about to close.
    Q_INVOKABLE void windowClosing();

signals:
    void tabChanged();
    void windowVisibleChanged();

private:
    QString pendingRequest() const;
    void clearRequest();
    void setTab(const QString &tab);
    QString contextOrGeneral() const;

    Defaults &m_defaults;
    SettingsNavigator &m_navigator;
    QString m_tab = QStringLiteral("general");
    bool m_windowVisible = false;
};
