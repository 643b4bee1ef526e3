#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QUrl>

#include <memory>

class AppLibrary;
class AppWindowWatch;
class LayoutModel;
class QQmlComponent;
class QQmlEngine;

class BrowserControl;
class DemoHelper;
class PowerOff;
class SingleInstance;
class TrayIcon;
class WindowAhead;

// The running application: its windows (opened by identifier, found by
// identity), the start-up steps, the quit gate and background running.
// One per process, main thread only.
class AppShell : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        bool launchedAtLogin = false;
        // The settings window's QML; empty: the shell's own (tests give a
        // source of their own to see its failures).
        QUrl settingsSource;
    };

    explicit AppShell(Options options, QObject *parent = nullptr);
    ~AppShell() override;

    // Runs the start-up steps and opens the first window. False when another
    // instance owns the session and was asked to reopen instead.
    bool start();

    // Opens (or brings forward) the window "main" or "hilfe"; other
    // identifiers are unknown and ignored.
    void openWindow(const QString &id);
    QQuickWindow *mainWindow() const { return m_main; }
    QQuickWindow *helpWindow() const { return m_help; }
    QQmlEngine &engine() const { return *m_engine; }

    // Every quit request of the app passes here.
    void requestQuit();
    // The power-off's quit: passes the policy (power-off allows it) and
    // cannot be held back by a window.
    void powerOffQuit();
    // Closes the windows; the tray icon (or a later start) brings them back.
    void enterBackground();

    // The settings window: made once, brought forward while it is open. One
    // that could not be made, or went without the shell, is made again by the
    // next request (the failure is logged).
    void openSettings();
    QQuickWindow *settingsWindow() const { return m_settings; }
    // Makes it ahead, hidden, while the app is idle after the first frame of
    // the windows shown now (WindowAhead); once while it stays.
    // settingsPrepared() follows when it is there.
    void prepareSettings();
    bool isSettingsPrepared() const;

signals:
    void settingsPrepared();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void wireKitAndFoundation();
    void wireSettingsWindow();
    QQuickWindow *makeSettings();
    QUrl settingsSource() const;
    void forgetSettingsAhead();
    void startUpdatesAndInstallCleanup();
    void startEngines();

    Options m_options;
    std::unique_ptr<QQmlEngine> m_engine;
    LayoutModel *m_layout = nullptr;
    AppLibrary *m_library = nullptr;
    SingleInstance *m_instance = nullptr;
    TrayIcon *m_tray = nullptr;
    PowerOff *m_powerOff = nullptr;
    std::unique_ptr<BrowserControl> m_browsers;
    // The demo Mac's helper, when scripts/run asks for it.
    std::unique_ptr<DemoHelper> m_demoHelper;
    // The main window's type, compiling on the loader thread while the
    // shell wires up; let go once the window is made.
    QQmlComponent *m_mainAhead = nullptr;
    QPointer<QQuickWindow> m_main;
    QPointer<QQuickWindow> m_help;
    QPointer<QQuickWindow> m_settings;
    WindowAhead *m_settingsAhead = nullptr;
    AppWindowWatch *m_windowWatch = nullptr;
    bool m_enginesStarted = false;
};
