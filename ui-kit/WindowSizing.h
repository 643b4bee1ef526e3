#pragma once

#include "Preferences.h"
#include "WindowAccessor.h"

#include <QMarginsF>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include "LayoutModel.h"
#include <QQuickWindow>
#include <QVariantAnimation>
class QWindow;

// Window geometry in the platform's screen space: y grows upwards and a rect's
// y() is its lower edge (minY). Qt's screen space has y growing downwards; the
// two are mirror images, so one flip converts either way.
namespace ScreenSpace {

inline qreal minY(const QRectF &r) { return r.y(); }
inline qreal maxY(const QRectF &r) { return r.y() + r.height(); }
inline qreal midX(const QRectF &r) { return r.x() + r.width() / 2.0; }
inline qreal midY(const QRectF &r) { return r.y() + r.height() / 2.0; }

// Qt rect <-> platform rect (its own inverse).
inline QRectF flipped(const QRectF &r) { return QRectF(r.x(), -(r.y() + r.height()), r.width(), r.height()); }

// The visible frame used when a window has no screen at all.
inline QRectF fallbackVisibleFrame() { return QRectF(0, 0, 1440, 900); }

// Keeps a rect of size w x h with origin (x, y) inside `area`: left, then
// right, then bottom, then top, so that the right and top edges win when the
// rect is larger than the area.
QPointF clampedOrigin(qreal x, qreal y, qreal w, qreal h, const QRectF &area);

// The visible frame (without menu bar and panels) of the window's screen,
// else of the primary screen, else the fallback; in platform coordinates.
QRectF visibleFrameFor(const QWindow *window);

// A window's outer frame in platform coordinates, and the reverse: sets the
// outer frame (decorations included) given in platform coordinates.
QRectF platformFrame(const QWindow *window);
QRect qtClientGeometry(const QWindow *window, const QRectF &platformFrame);

} // namespace ScreenSpace

namespace WindowGeometry {

// Sidebar column of the main window and the line beside it.
inline constexpr qreal sidebarWidth = 196;
inline constexpr qreal minimumDynamicWidth = 880;
inline constexpr qreal minimumDynamicHeight = 580;
inline constexpr qreal maximumDynamicHeight = 1000;
inline constexpr qreal visibleShare = 0.94;

// Content size of the main window in the dynamic mode.
QSizeF dynamicSize(qreal listWidth, qreal detailWidth, qreal screenHeight);

// Content size for a mode; the widths, the screen height and `screenMinimum`
// (the least width of the shown screen; 0 for none) matter only when
// dynamic: there the width is at least the sidebar, its line and that least
// width. The comfortable and the compact size are fixed.
QSizeF contentSize(WindowMode mode, qreal listWidth, qreal detailWidth, qreal screenHeight, qreal screenMinimum = 0);

// The new frame (platform coordinates) for a window whose frame size would be
// `frameSize`: at most 94 % of the visible frame each way, top-left corner
// kept, then kept inside the visible frame.
QRectF fittedFrame(const QSizeF &frameSize, const QRectF &currentFrame, const QRectF &visible);

} // namespace WindowGeometry

// Takes full screen and zooming away from a window; `resizable` false also
// fixes its size at whatever size it has (or gets from the kit).
void tameWindow(QWindow *window, bool resizable);

// Sets a window's outer frame (platform coordinates); a window that may not be
// resized keeps the new size as its fixed size.
void setWindowFrame(QWindow *window, const QRectF &platformFrame);

// The smallest content size a user may resize the window to (an empty size:
// no limit of ours). Like the platform's, it never limits the kit's own
// sizing: while the window is not resizable its size is fixed, and the limit
// takes effect when tameWindow(window, true) makes it resizable again.
void setMinimumContentSize(QWindow *window, const QSize &size);
QSize minimumContentSize(const QWindow *window);

// Sizes and places the main window by the window mode and, in the dynamic
// mode only, by the widths the screens report (at least the shown screen's
// least width, within the screen). Lies behind the main window's content.
class WindowSizing : public WindowAccessor
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Prefs::WindowMode mode READ mode WRITE setMode NOTIFY modeChanged FINAL)
    Q_PROPERTY(QString modeName READ modeName WRITE setModeName NOTIFY modeChanged FINAL)
    Q_PROPERTY(LayoutModel *layout READ layout WRITE setLayout NOTIFY layoutChanged FINAL)
    Q_PROPERTY(QQuickWindow *hostWindow READ hostWindow NOTIFY hostWindowChanged FINAL)

public:
    explicit WindowSizing(QQuickItem *parent = nullptr);

    WindowMode mode() const { return m_mode; }
    void setMode(WindowMode mode);
    QString modeName() const { return Prefs::rawValue(m_mode); }
    // By raw value; an unknown name is the stored default, comfortable.
    void setModeName(const QString &name);

    LayoutModel *layout() const { return m_layout; }
    void setLayout(LayoutModel *layout);

    QQuickWindow *hostWindow() const;
    // The window cell; normally filled by the probe.
    void setHostWindow(QQuickWindow *window);

    // Sizes and places the window now.
    Q_INVOKABLE void apply();

    // The running frame animation, if any (tests finish it at once).
    QVariantAnimation *animation() const { return m_animation; }

signals:
    void modeChanged();
    void layoutChanged();
    void hostWindowChanged();

private:
    void widthsChanged();

    WindowMode m_mode = WindowMode::comfortable;
    QPointer<LayoutModel> m_layout;
    QPointer<QQuickWindow> m_window;
    QPointer<QVariantAnimation> m_animation;
};

// Keeps a secondary window out of full screen and its zoom button off; does
// not size it.
class NoFullScreen : public WindowAccessor
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool resizable READ resizable WRITE setResizable NOTIFY resizableChanged FINAL)

public:
    explicit NoFullScreen(QQuickItem *parent = nullptr);

    bool resizable() const { return m_resizable; }
    void setResizable(bool resizable);

signals:
    void resizableChanged();

private:
    bool m_resizable = true;
    QPointer<QQuickWindow> m_window;
};
