/*
 * Shows one tooltip bubble for the whole application, in a window of its own, for items that carry
 * the attached text. While an item has text and watches the pointer, its attached object keeps a
 * hover handler; entering it asks the shared panel to measure, place and show the bubble. The
 * panel then remembers the item as owner together with its screen frame. An application-wide event
 * filter and a timer check that owner until something makes the tooltip invalid. Every way of
 * closing goes through hide(), which forgets the owner, drops the connections and reports a
 * reason.
 */
#include "Tooltip.h"

#include "Compositor.h"
#include "Defaults.h"
#include "Theme.h"
#include "TooltipGeometry.h"
#include "Typography.h"
#include "WindowSizing.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <cmath>

namespace {

// Builds a bubble from inline QML and hands it to the caller, who must delete it. The component is
// local, as the created item does not need it afterwards. On failure it logs the errors and
// returns null.
QQuickItem *makeBubble(QQmlEngine *engine)
{
    QQmlComponent component(engine);
    component.setData("import Quorvel.Kit\nTooltipBubble {}\n", QUrl());
    QObject *object = component.create();
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        qWarning() << "TooltipBubble:" << component.errorString();
        // Covers both failures: a null object, where delete does nothing, and an object that is
        // not an item.
        delete object;
        return nullptr;
    }
    // Keeps the JavaScript garbage collector away from an item the panel deletes itself.
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    return item;
}

// Gives either bubble its inputs by property name. The names must match the QML type: setProperty
// does not report an unknown one but adds a dynamic property that draws nothing.
void setBubble(QQuickItem *bubble, const QString &text, qreal textWidth, qreal arrowX, bool arrowOnTop, bool plain)
{
    bubble->setProperty("plain", plain);
    bubble->setProperty("text", text);
    bubble->setProperty("textWidth", textWidth);
    bubble->setProperty("arrowX", arrowX);
    bubble->setProperty("arrowOnTop", arrowOnTop);
}

bool appIsActive() { return QGuiApplication::applicationState() == Qt::ApplicationActive; }

// The item's rectangle in Qt screen coordinates.
QRectF screenRect(const QQuickItem *item, const QRectF &local)
{
    const QRectF scene = item->mapRectToScene(local);
    // The item must be in a window here; callers test that first.
    const QPointF origin = item->window()->mapToGlobal(QPointF(0, 0));
    return scene.translated(origin);
}

// The part of the item not clipped away by its ancestors or the window.
QRectF visibleSceneRect(const QQuickItem *item)
{
    QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    // Only ancestors that clip cut the item; others let children draw outside them. An item 100
    // high whose top 60 are scrolled out of a clipping parent keeps a rectangle 40 high.
    for (const QQuickItem *a = item->parentItem(); a; a = a->parentItem()) {
        if (a->clip())
            r &= a->mapRectToScene(QRectF(0, 0, a->width(), a->height()));
    }
    if (const QQuickWindow *w = item->window())
        r &= QRectF(0, 0, w->width(), w->height());
    return r;
}

// A filter on the application sees a mouse event at the window and again at the items it is
// delivered to. Taking the window's copy alone handles it once.
bool isWindowEvent(QObject *watched) { return watched && watched->isWindowType(); }

} // namespace

TooltipPanel &TooltipPanel::shared()
{
    static TooltipPanel *panel = new TooltipPanel;
    return *panel;
}

TooltipPanel::TooltipPanel() = default;

bool TooltipPanel::showsTooltips(const Defaults &defaults)
{
    // Only a stored boolean false turns tooltips off. A missing value, or one of another type such
    // as the string "false", leaves them on.
    const QVariant v = defaults.value(QStringLiteral("showsTooltips"));
    return v.typeId() != QMetaType::Bool || v.toBool();
}

bool TooltipPanel::showsTooltips() { return showsTooltips(Defaults::shared()); }

bool TooltipPanel::isVisible() const { return m_panel && m_panel->isVisible(); }

bool TooltipPanel::ensureBubbles(QQmlEngine *engine)
{
    if (!engine)
        return false;
    // Items belong to the engine that made them, so another engine needs new ones. A missing
    // bubble also leads here, so a failed creation is tried again at the next showing.
    if (m_engine != engine || !m_hosting || !m_measuring) {
        // Made once per engine (normally once per process).
        delete m_hosting;
        delete m_measuring;
        m_engine = engine;
        m_hosting = makeBubble(engine);
        m_measuring = makeBubble(engine);
        if (!m_hosting || !m_measuring)
            return false;
    }
    if (!m_panel) {
        m_panel = new QQuickWindow;
        // A bubble that never takes focus or clicks and vanishes without fading.
        m_panel->setFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput
                          | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
        m_panel->setColor(Qt::transparent);
        // The alpha channel has to be requested before the native window exists, hence here and
        // not when a compositor turns up later.
        QSurfaceFormat format = m_panel->format();
        format.setAlphaBufferSize(8);
        m_panel->setFormat(format);
        m_panel->setTitle(QStringLiteral("Quorvel Tooltip"));
        m_plain = false;
    }
    // Needed again after a rebuild. The measuring bubble gets no parent, so it is never drawn.
    if (m_hosting->parentItem() != m_panel->contentItem())
        m_hosting->setParentItem(m_panel->contentItem());
    return true;
}

// With a compositor the window is see-through around the bubble and its
// shadow; without one every point of it is opaque, in the bubble's colour
// where the bubble's antialiased edge lets it through, and its mask is the
// bubble. The native window stays the same (its alpha channel unused).
void TooltipPanel::useSurface(bool plain)
{
    m_plain = plain;
    m_panel->setColor(plain ? Theme::shared().tooltipFill() : QColor(Qt::transparent));
    // Clears a mask left from a showing without a compositor. The mask for the plain case depends
    // on the final size, so show() sets it after placement.
    if (!plain)
        m_panel->setMask(QRegion());
}

// Shows the bubble for an item and makes that item the owner. The overload it calls knows only a
// rectangle and a window, so owner, frame and watching are added here.
void TooltipPanel::show(const QString &text, QQuickItem *view)
{
    if (!view || !view->window())
        return;
    QQuickWindow *window = view->window();
    const QRectF anchor = screenRect(view, QRectF(0, 0, view->width(), view->height()));
    show(text, anchor, window, qmlEngine(view));
    // That overload may decline, for instance when the window is not active; with nothing on
    // screen there is nothing to watch.
    if (!isVisible())
        return;
    m_owner = view;
    // The reference that invalidReason() compares with later to notice that the item has moved or
    // changed size.
    m_ownerFrame = anchor;
    // The monitor did not see the move that entered this view (it was not
    // watching, or the view came under a resting pointer): a position kept
    // from an earlier tooltip would close this one at the next check. The
    // view's hover tracking tells the position next.
    m_pointer.reset();
    startWatching();
}

void TooltipPanel::notePointer(QQuickItem *view, const QPointF &global)
{
    // Reports from an item that is not the owner are dropped, so a view just left cannot overwrite
    // the position for the new one.
    if (view && view == m_owner)
        m_pointer = global;
}

// Runs in a fixed order: measure with one bubble, place the result, then configure the visible
// bubble and its window. Measuring separately keeps provisional values off the screen.
void TooltipPanel::show(const QString &text, const QRectF &anchorQt, QQuickWindow *window, QQmlEngine *engine)
{
    if (!window || !appIsActive() || !window->isActive())
        return;
    if (!ensureBubbles(engine))
        return;
    // Asked at each showing: a compositor may have come or gone meanwhile.
    const bool plain = !Compositor::isRunning();
    useSurface(plain);

    const QRectF visible = ScreenSpace::visibleFrameFor(window);
    const qreal textWidth =
        TooltipGeometry::textWidth(TextMeasure::width(text, PelkamFont::TextStyle::caption, false));

    // The arrow's position is not known before placement, so 0 and true stand in while the size is
    // taken.
    setBubble(m_measuring, text, textWidth, 0, true, plain);
    const QSizeF measured(m_measuring->implicitWidth(), m_measuring->implicitHeight());
    // Placement works in flipped coordinates: the anchor is flipped on the way in and the
    // resulting frame is flipped back below. The margin is dropped in plain mode, where nothing is
    // drawn around the bubble.
    const auto placement = TooltipGeometry::place(ScreenSpace::flipped(anchorQt), visible, measured,
                                                  plain ? 0 : TooltipGeometry::margin);
    if (!placement)
        return;

    setBubble(m_hosting, text, textWidth, placement->arrowX, placement->arrowOnTop, plain);
    // Rounds outwards so that no edge is cut off: a frame from 10.4 to 50.2 becomes 10 to 51,
    // which is 41 wide. The bubble and the window then share this whole-number size.
    const QRect geometry = ScreenSpace::flipped(placement->frame).toAlignedRect();
    m_hosting->setSize(geometry.size());
    // Comes before the first show so that the window appears with its transient parent already
    // set.
    attach(window);
    m_panel->setGeometry(geometry);
    if (plain) {
        // The outline starts at the window's own origin, as masks do, and uses the rounded size.
        // Winding fill counts overlapping parts of the outline as inside instead of cutting holes.
        const QPainterPath outline =
            TooltipGeometry::shape(geometry.size(), placement->arrowX, placement->arrowOnTop);
        m_panel->setMask(QRegion(outline.toFillPolygon().toPolygon(), Qt::WindingFill));
    }
    if (!m_panel->isVisible())
        m_panel->show();
    m_panel->raise();
    emit shown();
}

// Ties the panel to the window it belongs to. For the same window the existing connections stay,
// so repeated showings do not pile up duplicates.
void TooltipPanel::attach(QQuickWindow *window)
{
    if (m_parent == window) {
        m_panel->raise();
        return;
    }
    // Must run before m_parent is set, because it clears that field as well.
    detach();
    m_parent = window;
    m_panel->setTransientParent(window);
    // Each hides a moment after its cause.
    m_observers << connect(
        qGuiApp, &QGuiApplication::applicationStateChanged, this,
        [this](Qt::ApplicationState state) {
            // The state travels with the queued call, so this tests the value at the time of the
            // signal.
            if (state != Qt::ApplicationActive)
                hide(QStringLiteral("andere App aktiv"));
        },
        Qt::QueuedConnection);
    m_observers << connect(
        window, &QWindow::activeChanged, this,
        [this, window] {
            // Asked when the queued call runs, so a window that is active again by then keeps its
            // tooltip.
            if (!window->isActive())
                hide(QStringLiteral("Fenster nicht mehr aktiv"));
        },
        Qt::QueuedConnection);
    m_observers << connect(
        window, &QWindow::visibleChanged, this,
        [this](bool visible) {
            if (!visible)
                hide(QStringLiteral("Fenster geschlossen"));
        },
        Qt::QueuedConnection);
}

// Undoes attach(). It also works before the panel exists or when nothing is attached, which hide()
// relies on.
void TooltipPanel::detach()
{
    for (const auto &c : std::as_const(m_observers))
        disconnect(c);
    m_observers.clear();
    if (m_panel && m_panel->transientParent())
        m_panel->setTransientParent(nullptr);
    m_parent.clear();
}

// Can be called at any time, even with nothing showing; hidden is emitted in that case too. The
// owner is cleared before the signal, so a listener already finds the panel without one.
void TooltipPanel::hide(const QString &reason)
{
    stopWatching();
    m_owner.clear();
    detach();
    if (m_panel && m_panel->isVisible())
        m_panel->hide();
    emit hidden(reason);
}

void TooltipPanel::startWatching()
{
    // Moving from one tracked view to the next keeps the monitor and the timer.
    if (!m_monitoring) {
        qGuiApp->installEventFilter(this);
        m_monitoring = true;
    }
    if (!m_watchdog) {
        m_watchdog = new QTimer(this);
        // Catches changes that come without input, such as an item moved by an animation. The
        // tooltip may outlast such a change by about 200 ms.
        m_watchdog->setInterval(200);
        connect(m_watchdog, &QTimer::timeout, this, &TooltipPanel::watchdogTick);
        m_watchdog->start();
    }
}

void TooltipPanel::stopWatching()
{
    if (m_monitoring) {
        qGuiApp->removeEventFilter(this);
        m_monitoring = false;
    }
    if (m_watchdog) {
        m_watchdog->stop();
        // Deleted later because the call may come from the timer's own timeout, through
        // watchdogTick() and hide().
        m_watchdog->deleteLater();
        m_watchdog = nullptr;
    }
}

void TooltipPanel::watchdogTick()
{
    // The panel's window may have been closed by something other than hide(); then only the
    // watching is left to end.
    if (!isVisible()) {
        stopWatching();
        return;
    }
    if (const auto reason = invalidReason())
        hide(*reason);
}

bool TooltipPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Watches only; every event still reaches its target unchanged.
    if (!isWindowEvent(watched) || watched == m_panel)
        return false;
    switch (event->type()) {
    case QEvent::Wheel:
        hide(QStringLiteral("gescrollt"));
        break;
    case QEvent::KeyPress:
        hide(QStringLiteral("Taste gedrückt"));
        break;
    case QEvent::MouseMove: {
        // Recorded before the check, because invalidReason() judges by this position. With the
        // owner at rest, moves over it keep the tooltip and the first one outside closes it.
        m_pointer = static_cast<QMouseEvent *>(event)->globalPosition();
        if (!isVisible()) {
            stopWatching();
        } else if (const auto reason = invalidReason()) {
            hide(*reason);
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_pointer = static_cast<QMouseEvent *>(event)->globalPosition();
        hide(QStringLiteral("geklickt"));
        break;
    default:
        break;
    }
    return false;
}

// Needs an owner that is in a window; invalidReason() establishes both before calling.
QRectF TooltipPanel::ownerScreenRect() const
{
    return screenRect(m_owner, QRectF(0, 0, m_owner->width(), m_owner->height()));
}

QRectF TooltipPanel::ownerVisibleScreenRect() const
{
    return visibleSceneRect(m_owner).translated(m_owner->window()->mapToGlobal(QPointF(0, 0)));
}

// Until a position has been reported since the last showing, the system cursor stands in.
QPointF TooltipPanel::pointer() const { return m_pointer ? *m_pointer : QPointF(QCursor::pos()); }

// Names the first reason to close, or nullopt while the tooltip may stay. The order matters: the
// geometry checks use the owner and its window, which the first tests prove to exist.
std::optional<QString> TooltipPanel::invalidReason() const
{
    if (!m_owner)
        return QStringLiteral("Objekt existiert nicht mehr");
    QQuickWindow *window = m_owner->window();
    if (!window)
        return QStringLiteral("Objekt entfernt");
    // The panel is the transient child of the window it was shown for, so it cannot follow the
    // owner into another one.
    if (window != m_parent.data())
        return QStringLiteral("Objekt in anderem Fenster");
    if (!appIsActive() || !window->isActive())
        return QStringLiteral("Fenster nicht mehr aktiv");
    // Empty when the owner is scrolled completely out of a clipping ancestor, although it still
    // counts as visible.
    const QRectF visible = visibleSceneRect(m_owner);
    if (!m_owner->isVisible() || visible.isEmpty())
        return QStringLiteral("Objekt ausgeblendet");
    const QRectF now = ownerScreenRect();
    // Differences below one unit are ignored, so rounding does not close the tooltip: a shift of
    // 0.6 passes, a shift of 1 does not. Left, bottom, width and height together fix all four
    // edges.
    if (std::abs(now.left() - m_ownerFrame.left()) >= 1 || std::abs(now.bottom() - m_ownerFrame.bottom()) >= 1
        || std::abs(now.width() - m_ownerFrame.width()) >= 1
        || std::abs(now.height() - m_ownerFrame.height()) >= 1)
        return QStringLiteral("Objekt hat sich verschoben");
    // Uses the unclipped part only, so the pointer over a cut-off area counts as outside. One unit
    // of slack on each side makes a part from 100 to 140 accept 99 to 141.
    if (!ownerVisibleScreenRect().adjusted(-1, -1, 1, 1).contains(pointer()))
        return QStringLiteral("Maus nicht mehr über dem Objekt");
    return std::nullopt;
}

// ---- attachment ---------------------------------------------------------------

TooltipAttached *Tooltip::qmlAttachedProperties(QObject *object) { return new TooltipAttached(object); }

// On an object that is not an item, m_item stays null and no tracker is ever made; the properties
// can still be set.
TooltipAttached::TooltipAttached(QObject *parent) : QObject(parent), m_item(qobject_cast<QQuickItem *>(parent))
{
    if (!m_item)
        return;
    // Only leaving a window altogether is handled here; a move to another window is found by
    // invalidReason(). The owner test keeps this item from closing another item's tooltip.
    connect(m_item, &QQuickItem::windowChanged, this, [this](QQuickWindow *w) {
        if (!w && TooltipPanel::shared().owner() == m_item)
            TooltipPanel::shared().hide(QStringLiteral("Objekt entfernt"));
    });
    // The signal also comes when an ancestor is hidden, as an item's visibility includes that of
    // its parents.
    connect(m_item, &QQuickItem::visibleChanged, this, [this] {
        if (m_item && !m_item->isVisible() && TooltipPanel::shared().owner() == m_item)
            TooltipPanel::shared().hide(QStringLiteral("Objekt ausgeblendet"));
    });
}

// An item that goes leaves its window first ("Objekt entfernt"); anything
// else the watchdog catches.
TooltipAttached::~TooltipAttached() = default;

void TooltipAttached::setText(const QString &text)
{
    if (text == m_text)
        return;
    // Stored first, since the choice between dropping and making the tracker depends on it. Going
    // from one non-empty text to another keeps the tracker, and the new text is used at the next
    // entry.
    m_text = text;
    if (m_text.isEmpty() || !m_watches)
        dropTracker();
    else
        ensureTracker();
    emit textChanged();
}

void TooltipAttached::setWatchesPointer(bool watches)
{
    if (watches == m_watches)
        return;
    m_watches = watches;
    // The same condition as in setText(): a tracker is wanted only with both a text and pointer
    // watching.
    if (m_text.isEmpty() || !m_watches)
        dropTracker();
    else
        ensureTracker();
    emit watchesPointerChanged();
}

void TooltipAttached::ensureTracker()
{
    if (m_tracker || !m_item)
        return;
    // An item without a QML engine gets no tracker; the next change of text or watching tries
    // again.
    QQmlEngine *engine = qmlEngine(m_item);
    if (!engine)
        return;
    // A hover handler notices the pointer over the item and its children
    // without taking any event from them. It also tells where the pointer is
    // while it hovers. Compiled once per engine: trackers come and go as
    // the pointer moves over a list.
    static const QString trackerName = QStringLiteral("quorvelTooltipTracker");
    // The engine is the component's parent, so the name finds it among the direct children and it
    // is deleted together with the engine.
    auto *component = engine->findChild<QQmlComponent *>(trackerName, Qt::FindDirectChildrenOnly);
    if (!component) {
        component = new QQmlComponent(engine, engine);
        component->setObjectName(trackerName);
        // The extra property gives the position a change signal of its own. Its name is repeated
        // as text in the connection and in trackerMoved(), so all three must agree.
        component->setData("import QtQuick\nHoverHandler { readonly property point scenePoint: point.scenePosition }\n",
                           QUrl());
    }
    // Creation is split so that the parent is in place before the handler completes.
    QObject *handler = component->beginCreate(qmlContext(m_item) ? qmlContext(m_item) : engine->rootContext());
    if (!handler) {
        qWarning() << "Tooltip:" << component->errorString();
        return;
    }
    // Setting the handler's parent item also registers it with the item.
    handler->setProperty("parent", QVariant::fromValue(m_item.data()));
    component->completeCreate();
    QQmlEngine::setObjectOwnership(handler, QQmlEngine::CppOwnership);
    // Connected by name because the handler's type is known only to QML. Both receivers must
    // therefore remain slots, and a mismatch shows only at run time.
    connect(handler, SIGNAL(hoveredChanged()), this, SLOT(trackerHoveredChanged()));
    connect(handler, SIGNAL(scenePointChanged()), this, SLOT(trackerMoved()));
    m_tracker = handler;
}

void TooltipAttached::dropTracker()
{
    if (!m_tracker)
        return;
    // Later: the pointer's own delivery may be the reason it goes, and may
    // still be walking the item's handlers.
    QObject *tracker = m_tracker.data();
    // Forgotten and disconnected before it is disabled, as disabling can change hovered and would
    // otherwise call back into this object.
    m_tracker = nullptr;
    disconnect(tracker, nullptr, this, nullptr);
    tracker->setProperty("enabled", false);
    tracker->deleteLater();
    // With the tracker disconnected no exit will be reported, so a tooltip still open for this
    // item is closed here.
    if (m_item && TooltipPanel::shared().owner() == m_item.data())
        TooltipPanel::shared().hide(QStringLiteral("Objekt entfernt"));
}

void TooltipAttached::trackerHoveredChanged()
{
    if (m_tracker && m_tracker->property("hovered").toBool())
        pointerEntered();
    else
        pointerExited();
}

void TooltipAttached::pointerEntered()
{
    // The setting is read at each entry, so switching it takes effect at the next hover without
    // touching any tracker.
    if (!m_item || m_text.isEmpty() || !TooltipPanel::showsTooltips())
        return;
    // The handler tells where the pointer is right after it tells it entered.
    TooltipPanel::shared().show(m_text, m_item);
}

void TooltipAttached::trackerMoved()
{
    if (!m_tracker || !m_item || !m_item->window() || !m_tracker->property("hovered").toBool())
        return;
    // The handler reports scene coordinates. They are mapped to global ones to match the positions
    // the event filter stores in the same field.
    TooltipPanel::shared().notePointer(m_item, m_item->window()->mapToGlobal(m_tracker->property("scenePoint").toPointF()));
}

void TooltipAttached::pointerExited()
{
    // Entering one item may be reported before leaving the previous one. If B is already the owner
    // when A reports its exit, B's tooltip stays.
    if (m_item && TooltipPanel::shared().owner() == m_item.data())
        TooltipPanel::shared().hide(QStringLiteral("Maus hat das Objekt verlassen"));
}

#include "moc_Tooltip.cpp"
