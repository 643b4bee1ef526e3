#pragma once

class QWindow;
class TrayIcon;

// The two things a quick look at the menu-bar panel needs, found by identity:
// the open panel window and the shown tray icon. A peek opens the panel
// through the icon's own click path when it is closed; an open panel takes
// up a new tile list by itself. Main thread only.
namespace TrayPeek {
// The tray icon of the app registers itself here (null to leave).
void setTray(TrayIcon *tray);
// The visible panel window; null when the panel is closed.
QWindow *offenesFenster();
// The tray icon while it is shown; null without one.
TrayIcon *knopf();
// Opens a closed panel as a click on the icon does; true when the panel is open afterwards.
bool peek();
} // namespace TrayPeek
