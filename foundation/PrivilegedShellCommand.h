#pragma once

#include "PrivilegedWire.h"

#include <QList>
#include <QString>

#include <optional>

// The command lines that do the helper's work under the administrator prompt.
// Every text that goes into a line is single-quoted; paths follow "--" where
// the tool takes it. Tools are named by their macOS path and resolved through
// the tool table (the path itself when the table has nothing).
namespace Privileged {

// 'text' with every ' written as '\'' .
QString shellQuoted(const QString &text);

// The command line of one operation.
QString shellCommand(const PrivilegedOp &op);

// The path whose whole tree the operation's line walks (removes, re-owns,
// unlocks or moves away), empty for the others. Such a line first reads the
// mount table and refuses with keptForMountStatus when a mount point lies at
// or below that path: rm and chown cannot tell a bind mount of the same
// volume from a folder.
QString walkedPath(const PrivilegedOp &op);
inline constexpr int keptForMountStatus = 86;

// All operations as one line for sh. Each operation's own output goes to
// standard error; standard output carries one step line per operation that
// ran ("quorvel-step <position> <status>"). With stopOnError the first failing
// operation ends the run. The line itself always ends with status 0, so that a
// non-zero status can only come from the prompt tool.
QString joinedCommand(const QList<PrivilegedOp> &ops, bool stopOnError);

// The exit status of each operation from the step lines of `output`, in
// position order; nullopt for an operation that did not run (or whose step
// line is missing).
QList<std::optional<int>> stepStatuses(const QString &output, qsizetype count);

} // namespace Privileged
