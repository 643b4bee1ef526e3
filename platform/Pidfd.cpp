#include "Pidfd.h"

#include "ProcessTable.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

Pidfd::Pidfd(qint64 pid, qint64 startTicks)
    : m_pid(pid)
{
    if (pid <= 0)
        return;
    const int fd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (fd < 0)
        return;
    // Compared after opening: the descriptor now pins the process, so a match
    // proves it is the one that was found.
    if (ProcessTable::startTicks(pid) != startTicks) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

Pidfd::~Pidfd()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool Pidfd::signal(int sig)
{
    return m_fd >= 0 && ::syscall(SYS_pidfd_send_signal, m_fd, sig, nullptr, 0) == 0;
}

bool Pidfd::isGone(int waitMs) const
{
    if (m_fd < 0)
        return true;
    pollfd p{m_fd, POLLIN, 0};
    return ::poll(&p, 1, waitMs) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR));
}
