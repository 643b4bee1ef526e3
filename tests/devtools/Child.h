#pragma once

#include "Pidfd.h"
#include "ProcessTable.h"

#include <QStringList>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

// A child process of the test, started directly so that its end (and the
// signal that ended it) can be read with waitpid.
struct Child
{
    pid_t pid = -1;
    int readFd = -1;

    // `ignoreTerm`: the child starts with SIGTERM ignored (kept across exec),
    // so it cannot die of TERM before a trap would be set.
    explicit Child(const QStringList &argv, bool ignoreTerm = false, bool pipeOut = false)
    {
        QList<QByteArray> bytes;
        for (const QString &a : argv)
            bytes << a.toUtf8();
        std::vector<char *> args;
        for (QByteArray &b : bytes)
            args.push_back(b.data());
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        int fds[2] = {-1, -1};
        if (pipeOut && ::pipe(fds) == 0) {
            posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
            posix_spawn_file_actions_addclose(&actions, fds[0]);
        }
        struct sigaction old{};
        struct sigaction ign{};
        ign.sa_handler = SIG_IGN;
        if (ignoreTerm)
            sigaction(SIGTERM, &ign, &old);
        if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0)
            pid = -1;
        if (ignoreTerm)
            sigaction(SIGTERM, &old, nullptr);
        posix_spawn_file_actions_destroy(&actions);
        if (fds[1] >= 0)
            ::close(fds[1]);
        readFd = fds[0];
    }
    ~Child()
    {
        if (pid > 0 && !reaped) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (readFd >= 0)
            ::close(readFd);
    }
    qint64 startTicks() const { return ProcessTable::startTicks(pid).value_or(-1); }
    // The first line the child printed.
    QByteArray line() const
    {
        QByteArray out;
        char c;
        while (::read(readFd, &c, 1) == 1 && c != '\n')
            out += c;
        return out;
    }
    // The signal that ended it (0 when it exited), once it has ended.
    int endingSignal()
    {
        int status = 0;
        ::waitpid(pid, &status, 0);
        reaped = true;
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    bool reaped = false;
};
