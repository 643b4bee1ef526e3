#pragma once

class QQuickWindow;

// The About window of the app (what AppInfo::showAboutPanel() asks for):
// name, version and build, the maker and the credits with their links. One
// window, made on first request and brought forward by every later one.
// Main thread only.
namespace AboutWindow {

// Answers AboutPanel::showRequested from now on; later calls do nothing.
void install();
// The window, none before the first request.
QQuickWindow *window();

} // namespace AboutWindow
