/*
 * Hands a package to the macOS Installer through the given launcher; the result tells only whether
 * the Installer started, not how the installation ends.
 */
#include "Handoff.h"

#include "AppLauncher.h"
#include "Paths.h"

namespace UpdateInstaller {

QString installerApp() { return Paths::system(QStringLiteral("/System/Library/CoreServices/Installer.app")); }

bool openInInstaller(const QString &package, AppLauncher &launcher)
{
    const AppLauncher::Result started = launcher.openApplication(installerApp(), {package});
    if (!started.ok())
        qWarning("UpdateInstaller: the Installer did not start: %s", qUtf8Printable(started.error));
    return started.ok();
}

} // namespace UpdateInstaller
