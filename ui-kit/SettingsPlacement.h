#pragma once

#include "WindowAccessor.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class Defaults;
#include "LayoutModel.h"
class QJSEngine;
class QQmlEngine;
#include <QQuickWindow>
class QTimer;

namespace SettingsGeometry {

// Gap between a docked settings window and the main window.
inline constexpr qreal dockGap = 8;

// The stored "settingsDocksLeft": true unless a boolean false is stored.
bool docksLeft(const Defaults &defaults);
bool docksLeft();

// Bottom-left origin (platform coordinates, y up) of a settings window of
// `size`. `mainFrame` is the main window's frame when it exists, is visible
// and is not minimised. Docked: left of the main window with the tops
// aligned; else centred on the main window (or on `visible` without one);
// then kept inside `visible`.
QPointF settingsOrigin(const QSizeF &size, const std::optional<QRectF> &mainFrame, bool docksLeft,
                       const QRectF &visible);

} // namespace SettingsGeometry

// The counter the settings footer watches: raised each time the settings
// window takes the focus back from the main window.
class SettingsAttention : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qint64 pulse READ pulse WRITE setPulse NOTIFY pulseChanged FINAL)

public:
    static SettingsAttention &shared();
    static SettingsAttention *create(QQmlEngine *, QJSEngine *);

    qint64 pulse() const { return m_pulse; }
    void setPulse(qint64 pulse);

signals:
    void pulseChanged();

private:
    SettingsAttention() = default;
    qint64 m_pulse = 0;
};

// Places the settings window once each time it opens, brings it to the front
// without a focused control, and takes the focus back when the user clicks
// into the main window while the settings window is open. Main thread only.
class SettingsWindowCoordinator : public QObject
{
    Q_OBJECT

public:
    explicit SettingsWindowCoordinator(QObject *parent = nullptr);
    ~SettingsWindowCoordinator() override;

    // The probe reported the window that hosts the settings view.
    void found(QQuickWindow *window, LayoutModel *layout);
    void setLayout(LayoutModel *layout) { m_layout = layout; }

    // The settings window found last (process-wide), none once it is gone.
    static QQuickWindow *settingsWindow();

    // Places and raises the window when it is visible and still needs it.
    void placementStep();

    bool needsPlacement() const { return m_needsPlacement; }
    // Between bringing the window to the front and the repeat of that on the
    // next turn of the event loop: the placement is not finished yet.
    bool isBringingToFront() const { return m_bringingToFront; }
    bool isWaitingForMouseUp() const { return m_waitingForMouseUp; }
    QTimer *mouseUpTimer() const { return m_mouseUpTimer; }

    // Which mouse buttons are down; tests replace it.
    static void setMouseButtonsSource(std::function<Qt::MouseButtons()> source);

private:
    void place(QQuickWindow *settings);
    void vordergrund(QQuickWindow *window);
    static void ohneStartfokus(QQuickWindow *window);
    void returnFocusToSettings();
    void dropObservers();

    // The QWindow it is down to its end (see quick() in the source).
    QPointer<QWindow> m_window;
    QPointer<LayoutModel> m_layout;
    bool m_needsPlacement = true;
    bool m_bringingToFront = false;
    QList<QMetaObject::Connection> m_observers;
    bool m_waitingForMouseUp = false;
    QTimer *m_mouseUpTimer = nullptr;
};

// Attached behind the settings window's root view: finds the window and hands
// it to its coordinator with the layout model.
class SettingsPlacement : public WindowAccessor
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LayoutModel *layout READ layout WRITE setLayout NOTIFY layoutChanged FINAL)

public:
    explicit SettingsPlacement(QQuickItem *parent = nullptr);

    LayoutModel *layout() const { return m_layout; }
    void setLayout(LayoutModel *layout);

    SettingsWindowCoordinator *coordinator() { return &m_coordinator; }

signals:
    void layoutChanged();

protected:
    void componentComplete() override;

private:
    QPointer<LayoutModel> m_layout;
    SettingsWindowCoordinator m_coordinator;
};
