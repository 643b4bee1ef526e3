#pragma once

// Walks a window's Tab chain the way a user does and tells whether the
// focused control shows the kit's focus ring.
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace FocusWalk {

// The kit's ring: an item with `shown` and `hasFocus`, inside `control`.
inline QQuickItem *ringOf(QQuickItem *control)
{
    QList<QQuickItem *> pending{control};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (item != control && item->property("shown").isValid() && item->property("hasFocus").isValid())
            return item;
        pending << item->childItems();
    }
    return nullptr;
}

inline bool showsRing(QQuickItem *control)
{
    QQuickItem *ring = ringOf(control);
    return ring && ring->isVisible() && ring->property("shown").toBool();
}

inline QString nameOf(QQuickItem *item)
{
    if (!item)
        return QStringLiteral("<none>");
    return item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className()) : item->objectName();
}

// Tab pressed until the focus comes back to the first control it reached.
// Each stop: the focused item and whether its ring showed then.
struct Stop
{
    QQuickItem *item;
    bool ring;
};
inline QList<Stop> tabCycle(QQuickWindow *window, int atMost = 80)
{
    QList<Stop> stops;
    for (int i = 0; i < atMost; ++i) {
        QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem *focused = window->activeFocusItem();
        if (!stops.isEmpty() && focused == stops.constFirst().item)
            break;
        stops << Stop{focused, focused && showsRing(focused)};
    }
    return stops;
}

} // namespace FocusWalk
