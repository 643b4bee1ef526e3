#pragma once

#include "CleanupCenter.h"
#include "Clock.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QtConcurrent/qtconcurrenttask.h>

#include <coroutine>
#include <exception>

// The cleanup model's operations written top to bottom as they run: a
// coroutine starts at once on the GUI thread and suspends at each `co_await`
// (a worker's result, a wait on the model's clock), resuming on the model's
// thread. When the model is destroyed first, a suspended operation is given up.
namespace CleanupCenterAsync {

template<typename T>
struct PromiseBase
{
    QPromise<T> promise;
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void unhandled_exception() { std::terminate(); }
};

// The coroutine type; `future` finishes when the body returns.
template<typename T>
struct Task
{
    struct promise_type : PromiseBase<T>
    {
        Task get_return_object()
        {
            this->promise.start();
            return Task{this->promise.future()};
        }
        void return_value(T value)
        {
            this->promise.addResult(std::move(value));
            this->promise.finish();
        }
    };
    QFuture<T> future;
};

template<>
struct Task<void>
{
    struct promise_type : PromiseBase<void>
    {
        Task get_return_object()
        {
            promise.start();
            return Task{promise.future()};
        }
        void return_void() { promise.finish(); }
    };
    QFuture<void> future;
};

// `co_await on(context, future)`: the future's result, resumed on context's thread.
template<typename T>
struct FutureAwaiter
{
    QObject *context;
    QFuture<T> future;

    bool await_ready() const { return future.isFinished(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        auto *watcher = new QFutureWatcher<T>(context);
        QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, handle] {
            watcher->deleteLater();
            handle.resume();
        });
        watcher->setFuture(future);
    }
    T await_resume() const
    {
        if constexpr (!std::is_void_v<T>)
            return future.result();
    }
};

template<typename T>
FutureAwaiter<T> on(QObject *context, QFuture<T> future)
{
    return {context, std::move(future)};
}

// `co_await sleep(context, clock, ms)`: waits `ms` of the clock's time.
struct SleepAwaiter
{
    QObject *context;
    const Clock &clock;
    qint64 ms;

    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        ClockTimer::singleShot(clock, ms, context, [handle] { handle.resume(); });
    }
    void await_resume() const {}
};

inline SleepAwaiter sleep(QObject *context, const Clock &clock, qint64 ms) { return {context, clock, ms}; }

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
