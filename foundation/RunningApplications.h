#pragma once

#include "AppLauncher.h"
#include "RunningApps.h"

#include <QList>
#include <QString>

// The app's one list of running applications and its one application
// launcher: the platform's process list (/proc) and launcher, with bundles
// named from their Info.plist, or the stand-ins a test put in their place.
// Listing blocks briefly while it reads /proc: any thread.
namespace RunningApplications {

using Process = RunningApp;

// The running applications (a test may have replaced them).
RunningApps &shared();
// The application launcher (a test may have replaced it).
AppLauncher &launcher();
// Replace them (not owned); nullptr restores the process list and launcher.
void setShared(RunningApps *apps);
void setLauncher(AppLauncher *launcher);

// What a bundle's Info.plist says: identifier, display name (CFBundleDisplayName,
// CFBundleName, else the bundle's name) and executable.
BundleFacts readBundle(const QString &bundlePath);

// Every process of the current user whose program can be read, in process
// id order; shared().processes().
QList<Process> processes();
// Only those that are applications.
QList<Process> applications();

// The bundle around a program path ("…/X.app"), or empty.
QString bundleOf(const QString &executablePath);

} // namespace RunningApplications
