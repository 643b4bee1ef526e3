#pragma once

#include <QString>

// Tells the user, in the floating notice, why the desktop did not open or
// show what a button asked for (Workspace::reportFailure): every "Protokoll",
// "Im Finder zeigen", "Papierkorb öffnen" and settings link gets an answer.
namespace WorkspaceNotice {

// Fills the workspace's failure reporter (the shell, once at start).
void install();
// What the notice shows for a failure (the reporter's part, on the GUI thread).
void show(const QString &message);

} // namespace WorkspaceNotice
