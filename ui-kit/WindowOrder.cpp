/*
 * Hides and re-shows windows, keeping the difference between hidden for a moment and closed as a
 * dynamic property on the window itself, so no list of windows has to be kept.
 */
#include "WindowOrder.h"

#include <QJSEngine>

namespace {
const char *const kOrderedOut = "quorvelOrderedOut";
}

WindowOrder &WindowOrder::shared()
{
    static WindowOrder *order = new WindowOrder;
    return *order;
}

WindowOrder *WindowOrder::create(QQmlEngine *, QJSEngine *)
{
    // Without this the QML engine would take ownership of the shared object and delete it with
    // itself.
    QJSEngine::setObjectOwnership(&shared(), QJSEngine::CppOwnership);
    return &shared();
}

void WindowOrder::orderOut(QWindow *window)
{
    if (!window)
        return;
    // Marked before hiding: listeners of the visibility change see the mark.
    window->setProperty(kOrderedOut, true);
    window->hide();
}

void WindowOrder::orderFront(QWindow *window)
{
    if (!window)
        return;
    window->setProperty(kOrderedOut, false);
    window->show();
    window->raise();
    window->requestActivate();
}

bool WindowOrder::isOrderedOut(const QWindow *window)
{
    return window && window->property(kOrderedOut).toBool();
}

#include "moc_WindowOrder.cpp"
