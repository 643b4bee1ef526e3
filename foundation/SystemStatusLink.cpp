/*
 * Hands change reports to one mutex-guarded callback, on the reporting thread.
 */
#include "SystemStatusLink.h"

#include <QMutex>

namespace SystemStatusLink {
namespace {
QMutex mutex;
Receiver &receiver()
{
    static Receiver r;
    return r;
}
} // namespace

void changed(Changes what)
{
    if (!what)
        return;
    Receiver r;
    {
        QMutexLocker lock(&mutex);
        // Copied so the receiver runs unlocked: QMutex is not recursive, and it may call
        // setReceiver.
        r = receiver();
    }
    if (r)
        r(what);
}

void setReceiver(Receiver r)
{
    QMutexLocker lock(&mutex);
    receiver() = std::move(r);
}

} // namespace SystemStatusLink
