/*
 * Lists the windows visible on an X11 screen with owner, bounds and layer, or returns a fixed list
 * set by the caller. X11WindowList opens its own connection for each call, gets the window ids
 * from the root window, sends all per-window requests and then collects the replies in the same
 * order. layerOf() sorts each window into a layer or drops it. A failed connection gives an empty
 * list, and a window whose basic replies are missing is skipped.
 */
#include "WindowList.h"

#include <QMutexLocker>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <xcb/xcb.h>

namespace {

std::atomic<WindowList *> g_currentWindowList{nullptr};

template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template<typename T>
Reply<T> own(T *reply)
{
    // xcb hands out replies as malloc'd memory that the caller must free. A null reply may be
    // wrapped as well, since unique_ptr does not call the deleter for null.
    return Reply<T>(reply, &std::free);
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    // Only an existing atom: one nobody created cannot be on any window.
    auto reply = own(xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

struct Atoms
{
    // Each of these may be XCB_ATOM_NONE if the server does not know the name, so comparisons must
    // rule out that value first.
    xcb_atom_t clientList, pid, type, normal, dialog, dock, desktop;
};

// The layer of a window by its first type; no type counts as normal.
std::optional<int> layerOf(const Atoms &a, const xcb_get_property_reply_t *typeReply, bool overrideRedirect)
{
    // Tested before the type, so an override-redirect window of type dock gets 101 and not 20.
    if (overrideRedirect)
        return 101;
    // A window without the property yields a reply of format 0, which ends here too. At least 4
    // bytes are needed to read one atom.
    if (!typeReply || typeReply->format != 32 || xcb_get_property_value_length(typeReply) < 4)
        return 0;
    const xcb_atom_t first = *static_cast<const xcb_atom_t *>(xcb_get_property_value(typeReply));
    // Must precede the comparisons below: an unknown atom in a is also NONE and would match, for
    // instance as desktop, and hide the window.
    if (first == XCB_ATOM_NONE)
        return 0;
    if (first == a.desktop)
        return std::nullopt;
    if (first == a.normal || first == a.dialog)
        return 0;
    if (first == a.dock)
        return 20;
    return 3;
}

} // namespace

WindowList &WindowList::current()
{
    if (WindowList *l = g_currentWindowList.load())
        return *l;
    static X11WindowList x11;
    return x11;
}

void WindowList::setCurrent(WindowList *list) { g_currentWindowList.store(list); }

X11WindowList::X11WindowList(const QByteArray &display)
    : m_display(display)
{
}

QList<WindowInfo> X11WindowList::onScreenWindows() const
{
    QList<WindowInfo> out;
    int screenNumber = 0;
    // xcb_connect() returns an object even on failure, so the error is asked for separately and
    // the object is still released on every return. An empty m_display passes null, which makes
    // xcb use the DISPLAY variable.
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(m_display.isEmpty() ? nullptr : m_display.constData(), &screenNumber), &xcb_disconnect);
    xcb_connection_t *c = connection.get();
    if (xcb_connection_has_error(c))
        return out;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Moves on to the screen that the display name selected; xcb_connect() filled in screenNumber.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return out;
    const xcb_window_t root = screens.data->root;

    const Atoms a{atom(c, "_NET_CLIENT_LIST"), atom(c, "_NET_WM_PID"), atom(c, "_NET_WM_WINDOW_TYPE"),
                  atom(c, "_NET_WM_WINDOW_TYPE_NORMAL"), atom(c, "_NET_WM_WINDOW_TYPE_DIALOG"),
                  atom(c, "_NET_WM_WINDOW_TYPE_DOCK"), atom(c, "_NET_WM_WINDOW_TYPE_DESKTOP")};

    std::vector<xcb_window_t> windows;
    if (a.clientList != XCB_ATOM_NONE) {
        auto list = own(xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, a.clientList, XCB_ATOM_WINDOW, 0, 1 << 16), nullptr));
        if (list && list->format == 32 && list->type == XCB_ATOM_WINDOW) {
            const auto *ids = static_cast<const xcb_window_t *>(xcb_get_property_value(list.get()));
            // The length is in bytes and an id takes 4, so 12 bytes are three windows.
            windows.assign(ids, ids + xcb_get_property_value_length(list.get()) / 4);
        }
    }
    if (windows.empty()) {
        // No window manager: the top-level windows are the clients.
        auto tree = own(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
        if (tree) {
            const xcb_window_t *ids = xcb_query_tree_children(tree.get());
            windows.assign(ids, ids + xcb_query_tree_children_length(tree.get()));
        }
    }

    struct Pending
    {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
        xcb_get_property_cookie_t pid;
        xcb_get_property_cookie_t type;
    };
    // All requests first, then the replies: one round trip for the whole list.
    std::vector<Pending> pending;
    pending.reserve(windows.size());
    // Position (0, 0) of the window is translated to the root, because geometry is relative to the
    // parent. A client at (2, 30) in a frame at (100, 100) gives (102, 130).
    for (xcb_window_t w : windows)
        pending.push_back({xcb_get_window_attributes(c, w), xcb_get_geometry(c, w), xcb_translate_coordinates(c, w, root, 0, 0),
                           xcb_get_property(c, 0, w, a.pid, XCB_ATOM_CARDINAL, 0, 1),
                           xcb_get_property(c, 0, w, a.type, XCB_ATOM_ATOM, 0, 8)});
    for (size_t i = 0; i < windows.size(); ++i) {
        const Pending &p = pending[i];
        auto attributes = own(xcb_get_window_attributes_reply(c, p.attributes, nullptr));
        auto geometry = own(xcb_get_geometry_reply(c, p.geometry, nullptr));
        auto origin = own(xcb_translate_coordinates_reply(c, p.origin, nullptr));
        auto pid = own(xcb_get_property_reply(c, p.pid, nullptr));
        auto type = own(xcb_get_property_reply(c, p.type, nullptr));
        // A window can vanish between the list and its requests, which leaves null replies.
        // Viewable also requires mapped ancestors, so a window in an unmapped frame is left out.
        if (!attributes || !geometry || !origin || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        const auto layer = layerOf(a, type.get(), attributes->override_redirect);
        if (!layer)
            continue;
        WindowInfo info;
        info.id = windows[i];
        info.layer = *layer;
        info.bounds = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        // The owner is optional: without a usable property ownerPid keeps its default and the
        // window is still listed.
        if (pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) >= 4)
            info.ownerPid = *static_cast<const quint32 *>(xcb_get_property_value(pid.get()));
        out << info;
    }
    return out;
}

QList<WindowInfo> FixedWindowList::onScreenWindows() const
{
    // The list is copied under the lock, so the caller can go through its copy while setWindows()
    // replaces the original.
    QMutexLocker lock(&m_lock);
    return m_windows;
}

void FixedWindowList::setWindows(const QList<WindowInfo> &windows)
{
    QMutexLocker lock(&m_lock);
    m_windows = windows;
}
