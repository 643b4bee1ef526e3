#include "WindowOnce.h"

#include "FrameIncubation.h"
#include "WindowOrder.h"

#include <QQmlComponent>
#include <QQmlEngine>

namespace WindowOnce {

QQuickWindow *make(QPointer<QQuickWindow> &slot, QQmlEngine &engine, const QUrl &source,
                   const QVariantMap &properties, Closed closed)
{
    if (!slot) {
        QQmlComponent component(&engine, source);
        if (component.isError()) {
            qWarning("Fenster %s: %s", qPrintable(source.fileName()), qPrintable(component.errorString()));
            return nullptr;
        }
        QObject *made = component.beginCreate(engine.rootContext());
        auto *window = qobject_cast<QQuickWindow *>(made);
        // Without a controller the engine makes an asynchronous Loader's item
        // at once, before the window's first frame. Set before the loaders
        // start, which is when the creation completes.
        if (window && !engine.incubationController())
            engine.setIncubationController(new FrameIncubation(window));
        if (made) {
            component.setInitialProperties(made, properties);
            component.completeCreate();
        }
        if (!window) {
            qWarning("Fenster %s: %s", qPrintable(source.fileName()), qPrintable(component.errorString()));
            delete made;
            return nullptr;
        }
        slot = window;
        if (closed == Closed::keep)
            return slot;
        QObject::connect(window, &QWindow::visibleChanged, window, [window](bool visible) {
            // A window ordered out for a moment comes back; it was not closed.
            if (!visible && !WindowOrder::isOrderedOut(window))
                window->deleteLater();
        });
    }
    return slot;
}

QQuickWindow *show(QPointer<QQuickWindow> &slot, QQmlEngine &engine, const QUrl &source)
{
    if (!make(slot, engine, source))
        return nullptr;
    slot->showNormal();
    slot->raise();
    slot->requestActivate();
    return slot;
}

} // namespace WindowOnce
