#pragma once

#include "WaitingWork.h"

#include <QFuture>

#include <functional>
#include <optional>
#include <utility>

// An answer that takes long to find (a tool run with a time-out, a scan of
// the application folders), kept for the GUI thread: it is found on a worker,
// read without waiting, and found again in the background after each read,
// so that the next read sees what changed. Only a read before any answer has
// ever arrived waits for it; prepare() at start-up keeps even that from
// happening. Used on one thread (the GUI thread); `find` runs on workers.
template <typename T>
class BackgroundAnswer
{
public:
    explicit BackgroundAnswer(std::function<T()> find) : m_find(std::move(find)) {}

    void prepare()
    {
        take();
        if (!m_value && !m_running)
            start();
    }

    T value()
    {
        take();
        if (!m_value) {
            prepare();
            m_pending.waitForFinished();
            take();
        }
        if (!m_running)
            start();
        return *m_value;
    }

private:
    void start()
    {
        m_pending = WaitingWork::run(m_find);
        m_running = true;
    }
    void take()
    {
        if (m_running && m_pending.isFinished()) {
            m_value = m_pending.result();
            m_running = false;
        }
    }

    std::function<T()> m_find;
    QFuture<T> m_pending;
    bool m_running = false;
    std::optional<T> m_value;
};
