#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>

class QMenu;
class QQmlEngine;

class QSystemTrayIcon;

// The menu-bar item on Linux: a tray icon drawn from the kit's template
// image, its menu, and the frameless panel a click opens. Without a tray
// host the icon counts as off. Main thread only.
class TrayIcon : public QObject
{
    Q_OBJECT

public:
    TrayIcon(QQmlEngine &engine, QObject *parent = nullptr);
    ~TrayIcon() override;

    // "showsMenuBarIcon" (default on), followed while the app runs.
    void setVisibleFromSettings();
    bool isShown() const;

    // The tooltip: the accessibility label of the menu-bar item.
    static QString label(bool isChecking, int availableCount);
    // The item's picture: the number of available updates (when not
    // checking and at least 1), 3 points of space, then the kit's image.
    static QImage image(bool isChecking, int availableCount, const QColor &tint);

    // Opens the panel below the icon; an open panel stays open.
    void showPanel();
    QQuickWindow *panel() const { return m_panel; }

private:
    // Picture and tooltip from the update center's state.
    void refresh();

    QQmlEngine &m_engine;
    QSystemTrayIcon *m_icon = nullptr;
    QMenu *m_menu = nullptr;
    QPointer<QQuickWindow> m_panel;
};
