/*
 * Holds the tray icon weakly, so a destroyed one reads as null, and looks up its panel afresh on
 * each call.
 */
#include "TrayPeek.h"

#include "TrayIcon.h"

#include <QPointer>

namespace {
QPointer<TrayIcon> &registered()
{
    static QPointer<TrayIcon> tray;
    return tray;
}
} // namespace

namespace TrayPeek {

void setTray(TrayIcon *tray) { registered() = tray; }

QWindow *offenesFenster()
{
    TrayIcon *tray = registered();
    QQuickWindow *panel = tray ? tray->panel() : nullptr;
    return panel && panel->isVisible() ? panel : nullptr;
}

TrayIcon *knopf()
{
    TrayIcon *tray = registered();
    return tray && tray->isShown() ? tray : nullptr;
}

bool peek()
{
    if (offenesFenster())
        return true;
    TrayIcon *button = knopf();
    if (!button)
        return false;
    button->click();
    // Looked up again because a click whose panel cannot be made opens the main window instead.
    return offenesFenster() != nullptr;
}

} // namespace TrayPeek
