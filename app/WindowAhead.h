#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QUrl>

#include <functional>

class QQmlComponent;
class QQmlEngine;

// Makes a window while the app has nothing else to do, so that opening it
// only shows it: after the first frame of the windows shown now, its QML
// compiled on the loader thread, the window made (by `make`, into the slot
// its opener uses), then its content built a part a turn (the window's
// `prepare()`, when it has one, called again while it answers true), each
// part drawn once while hidden under the software scene graph. An open
// before the end simply goes ahead: a shown window ends the preparation.
// finished() follows once, also when no window could be made (the reason is
// logged) or the window went meanwhile; hasWindow() tells which. Main thread
// only.
class WindowAhead : public QObject
{
    Q_OBJECT

public:
    WindowAhead(QQmlEngine &engine, const QUrl &source, std::function<QQuickWindow *()> make,
                QObject *parent = nullptr);

    void start();
    // Draws a hidden window once in place, so that its next showing paints
    // only what changed since; only under the software scene graph (others
    // would set up a renderer of its own for it). False when nothing drew.
    static bool drawHidden(QQuickWindow *window);
    bool isFinished() const { return m_step == Step::done; }
    // Finished with the window still there.
    bool hasWindow() const { return isFinished() && m_window; }

signals:
    void finished();

private:
    enum class Step { none, waiting, compiling, making, building, done };
    void compile();
    void makeWindow();
    void build();
    void finish();
    // The window is there to go on with, and nobody showed it meanwhile.
    bool stillHidden() const;

    QQmlEngine &m_engine;
    const QUrl m_source;
    const std::function<QQuickWindow *()> m_make;
    Step m_step = Step::none;
    // The asynchronous load; it keeps the compiled type until the window is made.
    QPointer<QQmlComponent> m_component;
    QPointer<QQuickWindow> m_window;
};
