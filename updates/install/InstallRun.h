#pragma once

#include "Handoff.h"
#include "InstallStep.h"
#include "SwapIn.h"
#include "UpdateInfo.h"

#include <QFuture>
#include <QString>

#include <optional>

namespace UpdateInstaller {

// The one result of an install run.
struct Outcome
{
    enum class Kind { installed, openedInstaller, failed };
    Kind kind = Kind::failed;
    QString version;                         // installed
    std::optional<InstallerHandoff> handoff; // openedInstaller
    QString message;                         // failed: German, for the user
    bool verificationFailed = false;         // failed: origin or signature
    bool bundleChanged = false;              // failed: the app in place is not the one the update was for
    // failed: the download holds this version (as shown), not the one confirmed;
    // it is offered to be confirmed in its place.
    std::optional<QString> foundVersion;

    static Outcome installed(const QString &version) { return {Kind::installed, version, std::nullopt, {}, false, false, std::nullopt}; }
    static Outcome openedInstaller(const InstallerHandoff &h) { return {Kind::openedInstaller, {}, h, {}, false, false, std::nullopt}; }
    static Outcome failed(const QString &message, bool verification)
    {
        return {Kind::failed, {}, std::nullopt, message, verification, false, std::nullopt};
    }
    bool operator==(const Outcome &) const = default;
};

// Downloads the appcast item of `info`, proves its origin, and installs it:
// an application only when the bundle found holds the version the user
// confirmed (`info.latestVersion`, when there is one), compared right before
// the swap;
// an application through the swap-in, a package by handing it to the macOS
// Installer. dryRun stops after every check, before anything outside the work
// folder changes. Steps go to `step` from the worker (download progress
// included). The work folder ("Quorvel-Update-<UUID>", mode 0700, in the
// temporary folder) is gone when the outcome is returned. Never fails as a
// call: every error is the failed outcome. Blocks: call it off the GUI thread.
Outcome install(const UpdateInfo &info, bool dryRun, bool skipVerification, const StepCallback &step,
                const InstallEnvironment &env);

// Ends the runs going now at their next point before anything outside their
// work folder changes (a download within a moment); a swap that began runs
// on. The app's quit calls it (and then waits at most quitWaitMs for the
// runs); runs started later are not affected. Any thread.
void cancelRuns();
inline constexpr int quitWaitMs = 5000;
// Waits at most `ms` for the runs of installAsync(); true when none is left.
bool waitForRuns(int ms);

// install() on a worker thread of its own.
QFuture<Outcome> installAsync(const UpdateInfo &info, bool dryRun, bool skipVerification, const StepCallback &step,
                              const InstallEnvironment &env);

} // namespace UpdateInstaller
