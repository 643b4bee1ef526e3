#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class Clock;
class Defaults;

// The background-running model of the application shell: whether a quit may
// pass, the second-quit grace period, moving between the windows and the
// tray, and bringing the main window or the tray panel up from code. The
// shell fills the actions that touch windows. Main thread only.
class BackgroundMode : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isAwaitingSecondQuit READ isAwaitingSecondQuit NOTIFY isAwaitingSecondQuitChanged FINAL)
    Q_PROPERTY(bool isInBackground READ isInBackground NOTIFY isInBackgroundChanged FINAL)

public:
    static BackgroundMode &shared();

    // While true, a quit request passes at once instead of turning into
    // background running. Set right before the application must really end;
    // never reset.
    static inline bool quitAllowed = false;
    // The session started the app as a login item ("--login-item").
    static inline bool launchedAtLogin = false;

    // "runsInBackground": true when missing or not a Boolean.
    static bool isEnabled(const Defaults &defaults);
    static bool isEnabled();
    // Only a stored false of "showsMenuBarIcon": without the tray icon the
    // task bar entry stays as the way back.
    static bool keepsDockIcon(const Defaults &defaults);
    static bool keepsDockIcon();

    bool isAwaitingSecondQuit() const { return m_awaitingSecondQuit; }
    bool isInBackground() const { return m_inBackground; }

    // Starts the second-quit grace period: isAwaitingSecondQuit is true until
    // stopGrace() or until `seconds` have passed.
    void beginGrace(double seconds);
    // Ends a pending grace period (cancels its countdown); does nothing when
    // none is pending.
    void stopGrace();

    // Opens the window "main"; stored by whatever view can open windows.
    std::function<void()> openWindowAction;
    // Closes the main, help and settings windows (panels stay).
    std::function<void()> closeWindowsAction;
    // Closes the window the app opens on its own at start (the main window).
    // The re-checks after a login start use only this: a window the user
    // opened meanwhile, such as a folder chooser, stays.
    std::function<void()> closeStartWindowAction;
    // Opens the tray panel; false when there is no tray icon to open it from.
    std::function<bool()> trayPanelAction;

    // Leaves background running, then opens the main window through
    // openWindowAction, or else asks the existing main window to come to the
    // front (raiseMainWindowRequested).
    Q_INVOKABLE void showMainWindow();
    // The tray panel as if its icon was clicked; an open panel stays open.
    // Without a tray icon, the main window.
    Q_INVOKABLE void showTrayPanel();
    // Closes the windows and goes to the background.
    Q_INVOKABLE void enterBackground();
    // A login start with background running on goes straight to the
    // background, and closes again what opens within the next 3 s.
    void applyLaunchStyle(bool atLogin);
    void applyLaunchStyle(bool atLogin, const Clock &clock);

signals:
    void isAwaitingSecondQuitChanged();
    void isInBackgroundChanged();
    // The application should leave background running (show in the task bar,
    // un-minimise the main window).
    void leaveBackgroundRequested();
    // No open-window action is set: the existing main window should raise and
    // activate itself.
    void raiseMainWindowRequested();

private:
    BackgroundMode() = default;
    void setAwaiting(bool on);
    void setInBackground(bool on);

    QPointer<QTimer> m_grace;
    bool m_awaitingSecondQuit = false;
    bool m_inBackground = false;
};
