#pragma once

#include <QObject>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// Taking a window off the screen for a moment without closing it, and
// bringing it back. A window ordered out is hidden but still counts as open:
// whoever discards windows once they are hidden asks isOrderedOut() first.
// Main thread only.
class WindowOrder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static WindowOrder &shared();
    static WindowOrder *create(QQmlEngine *, QJSEngine *);

    // Hides `window` and marks it as ordered out; nothing for none.
    static void orderOut(QWindow *window);
    // Clears the mark, shows `window` again, raises and activates it.
    static void orderFront(QWindow *window);
    static bool isOrderedOut(const QWindow *window);

    // For views: whether the window is hidden only for a moment.
    Q_INVOKABLE bool orderedOut(QWindow *window) const { return isOrderedOut(window); }

private:
    WindowOrder() = default;
};
