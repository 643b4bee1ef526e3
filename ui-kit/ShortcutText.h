#pragma once

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// How a menu shows a command's keys: a standard key's binding (one with a
// letter where there are several) or
// the given sequence, in this system's spelling (Ctrl where the Mac has ⌘).
class ShortcutText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // A QKeySequence::StandardKey number or a sequence text; "" for none.
    Q_INVOKABLE static QString of(const QVariant &shortcut);
    // The quit command's keys, for texts that name them ("Strg+Q"): the
    // platform's binding, Ctrl+Q where it names none.
    static QString quit();
};
