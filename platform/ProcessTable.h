#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// Facts about one process read from /proc. Every function returns nothing for
// a process that is gone or unreadable; callable from any thread.
namespace ProcessTable {

// Start time in clock ticks after boot (field 22 of /proc/<pid>/stat): with
// the pid it names one process, never a later one that reused the number.
std::optional<qint64> startTicks(qint64 pid);
// Real and effective user of the process ("Uid:" of /proc/<pid>/status).
std::optional<uint> realUid(qint64 pid);
std::optional<uint> effectiveUid(qint64 pid);
// Resident memory in bytes ("VmRSS:"); none for kernel threads.
std::optional<qint64> residentBytes(qint64 pid);
// The arguments as started (argv[0] stays what the starter passed), or as
// the process rewrote them (a renamed title).
QStringList arguments(qint64 pid);
// The path of the program the process runs (/proc/<pid>/exe), links
// resolved, also when the file was replaced since; none for another user's
// process, a kernel thread or one gone.
std::optional<QString> executable(qint64 pid);
// Seconds the process has run, from its start time and the system uptime.
std::optional<double> ageSeconds(qint64 pid);
// Every process id in /proc, ascending.
QList<qint64> pids();
// The processes of group `pgid` that still run (zombies left out), ascending.
QList<qint64> groupMembers(qint64 pgid);

} // namespace ProcessTable
