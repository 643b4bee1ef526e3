#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>

#include <memory>
#include <optional>

class QKeyEvent;

// System-wide hot keys in the Mac's terms: a virtual key code and a Carbon
// modifier mask. Each registered key carries an id; a press of it is reported
// as pressed(id). A key the system refuses (another client holds it) is
// skipped but remembered in refused(). fire() reports a press of a registered
// id, so tests can drive the path without a keyboard. GUI thread only.
class GlobalHotkeys : public QObject
{
    Q_OBJECT

public:
    // Carbon modifier bits.
    static constexpr quint32 cmdKey = 0x0100;
    static constexpr quint32 shiftKey = 0x0200;
    static constexpr quint32 optionKey = 0x0800;
    static constexpr quint32 controlKey = 0x1000;

    struct Key
    {
        quint32 keyCode = 0;   // Mac virtual key code
        quint32 modifiers = 0; // Carbon mask
        bool operator==(const Key &) const = default;
    };
    enum class Grab { active, refused, unavailable };

    // False when there is no display to register keys with.
    virtual bool isAvailable() const = 0;

    // Registers `key` under `id` (an id already in use is replaced). A key
    // without control, option, shift or command is refused.
    Grab add(quint32 id, Key key);
    // Drops every key, the refused ones included.
    void removeAll();

    QList<quint32> active() const { return m_active.keys(); }
    QList<quint32> refused() const { return m_refused.keys(); }
    std::optional<Key> key(quint32 id) const;

    // Reports a press of an active id; false for any other id.
    bool fire(quint32 id);

    // The hot keys of the desktop unless a test replaced them.
    static GlobalHotkeys &current();
    // Replaces them (not owned); nullptr restores the desktop's.
    static void setCurrent(GlobalHotkeys *hotkeys);

    // The X keysym of a Mac virtual key code; nothing for a code the table lacks.
    static std::optional<quint32> keysym(quint32 keyCode);
    // The Mac virtual key code of an X keysym (letters in either case).
    static std::optional<quint32> keyCode(quint32 keysym);
    // Control, option, shift and command as Control, Mod1, Shift and Mod4.
    static quint16 xModifiers(quint32 carbonModifiers);

    // The keysym a key of this display gives without modifiers (the "1" of
    // "!"); nothing where the display does not know the key.
    virtual std::optional<quint32> baseKeysym(quint32 nativeScanCode) const
    {
        Q_UNUSED(nativeScanCode);
        return std::nullopt;
    }
    // The keysym of a pressed key, unshifted where the display tells: on X11
    // from the desktop's key map, else from the event's own key; nothing for
    // a key without one.
    static std::optional<quint32> pressedKeysym(const QKeyEvent &event);

signals:
    void pressed(quint32 id);

protected:
    explicit GlobalHotkeys(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
    // Takes the key system-wide; ungrab() is only called for active ids.
    virtual Grab grab(quint32 id, Key key) = 0;
    virtual void ungrab(quint32 id) = 0;

private:
    QMap<quint32, Key> m_active;
    QMap<quint32, Key> m_refused;
};

// X11 through its own xcb connection to the display (DISPLAY by default),
// independent of the platform Qt itself runs on: one checked passive grab on
// the root window per NumLock/CapsLock variant. Events of that connection are
// read through a socket notifier on its descriptor and handed to the native
// event filter as "xcb_generic_event_t". Without an X display (pure Wayland,
// no DISPLAY, refused connection) every key is "not available".
class X11Hotkeys : public GlobalHotkeys, public QAbstractNativeEventFilter
{
public:
    explicit X11Hotkeys(const QByteArray &display = {}, QObject *parent = nullptr);
    ~X11Hotkeys() override;

    bool isAvailable() const override;
    std::optional<quint32> baseKeysym(quint32 nativeScanCode) const override;
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

protected:
    Grab grab(quint32 id, Key key) override;
    void ungrab(quint32 id) override;

private:
    void readEvents();
    void disconnectDisplay();

    struct Connection;
    std::unique_ptr<Connection> d;
};

// Test double: takes every key except those in `taken`; `available` false
// answers like a desktop without X.
class RecordingHotkeys : public GlobalHotkeys
{
public:
    bool isAvailable() const override { return available; }

    bool available = true;
    QList<Key> taken;

protected:
    Grab grab(quint32 id, Key key) override;
    void ungrab(quint32) override {}
};
