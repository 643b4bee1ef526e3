#pragma once

#include <QColor>
#include <QDeadlineTimer>
#include <QImage>
#include <QPainter>
#include <QThread>
#include <QThreadPool>

#include <atomic>

// The GUI thread as Qt's raster painter uses it on a machine of one CPU: the
// global pool has a single thread, and a large translucent fill is spread
// over that pool and waited for. A step that waits for the GUI thread (the
// helper offer, a dialog) while it holds that thread stops the painting, and
// the painting stops the step.
class OneCpuPainter
{
public:
    OneCpuPainter() : m_saved(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(1);
    }
    ~OneCpuPainter() { QThreadPool::globalInstance()->setMaxThreadCount(m_saved); }
    OneCpuPainter(const OneCpuPainter &) = delete;
    OneCpuPainter &operator=(const OneCpuPainter &) = delete;

    // On the GUI thread: a window-sized button face, as a frame paints it.
    void paint()
    {
        QImage image(1600, 1200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor(20, 80, 160, 128));
        painter.end();
        m_painted = true;
    }

    // In the waiting step: waits for the GUI thread's frame as a dialog waits
    // for its answer; false when the frame never came (the bound only ends a
    // deadlock, a passing run returns as soon as the frame is painted).
    bool awaitFrame(int boundMs = 30000) const
    {
        const QDeadlineTimer deadline(boundMs);
        while (!m_painted && !deadline.hasExpired())
            QThread::msleep(5);
        return m_painted;
    }

    // The calling thread is one of the global pool's.
    static bool onSharedPool() { return QThreadPool::globalInstance()->contains(QThread::currentThread()); }

private:
    int m_saved;
    std::atomic<bool> m_painted{false};
};
