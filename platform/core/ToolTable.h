#pragma once

#include <QString>

// Tools are named by their macOS path. Each resolves to the file at that path
// under the system root when there is one (fixtures place fake tools there),
// else to the Linux tool of the same name where it speaks the same options,
// else to nothing: a missing tool is a tool that failed to start.
namespace ToolTable {

// Executable to run for `macToolPath`, or an empty string when missing.
QString resolve(const QString &macToolPath);

// Resolution against an explicit system root (the helper's --sysroot).
QString resolveIn(const QString &systemRoot, const QString &macToolPath);

// The basenames that may fall back to the Linux tool of the same name.
bool hasLinuxEquivalent(const QString &toolName);

} // namespace ToolTable
