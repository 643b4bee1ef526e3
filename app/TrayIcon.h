#pragma once

#include <QColor>
#include <QDBusConnection>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QQuickWindow>

class QMenu;
class QQmlComponent;
class QQmlEngine;

class QSystemTrayIcon;
class TrayHostWatch;
class TrayIconItem;
class WindowAhead;

// The menu-bar item on Linux: a tray icon drawn from the kit's template
// image, its menu, and the frameless panel a click opens at the icon. With
// the desktop's tray host on the session bus the item is our own, which
// hears where the click was; without a bus, Qt's tray icon (an X11 tray).
// Without a tray host the icon counts as off; a host that appears later (a
// panel starting after a login start) or replaces the first one gets the
// icon then. Main thread only.
class TrayIcon : public QObject
{
    Q_OBJECT

public:
    TrayIcon(QQmlEngine &engine, QObject *parent = nullptr);
    // The tray host is looked for on `bus` (tests: a bus of their own).
    TrayIcon(QQmlEngine &engine, const QDBusConnection &bus, QObject *parent = nullptr);
    ~TrayIcon() override;

    // "showsMenuBarIcon" (default on), followed while the app runs.
    void setVisibleFromSettings();
    // Qt's own tray icon: for an X11 tray, or a watcher that refused our item.
    void showQtIcon();
    bool isShown() const;
    // A tray host is there to show an icon (a panel of the desktop).
    bool isTrayAvailable() const;

    // The tooltip: the accessibility label of the menu-bar item.
    static QString label(bool isChecking, int availableCount);
    // The item's picture, `pixels` high: the number of available updates
    // (when not checking and at least 1), a small gap, then the symbol.
    static QImage image(bool isChecking, int availableCount, const QColor &tint, int pixels = 22);

    // What the tray shows, with a picture for each size panels use.
    static QIcon icon(bool isChecking, int availableCount, const QColor &tint);

    // Opens the panel below the icon; an open panel stays open.
    void showPanel();
    // Opens it at the point the tray host named (screen coordinates),
    // within that screen.
    void showPanelAt(const QPoint &at);
    // What a click on the icon does.
    void click();
    QQuickWindow *panel() const { return m_panel; }
    // Makes the panel while the app has nothing else to do, so that a click
    // only shows it (WindowAhead). A click before the end makes the panel at
    // once. The shown icon asks for it; panelPrepared() follows once.
    void preparePanel();
    bool isPanelPrepared() const;

signals:
    // The preparation ended, with a panel or without one (its QML failed).
    void panelPrepared();

private:
    // Picture and tooltip from the update center's state.
    void refresh();
    // Makes the hidden panel window once; false when its QML failed.
    bool makePanel();
    void placePanel();
    void hostChanged();

    QQmlEngine &m_engine;
    TrayHostWatch *m_host = nullptr;
    QSystemTrayIcon *m_icon = nullptr;
    TrayIconItem *m_item = nullptr; // with a tray host on the bus
    QDBusConnection m_bus;
    QMenu *m_menu = nullptr;
    QPointer<QQuickWindow> m_panel;
    QPoint m_anchor; // where the panel was opened
    WindowAhead *m_ahead = nullptr;
};
