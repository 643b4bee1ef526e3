#pragma once

// Kills a job right before its N-th file step (FileStep::before), in a child
// process, so that a test can restart and check what the cut-off job left.
//
// Child side: a test executable's main() calls KillAtStep::takeArguments()
// first; with "--kill-at-step N" among the arguments it installs the observer
// (N = 0 only reports the steps) and removes the two arguments. Every step is
// reported on stderr as "@@step <n> <what> <path>" before it runs; at step N
// the process gets SIGKILL, as a crash or a power cut would stop it.
//
// Parent side: run(program, args, n) runs the child to its end (or its kill)
// and hands back what it reported; stepsOf() counts the steps of a whole run.

#include "FileStep.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace KillAtStep {

inline std::atomic<int> &stopAt()
{
    static std::atomic<int> n{0};
    return n;
}

inline std::atomic<int> &reached()
{
    static std::atomic<int> n{0};
    return n;
}

inline void observe(const char *what, const QString &path)
{
    const int n = reached().fetch_add(1) + 1;
    if (n == stopAt().load()) {
        std::fprintf(stderr, "@@killed %d %s %s\n", n, what, path.toLocal8Bit().constData());
        std::fflush(stderr);
        ::kill(::getpid(), SIGKILL);
        ::pause();
    }
    std::fprintf(stderr, "@@step %d %s %s\n", n, what, path.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Removes "--kill-at-step N" from argv (argc shrinks); true when it was there.
inline bool takeArguments(int &argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--kill-at-step") != 0)
            continue;
        stopAt().store(std::atoi(argv[i + 1]));
        for (int j = i; j + 2 <= argc; ++j)
            argv[j] = argv[j + 2];
        argc -= 2;
        FileStep::setObserver(&observe);
        return true;
    }
    return false;
}

struct Run
{
    bool killed = false;    // stopped at the asked step
    int exitCode = -1;      // when it ran to its end
    int steps = 0;          // steps it reached (the killed one included)
    QByteArray output;      // standard output
    QByteArray errors;      // standard error, the step lines included
};

// Runs program with args plus "--kill-at-step n"; n = 0 runs it to its end.
inline Run run(const QString &program, const QStringList &args, int n, int timeoutMs = 240000)
{
    QProcess child;
    child.start(program, args + QStringList{QStringLiteral("--kill-at-step"), QString::number(n)});
    Run r;
    if (!child.waitForStarted(timeoutMs) || !child.waitForFinished(timeoutMs)) {
        child.kill();
        child.waitForFinished();
        r.errors = "child did not finish: " + child.readAllStandardError();
        return r;
    }
    r.output = child.readAllStandardOutput();
    r.errors = child.readAllStandardError();
    r.killed = child.exitStatus() == QProcess::CrashExit && r.errors.contains("@@killed ");
    r.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    for (const QByteArray &line : r.errors.split('\n'))
        if (line.startsWith("@@step ") || line.startsWith("@@killed "))
            ++r.steps;
    return r;
}

} // namespace KillAtStep
