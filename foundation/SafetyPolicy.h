#pragma once

#include "AppRecords.h"

#include <QString>

#include <optional>

// Whether the uninstaller may remove a path. None means allowed; otherwise a
// short German reason. Judges the path as given and also where it really leads
// (links followed, other mount paths), so a link cannot carry a removal into a
// system folder or another user's home.
namespace SafetyPolicy {

// The path rule. `allowAppleName`: the last component may carry an Apple
// identifier. `allowPackageTopLevel`: a non-standard folder directly below
// /Library or /usr/local may go (an installer package's own folder).
std::optional<QString> violation(const QString &path, bool allowAppleName, bool allowPackageTopLevel);

// A folder of the system or of many apps: ~/Library and /Library, their
// standard folders (Application Support, Caches, Preferences, Logs,
// LaunchAgents, Containers, Group Containers, WebKit, HTTPStorages …) and
// their children that the system or other apps share (Logs/DiagnosticReports,
// Preferences/ByHost, Application Support/CrashReporter …), the folders of
// the path rule's roots, and whatever that rule refuses. Empty or not, such a
// folder stays: a removal's walk up through the parents it emptied stops there.
bool isSharedFolder(const QString &path);

// The rule for one leftover of one application.
std::optional<QString> violation(const Leftover &leftover, const InstalledApp &app);

} // namespace SafetyPolicy
