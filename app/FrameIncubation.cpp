#include "FrameIncubation.h"

#include <QQuickWindow>
#include <QTimerEvent>

namespace {
// A third of a frame at 60 Hz: input and painting stay smooth while a page
// fills in.
constexpr int kSliceMs = 5;
} // namespace

FrameIncubation::FrameIncubation(QQuickWindow *window)
    : QObject(window)
{
    watch(window);
}

void FrameIncubation::follow(QQuickWindow *window)
{
    if (!window || window == m_window)
        return;
    setParent(window);
    watch(window);
}

void FrameIncubation::watch(QQuickWindow *window)
{
    for (const auto &c : std::as_const(m_watching))
        disconnect(c);
    m_watching.clear();
    m_window = window;
    m_hasDrawn = false;
    m_watching << connect(window, &QQuickWindow::frameSwapped, this, [this] {
        m_hasDrawn = true;
        schedule();
    }, Qt::SingleShotConnection);
    // A window that goes before it ever drew must not keep the loaders waiting.
    m_watching << connect(window, &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible) {
            m_hasDrawn = true;
            schedule();
        }
    });
}

void FrameIncubation::incubatingObjectCountChanged(int count)
{
    if (count > 0)
        schedule();
}

void FrameIncubation::schedule()
{
    if (m_hasDrawn && incubatingObjectCount() > 0 && !m_timer.isActive())
        m_timer.start(0, this);
}

void FrameIncubation::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId())
        return QObject::timerEvent(event);
    m_timer.stop();
    incubateFor(kSliceMs);
    // A zero timer after each slice: the window's events and frames come
    // between two slices.
    schedule();
}
