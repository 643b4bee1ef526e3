#include "WaitingWork.h"

#include <QCoreApplication>
#include <QThread>

namespace WaitingWork {

QThreadPool &pool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setObjectName(QStringLiteral("Quorvel waiting work"));
        p->setMaxThreadCount(256);
        // As the global pool is at the app's end: the jobs finish (a waiting
        // offer is woken by the quit) before the statics they use go.
        qAddPostRoutine([] { WaitingWork::pool().waitForDone(); });
        return p;
    }();
    return *pool;
}

bool onSharedPool()
{
    // By the name Qt gives the threads of a pool without a name of its own
    // (every pool of the app has one): asking the global pool itself could
    // reach it after the app has destroyed it, from a thread still at work
    // while the app ends.
    return QThread::currentThread()->objectName() == QLatin1String("Thread (pooled)");
}

void checkNotShared(const char *what)
{
    if (onSharedPool())
        qCritical("WaitingWork: %s waits on a thread of the global pool; run it through WaitingWork::run", what);
}

} // namespace WaitingWork
