/*
 * Ends runs by comparing a shared counter with the value each thread stored at begin(), so
 * requestAll() needs no thread list.
 */
#include "RunCancel.h"

#include <QtGlobal>

#include <atomic>
#include <optional>

namespace UpdateInstaller::RunCancel {

namespace {
std::atomic<quint64> generation{0};
thread_local std::optional<quint64> begun;
} // namespace

void begin() { begun = generation.load(); }

void requestAll() { generation.fetch_add(1); }

bool requested() { return begun && *begun != generation.load(); }

} // namespace UpdateInstaller::RunCancel
