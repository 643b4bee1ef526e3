/*
 * Peeks by clicking the tray icon through two lookups the shell supplies, kept in one
 * function-local static; until they are set, nothing is found and nothing is clicked.
 */
#include "TrayPeek.h"

namespace {
TrayPeek::Lookups &trayPeekLookups()
{
    static TrayPeek::Lookups lookups;
    return lookups;
}
} // namespace

void TrayPeek::setLookups(Lookups lookups) { trayPeekLookups() = std::move(lookups); }

QWindow *TrayPeek::offenesFenster()
{
    const Lookups &l = trayPeekLookups();
    return l.openWindow ? l.openWindow() : nullptr;
}

std::function<void()> TrayPeek::knopf()
{
    const Lookups &l = trayPeekLookups();
    return l.button ? l.button() : std::function<void()>();
}

void TrayPeek::peek()
{
    // An open panel ends the call before the icon is looked up.
    if (offenesFenster())
        return;
    if (const std::function<void()> click = knopf())
        click();
}
