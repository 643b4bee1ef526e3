/*
 * Keeps the register of hot keys and translates between Mac key codes, X keysyms and Qt key
 * events. add() files each id as active or refused by what the subclass's grab() answers, and a
 * press comes back through fire(), which emits the signal for active ids only. An id is never in
 * both maps, because add() clears it from both before filing it again. The instance that current()
 * picks also supplies the key map for pressedKeysym().
 */
#include "GlobalHotkeys.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <xcb/xcb.h>

namespace {

// Not owned: whoever sets a replacement must reset this to nullptr before destroying it, or
// current() would return a dead object.
GlobalHotkeys *g_currentGlobalHotkeys = nullptr;

// The table is searched in both directions and the first match wins, so a code or keysym entered
// twice would resolve to the earlier row.
struct KeyRow
{
    quint32 keyCode; // Mac virtual key code
    quint32 keysym;
};

// The Mac's virtual key codes (US layout positions) and the X keysyms of the
// same keys. Letters and printable keys are their Latin-1 keysyms.
constexpr KeyRow kKeys[] = {
    {0x00, 'a'}, {0x01, 's'}, {0x02, 'd'}, {0x03, 'f'}, {0x04, 'h'}, {0x05, 'g'}, {0x06, 'z'}, {0x07, 'x'},
    {0x08, 'c'}, {0x09, 'v'}, {0x0A, '<'}, {0x0B, 'b'}, {0x0C, 'q'}, {0x0D, 'w'}, {0x0E, 'e'}, {0x0F, 'r'},
    {0x10, 'y'}, {0x11, 't'}, {0x12, '1'}, {0x13, '2'}, {0x14, '3'}, {0x15, '4'}, {0x16, '6'}, {0x17, '5'},
    {0x18, '='}, {0x19, '9'}, {0x1A, '7'}, {0x1B, '-'}, {0x1C, '8'}, {0x1D, '0'}, {0x1E, ']'}, {0x1F, 'o'},
    {0x20, 'u'}, {0x21, '['}, {0x22, 'i'}, {0x23, 'p'}, {0x25, 'l'}, {0x26, 'j'}, {0x27, '\''}, {0x28, 'k'},
    {0x29, ';'}, {0x2A, '\\'}, {0x2B, ','}, {0x2C, '/'}, {0x2D, 'n'}, {0x2E, 'm'}, {0x2F, '.'}, {0x31, ' '},
    {0x32, '`'},
    {0x24, 0xff0d}, // Return
    {0x30, 0xff09}, // Tab
    {0x33, 0xff08}, // Delete: BackSpace
    {0x35, 0xff1b}, // Escape
    {0x72, 0xff6a}, // Help
    {0x73, 0xff50}, // Home
    {0x74, 0xff55}, // Page Up: Prior
    {0x75, 0xffff}, // Forward Delete: Delete
    {0x77, 0xff57}, // End
    {0x79, 0xff56}, // Page Down: Next
    {0x7B, 0xff51}, // Left
    {0x7C, 0xff53}, // Right
    {0x7D, 0xff54}, // Down
    {0x7E, 0xff52}, // Up
    {0x41, 0xffae}, // KP_Decimal
    {0x43, 0xffaa}, // KP_Multiply
    {0x45, 0xffab}, // KP_Add
    {0x4B, 0xffaf}, // KP_Divide
    {0x4C, 0xff8d}, // KP_Enter
    {0x4E, 0xffad}, // KP_Subtract
    {0x51, 0xffbd}, // KP_Equal
    {0x52, 0xffb0}, {0x53, 0xffb1}, {0x54, 0xffb2}, {0x55, 0xffb3}, {0x56, 0xffb4}, // KP_0 … KP_4
    {0x57, 0xffb5}, {0x58, 0xffb6}, {0x59, 0xffb7}, {0x5B, 0xffb8}, {0x5C, 0xffb9}, // KP_5 … KP_9
    // F1 … F20 are 0xffbe + n - 1.
    {0x7A, 0xffbe}, {0x78, 0xffbf}, {0x63, 0xffc0}, {0x76, 0xffc1}, {0x60, 0xffc2}, {0x61, 0xffc3},
    {0x62, 0xffc4}, {0x64, 0xffc5}, {0x65, 0xffc6}, {0x6D, 0xffc7}, {0x67, 0xffc8}, {0x6F, 0xffc9},
    {0x69, 0xffca}, {0x6B, 0xffcb}, {0x71, 0xffcc}, {0x6A, 0xffcd}, {0x40, 0xffce}, {0x4F, 0xffcf},
    {0x50, 0xffd0}, {0x5A, 0xffd1},
};

} // namespace

GlobalHotkeys::Grab GlobalHotkeys::add(quint32 id, Key key)
{
    // The old key is released before the new one is taken, because X11Hotkeys remembers one grab
    // per id and a second would overwrite the record needed to release the first. If the new key
    // is then refused, the old one does not come back.
    if (m_active.contains(id)) {
        ungrab(id);
        m_active.remove(id);
    }
    m_refused.remove(id);
    // A key without a modifier would be taken from every program on the desktop.
    constexpr quint32 anyModifier = cmdKey | shiftKey | optionKey | controlKey;
    // The modifier check comes first, so a bare key is refused even without a display. The mask is
    // 0x1b00: command with shift, 0x0300, passes, while 0 does not.
    const Grab result = !(key.modifiers & anyModifier) ? Grab::refused
                        : isAvailable()                 ? grab(id, key)
                                                        : Grab::unavailable;
    // An unavailable key is filed under m_refused too; only the return value tells the two cases
    // apart.
    if (result == Grab::active)
        m_active.insert(id, key);
    else
        m_refused.insert(id, key);
    return result;
}

void GlobalHotkeys::removeAll()
{
    for (quint32 id : m_active.keys())
        ungrab(id);
    m_active.clear();
    m_refused.clear();
}

std::optional<GlobalHotkeys::Key> GlobalHotkeys::key(quint32 id) const
{
    // Refused ids are answered as well, so a result does not mean that the key is held.
    if (m_active.contains(id))
        return m_active.value(id);
    if (m_refused.contains(id))
        return m_refused.value(id);
    return std::nullopt;
}

bool GlobalHotkeys::fire(quint32 id)
{
    if (!m_active.contains(id))
        return false;
    emit pressed(id);
    return true;
}

GlobalHotkeys &GlobalHotkeys::current()
{
    if (g_currentGlobalHotkeys)
        return *g_currentGlobalHotkeys;
    // Built on the first call that finds no replacement, which is when the display connection is
    // opened. A test that sets its replacement beforehand never opens one here.
    static X11Hotkeys *desktop = new X11Hotkeys;
    return *desktop;
}

void GlobalHotkeys::setCurrent(GlobalHotkeys *hotkeys) { g_currentGlobalHotkeys = hotkeys; }

std::optional<quint32> GlobalHotkeys::keysym(quint32 keyCode)
{
    for (const KeyRow &row : kKeys) {
        if (row.keyCode == keyCode)
            return row.keysym;
    }
    return std::nullopt;
}

std::optional<quint32> GlobalHotkeys::keyCode(quint32 keysym)
{
    // The table holds letters in lower case only: 'A' (0x41) becomes 'a' (0x61) and finds key code
    // 0x00.
    if (keysym >= 'A' && keysym <= 'Z')
        keysym += 'a' - 'A';
    for (const KeyRow &row : kKeys) {
        if (row.keysym == keysym)
            return row.keyCode;
    }
    return std::nullopt;
}

quint16 GlobalHotkeys::xModifiers(quint32 carbonModifiers)
{
    // Bits outside the four known modifiers are dropped. Command with option, 0x0900, gives Mod4
    // and Mod1, 0x40 | 0x08 = 0x48.
    quint16 mask = 0;
    if (carbonModifiers & controlKey)
        mask |= XCB_MOD_MASK_CONTROL;
    if (carbonModifiers & optionKey)
        mask |= XCB_MOD_MASK_1;
    if (carbonModifiers & shiftKey)
        mask |= XCB_MOD_MASK_SHIFT;
    if (carbonModifiers & cmdKey)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

std::optional<quint32> GlobalHotkeys::pressedKeysym(const QKeyEvent &event)
{
    // Qt's own keysym carries the shift level; the desktop's map has the key itself.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && event.nativeScanCode()) {
        // Shift with the "1" key would otherwise give "!", which has no row in the table. A
        // replacement that keeps the default baseKeysym() answers nothing, and the event's own key
        // is used below.
        if (const std::optional<quint32> sym = current().baseKeysym(event.nativeScanCode()))
            return sym;
    }
    if (event.nativeVirtualKey())
        return event.nativeVirtualKey();
    // Without a native key (an offscreen window): Qt's key, letters in lower case.
    const int key = event.key();
    // Qt names letter keys by their capitals, so Key_A (0x41) becomes 0x61 to match the table.
    if (key >= 0x20 && key <= 0xff)
        return QChar(key).toLower().unicode();
    // Both ranges run without gaps: F5 gives 0xffbe + 4 = 0xffc2, the keysym listed for key code
    // 0x60.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F20)
        return 0xffbeu + quint32(key - Qt::Key_F1);
    static const QList<std::pair<int, quint32>> special{
        {Qt::Key_Return, 0xff0d}, {Qt::Key_Enter, 0xff8d}, {Qt::Key_Tab, 0xff09},  {Qt::Key_Backspace, 0xff08},
        {Qt::Key_Escape, 0xff1b}, {Qt::Key_Delete, 0xffff}, {Qt::Key_Home, 0xff50}, {Qt::Key_End, 0xff57},
        {Qt::Key_PageUp, 0xff55}, {Qt::Key_PageDown, 0xff56}, {Qt::Key_Left, 0xff51}, {Qt::Key_Right, 0xff53},
        {Qt::Key_Up, 0xff52},     {Qt::Key_Down, 0xff54},     {Qt::Key_Help, 0xff6a},
    };
    for (const auto &[qtKey, sym] : special) {
        if (qtKey == key)
            return sym;
    }
    return std::nullopt;
}

GlobalHotkeys::Grab RecordingHotkeys::grab(quint32, Key key)
{
    // The comparison covers key code and modifiers together, so the same key with another modifier
    // is still granted.
    return taken.contains(key) ? Grab::refused : Grab::active;
}

#include "moc_GlobalHotkeys.cpp"
