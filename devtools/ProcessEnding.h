#pragma once

#include "Clock.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <optional>

// The ending sequence shared by ports and helpers: SIGTERM through a pidfd,
// up to 30 checks 0.1 s apart on the clock, then the owner again and SIGKILL.
// The process is opened only while its recorded start time still matches, so
// a pid reused since the scan is never signalled, and each signal goes only
// while it still runs `program` (the one the question named, as
// ProcessTable::executable told it; none: not compared): a process that
// exec'd into another program since is left running. Runs on `context`'s thread
// (each step is a single system call); the future tells whether it is gone,
// also when it had ended by itself before the first signal.
namespace ProcessEnding {

inline constexpr int checks = 30;
inline constexpr qint64 checkMs = 100;
inline constexpr qint64 killWaitMs = 150;
// Real time after that for a lagging SIGKILL to land, waited without blocking.
inline constexpr int killGraceMs = 1000;

// The process runs with the effective user that is our real user.
bool owned(qint64 pid);

QFuture<bool> end(qint64 pid, qint64 startTicks, const std::optional<QString> &program, QObject *context,
                  const Clock &clock = Clock::system());

} // namespace ProcessEnding
