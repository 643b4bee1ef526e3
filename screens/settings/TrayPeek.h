#pragma once

#include <functional>

class QWindow;

// A look at the tray panel after the developer tiles changed, so the new
// arrangement is seen at once. The shell tells where the panel and the tray
// icon are; without it there is no panel and no icon. Main thread only.
namespace TrayPeek {

struct Lookups
{
    // The tray panel's window while it is on screen, else nullptr.
    std::function<QWindow *()> openWindow;
    // A click on the tray icon while it is shown; empty without one.
    std::function<std::function<void()>()> button;
};
void setLookups(Lookups lookups);

QWindow *offenesFenster();
std::function<void()> knopf();

// Opens the closed panel through its icon. An open panel follows the stored
// tiles by itself; without an icon nothing happens.
void peek();

} // namespace TrayPeek
