#pragma once

#include "CleanupCategory.h"
#include "DialogRequest.h"
#include "Preferences.h"
#include "SettingsRows.h"
#include "SettingsTab.h"

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class Clock;
class ClockTimer;
class Defaults;
class MaintenanceCenter;
class PermissionSettings;
class SettingsNavigator;

// The content of one settings page: its sections with their switches,
// choices and status rows, built from the stored settings the app already
// reads. Each section is {header, headerAnchor, anchor, footer, footerAction
// ({key, title, enabled} or none), accordion ({title, text} or none), badge, card ({symbol, title, text,
// button, key} or none), rows}; each row is {kind ("switch",
// "choice", "status", "action", "button", "hint", "note", "about", "permission"), key, title, detail, value,
// options [{value, title}], numeric, enabled, tone ("" or "success"), symbol, anchor}; a "permission" row
// also has buttons [{key, title, prominent, busy, tooltip}].
// Rebuilt on every change of the settings and when the app becomes active
// again; a page hidden after it was shown waits until it shows again. While
// the cleanup page is shown it switches on the category handed over through
// the navigator. Main thread only.
class SettingsPageModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString tab READ tabName WRITE setTabName NOTIFY tabChanged FINAL)
    Q_PROPERTY(QVariantList sections READ sections NOTIFY sectionsChanged FINAL)
    // The page is on screen.
    Q_PROPERTY(bool shown READ isShown WRITE setShown NOTIFY shownChanged FINAL)
    // Built ahead while its window is hidden: its first showing reads the
    // page's state again, as every later one does.
    Q_PROPERTY(bool prepared READ isPrepared WRITE setPrepared NOTIFY preparedChanged FINAL)
    // The window that shows the page: the one the glow preview steps aside.
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged FINAL)
    // The page's one open question (restart, statistics reset).
    Q_PROPERTY(DialogSlot *dialog READ dialog CONSTANT FINAL)
    // The developer page's ports field as typed; kept out of `sections` so
    // that typing never rebuilds the field under the cursor.
    Q_PROPERTY(QString portsText READ portsText NOTIFY portsTextChanged FINAL)

public:
    explicit SettingsPageModel(QObject *parent = nullptr);
    SettingsPageModel(Defaults &defaults, QObject *parent = nullptr);
    SettingsPageModel(Defaults &defaults, SettingsNavigator &navigator, const Clock &clock,
                      QObject *parent = nullptr);
    ~SettingsPageModel() override;

    // How long a handed-over category waits before its switch turns on.
    static constexpr qint64 handOverDelayMs = 1100;
    // The glow preview: the glow plays 3.4 s, the settings window is back 0.4 s later.
    static constexpr qint64 glowReturnMs = 3800;

    QString tabName() const { return SettingsTabs::rawValue(m_tab); }
    void setTabName(const QString &tab);
    QVariantList sections() const { return m_sections; }
    bool isShown() const { return m_shown; }
    DialogSlot *dialog() { return &m_dialog; }
    void setShown(bool shown);
    bool isPrepared() const { return m_prepared; }
    void setPrepared(bool prepared);
    QWindow *window() const { return m_window; }
    void setWindow(QWindow *window);

    // A switch row: stores the boolean under its key.
    Q_INVOKABLE void setSwitch(const QString &key, bool on);
    // A choice row: stores the chosen raw value under its key.
    Q_INVOKABLE void choose(const QString &key, const QString &value);
    // A choice row over whole numbers: stored as a number.
    Q_INVOKABLE void chooseNumber(const QString &key, int value);
    // An action row.
    Q_INVOKABLE void trigger(const QString &key);
    // The developer page's ports field changed: stores the ports it names.
    Q_INVOKABLE void setPortsText(const QString &text);
    QString portsText() const { return m_portsText; }

    // The maintenance model pages made from now on use; null for the shared one.
    static void setMaintenanceCenterForNewModels(MaintenanceCenter *center);

    // The boolean stored under `key`, or `fallback` when none is stored.
    static bool flag(const Defaults &defaults, const QString &key, bool fallback);

signals:
    void tabChanged();
    void sectionsChanged();
    void shownChanged();
    void preparedChanged();
    void windowChanged();
    void portsTextChanged();

private:
    void rebuild();
    // Each page's content and its own keys, one file a page
    // (Settings<Page>Page.cpp); a page's switch, choice or action answers
    // true when it took the key.
    QVariantList generalPage() const;
    bool generalSwitch(const QString &key, bool on);
    bool generalChoose(const QString &key, const QString &value);
    bool generalTrigger(const QString &key);
    QVariantList cleanupPage() const;
    bool cleanupSwitch(const QString &key, bool on);
    bool cleanupTrigger(const QString &key);
    QVariantList maintenancePage() const;
    bool maintenanceSwitch(const QString &key, bool on);
    bool maintenanceTrigger(const QString &key);
    QVariantList updatesPage() const;
    bool updatesTrigger(const QString &key);
    QVariantList uninstallPage() const;
    bool uninstallTrigger(const QString &key);
    QVariantList permissionsPage();
    void dropPermissions();
    QVariantList aboutPage() const;
    bool aboutSwitch(const QString &key, bool on);
    bool aboutTrigger(const QString &key);
    QVariantList designPage() const;
    bool chooseDesign(const QString &key, const QString &value);
    bool triggerDesign(const QString &key);
    // Shows the example notice when the notice position changes while the
    // design page is shown.
    void designKeyChanged(const QString &key);
    // The developer page's value is made afresh when the tab turns to it.
    QVariantList developerPage() const;
    void openDeveloperPage();
    bool developerSwitch(const QString &key, bool on);
    bool developerTrigger(const QString &key);
    void chooseExtraFolder();
    void takeExtraFolder(const std::optional<QString> &folder);
    // The hand-over: starts for the navigator's category while the cleanup
    // page shows; a running one finishes at once when it is replaced or the
    // page goes.
    void startHandOver();
    void finishHandOver();

    Defaults &m_defaults;
    SettingsNavigator &m_navigator;
    MaintenanceCenter *m_maintenance = nullptr;
    const Clock &m_clock;
    SettingsTab m_tab = SettingsTab::general;
    bool m_shown = false;
    // Shown at least once: hidden afterwards, the page waits for its window.
    bool m_wasShown = false;
    bool m_prepared = false;
    QPointer<QWindow> m_window;
    bool m_hasAccessibility = false;
    AppLanguage m_language = AppLanguage::system;
    bool m_launchesAtLogin = false;
    std::optional<QString> m_loginError;
    DialogSlot m_dialog;
    QVariantList m_sections;
    ClockTimer *m_handOverTimer = nullptr;
    std::optional<CleanupCategory> m_handOver;
    // The permissions page's grants and watchers, while that page is shown.
    PermissionSettings *m_permissions = nullptr;
    NoticePosition m_noticeShown = NoticePosition::topCenter;
    // Developer page state, living as long as its page value.
    QString m_portsText;
    std::optional<QString> m_folderError;
    bool m_choosingFolder = false;
};
