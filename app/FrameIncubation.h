#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QPointer>
#include <QQmlIncubationController>

class QQuickWindow;

// The engine's asynchronous loaders make their items in short slices between
// the frames of `window`, and only once it has drawn its first frame: what a
// page loads asynchronously never holds that frame back. Owned by the window;
// the engine falls back to making items at once when it goes, unless another
// window takes it over (follow()). Main thread only.
class FrameIncubation : public QObject, public QQmlIncubationController
{
public:
    explicit FrameIncubation(QQuickWindow *window);

    QQuickWindow *window() const { return m_window; }
    // Goes on with `window`'s frames (and belongs to it) from now on; what
    // waits is made once that window has drawn.
    void follow(QQuickWindow *window);

protected:
    void incubatingObjectCountChanged(int count) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void schedule();
    void watch(QQuickWindow *window);

    QPointer<QQuickWindow> m_window;
    QList<QMetaObject::Connection> m_watching;
    QBasicTimer m_timer;
    bool m_hasDrawn = false;
};
