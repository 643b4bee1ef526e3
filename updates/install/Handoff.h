#pragma once

#include "UpdateSafety.h"

#include <QString>

class AppLauncher;

namespace UpdateInstaller {

// A package handed to the macOS Installer: the kept package folder (under the
// Caches, it outlives the run) and the backup made just before. From the
// handoff on both belong to the update center, which settles them once the
// Installer has ended.
struct InstallerHandoff
{
    QString packageFolder;
    UpdateSafety::Backup backup;
    bool operator==(const InstallerHandoff &) const = default;
};

// "/System/Library/CoreServices/Installer.app" under the system root.
QString installerApp();

// Starts the Installer with the package; true once it runs. It does not wait
// for the installation. Any thread.
bool openInInstaller(const QString &package, AppLauncher &launcher);

} // namespace UpdateInstaller
