#pragma once

#include "AppLocation.h"
#include "AppRecords.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

// Finds the applications the user installed: /Applications and
// ~/Applications (three levels), plus every application bundle Spotlight
// knows, each kept only where user-installed applications live.
namespace AppScanner {

// The installed applications sorted by name (numeric, case-insensitive, in
// the current locale). Leaves out this application itself and, unless
// `includeAppleApps`, identifiers starting with "com.apple." (with it: only
// those with a team or Safari web applications). Never fails: unreadable
// places and a missing, failing or slow (20 s) mdfind add nothing. Blocks;
// any thread but the GUI thread.
QList<InstalledApp> scan(bool includeAppleApps);

// scan() on a worker thread.
QFuture<QList<InstalledApp>> scanAsync(bool includeAppleApps);

// Bundles named "*.app" (exact case) up to `maxDepth` levels below `root`,
// skipping hidden items and the insides of packages; in the order found.
QStringList appBundles(const QString &root, int maxDepth);

// What Spotlight lists as application bundles; empty when mdfind is missing,
// fails or times out.
QStringList spotlightAppBundles();

// The name order of the scan, for lists that merge in more entries.
void sortByName(QList<InstalledApp> &apps);

} // namespace AppScanner
