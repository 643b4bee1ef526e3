#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

// The background-running model of the application shell: whether a quit may
// pass, the second-quit grace period, and bringing the main window back.
// Main thread only.
class BackgroundMode : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isAwaitingSecondQuit READ isAwaitingSecondQuit NOTIFY isAwaitingSecondQuitChanged FINAL)

public:
    static BackgroundMode &shared();

    // While true, a quit request passes at once instead of turning into
    // background running. Set right before the application must really end;
    // never reset.
    static inline bool quitAllowed = false;

    bool isAwaitingSecondQuit() const { return m_awaitingSecondQuit; }

    // Starts the second-quit grace period: isAwaitingSecondQuit is true until
    // stopGrace() or until `seconds` have passed.
    void beginGrace(double seconds);
    // Ends a pending grace period (cancels its countdown); does nothing when
    // none is pending.
    void stopGrace();

    // Opens the window "main"; stored by whatever view can open windows.
    std::function<void()> openWindowAction;

    // Leaves background running, then opens the main window through
    // openWindowAction, or else asks the existing main window to come to the
    // front (raiseMainWindowRequested).
    Q_INVOKABLE void showMainWindow();

signals:
    void isAwaitingSecondQuitChanged();
    // The application should leave background running (show in the task bar,
    // un-minimise the main window).
    void leaveBackgroundRequested();
    // No open-window action is set: the existing main window should raise and
    // activate itself.
    void raiseMainWindowRequested();

private:
    BackgroundMode() = default;
    void setAwaiting(bool on);

    QPointer<QTimer> m_grace;
    bool m_awaitingSecondQuit = false;
};
