/*
 * Defers the report of a new window by one event-loop turn: itemChange() queues a call that runs
 * the callback first and then emits the signal, provided the probe and the window both still
 * exist.
 */
#include "WindowAccessor.h"

#include <QPointer>
#include <QQuickWindow>

WindowAccessor::WindowAccessor(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, false);
    setAcceptedMouseButtons(Qt::NoButton);
}

void WindowAccessor::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickItem::itemChange(change, data);
    // Leaving a scene arrives with a null window and is not reported.
    if (change != ItemSceneChange || !data.window)
        return;
    // Reported one turn later, when the window has settled; the probe may be
    // gone by then.
    QPointer<WindowAccessor> self(this);
    QPointer<QQuickWindow> window(data.window);
    QMetaObject::invokeMethod(
        this,
        [self, window] {
            if (!self || !window)
                return;
            if (self->m_onWindow)
                self->m_onWindow(window);
            emit self->windowFound(window);
        },
        Qt::QueuedConnection);
}

#include "moc_WindowAccessor.cpp"
