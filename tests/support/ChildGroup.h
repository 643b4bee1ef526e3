#pragma once

// Children of a test that never outlive it. A ChildProcess starts its
// program as the leader of a process group of its own; whatever the program
// starts stays in that group (unless it leaves on purpose). The group ends
//  - when the ChildProcess is destroyed or end() is called (SIGKILL to the group),
//  - when the test process dies, however it dies: the program gets SIGKILL
//    from the kernel (parent-death signal), and a watcher forked into the
//    group before the program runs kills the rest of the group once the
//    test's end of a pipe closes, which only the test's own death does.
//
// Only the watcher stays in the group besides the program and its
// children; it takes no CPU and holds no descriptor of the test. Start
// children from the thread that lives as long as the test (the kernel's
// parent-death signal follows the starting thread).

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ChildGroup {

// The pipe whose write end only this process holds (close-on-exec, so no
// program started from here inherits it).
inline const int *deathPipe()
{
    static int fds[2] = {-1, -1};
    static const bool made = ::pipe2(fds, O_CLOEXEC) == 0;
    return made ? fds : nullptr;
}

// The watchers' process name (as ps and /proc/<pid>/comm show it).
inline constexpr char watcherName[] = "group-watcher";

// Runs in the child between fork and exec: only async-signal-safe calls.
inline void enterOwnGroup(pid_t parent, int readEnd)
{
    if (::setpgid(0, 0) != 0)
        ::_exit(127);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent died before the line above: nobody would end this child.
    if (::getppid() != parent)
        ::_exit(127);
    if (readEnd < 0)
        return;
    const pid_t watcher = ::fork();
    if (watcher != 0)
        return; // the program goes on to exec (a failed fork leaves it without a watcher)
    // The watcher, known by its name in process lists: nothing of the
    // test's descriptors but the pipe's read end.
    ::prctl(PR_SET_NAME, watcherName);
    const int devNull = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd)
        if (devNull >= 0)
            ::dup2(devNull, fd);
    const int keep = 3;
    if (readEnd != keep && ::dup2(readEnd, keep) < 0)
        ::_exit(0);
    ::syscall(SYS_close_range, keep + 1, ~0U, 0);
    ::signal(SIGTERM, SIG_IGN);
    ::signal(SIGINT, SIG_IGN);
    ::signal(SIGHUP, SIG_IGN);
    char byte;
    while (::read(keep, &byte, 1) < 0 && errno == EINTR) {
    }
    ::kill(0, SIGKILL);
    ::_exit(0);
}

// Makes every later start of `process` lead a group of its own that dies with this process.
inline void adopt(QProcess &process)
{
    const pid_t self = ::getpid();
    const int *pipe = deathPipe();
    const int readEnd = pipe ? pipe[0] : -1;
    process.setChildProcessModifier([self, readEnd] { enterOwnGroup(self, readEnd); });
}

// The pids of the processes in group `group` now (zombies included: they are gone once reaped).
inline QList<qint64> members(qint64 group)
{
    QList<qint64> pids;
    if (group <= 0)
        return pids;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid pgrp ...: the name may hold blanks and brackets.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields.at(0) != "Z" && fields.at(2).toLongLong() == group)
            pids << pid;
    }
    return pids;
}

// Ends every process of group `group` at once.
inline void kill(qint64 group)
{
    if (group > 1)
        ::kill(-pid_t(group), SIGKILL);
}

// A QProcess whose program and everything it starts end with it (see above).
class ChildProcess : public QProcess
{
public:
    explicit ChildProcess(QObject *parent = nullptr)
        : QProcess(parent)
    {
        adopt(*this);
        connect(this, &QProcess::started, this, [this] {
            m_group = processId();
            m_ended = false;
        });
    }
    ~ChildProcess() override { end(); }
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // The group of the last start (its leader's pid), 0 before a start;
    // kept after the program ended, for the children it left.
    qint64 group() const { return m_group ? m_group : processId(); }

    // Kills the group and reaps the program; once a start (the group's
    // number is free for others after that).
    void end()
    {
        if (!m_ended)
            ChildGroup::kill(group());
        m_ended = true;
        if (state() != QProcess::NotRunning)
            waitForFinished(30000);
    }

private:
    qint64 m_group = 0;
    bool m_ended = false;
};

} // namespace ChildGroup
