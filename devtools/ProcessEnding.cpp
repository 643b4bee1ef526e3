#include "ProcessEnding.h"

#include "Pidfd.h"
#include "ProcessTable.h"

#include <QPointer>
#include <QPromise>
#include <QSocketNotifier>
#include <QTimer>

#include <memory>
#include <signal.h>
#include <unistd.h>

namespace ProcessEnding {

bool owned(qint64 pid)
{
    const auto uid = ProcessTable::effectiveUid(pid);
    return uid && *uid == ::getuid();
}

namespace {

// Ours, and not running another program than the question named (one that
// is ending no longer shows its program: it is still the same process). A
// scan sees the program of every process of ours; without one there is
// nothing to compare.
bool stillTheOne(qint64 pid, const std::optional<QString> &program)
{
    if (!owned(pid))
        return false;
    const std::optional<QString> now = ProcessTable::executable(pid);
    return !program || !now || now == program;
}

} // namespace

namespace {

struct Ending
{
    std::unique_ptr<Pidfd> process;
    QPromise<bool> promise;
    int checked = 0;
    bool answered = false;
    ClockTimer *timer = nullptr;

    void done(bool gone)
    {
        if (answered)
            return;
        answered = true;
        promise.addResult(gone);
        promise.finish();
        timer->deleteLater();
    }
};

} // namespace

QFuture<bool> end(qint64 pid, qint64 startTicks, const std::optional<QString> &program, QObject *context,
                  const Clock &clock)
{
    auto ending = std::make_shared<Ending>();
    ending->promise.start();
    QFuture<bool> future = ending->promise.future();
    ending->process = std::make_unique<Pidfd>(pid, startTicks);
    const auto answerAtOnce = [&](bool gone) {
        ending->promise.addResult(gone);
        ending->promise.finish();
        return future;
    };
    // A process that ended by itself since it was found (its pid free or
    // taken by another) has ended: there is nothing left to refuse.
    if (!ending->process->isOpen())
        return answerAtOnce(ProcessTable::startTicks(pid) != startTicks);
    if (ending->process->isGone())
        return answerAtOnce(true);
    if (!stillTheOne(pid, program) || !ending->process->signal(SIGTERM))
        return answerAtOnce(ending->process->isGone());
    ending->timer = new ClockTimer(clock, context);
    ending->timer->setInterval(checkMs);
    ending->timer->setSingleShot(true);
    QObject::connect(ending->timer, &ClockTimer::timeout, ending->timer, [ending, program] {
        Pidfd &p = *ending->process;
        if (ending->checked < 0) {
            if (p.isGone())
                return ending->done(true);
            // SIGKILL cannot be ignored, but its delivery can lag on a busy
            // machine: listen for the end instead of blocking this (GUI)
            // thread, and give up after a second of real time.
            auto *ended = new QSocketNotifier(p.fd(), QSocketNotifier::Read, ending->timer);
            QObject::connect(ended, &QSocketNotifier::activated, ending->timer, [ending] { ending->done(true); });
            QTimer::singleShot(killGraceMs, ending->timer, [ending] { ending->done(ending->process->isGone()); });
            return;
        }
        if (p.isGone())
            return ending->done(true);
        if (++ending->checked < checks)
            return ending->timer->start();
        // The owner or the program may have changed meanwhile (an exec):
        // then leave it.
        if (!stillTheOne(p.pid(), program) || !p.signal(SIGKILL))
            return ending->done(p.isGone());
        ending->checked = -1;
        ending->timer->start(killWaitMs);
    });
    ending->timer->start();
    return future;
}

} // namespace ProcessEnding
