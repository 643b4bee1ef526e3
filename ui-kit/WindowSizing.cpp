/*
 * Sizes and places windows. WindowSizing gets its window through WindowAccessor's callback; a new
 * window, a new mode or, in dynamic mode, a changed layout width leads to apply(), which computes
 * a content size, fits the frame to the screen and moves the window there, animated when it is
 * visible. Whether a window is fixed in size and its wanted minimum live as properties on the
 * window, shared by the free functions below. Frames are computed in y-up platform coordinates and
 * become Qt client geometry only in setWindowFrame().
 */
#include "WindowSizing.h"

#include "LayoutModel.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QVariantAnimation>

#include <cmath>

namespace ScreenSpace {

// The far limit is applied last and wins when the rectangle is larger than the area: w 1200 in an
// area from 0 to 1000 gives x -200. In y-up coordinates this keeps the top edge inside and lets
// the bottom overhang.
QPointF clampedOrigin(qreal x, qreal y, qreal w, qreal h, const QRectF &area)
{
    x = std::max(x, area.x());
    x = std::min(area.x() + area.width() - w, x);
    y = std::max(y, minY(area));
    y = std::min(maxY(area) - h, y);
    return {x, y};
}

QRectF visibleFrameFor(const QWindow *window)
{
    QScreen *screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return fallbackVisibleFrame();
    return flipped(QRectF(screen->availableGeometry()));
}

QRectF platformFrame(const QWindow *window) { return flipped(QRectF(window->frameGeometry())); }

QRect qtClientGeometry(const QWindow *window, const QRectF &frame)
{
    const QMargins m = window->frameMargins();
    const QRectF outer = flipped(frame);
    // toAlignedRect rounds outwards, so a fractional frame loses no pixel: a left edge of 10.4 and
    // a width of 100 become 10 and 101.
    return outer.adjusted(m.left(), m.top(), -m.right(), -m.bottom()).toAlignedRect();
}

} // namespace ScreenSpace

namespace WindowGeometry {

QSizeF dynamicSize(qreal listWidth, qreal detailWidth, qreal screenHeight)
{
    qreal width = listWidth + sidebarWidth + 1 + detailWidth;
    if (width <= minimumDynamicWidth)
        width = minimumDynamicWidth;
    qreal height = 0.8 * screenHeight;
    // NaN compares false with everything, so it needs its own test to end at the minimum.
    if (std::isnan(height) || height < minimumDynamicHeight)
        height = minimumDynamicHeight;
    if (height > maximumDynamicHeight)
        height = maximumDynamicHeight;
    return {width, height};
}

QSizeF contentSize(WindowMode mode, qreal listWidth, qreal detailWidth, qreal screenHeight, qreal screenMinimum)
{
    QSizeF size(1240, 800);
    switch (mode) {
    case WindowMode::dynamic: size = dynamicSize(listWidth, detailWidth, screenHeight); break;
    case WindowMode::comfortable: size = {1240, 800}; break;
    case WindowMode::compact: size = {980, 620}; break;
    }
    // Only the dynamic mode follows the content: the two fixed sizes stay,
    // and the screens give way inside them.
    if (mode == WindowMode::dynamic && screenMinimum > 0)
        size.setWidth(std::max(size.width(), sidebarWidth + 1 + screenMinimum));
    return size;
}

QRectF fittedFrame(const QSizeF &frameSize, const QRectF &currentFrame, const QRectF &visible)
{
    const qreal w = std::min(frameSize.width(), visibleShare * visible.width());
    const qreal h = std::min(frameSize.height(), visibleShare * visible.height());
    const qreal x = currentFrame.x();
    // The top edge stays put and the window grows downwards: a frame at y 200 and 600 high has its
    // top at 800, so a new height of 700 gives y 100, before clamping.
    const qreal y = ScreenSpace::maxY(currentFrame) - h;
    return QRectF(ScreenSpace::clampedOrigin(x, y, w, h, visible), QSizeF(w, h));
}

} // namespace WindowGeometry

// ---- applying to Qt windows -------------------------------------------------

namespace {
constexpr const char *kFixedSize = "quorvelFixedSize";
constexpr const char *kMinimumContentSize = "quorvelMinimumContentSize";

void fixSize(QWindow *window, const QSize &size)
{
    window->setMinimumSize(size);
    window->setMaximumSize(size);
}
} // namespace

void tameWindow(QWindow *window, bool resizable)
{
    if (!window)
        return;
    Qt::WindowFlags flags = window->flags();
    // No zoom button, no full-screen button; the window type stays as it is.
    flags &= ~Qt::WindowMaximizeButtonHint;
    flags &= ~Qt::WindowFullscreenButtonHint;
    // Without CustomizeWindowHint the platform adds its default buttons, so the wanted ones are
    // listed explicitly along with it.
    if (!(flags & Qt::CustomizeWindowHint))
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                 | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    if (flags != window->flags())
        window->setFlags(flags);

    const bool fixed = window->property(kFixedSize).toBool();
    if (!resizable) {
        window->setProperty(kFixedSize, true);
        fixSize(window, window->size());
    } else if (fixed) {
        // Only a window fixed earlier is released. An unset minimum reads as -1 by -1, which
        // expandedTo raises to 0 by 0; the maximum goes back to 16777215, Qt's own default limit.
        window->setProperty(kFixedSize, false);
        window->setMinimumSize(minimumContentSize(window).expandedTo(QSize(0, 0)));
        window->setMaximumSize(QSize((1 << 24) - 1, (1 << 24) - 1));
    }
}

void setWindowFrame(QWindow *window, const QRectF &frame)
{
    const QRect client = ScreenSpace::qtClientGeometry(window, frame);
    // Minimum and maximum equal the size of a fixed window, so they move along first; otherwise
    // the new geometry would contradict them on each animation step.
    if (window->property(kFixedSize).toBool())
        fixSize(window, client.size());
    window->setGeometry(client);
}

void setMinimumContentSize(QWindow *window, const QSize &size)
{
    if (!window)
        return;
    // Kept even while the window is fixed, so that tameWindow() can apply it when the window
    // becomes resizable.
    window->setProperty(kMinimumContentSize, size);
    if (!window->property(kFixedSize).toBool())
        window->setMinimumSize(size.expandedTo(QSize(0, 0)));
}

QSize minimumContentSize(const QWindow *window)
{
    return window ? window->property(kMinimumContentSize).toSize() : QSize();
}

// ---- WindowSizing -----------------------------------------------------------

WindowSizing::WindowSizing(QQuickItem *parent) : WindowAccessor(parent)
{
    setOnWindow([this](QQuickWindow *w) { setHostWindow(w); });
}

void WindowSizing::setMode(WindowMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    emit modeChanged();
    apply();
}

void WindowSizing::setModeName(const QString &name)
{
    setMode(Prefs::fromRawValue<WindowMode>(name).value_or(WindowMode::comfortable));
}

void WindowSizing::setLayout(LayoutModel *layout)
{
    if (layout == m_layout)
        return;
    // Drops the old layout's connections, else its widths would still resize the window.
    if (m_layout)
        disconnect(m_layout, nullptr, this, nullptr);
    m_layout = layout;
    if (layout) {
        connect(layout, &LayoutModel::listWidthChanged, this, &WindowSizing::widthsChanged);
        connect(layout, &LayoutModel::detailWidthChanged, this, &WindowSizing::widthsChanged);
        connect(layout, &LayoutModel::screenMinimumWidthChanged, this, &WindowSizing::widthsChanged);
        // Layout and window may arrive in either order; setHostWindow() covers the other one.
        if (m_window)
            layout->setMainWindow(m_window);
    }
    emit layoutChanged();
}

QQuickWindow *WindowSizing::hostWindow() const { return m_window.data(); }

void WindowSizing::setHostWindow(QQuickWindow *window)
{
    if (window == m_window.data())
        return;
    m_window = window;
    emit hostWindowChanged();
    if (m_layout)
        m_layout->setMainWindow(window);
    apply();
    if (window) {
        // Once more a turn later: the platform may re-add what it likes once
        // the window is fully set up.
        QPointer<QQuickWindow> w(window);
        QMetaObject::invokeMethod(
            this, [w] { tameWindow(w, false); }, Qt::QueuedConnection);
    }
}

void WindowSizing::widthsChanged()
{
    // The two fixed modes ignore the widths, so there is nothing to recompute.
    if (m_mode == WindowMode::dynamic)
        apply();
}

void WindowSizing::apply()
{
    QQuickWindow *window = m_window.data();
    if (!window)
        return;
    // A window in full screen is never resized.
    if (window->windowStates() & Qt::WindowFullScreen)
        return;

    const QRectF visible = ScreenSpace::visibleFrameFor(window);
    // 330 and 640 serve as widths while no layout is set.
    const qreal listWidth = m_layout ? m_layout->listWidth() : 330;
    const qreal detailWidth = m_layout ? m_layout->detailWidth() : 640;
    const qreal screenMinimum = m_layout ? m_layout->screenMinimumWidth() : 0;
    const QSizeF content = WindowGeometry::contentSize(m_mode, listWidth, detailWidth, visible.height(), screenMinimum);
    const QMargins m = window->frameMargins();
    const QSizeF frameSize(content.width() + m.left() + m.right(), content.height() + m.top() + m.bottom());

    const QRectF current = ScreenSpace::platformFrame(window);
    const QRectF target = WindowGeometry::fittedFrame(frameSize, current, visible);

    // Marks the window as fixed, which makes setWindowFrame() shift the size limits and
    // setMinimumContentSize() below only store its value.
    tameWindow(window, false);
    if (m_mode == WindowMode::dynamic)
        setMinimumContentSize(window, QSize(int(WindowGeometry::minimumDynamicWidth),
                                            int(WindowGeometry::minimumDynamicHeight)));

    // Stopping before the end does not emit finished, so the pointer is cleared here. This comes
    // before the equality test, so that an older run cannot carry the window away from a target it
    // already has.
    if (m_animation) {
        m_animation->stop(); // deletes itself
        m_animation = nullptr;
    }
    if (target == current)
        return;
    if (!window->isVisible()) {
        setWindowFrame(window, target);
        return;
    }
    auto *animation = new QVariantAnimation(this);
    animation->setStartValue(current);
    animation->setEndValue(target);
    animation->setDuration(200);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    QPointer<QQuickWindow> w(window);
    connect(animation, &QVariantAnimation::valueChanged, this, [w](const QVariant &v) {
        if (w)
            setWindowFrame(w, v.toRectF());
    });
    // Clears the pointer before the animation deletes itself and sets the exact target once more.
    connect(animation, &QVariantAnimation::finished, this, [this, w, target] {
        m_animation = nullptr;
        if (w)
            setWindowFrame(w, target);
    });
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// ---- NoFullScreen -----------------------------------------------------------

NoFullScreen::NoFullScreen(QQuickItem *parent) : WindowAccessor(parent)
{
    setOnWindow([this](QQuickWindow *w) {
        if (w == m_window.data())
            return;
        m_window = w;
        if (!w)
            return;
        tameWindow(w, m_resizable);
        QPointer<QQuickWindow> pw(w);
        // m_resizable is read when the queued call runs, so a value set in the meantime counts;
        // with this as the context, the call is dropped if the item goes first.
        QMetaObject::invokeMethod(
            this, [this, pw] { tameWindow(pw, m_resizable); }, Qt::QueuedConnection);
    });
}

void NoFullScreen::setResizable(bool resizable)
{
    if (resizable == m_resizable)
        return;
    m_resizable = resizable;
    emit resizableChanged();
}

#include "moc_WindowSizing.cpp"
