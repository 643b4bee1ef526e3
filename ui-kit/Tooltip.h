#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class Defaults;
class QQmlEngine;
class QQuickItem;
#include <QQuickWindow>
class QTimer;

// The one tooltip bubble of the app. It shows at once next to the view the
// pointer entered, as a child window of that view's window, and closes as
// soon as anything makes it stale (the pointer leaves, a click, a key, a
// scroll, the window or the app losing focus, the window closing, the view
// moving, hiding or going). A 0.2 s watchdog catches what no event reports.
// Main thread only; made on first use and kept.
class TooltipPanel : public QObject
{
    Q_OBJECT

public:
    static TooltipPanel &shared();

    // Shows the tooltip for a view and starts watching it.
    void show(const QString &text, QQuickItem *view);
    // Where the pointer is over the shown view (Qt screen coordinates), as
    // the view's own hover tracking saw it.
    void notePointer(QQuickItem *view, const QPointF &global);
    // Lays out and shows the bubble next to `anchor` (Qt screen coordinates),
    // attached to `window`. Nothing unless the app is active and the window
    // is the active one.
    void show(const QString &text, const QRectF &anchor, QQuickWindow *window, QQmlEngine *engine);
    // Closes the tooltip; the reason names the cause (for logs and tests).
    void hide(const QString &reason);
    // None while the tooltip shown is still valid, else the cause.
    std::optional<QString> invalidReason() const;

    bool isVisible() const;
    QQuickItem *owner() const { return m_owner.data(); }
    QQuickWindow *parentWindow() const { return m_parent.data(); }
    QQuickWindow *window() const { return m_panel; }
    QQuickItem *bubble() const { return m_hosting.data(); }
    bool isWatching() const { return m_watchdog != nullptr || m_monitoring; }
    // Drawn without see-through parts (no compositor when it last showed):
    // no shadow margin, an opaque window in the bubble's own shape.
    bool isPlain() const { return m_plain; }

    // One watchdog round (the timer calls it every 0.2 s).
    void watchdogTick();

    // The "showsTooltips" setting: on unless a boolean false is stored.
    static bool showsTooltips(const Defaults &defaults);
    static bool showsTooltips();

signals:
    void shown();
    void hidden(const QString &reason);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TooltipPanel();
    bool ensureBubbles(QQmlEngine *engine);
    void useSurface(bool plain);
    void startWatching();
    void stopWatching();
    void attach(QQuickWindow *window);
    void detach();
    QRectF ownerScreenRect() const;
    QRectF ownerVisibleScreenRect() const;
    QPointF pointer() const;

    QQuickWindow *m_panel = nullptr;
    bool m_plain = false;
    QPointer<QQuickItem> m_hosting;
    QPointer<QQuickItem> m_measuring;
    QPointer<QQmlEngine> m_engine;
    QPointer<QQuickWindow> m_parent;
    QList<QMetaObject::Connection> m_observers;
    QPointer<QQuickItem> m_owner;
    QRectF m_ownerFrame;
    bool m_monitoring = false;
    QTimer *m_watchdog = nullptr;
    // The pointer as last seen by the monitor, or where it entered the
    // view shown; never one from an earlier tooltip.
    std::optional<QPointF> m_pointer;
};

// The attachment point: `Tooltip.text: qsTr("…")` on any item gives it the
// kit's tooltip. A missing or empty text attaches nothing.
class TooltipAttached : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged FINAL)
    // Whether the item watches the pointer for its tooltip (default true).
    // A long list turns it on only where the pointer is: every watching item
    // is asked about the pointer on each frame that moves it.
    Q_PROPERTY(bool watchesPointer READ watchesPointer WRITE setWatchesPointer NOTIFY watchesPointerChanged FINAL)

public:
    explicit TooltipAttached(QObject *parent);
    ~TooltipAttached() override;

    QString text() const { return m_text; }
    void setText(const QString &text);
    bool watchesPointer() const { return m_watches; }
    void setWatchesPointer(bool watches);

    QQuickItem *item() const { return m_item; }
    bool isTracking() const { return m_tracker != nullptr; }

    // The pointer entered or left the item (the tracker calls these).
    void pointerEntered();
    void pointerExited();

signals:
    void textChanged();
    void watchesPointerChanged();

private slots:
    void trackerHoveredChanged();
    void trackerMoved();

private:
    void ensureTracker();
    void dropTracker();

    QPointer<QQuickItem> m_item;
    QString m_text;
    bool m_watches = true;
    QPointer<QObject> m_tracker;
};

class Tooltip : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Tooltip is an attached property")
    QML_ATTACHED(TooltipAttached)

public:
    static TooltipAttached *qmlAttachedProperties(QObject *object);
};
