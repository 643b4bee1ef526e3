#pragma once

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

// Where a job that waits runs: on the user (the helper offer, the password
// prompt), on a tool, a process or the network. Never on
// QThreadPool::globalInstance(), which QtConcurrent::run takes by default:
// Qt's raster painting hands large fills to that pool and waits for them, so
// with one CPU a job waiting there for a dialog stops every window, the
// dialog included. Short pure computations may stay on the global pool.
namespace WaitingWork {

// Threads are made as jobs come and end when idle; there are enough that a
// job waiting on another one (a tool behind the offer) is never starved.
QThreadPool &pool();

// QtConcurrent::run on pool(): every waiting caller goes through here.
template<typename Function, typename... Args>
auto run(Function &&function, Args &&...args)
{
    return QtConcurrent::run(&pool(), std::forward<Function>(function), std::forward<Args>(args)...);
}

// True on a thread of the global pool (or of a pool without a name: every
// pool of the app is named). The steps that wait (Shell's tools, the
// privileged calls, the offer) check it, so that a caller still on that pool
// is told in the log and in tests. Safe from any thread at any time.
bool onSharedPool();
void checkNotShared(const char *what);

} // namespace WaitingWork
