#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QRect>

#include <optional>

// One on-screen window, as the window list gives it.
struct WindowInfo
{
    quint32 id = 0;
    std::optional<qint64> ownerPid; // none when the window does not name its process
    int layer = 0;                  // 0 for ordinary application windows
    QRect bounds;                   // on the screen, in pixels
    bool operator==(const WindowInfo &) const = default;
};

// The windows on screen, without desktop elements (the desktop itself).
class WindowList
{
public:
    virtual ~WindowList() = default;
    // Empty when there is no screen to ask.
    virtual QList<WindowInfo> onScreenWindows() const = 0;

    // The list in use: the X11 one unless a test replaced it.
    static WindowList &current();
    static void setCurrent(WindowList *list);
};

// X11 through xcb: the window manager's client list (_NET_CLIENT_LIST), or
// without a window manager the top-level windows; each viewable window with
// its _NET_WM_PID and geometry. The layer follows the window type: normal and
// dialog windows (and those without a type) are 0, docks 20, other kinds 3,
// windows outside the window manager's care (menus, tooltips) 101. Each call
// opens its own connection, so it works from any thread.
class X11WindowList : public WindowList
{
public:
    // `display`: an X display name; empty takes $DISPLAY.
    explicit X11WindowList(const QByteArray &display = {});
    QList<WindowInfo> onScreenWindows() const override;

private:
    QByteArray m_display;
};

// A list the test sets. Thread-safe.
class FixedWindowList : public WindowList
{
public:
    QList<WindowInfo> onScreenWindows() const override;
    void setWindows(const QList<WindowInfo> &windows);

private:
    mutable QMutex m_lock;
    QList<WindowInfo> m_windows;
};
