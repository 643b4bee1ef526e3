#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The one runner of command-line tools. Blocks the calling thread until the
// tool has finished or the time-out has passed; never throws. Callable from
// any thread, but never from the GUI thread.
namespace Shell {

struct Result
{
    int status = 0;  // exit status (signal number if killed), -1 not started, -2 time-out
    QString output;  // standard output, UTF-8, untrimmed
    QString error;   // standard error, or the start failure, or "Zeitüberschreitung"
    bool signalled = false; // ended by the signal in `status`, not by its own exit

    bool operator==(const Result &) const = default;
};

// `tool` is a macOS path resolved through ToolTable; a missing tool is a tool
// that failed to start. `started` gets the tool's process id once, before any
// output is read (callers that must be able to stop it themselves).
Result run(const QString &tool, const QStringList &args, double timeoutSeconds,
           const std::function<void(qint64 pid)> &started = {});
// As run(); `environment` holds "NAME=value" entries that the tool gets in
// place of the app's own values of those names.
Result runWith(const QStringList &environment, const QString &tool, const QStringList &args, double timeoutSeconds,
               const std::function<void(qint64 pid)> &started = {});

// As run(), for a tool that must be stoppable together with what it starts:
// the tool leads a process group of its own, and `started` gets its pid,
// which is the group's id. The tool is reaped only after `ending` has run, so
// from `started` up to the end of `ending` the id names this group and no
// other, and a caller may signal the whole group (kill(-pgid, …)). When the
// tool has ended, whatever it left running in its group is ended too
// (terminate, then kill after the grace); a time-out ends the whole group.
Result runGroup(const QString &tool, const QStringList &args, double timeoutSeconds,
                const std::function<void(qint64 pgid)> &started, const std::function<void()> &ending);

// Grace between the termination request and the kill after a time-out.
inline constexpr double terminateGraceSeconds = 2.0;

} // namespace Shell
