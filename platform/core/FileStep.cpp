/*
 * Passes each announced step to the one process-wide observer, synchronously on the calling
 * thread, so the step waits until the observer returns.
 */
#include "FileStep.h"

#include <atomic>

namespace {
std::atomic<FileStep::Observer> observer{nullptr};
}

namespace FileStep {

void before(const char *what, const QString &path)
{
    if (const Observer o = observer.load(std::memory_order_acquire))
        o(what, path);
}

void setObserver(Observer o) { observer.store(o, std::memory_order_release); }

} // namespace FileStep
