/*
 * Places a settings window next to or over the main window, brings it to the front and takes the
 * focus back when the main window gets it. The QML item hands its window to found(), whose signal
 * connections lead, like componentComplete(), into placementStep(); m_needsPlacement makes that
 * act once per opening, and hiding the window arms it again. Focus changes go through
 * returnFocusToSettings(), which waits for the left button and ends by raising the pulse in the
 * shared SettingsAttention. Part of the raising and focusing is queued, so those steps hold the
 * window by QPointer and check it again.
 */
#include "SettingsPlacement.h"

#include "Defaults.h"
#include "LayoutModel.h"
#include "WindowSizing.h"

#include <QCursor>
#include <QGuiApplication>
#include <QJSEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

namespace SettingsGeometry {

bool docksLeft(const Defaults &defaults)
{
    const QVariant v = defaults.value(QStringLiteral("settingsDocksLeft"));
    // The type is tested, not just the value: an unset entry, the string "false" or the number 0
    // is no bool and still docks.
    return v.typeId() != QMetaType::Bool || v.toBool();
}

bool docksLeft() { return docksLeft(Defaults::shared()); }

QPointF settingsOrigin(const QSizeF &size, const std::optional<QRectF> &mainFrame, bool docks,
                       const QRectF &visible)
{
    using namespace ScreenSpace;
    const qreal w = size.width();
    const qreal h = size.height();
    QPointF centre(midX(visible), midY(visible));
    qreal x;
    qreal y;
    if (mainFrame) {
        centre = QPointF(midX(*mainFrame), midY(*mainFrame));
        if (docks) {
            // With y up, the top edges meet when y + h equals the main frame's maxY. A main frame
            // at (500, 200) of 800 x 600 and a 400 x 300 settings window give x = 500 - 400 - 8 =
            // 92 and y = 800 - 300 = 500.
            x = mainFrame->x() - w - dockGap;
            y = maxY(*mainFrame) - h;
        } else {
            x = centre.x() - w / 2;
            y = centre.y() - h / 2;
        }
    } else {
        x = centre.x() - w / 2;
        y = centre.y() - h / 2;
    }
    // Docking can run off the screen: a main frame at x = 100 and a width of 400 give x = -308
    // before this.
    return clampedOrigin(x, y, w, h, visible);
}

} // namespace SettingsGeometry

// ---- SettingsAttention ------------------------------------------------------

SettingsAttention &SettingsAttention::shared()
{
    // On the heap and not deleted here, so no static destructor takes it away at exit while
    // something still uses it.
    static SettingsAttention *instance = new SettingsAttention;
    return *instance;
}

SettingsAttention *SettingsAttention::create(QQmlEngine *, QJSEngine *)
{
    // Otherwise the QML engine would own the object and delete it with itself, leaving shared()
    // with a dangling reference.
    QJSEngine::setObjectOwnership(&shared(), QJSEngine::CppOwnership);
    return &shared();
}

void SettingsAttention::setPulse(qint64 pulse)
{
    if (pulse == m_pulse)
        return;
    m_pulse = pulse;
    emit pulseChanged();
}

// ---- SettingsWindowCoordinator ---------------------------------------------

namespace {

// Held as the QWindow it stays down to its end: ~QWindow hides it (and
// says so) after its QQuickWindow part is gone, and reading it as one then
// is undefined. quick() gives the QQuickWindow while there is one.
QPointer<QWindow> &lastSettingsWindow()
{
    static QPointer<QWindow> window;
    return window;
}

QQuickWindow *quick(const QPointer<QWindow> &window) { return qobject_cast<QQuickWindow *>(window.data()); }

std::function<Qt::MouseButtons()> &mouseButtonsSource()
{
    static std::function<Qt::MouseButtons()> source = [] { return QGuiApplication::mouseButtons(); };
    return source;
}

bool isMinimised(const QWindow *w) { return w->windowStates() & Qt::WindowMinimized; }

} // namespace

SettingsWindowCoordinator::SettingsWindowCoordinator(QObject *parent) : QObject(parent)
{
    m_mouseUpTimer = new QTimer(this);
    m_mouseUpTimer->setSingleShot(true);
    m_mouseUpTimer->setInterval(150);
    connect(m_mouseUpTimer, &QTimer::timeout, this, [this] {
        // Cleared before the retry: if the button is still down, returnFocusToSettings() must be
        // able to start the timer again.
        m_waitingForMouseUp = false;
        returnFocusToSettings();
    });
}

SettingsWindowCoordinator::~SettingsWindowCoordinator() { dropObservers(); }

void SettingsWindowCoordinator::setMouseButtonsSource(std::function<Qt::MouseButtons()> source)
{
    // An empty function restores the real query, so the source can be called at any time.
    mouseButtonsSource() = source ? std::move(source) : [] { return QGuiApplication::mouseButtons(); };
}

QQuickWindow *SettingsWindowCoordinator::settingsWindow() { return quick(lastSettingsWindow()); }

void SettingsWindowCoordinator::dropObservers()
{
    for (const auto &c : std::as_const(m_observers))
        disconnect(c);
    m_observers.clear();
}

void SettingsWindowCoordinator::found(QQuickWindow *window, LayoutModel *layout)
{
    m_layout = layout;
    lastSettingsWindow() = window;
    // Layout and process-wide pointer are already updated here, even for a repeated or null
    // window; the connections stay as they are, so a repeated report doesn't double them.
    if (!window || m_window.data() == window)
        return;
    m_window = window;
    dropObservers();

    // The signal also comes when the window loses activation, hence the isActive() test.
    m_observers << connect(window, &QWindow::activeChanged, this, [this] {
        QQuickWindow *settings = quick(m_window);
        if (!settings || !settings->isActive())
            return;
        placementStep();
        ohneStartfokus(settings);
    });
    m_observers << connect(window, &QWindow::visibilityChanged, this, [this] { placementStep(); });
    // With threaded rendering this signal comes from the render thread; `this` as context brings
    // the lambda to the coordinator's thread. It comes for every frame, so the flag is tested
    // before anything is done.
    m_observers << connect(window, &QQuickWindow::frameSwapped, this, [this] {
        QQuickWindow *settings = quick(m_window);
        if (settings && settings->isVisible() && m_needsPlacement)
            placementStep();
    });
    // A null focus window means that no window of the application has the focus; switching to
    // another program therefore pulls nothing back.
    m_observers << connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focus) {
        if (!focus || !m_layout)
            return;
        QQuickWindow *main = m_layout->mainWindow();
        if (main && focus == main)
            returnFocusToSettings();
    });
    // Closing hides the window; the next opening is placed anew.
    auto closing = [this] {
        m_needsPlacement = true;
        // As a QWindow: ~QWindow hides the window after its QQuickWindow part is gone.
        if (QWindow *settings = m_window.data(); settings && settings->transientParent())
            settings->setTransientParent(nullptr);
    };
    m_observers << connect(window, &QWindow::visibleChanged, this, [closing](bool visible) {
        if (!visible)
            closing();
    });

    // The settings window never rides along with another window.
    if (window->transientParent())
        window->setTransientParent(nullptr);
    ohneStartfokus(window);
    // The window may already be visible when it is found; if it is hidden, this does nothing and
    // the signals above take over.
    placementStep();
}

void SettingsWindowCoordinator::placementStep()
{
    // Judged as a QWindow first: one being destroyed is hidden by then and
    // is never read as a QQuickWindow.
    if (!m_window || !m_window->isVisible() || !m_needsPlacement)
        return;
    QQuickWindow *window = quick(m_window);
    if (!window)
        return;
    // Cleared first, since moving and activating the window can emit the very signals that lead
    // back here.
    m_needsPlacement = false;
    place(window);
    vordergrund(window);
}

void SettingsWindowCoordinator::place(QQuickWindow *settings)
{
    using namespace ScreenSpace;
    QQuickWindow *main = m_layout ? m_layout->mainWindow() : nullptr;

    // The main window decides the screen even while hidden or minimised; only its frame is then
    // left out below, which centres the settings window on that screen.
    QScreen *screen = main ? main->screen() : nullptr;
    if (!screen)
        screen = settings->screen();
    if (!screen)
        screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRectF visible = screen ? flipped(QRectF(screen->availableGeometry())) : fallbackVisibleFrame();

    std::optional<QRectF> mainFrame;
    if (main && main->isVisible() && !isMinimised(main))
        mainFrame = platformFrame(main);

    const QRectF current = platformFrame(settings);
    const QPointF origin =
        SettingsGeometry::settingsOrigin(current.size(), mainFrame, SettingsGeometry::docksLeft(), visible);
    // Only the position changes.
    const QRect client = qtClientGeometry(settings, QRectF(origin, current.size()));
    // QWindow::setPosition() takes the corner of the client area, not of the frame, so the frame
    // origin had to be converted.
    settings->setPosition(client.topLeft());
}

void SettingsWindowCoordinator::vordergrund(QQuickWindow *window)
{
    window->raise();
    window->requestActivate();
    m_bringingToFront = true;
    QPointer<QQuickWindow> w(window);
    QMetaObject::invokeMethod(
        this,
        [this, w] {
            // Reset before the window is checked, so that the flag does not stay set when the
            // window has closed or gone in between.
            m_bringingToFront = false;
            if (!w || !w->isVisible())
                return;
            w->raise();
            w->requestActivate();
            ohneStartfokus(w);
        },
        Qt::QueuedConnection);
}

void SettingsWindowCoordinator::ohneStartfokus(QQuickWindow *window)
{
    QPointer<QQuickWindow> w(window);
    // Queued, to run after the current event and whatever focus it sets; with the window as
    // context, the call is dropped if the window is destroyed first.
    QMetaObject::invokeMethod(
        window,
        [w] {
            if (!w)
                return;
            // Hand the focus up to the window itself, so that no control
            // inside shows a focus ring.
            for (int guard = 0; guard < 16; ++guard) {
                QQuickItem *item = w->activeFocusItem();
                if (!item || item == w->contentItem())
                    break;
                // Active focus moves to the enclosing focus scope, so a control nested in scopes
                // needs one round per level. If the item keeps the focus, the test below ends the
                // loop early.
                item->setFocus(false);
                if (w->activeFocusItem() == item)
                    break;
            }
        },
        Qt::QueuedConnection);
}

void SettingsWindowCoordinator::returnFocusToSettings()
{
    QQuickWindow *settings = quick(m_window);
    if (!settings || !settings->isVisible())
        return;
    if (mouseButtonsSource()() & Qt::LeftButton) {
        // Still clicking or dragging in the main window: try again later.
        if (m_waitingForMouseUp)
            return;
        // One timer serves all focus changes during a press. A button held for 400 ms is looked at
        // again after about 150, 300 and 450 ms, and the last look returns the focus.
        m_waitingForMouseUp = true;
        m_mouseUpTimer->start();
        return;
    }
    QPointer<QQuickWindow> w(settings);
    QMetaObject::invokeMethod(
        this,
        [w] {
            if (!w || !w->isVisible() || w->isActive())
                return;
            // Raising puts it directly above the main window, too.
            w->raise();
            w->requestActivate();
            // Counting up makes each return a new value, so pulseChanged is emitted even for
            // returns in quick succession.
            SettingsAttention::shared().setPulse(SettingsAttention::shared().pulse() + 1);
        },
        Qt::QueuedConnection);
}

// ---- SettingsPlacement ------------------------------------------------------

SettingsPlacement::SettingsPlacement(QQuickItem *parent) : WindowAccessor(parent)
{
    // m_layout is read when the window is reported and may still be null then; setLayout() passes
    // a later one on.
    setOnWindow([this](QQuickWindow *w) { m_coordinator.found(w, m_layout); });
}

void SettingsPlacement::setLayout(LayoutModel *layout)
{
    if (layout == m_layout)
        return;
    m_layout = layout;
    m_coordinator.setLayout(layout);
    emit layoutChanged();
}

void SettingsPlacement::componentComplete()
{
    WindowAccessor::componentComplete();
    m_coordinator.setLayout(m_layout);
    // QML has assigned the initial properties by now, so a visible window still waiting is placed
    // with its layout.
    m_coordinator.placementStep();
}

#include "moc_SettingsPlacement.cpp"
