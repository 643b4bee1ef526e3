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

// An operation with a walked path (PrivilegedOp::walkedPath) removes, re-owns,
// unlocks or moves a whole tree. A shell line cannot judge each folder as it
// enters it, so such an operation's line runs the bundle's own helper program
// once (QuorvelHelper --run-once) in a clean environment, with the helper's
// policy for the caller the prompt tool names (PKEXEC_UID), walk and
// judgement; it first reads the mount table as root and ends
// with keptForMountStatus when a mount point lies at or below that path (the
// target stays whole), or when its walk left a mount where it is.
inline constexpr int keptForMountStatus = 86;

// The program such a line runs as root: the environment's, else the
// bundle's Contents/MacOS/QuorvelHelper; empty when there is none.
QString helperProgram();
// Why `program` may not run as root on the password way (German, a whole
// sentence), or nullopt: it must be a regular executable file owned by root
// that nobody else may change, in folders that are root's and writable by
// nobody else (a sticky one of root's aside), so that no user can put
// another program in its place.
std::optional<QString> helperProgramViolation(const QString &program);

// All operations as one line for sh. Each operation's own output goes to
// standard error; standard output carries one step line per operation that
// ran ("quorvel-step <position> <status>") and, before it, for a walking
// operation the helper program's reply ("quorvel-reply <position> <base64>").
// With stopOnError the first failing operation ends the run. The line itself
// always ends with status 0, so that a non-zero status can only come from the
// prompt tool.
QString joinedCommand(const QList<PrivilegedOp> &ops, bool stopOnError);

// What each operation does, readably, for the prompt to show (a walking
// line carries its request in base64).
QStringList shownSteps(const QList<PrivilegedOp> &ops);

// The exit status of each operation from the step lines of `output`, in
// position order; nullopt for an operation that did not run (or whose step
// line is missing).
QList<std::optional<int>> stepStatuses(const QString &output, qsizetype count);

// The helper program's reply of each walking operation from the reply lines
// of `output`, in position order: nullopt where there is no readable reply
// of exactly one result.
QList<std::optional<PrivilegedResponse>> stepReplies(const QString &output, qsizetype count);

} // namespace Privileged
