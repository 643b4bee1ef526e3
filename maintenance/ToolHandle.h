#pragma once

#include <QMutex>
#include <QtGlobal>

// A running child tool and everything it started, held as its process group
// (the tool leads a group of its own, see Shell::runGroup). Until end() the
// tool is not reaped, so the group id cannot pass to another process and a
// signal sent through this handle reaches the tool's group only. Thread-safe:
// the worker adopts and ends it, the GUI thread signals it.
class ToolHandle
{
public:
    ToolHandle() = default;
    ~ToolHandle() { end(); }
    ToolHandle(const ToolHandle &) = delete;
    ToolHandle &operator=(const ToolHandle &) = delete;

    // Takes the group of `pgid`, a group leader that has not been reaped yet.
    void adopt(qint64 pgid);
    // To the whole group; false when there is no group (not started yet, or ended).
    bool signal(int sig);
    // Something of the group still runs.
    bool isRunning();
    // The tool is about to be reaped: later signals go nowhere.
    void end();

private:
    QMutex m_lock;
    qint64 m_pgid = 0;
    bool m_ended = false;
};
