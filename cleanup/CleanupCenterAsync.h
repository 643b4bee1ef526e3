#pragma once

#include "CleanupCenter.h"
#include "Async.h"

#include <QFuture>
#include <QObject>
#include <QtConcurrent/qtconcurrenttask.h>


// The cleanup model's operations are coroutines on the model's thread (see
// Async.h); when the model is destroyed first, a suspended one is given up.
namespace CleanupCenterAsync {

using namespace Async;

// Preselected by its scanner and selectable: what a scan selects and the estimate counts.
inline bool isProposed(const CleanupItem &item) { return item.preselected && item.status.isSelectable(); }

} // namespace CleanupCenterAsync

// The model's private member templates, shared by its source files.

template<typename T>
bool CleanupCenter::assign(T &field, const T &value, void (CleanupCenter::*signal)())
{
    if (field == value)
        return false;
    field = value;
    emit(this->*signal)();
    return true;
}

template<typename F>
auto CleanupCenter::detached(Priority priority, F work)
{
    return QtConcurrent::task(std::move(work))
        .onThreadPool(m_pool)
        .withPriority(priority == Priority::userInitiated ? 1 : 0)
        .spawn();
}
