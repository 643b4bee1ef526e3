#include "GlobalHotkeys.h"

#include <QHash>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace {

constexpr quint32 kNumLockKeysym = 0xff7f;
constexpr quint16 kRelevant = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

// The first key code that produces `keysym` on this keyboard, 0 for none.
xcb_keycode_t keycodeOf(xcb_key_symbols_t *syms, quint32 keysym)
{
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(syms, keysym);
    const xcb_keycode_t first = codes ? codes[0] : 0;
    std::free(codes);
    return first == XCB_NO_SYMBOL ? 0 : first;
}

// The modifier bit NumLock sits on; 0 when the keyboard has none.
quint16 numLockMask(xcb_connection_t *c, xcb_key_symbols_t *syms)
{
    const xcb_keycode_t numLock = keycodeOf(syms, kNumLockKeysym);
    if (!numLock)
        return 0;
    xcb_get_modifier_mapping_reply_t *reply =
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
    if (!reply)
        return 0;
    quint16 mask = 0;
    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(reply);
    const int perModifier = reply->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8 && !mask; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            if (codes[modifier * perModifier + i] == numLock) {
                mask = quint16(1u << modifier);
                break;
            }
        }
    }
    std::free(reply);
    return mask;
}

} // namespace

struct X11Hotkeys::Connection
{
    xcb_connection_t *c = nullptr;
    xcb_window_t root = 0;
    xcb_key_symbols_t *syms = nullptr;
    quint16 numLock = 0;
    QSocketNotifier *notifier = nullptr;
    // Per active id: its key code and the X modifiers it was grabbed with.
    QHash<quint32, std::pair<xcb_keycode_t, quint16>> grabbed;

    // The lock states a press may arrive in; a grab covers each of them.
    QList<quint16> variants() const
    {
        QList<quint16> out{0, XCB_MOD_MASK_LOCK};
        if (numLock)
            out << numLock << quint16(numLock | XCB_MOD_MASK_LOCK);
        return out;
    }

    // Waits until the server has handled what was sent, so another client's
    // next grab sees the keys released (a flush only hands them over).
    void sync() const
    {
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
};

X11Hotkeys::X11Hotkeys(const QByteArray &display, QObject *parent)
    : GlobalHotkeys(parent)
    , d(std::make_unique<Connection>())
{
    const QByteArray name = display.isEmpty() ? qgetenv("DISPLAY") : display;
    if (name.isEmpty())
        return;
    int screenNumber = 0;
    d->c = xcb_connect(name.constData(), &screenNumber);
    if (xcb_connection_has_error(d->c)) {
        xcb_disconnect(d->c);
        d->c = nullptr;
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(d->c));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    d->root = it.data->root;
    d->syms = xcb_key_symbols_alloc(d->c);
    d->numLock = numLockMask(d->c, d->syms);
    d->notifier = new QSocketNotifier(xcb_get_file_descriptor(d->c), QSocketNotifier::Read, this);
    connect(d->notifier, &QSocketNotifier::activated, this, [this] { readEvents(); });
}

X11Hotkeys::~X11Hotkeys() { disconnectDisplay(); }

void X11Hotkeys::disconnectDisplay()
{
    if (!d->c)
        return;
    delete d->notifier;
    d->notifier = nullptr;
    xcb_key_symbols_free(d->syms);
    d->syms = nullptr;
    xcb_disconnect(d->c);
    d->c = nullptr;
    d->grabbed.clear();
}

bool X11Hotkeys::isAvailable() const { return d->c != nullptr; }

std::optional<quint32> X11Hotkeys::baseKeysym(quint32 nativeScanCode) const
{
    if (!d->c || nativeScanCode < 8 || nativeScanCode > 255)
        return std::nullopt;
    const xcb_keysym_t sym = xcb_key_symbols_get_keysym(d->syms, xcb_keycode_t(nativeScanCode), 0);
    if (sym == XCB_NO_SYMBOL)
        return std::nullopt;
    return sym;
}

GlobalHotkeys::Grab X11Hotkeys::grab(quint32 id, Key key)
{
    const std::optional<quint32> sym = keysym(key.keyCode);
    const xcb_keycode_t code = sym ? keycodeOf(d->syms, *sym) : 0;
    if (!code)
        return Grab::refused;
    const quint16 modifiers = xModifiers(key.modifiers);
    QList<xcb_void_cookie_t> cookies;
    for (quint16 lock : d->variants()) {
        cookies << xcb_grab_key_checked(d->c, 1, d->root, modifiers | lock, code, XCB_GRAB_MODE_ASYNC,
                                        XCB_GRAB_MODE_ASYNC);
    }
    bool refused = false;
    for (const xcb_void_cookie_t &cookie : cookies) {
        // BadAccess: another client holds the key in this lock state.
        if (xcb_generic_error_t *error = xcb_request_check(d->c, cookie)) {
            refused = true;
            std::free(error);
        }
    }
    if (refused) {
        // Releases only our own grabs of the key; the other client keeps its.
        for (quint16 lock : d->variants())
            xcb_ungrab_key(d->c, code, d->root, modifiers | lock);
        d->sync();
    } else {
        d->grabbed.insert(id, {code, modifiers});
    }
    // Checking the replies may have queued events the notifier never sees.
    QTimer::singleShot(0, this, [this] { readEvents(); });
    return refused ? Grab::refused : Grab::active;
}

void X11Hotkeys::ungrab(quint32 id)
{
    if (!d->c || !d->grabbed.contains(id))
        return;
    const auto [code, modifiers] = d->grabbed.take(id);
    for (quint16 lock : d->variants())
        xcb_ungrab_key(d->c, code, d->root, modifiers | lock);
    d->sync();
}

void X11Hotkeys::readEvents()
{
    if (!d->c)
        return;
    while (xcb_generic_event_t *event = xcb_poll_for_event(d->c)) {
        nativeEventFilter(QByteArrayLiteral("xcb_generic_event_t"), event, nullptr);
        std::free(event);
    }
    // A display that went away would keep the descriptor readable for ever.
    if (xcb_connection_has_error(d->c))
        disconnectDisplay();
}

bool X11Hotkeys::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || !d->c)
        return false;
    const auto *event = static_cast<xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
        return false;
    const auto *press = static_cast<const xcb_key_press_event_t *>(message);
    const quint16 held = press->state & kRelevant;
    for (auto it = d->grabbed.cbegin(); it != d->grabbed.cend(); ++it) {
        if (it.value().first == press->detail && it.value().second == held) {
            fire(it.key());
            return true;
        }
    }
    return false;
}
