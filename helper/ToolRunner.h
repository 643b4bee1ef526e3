#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The helper's blocking runner for its system tools. No time-out: the helper
// waits for its tools. Standard output goes to the null device, standard error
// is kept for the failure text. Environment, working folder and standard input
// are the helper's.
namespace ToolRunner {

// Runs the tool named by its macOS path, resolved under `systemRoot`.
// nullopt = exit status 0. Otherwise the trimmed error output, or
// "<name> fehlgeschlagen (<status>)" when that is empty, or the reason the tool
// could not be started (a missing tool is such a failure, never success).
std::optional<QString> run(const QString &systemRoot, const QString &macToolPath, const QStringList &arguments);

// Same, for an executable that is already resolved; `displayName` names it in
// the composed failure text.
std::optional<QString> runExecutable(const QString &executable, const QString &displayName,
                                     const QStringList &arguments);

} // namespace ToolRunner
