#pragma once

#include "CleanupCategory.h"
#include "SettingsTab.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class Defaults;
class QJSEngine;
class QQmlEngine;

// Where a request for a settings page meets the settings window. The tab
// travels through the stored "settingsRequestedTab"; a place on the page
// travels through `target`, which the page of its tab takes when it shows.
// The main window keeps `contextTab` at the tab of the section it shows.
// Every field notifies only on a real change. Main thread only.
class SettingsNavigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Raw value of the context tab; "" for none.
    Q_PROPERTY(QString contextTab READ contextTabName NOTIFY contextTabChanged FINAL)
    // The pending jump: raw tab and anchor, both "" when none is pending.
    Q_PROPERTY(QString targetTab READ targetTabName NOTIFY targetChanged FINAL)
    Q_PROPERTY(QString targetAnchor READ targetAnchor NOTIFY targetChanged FINAL)
    // The anchor lit at this moment; "" for none.
    Q_PROPERTY(QString highlighted READ highlighted WRITE setHighlighted NOTIFY highlightedChanged FINAL)
    // Raw value of the category the cleanup page switches on next; "" for none.
    Q_PROPERTY(QString activate READ activateName NOTIFY activateChanged FINAL)

public:
    static inline const QString requestedTabKey = QStringLiteral("settingsRequestedTab");

    struct Target
    {
        SettingsTab tab;
        QString anchor;
        bool operator==(const Target &) const = default;
    };

    static SettingsNavigator &shared();
    static SettingsNavigator *create(QQmlEngine *, QJSEngine *);

    std::optional<SettingsTab> contextTab() const { return m_contextTab; }
    QString contextTabName() const;
    void setContextTab(std::optional<SettingsTab> tab);

    std::optional<Target> target() const { return m_target; }
    QString targetTabName() const;
    QString targetAnchor() const { return m_target ? m_target->anchor : QString(); }
    void setTarget(std::optional<Target> target);

    QString highlighted() const { return m_highlighted; }
    void setHighlighted(const QString &anchor);

    std::optional<CleanupCategory> activate() const { return m_activate; }
    QString activateName() const;
    void setActivate(std::optional<CleanupCategory> category);

    // Asks the settings window for `tab`, dropping a pending target and
    // hand-over; opening the window is the caller's.
    void show(SettingsTab tab, Defaults &defaults);
    void show(SettingsTab tab);
    // The same by raw value; a text that names no tab asks for general.
    Q_INVOKABLE void show(const QString &tab);
    // Asks for `tab` and the place `anchor` on it.
    void show(SettingsTab tab, const QString &anchor, Defaults &defaults);
    void show(SettingsTab tab, const QString &anchor);
    Q_INVOKABLE void showAnchor(const QString &tab, const QString &anchor);

signals:
    void contextTabChanged();
    void targetChanged();
    void highlightedChanged();
    void activateChanged();

private:
    SettingsNavigator() = default;
    std::optional<SettingsTab> m_contextTab;
    std::optional<Target> m_target;
    QString m_highlighted;
    std::optional<CleanupCategory> m_activate;
};
