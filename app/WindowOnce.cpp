#include "WindowOnce.h"

#include "FrameIncubation.h"
#include "WindowOrder.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>
#include <QTimer>

namespace {

const char *const kDiscarded = "quorvelDiscarded";
const char *const kFailedSources = "quorvelFailedSources";

// At least this much of a window on a screen counts as on it: a grip of the
// title bar and a bit of content to click.
constexpr int kOnScreenWidth = 48;
constexpr int kOnScreenHeight = 24;

bool isDiscarded(const QWindow *window) { return window && window->property(kDiscarded).toBool(); }

// The app's own ending hides every window: that is no window taken away.
bool quitting()
{
    static bool ended = false;
    static const bool watched = [] {
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, [] { ended = true; });
        return true;
    }();
    (void)watched;
    return ended || QCoreApplication::closingDown();
}

// Notes that its window is being closed: one hidden without a close was taken
// away by the platform (its screen went), which is said in the log.
class CloseWatch : public QObject
{
public:
    using QObject::QObject;
    bool isClosing() const { return m_closing; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close) {
            m_closing = true;
            // A close that was refused leaves the window as it was.
            QTimer::singleShot(0, this, [this] { m_closing = false; });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_closing = false;
};

// The loaders make their items between the frames of a window that stays:
// the one made now takes over the controller of one that is going.
void incubateWith(QQmlEngine &engine, QQuickWindow *window)
{
    QQmlIncubationController *controller = engine.incubationController();
    auto *frames = dynamic_cast<FrameIncubation *>(controller);
    if (!controller)
        engine.setIncubationController(new FrameIncubation(window));
    else if (frames && isDiscarded(frames->window()))
        frames->follow(window);
}

// A new window from `source`; nullptr with the reason in the log.
QQuickWindow *create(QQmlEngine &engine, const QUrl &source, const QVariantMap &properties)
{
    QQmlComponent component(&engine, source);
    if (component.isError()) {
        qWarning("Fenster %s: %s", qPrintable(source.fileName()), qPrintable(component.errorString().trimmed()));
        return nullptr;
    }
    QObject *made = component.beginCreate(engine.rootContext());
    auto *window = qobject_cast<QQuickWindow *>(made);
    // Without a controller the engine makes an asynchronous Loader's item
    // at once, before the window's first frame. Set before the loaders
    // start, which is when the creation completes.
    if (window)
        incubateWith(engine, window);
    if (made) {
        component.setInitialProperties(made, properties);
        component.completeCreate();
    }
    if (!window) {
        qWarning("Fenster %s: %s", qPrintable(source.fileName()), qPrintable(component.errorString().trimmed()));
        delete made;
    }
    return window;
}

} // namespace

namespace WindowOnce {

QQuickWindow *make(QPointer<QQuickWindow> &slot, QQmlEngine &engine, const QUrl &source,
                   const QVariantMap &properties, Closed closed)
{
    // Closed a moment ago and not yet deleted: it is not shown again.
    if (slot && isDiscarded(slot))
        slot = nullptr;
    if (!slot) {
        QQuickWindow *window = create(engine, loadUrl(engine, source), properties);
        if (!window) {
            noteFailure(engine, source);
            return nullptr;
        }
        slot = window;
        if (closed == Closed::keep)
            return slot;
        (void)quitting(); // heard from the first window on
        auto *closes = new CloseWatch(window);
        window->installEventFilter(closes);
        QObject::connect(window, &QWindow::visibleChanged, window, [window, closes](bool visible) {
            // A window ordered out for a moment comes back; it was not closed.
            if (visible || WindowOrder::isOrderedOut(window) || isDiscarded(window))
                return;
            if (!closes->isClosing() && !quitting())
                qWarning("Fenster „%s“ wurde verborgen, ohne geschlossen zu werden (ging sein Bildschirm?); "
                         "die nächste Anfrage öffnet es neu.",
                         qUtf8Printable(window->title()));
            window->setProperty(kDiscarded, true);
            releaseMenus(window);
            window->deleteLater();
        });
    }
    return slot;
}

void releaseMenus(QQuickWindow *window)
{
    QQuickItem *bar = window ? window->property("menuBar").value<QQuickItem *>() : nullptr;
    if (!bar || bar->metaObject()->indexOfMethod("takeMenu(int)") < 0)
        return;
    for (int left = bar->property("count").toInt(); left > 0; --left) {
        void *menu = nullptr;
        // The menu itself stays with its QML parent and goes with the window.
        if (!QMetaObject::invokeMethod(bar, "takeMenu", Qt::DirectConnection, QGenericReturnArgument("QQuickMenu*", &menu),
                                       Q_ARG(int, 0))
            || !menu)
            break;
    }
}

void destroy(QQuickWindow *window)
{
    releaseMenus(window);
    delete window;
}

void noteFailure(QQmlEngine &engine, const QUrl &source)
{
    QVariantMap failed = engine.property(kFailedSources).toMap();
    const QString key = source.toString();
    failed[key] = failed.value(key).toInt() + 1;
    engine.setProperty(kFailedSources, failed);
    // What is no longer held goes; the failed attempt itself the engine keeps.
    engine.trimComponentCache();
}

QUrl loadUrl(const QQmlEngine &engine, const QUrl &source)
{
    const int failures = engine.property(kFailedSources).toMap().value(source.toString()).toInt();
    if (failures == 0)
        return source;
    // The engine's cache goes by address; the file read is the same.
    QUrl url = source;
    url.setQuery(QStringLiteral("versuch=%1").arg(failures + 1));
    return url;
}

QQuickWindow *show(QPointer<QQuickWindow> &slot, QQmlEngine &engine, const QUrl &source)
{
    if (!make(slot, engine, source))
        return nullptr;
    bringForward(slot);
    return slot;
}

void bringForward(QQuickWindow *window)
{
    if (!window)
        return;
    // Asked for now: a mark left from stepping aside must not keep it hidden later.
    if (WindowOrder::isOrderedOut(window))
        WindowOrder::orderFront(window);
    window->showNormal();
    keepOnScreen(window);
    window->raise();
    window->requestActivate();
}

bool keepOnScreen(QWindow *window)
{
    if (!window)
        return false;
    const QRect frame = window->frameGeometry();
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (const QScreen *screen : screens) {
        const QRect seen = screen->availableGeometry() & frame;
        if (seen.width() >= qMin(kOnScreenWidth, frame.width()) && seen.height() >= qMin(kOnScreenHeight, frame.height()))
            return false;
    }
    QScreen *target = QGuiApplication::screenAt(QCursor::pos());
    if (!target)
        target = QGuiApplication::primaryScreen();
    if (!target)
        return false;
    const QRect free = target->availableGeometry();
    QRect placed = frame;
    placed.moveCenter(free.center());
    placed.moveTop(qMax(free.top(), placed.top()));
    placed.moveLeft(qMax(free.left(), placed.left()));
    qWarning("Fenster „%s“ lag auf keinem Bildschirm (bei %d, %d); es kommt in die Mitte des Bildschirms „%s“.",
             qUtf8Printable(window->title()), frame.x(), frame.y(), qUtf8Printable(target->name()));
    // The frame's corner is where the client area's corner goes, less the frame.
    window->setPosition(placed.topLeft() + (window->position() - frame.topLeft()));
    return true;
}

} // namespace WindowOnce
