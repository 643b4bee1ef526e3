/*
 * Turns a shortcut given as text, standard key number or key sequence into the text a menu shows.
 */
#include "ShortcutText.h"

#include <QKeySequence>

namespace {
// Of several bindings the one with a letter, as the Mac's ⌘W and ⌘Q
// (Ctrl+W rather than Ctrl+F4).
QKeySequence preferred(const QList<QKeySequence> &bindings)
{
    for (const QKeySequence &keys : bindings) {
        // Only the first chord counts; an empty sequence gives 0, which is outside A to Z.
        const int key = keys.isEmpty() ? 0 : keys[0].key();
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return keys;
    }
    // An empty list yields an empty sequence, and so an empty text.
    return bindings.value(0);
}
} // namespace

QString ShortcutText::of(const QVariant &shortcut)
{
    if (!shortcut.isValid() || shortcut.isNull())
        return {};
    QKeySequence keys;
    // Tested before the number, because a QString variant also claims to convert to int.
    if (shortcut.typeId() == QMetaType::QString)
        keys = QKeySequence(shortcut.toString());
    else if (shortcut.canConvert<int>())
        keys = preferred(QKeySequence::keyBindings(QKeySequence::StandardKey(shortcut.toInt())));
    else
        keys = shortcut.value<QKeySequence>();
    return keys.toString(QKeySequence::NativeText);
}

QString ShortcutText::quit()
{
    const QString keys = of(int(QKeySequence::Quit));
    return keys.isEmpty() ? of(QStringLiteral("Ctrl+Q")) : keys;
}

#include "moc_ShortcutText.cpp"
