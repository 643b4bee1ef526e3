#pragma once

#include "Clock.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QPromise>

#include <atomic>
#include <coroutine>
#include <exception>
#include <memory>

// Sequential work on the GUI thread that waits without blocking it: a
// coroutine that starts at once and suspends at each `co_await`, resuming on
// the thread (and event loop) that awaited. The models write their jobs in
// this form, so that a job reads top to bottom as it runs.
namespace Async {

// The frames of these coroutines alive now: a test counts them to see that
// a model destroyed while a job waits gives the job's frame back.
inline std::atomic<int> &liveFrames()
{
    static std::atomic<int> count{0};
    return count;
}

template<typename T>
struct PromiseBase
{
    PromiseBase() { ++liveFrames(); }
    ~PromiseBase() { --liveFrames(); }
    PromiseBase(const PromiseBase &) = delete;
    PromiseBase &operator=(const PromiseBase &) = delete;

    QPromise<T> promise;
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void unhandled_exception() { std::terminate(); }
};

// The coroutine's type; `future` finishes when its body returns.
template<typename T = void>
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

// `co_await Async::on(context, future)` gives the future's result once it has
// finished, resumed on `context`'s thread. When `context` is destroyed first,
// the coroutine is never resumed (its frame is given up).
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

// `co_await Async::sleep(context, clock, ms)`: waits `ms` of the clock's time.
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

// A future that is already finished, for callers that return one in every case.
inline QFuture<void> done()
{
    QPromise<void> p;
    p.start();
    p.finish();
    return p.future();
}

} // namespace Async
