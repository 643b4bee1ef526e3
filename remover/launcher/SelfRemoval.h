#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class ServiceRegistration;

// The app's side of its own removal: a preview of what the removal script
// would remove, and the hand-over to the remover, which runs the script from a
// temporary folder while the app ends.
namespace SelfRemoval {

// Bounds of the run's last steps.
inline constexpr double helperUnregisterSeconds = 5.0;
inline constexpr double loginItemUnregisterSeconds = 3.0;
inline constexpr double forcedExitSeconds = 3.0;
inline constexpr double copyTimeoutSeconds = 60.0;
inline constexpr double previewTimeoutSeconds = 30.0;

// What a run acts through. Empty members use the real thing: the system
// clock, the helper registration of Privileged, LoginItem, a quit of the
// application, and _exit.
struct Environment
{
    const Clock *clock = nullptr;
    std::shared_ptr<ServiceRegistration> helperRegistration;
    std::function<std::optional<QString>()> withdrawLoginItem;
    std::function<void()> terminate;
    std::function<void(int status)> exit;
};
void setEnvironment(const Environment &environment);

// The script's dry-run report without its title block and note; the failure
// text when the app carries no script. Blocks up to 30 s: never on the GUI
// thread.
QString preview();
// The report of a dry run's output, as preview() shows it.
QString cleanedPreview(const QString &output);

// The remover's arguments, in order.
QStringList removerArguments(const QString &script, qint64 pid, const QString &app, const QString &icon,
                             const QString &language);

// Starts the removal (GUI thread). The result comes on the GUI thread:
// nothing once the remover runs and the app is ending (registrations
// withdrawn as far as they answered in time, windows closed, termination
// asked for, a forced exit 3 s later), else one German failure text and the
// app keeps running unchanged. When QUORVEL_REMOVER_PID_FILE names a file
// (a starter that keeps services for the app), the remover's process id is
// written there once it runs.
QFuture<std::optional<QString>> run();

} // namespace SelfRemoval
