/*
 * Signals and queries a tool's process group; each method holds the mutex from check to use, so
 * end() cannot slip in between.
 */
#include "ToolHandle.h"

#include "ProcessTable.h"

#include <csignal>

void ToolHandle::adopt(qint64 pgid)
{
    QMutexLocker lock(&m_lock);
    // The first group adopted stays, and none is taken after end().
    if (m_ended || m_pgid > 0 || pgid <= 0)
        return;
    m_pgid = pgid;
}

bool ToolHandle::signal(int sig)
{
    QMutexLocker lock(&m_lock);
    if (m_ended || m_pgid <= 0)
        return false;
    // A negative id makes kill() address the whole group.
    return ::kill(-pid_t(m_pgid), sig) == 0;
}

bool ToolHandle::isRunning()
{
    QMutexLocker lock(&m_lock);
    if (m_ended || m_pgid <= 0)
        return false;
    return !ProcessTable::groupMembers(m_pgid).isEmpty();
}

void ToolHandle::end()
{
    QMutexLocker lock(&m_lock);
    m_ended = true;
    m_pgid = 0;
}
