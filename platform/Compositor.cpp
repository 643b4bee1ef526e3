/*
 * Decides whether window transparency is composited by asking up to three sources in turn: the
 * fixed test value, Qt's platform name and, on xcb alone, the X server. The owner of the
 * compositor selection is queried afresh each time, while the selection's atom is kept in function
 * statics without a lock, so calls must stay on one thread.
 */
#include "Compositor.h"

#include <QByteArray>
#include <QGuiApplication>
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

std::optional<bool> g_fixed;

// The screen of a display name such as ":1.2" (what follows the last dot
// after the colon); 0 when it names none.
int screenOf(const QByteArray &display)
{
    const qsizetype colon = display.lastIndexOf(':');
    const qsizetype dot = display.lastIndexOf('.');
    // A dot before the colon belongs to the host name: "my.host:1" has its last dot at 2 and its
    // colon at 7, so the screen is 0.
    if (colon < 0 || dot < colon)
        return 0;
    bool ok = false;
    const int screen = display.mid(dot + 1).toInt(&ok);
    return ok && screen >= 0 ? screen : 0;
}

// The selection's atom, asked for once per connection (it never changes).
xcb_atom_t selectionAtom(xcb_connection_t *c)
{
    static xcb_connection_t *askedOn = nullptr;
    static xcb_atom_t atom = XCB_NONE;
    if (askedOn == c)
        return atom;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screenOf(qgetenv("DISPLAY")));
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(name.size()), name.constData()), nullptr);
    atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    askedOn = c;
    return atom;
}

bool ownedOnX11()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    // Without a usable X connection the answer matches that of the other platforms.
    if (!c || xcb_connection_has_error(c))
        return true;
    const xcb_atom_t atom = selectionAtom(c);
    if (atom == XCB_NONE)
        return false;
    xcb_get_selection_owner_reply_t *reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom), nullptr);
    // A missing reply counts as no owner.
    const bool owned = reply && reply->owner != XCB_NONE;
    std::free(reply);
    return owned;
}

} // namespace

namespace Compositor {

bool isRunning()
{
    if (g_fixed)
        return *g_fixed;
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    return ownedOnX11();
}

void setRunningForTesting(std::optional<bool> running) { g_fixed = running; }

} // namespace Compositor
