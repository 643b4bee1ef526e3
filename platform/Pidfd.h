#pragma once

#include <QtGlobal>

// One process held by a pidfd, opened only while its start time still is the
// one recorded when it was found: a signal sent through it can never reach a
// later process that reused the pid. Not thread-safe; one owner.
class Pidfd
{
public:
    // Opens `pid` if it still started at `startTicks` (ProcessTable::startTicks).
    Pidfd(qint64 pid, qint64 startTicks);
    ~Pidfd();
    Pidfd(const Pidfd &) = delete;
    Pidfd &operator=(const Pidfd &) = delete;

    // False when the process was gone or another one held the pid.
    bool isOpen() const { return m_fd >= 0; }
    qint64 pid() const { return m_pid; }
    // Polls readable once the process has ended; -1 when not open.
    int fd() const { return m_fd; }
    // False when not open or the kernel refused.
    bool signal(int sig);
    // The process has ended: the pidfd polls readable (or was never open).
    // Waits up to `waitMs` of real time for it.
    bool isGone(int waitMs = 0) const;

private:
    qint64 m_pid;
    int m_fd = -1;
};
