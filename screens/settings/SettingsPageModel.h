#pragma once

#include "SettingsTab.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class Defaults;

// The content of one settings page: its sections with their switches,
// choices and status rows, built from the stored settings the app already
// reads. Each section is {header, footer, rows}; each row is {kind ("switch",
// "choice", "status", "action", "about"), key, title, detail, value, options
// [{value, title}], enabled, tone ("" or "success")}. Rebuilt on every change of the settings
// and when the app becomes active again.
// Main thread only.
class SettingsPageModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString tab READ tabName WRITE setTabName NOTIFY tabChanged FINAL)
    Q_PROPERTY(QVariantList sections READ sections NOTIFY sectionsChanged FINAL)

public:
    explicit SettingsPageModel(QObject *parent = nullptr);
    SettingsPageModel(Defaults &defaults, QObject *parent = nullptr);

    QString tabName() const { return SettingsTabs::rawValue(m_tab); }
    void setTabName(const QString &tab);
    QVariantList sections() const { return m_sections; }

    // A switch row: stores the boolean under its key.
    Q_INVOKABLE void setSwitch(const QString &key, bool on);
    // A choice row: stores the chosen raw value under its key.
    Q_INVOKABLE void choose(const QString &key, const QString &value);
    // An action row.
    Q_INVOKABLE void trigger(const QString &key);

    // The boolean stored under `key`, or `fallback` when none is stored.
    static bool flag(const Defaults &defaults, const QString &key, bool fallback);

signals:
    void tabChanged();
    void sectionsChanged();

private:
    void rebuild();

    Defaults &m_defaults;
    SettingsTab m_tab = SettingsTab::general;
    QVariantList m_sections;
};
