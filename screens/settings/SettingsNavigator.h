#pragma once

#include "SettingsTab.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class Defaults;
class QJSEngine;
class QQmlEngine;

// Where a request for a settings page meets the settings window. The tab
// travels through the stored "settingsRequestedTab"; the main window keeps
// `contextTab` at the tab of the section it shows. Main thread only.
class SettingsNavigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Raw value of the context tab; "" for none.
    Q_PROPERTY(QString contextTab READ contextTabName NOTIFY contextTabChanged FINAL)

public:
    static inline const QString requestedTabKey = QStringLiteral("settingsRequestedTab");

    static SettingsNavigator &shared();
    static SettingsNavigator *create(QQmlEngine *, QJSEngine *);

    std::optional<SettingsTab> contextTab() const { return m_contextTab; }
    QString contextTabName() const;
    // Notifies only on a real change.
    void setContextTab(std::optional<SettingsTab> tab);

    // Asks the settings window for `tab`; opening the window is the caller's.
    void show(SettingsTab tab, Defaults &defaults);
    void show(SettingsTab tab);
    // The same by raw value; a text that names no tab asks for general.
    Q_INVOKABLE void show(const QString &tab);

signals:
    void contextTabChanged();

private:
    SettingsNavigator() = default;
    std::optional<SettingsTab> m_contextTab;
};
