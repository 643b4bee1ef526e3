#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <functional>

#include <QQuickWindow>

// The invisible probe through which a view learns the window that hosts it:
// each time it is put into a window it reports that window on the next turn
// of the event loop (not when the probe has gone meanwhile).
class WindowAccessor : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit WindowAccessor(QQuickItem *parent = nullptr);

    // C++ users may set a callback in place of the signal.
    void setOnWindow(std::function<void(QQuickWindow *)> callback) { m_onWindow = std::move(callback); }

signals:
    void windowFound(QQuickWindow *window);

protected:
    void itemChange(ItemChange change, const ItemChangeData &data) override;

private:
    std::function<void(QQuickWindow *)> m_onWindow;
};
