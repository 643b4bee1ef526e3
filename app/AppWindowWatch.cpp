/*
 * Lists the titles of the visible top-level windows and, through an event filter on the
 * application, calls one stored callback with a window's title when that window gets a close
 * event.
 */
#include "AppWindowWatch.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QWindow>

AppWindowWatch::AppWindowWatch(QObject *parent) : QObject(parent) {}

QStringList AppWindowWatch::visibleWindowTitles() const
{
    QStringList titles;
    for (const QWindow *window : QGuiApplication::topLevelWindows())
        if (window->isVisible())
            titles << window->title();
    return titles;
}

void AppWindowWatch::watchClosing(std::function<void(const QString &title)> closing)
{
    // While a callback is set, a new one just replaces it and the installed filter stays.
    const bool first = !m_closing;
    m_closing = std::move(closing);
    if (first && qGuiApp)
        qGuiApp->installEventFilter(this);
}

bool AppWindowWatch::eventFilter(QObject *watched, QEvent *event)
{
    // Every close of a window passes the application first.
    if (event->type() == QEvent::Close && m_closing) {
        // Closing an already hidden window is not reported.
        if (auto *window = qobject_cast<QWindow *>(watched); window && window->isVisible())
            m_closing(window->title());
    }
    return QObject::eventFilter(watched, event);
}

#include "moc_AppWindowWatch.cpp"
