#include "ToolHandle.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

void ToolHandle::adopt(qint64 pid)
{
    const int fd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    QMutexLocker lock(&m_lock);
    if (fd < 0)
        return;
    if (m_ended || m_pidfd >= 0) {
        ::close(fd);
        return;
    }
    m_pidfd = fd;
}

bool ToolHandle::signal(int sig)
{
    QMutexLocker lock(&m_lock);
    if (m_pidfd < 0)
        return false;
    return ::syscall(SYS_pidfd_send_signal, m_pidfd, sig, nullptr, 0) == 0;
}

bool ToolHandle::isRunning()
{
    QMutexLocker lock(&m_lock);
    if (m_pidfd < 0)
        return false;
    // A pidfd turns readable when its process has exited.
    pollfd p{m_pidfd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 0;
}

void ToolHandle::end()
{
    QMutexLocker lock(&m_lock);
    m_ended = true;
    if (m_pidfd >= 0)
        ::close(m_pidfd);
    m_pidfd = -1;
}
