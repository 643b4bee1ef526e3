#pragma once

#include "AppRecords.h"
#include "InstallStep.h"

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

// Backs up the installed version, quits the application when it runs, puts the
// new bundle in its place, checks it, restores the backup when the result is
// damaged, and opens the application again when it was running. Reports
// securing, installing, checking, then relaunching or restoring. None on
// success, with `trashed` set to where the previous version now lies. Blocks;
// call it from the install run's worker.
std::optional<InstallError> swapIn(const QString &newApp, const InstalledApp &app, bool skipVerification,
                                   const StepCallback &step, const InstallEnvironment &env,
                                   std::optional<QString> *trashed);

} // namespace UpdateInstaller
