#pragma once

#include <QMutex>
#include <QtGlobal>

// A running child tool held by a pidfd, so that a signal sent later can only
// reach that process, never another one that reused its pid. Thread-safe: the
// worker adopts and ends it, the GUI thread signals it.
class ToolHandle
{
public:
    ToolHandle() = default;
    ~ToolHandle() { end(); }
    ToolHandle(const ToolHandle &) = delete;
    ToolHandle &operator=(const ToolHandle &) = delete;

    // Takes the pidfd of `pid` (a child that has not been reaped yet).
    void adopt(qint64 pid);
    // False when there is no process (not started yet, or ended).
    bool signal(int sig);
    bool isRunning();
    // The tool has ended: later signals go nowhere.
    void end();

private:
    QMutex m_lock;
    int m_pidfd = -1;
    bool m_ended = false;
};
