#pragma once

#include "Clock.h"

#include <QCoreApplication>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QPromise>

#include <atomic>
#include <coroutine>
#include <exception>
#include <memory>
#include <utility>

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

// Holds a waiting frame as a child of the waiter's context: resumed when the
// wait ends, destroyed with the context when that goes first, so that a job
// whose owner died neither runs on nor keeps its frame (the frame's Task then
// ends cancelled). Its locals are destroyed while the owner's QObject part
// still stands.
class FrameGuard : public QObject
{
public:
    FrameGuard(QObject *context, std::coroutine_handle<> handle) : QObject(context), m_handle(handle) {}
    ~FrameGuard() override
    {
        if (const std::coroutine_handle<> handle = std::exchange(m_handle, {}))
            handle.destroy();
    }
    FrameGuard(const FrameGuard &) = delete;
    FrameGuard &operator=(const FrameGuard &) = delete;

    // The wait is over: the frame runs on; this guard goes on the next turn
    // (the frame may destroy the context, and this guard with it).
    void resume()
    {
        const std::coroutine_handle<> handle = std::exchange(m_handle, {});
        deleteLater();
        if (handle)
            handle.resume();
    }

private:
    std::coroutine_handle<> m_handle;
};

// `co_await Async::on(context, future)` gives the future's result once it has
// finished, resumed on `context`'s thread. When `context` is destroyed first,
// the coroutine is never resumed and its frame is destroyed.
template<typename T>
struct FutureAwaiter
{
    QObject *context;
    QFuture<T> future;

    bool await_ready() const { return future.isFinished(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        auto *guard = new FrameGuard(context, handle);
        auto *watcher = new QFutureWatcher<T>(guard);
        QObject::connect(watcher, &QFutureWatcherBase::finished, guard, [guard] { guard->resume(); });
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

// `co_await Async::sleep(context, clock, ms)`: waits `ms` of the clock's time;
// as `on` when `context` is destroyed first.
struct SleepAwaiter
{
    QObject *context;
    const Clock &clock;
    qint64 ms;

    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        auto *guard = new FrameGuard(context, handle);
        ClockTimer::singleShot(clock, ms, guard, [guard] { guard->resume(); });
    }
    void await_resume() const {}
};

inline SleepAwaiter sleep(QObject *context, const Clock &clock, qint64 ms) { return {context, clock, ms}; }

// Hands a future's value to `handle` on the main thread (at once when it is
// done there already, as QFuture::then(context, …) does) while `context`
// still lives, and to no one once it is gone: then(context, …) asserts on a
// context destroyed meanwhile and otherwise drops the call.
template<typename T, typename Handle>
void whenDone(QFuture<T> future, QObject *context, Handle handle)
{
    QPointer<QObject> alive(context);
    future.then(QtFuture::Launch::Sync, [alive, handle = std::move(handle)](const T &value) mutable {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [alive, handle = std::move(handle), value]() mutable {
                if (alive)
                    handle(value);
            },
            Qt::AutoConnection);
    });
}

// A future that is already finished, for callers that return one in every case.
inline QFuture<void> done()
{
    QPromise<void> p;
    p.start();
    p.finish();
    return p.future();
}

} // namespace Async
