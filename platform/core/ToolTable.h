#pragma once

#include <QString>

// Tools are named by their macOS path. Each resolves to the file at that path
// under the system root when there is one (fixtures place fake tools there),
// else to the Linux tool of the same name where it speaks the same options,
// else to nothing: a missing tool is a tool that failed to start.
namespace ToolTable {

// Executable to run for `macToolPath`, or an empty string when missing.
QString resolve(const QString &macToolPath);

// Resolution against an explicit system root (the helper's --sysroot).
QString resolveIn(const QString &systemRoot, const QString &macToolPath);

// The basenames that may fall back to the Linux tool of the same name.
bool hasLinuxEquivalent(const QString &toolName);

// Tools of the Linux desktop itself (the password prompt, the desktop's file
// and URL handlers), not of the emulated Mac: they come from the real
// system, never from under the system root, and only from its fixed system
// folders.
bool isDesktopTool(const QString &toolName);

// Tools that change the state of the whole machine (services, packages,
// snapshots, caches, privacy grants): on a root of its own only ever the
// root's own copy may run.
bool changesWholeSystem(const QString &toolName);

// The service manager (systemctl): from the real system's fixed folders
// when the system root is "/", else only from those folders under the root,
// where the demo and the tests keep theirs; never from the real machine then.
bool isServiceManager(const QString &toolName);

// Where desktop tools (and, with the root "/", the service manager) are
// looked up: "/" unless a test points it at a tree of fakes; an empty
// string restores "/". Not read from the environment, so
// a run on a demo root still asks the real system.
void setDesktopRoot(const QString &root);
QString desktopRoot();

} // namespace ToolTable
