#pragma once

#include "AppRecords.h"
#include "InstallStep.h"
#include "UpdateSafety.h"

#include <QString>

#include <functional>
#include <optional>

class AppLauncher;
class Clock;
class RunningApps;

namespace UpdateInstaller {

using StepCallback = std::function<void(const Step &)>;

// What an install reaches outside its files: the running applications, the
// opening of applications, the clock of the backup record and the wait
// between two quit polls (default: that long in real time on the calling
// thread). Not owned; they must outlive the run.
struct InstallEnvironment
{
    RunningApps *running = nullptr;
    AppLauncher *launcher = nullptr;
    const Clock *clock = nullptr; // none: the system clock
    std::function<void(qint64 ms)> pollWait;
};

inline constexpr int quitPolls = 100;
inline constexpr qint64 quitPollMs = 100;

// Asks every running instance of the application to quit (never forced) and
// polls until all have ended, at most quitPolls times quitPollMs apart.
// Instances started meanwhile are not considered. Blocks; any thread but the
// GUI thread.
std::optional<InstallError> quit(const InstalledApp &app, const InstallEnvironment &env);

// Why the bundle in place may not be replaced now: it is no longer the
// version and build the update was offered for (`app` as it was read then),
// or `incoming` (the new bundle's, when known) is not newer than it. None
// when it may. Errors carry bundleChanged.
std::optional<InstallError> staleTarget(const InstalledApp &app,
                                        const std::optional<UpdateSafety::BundleVersion> &incoming);

// Backs up the installed version, quits the application when it runs, puts the
// new bundle in its place, checks it, restores the backup when the result is
// damaged, and opens the application again when it was running. The bundle
// in place is compared with `app` right before the backup and again right
// before it goes aside (staleTarget): nothing is replaced when it changed.
// The swap is recorded beside the backup until it is done, so that the next
// start finishes or undoes it when it is cut off. Reports securing,
// installing, checking, then relaunching or restoring. None on
// success, with `trashed` set to where the previous version now lies. Blocks;
// call it from the install run's worker.
std::optional<InstallError> swapIn(const QString &newApp, const InstalledApp &app, bool skipVerification,
                                   const StepCallback &step, const InstallEnvironment &env,
                                   std::optional<QString> *trashed);

} // namespace UpdateInstaller
