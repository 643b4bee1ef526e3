#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class Clock;
class ClockTimer;

// Makes a message go away by itself on the updates screen's clock: while
// `active` and not `hovered` it waits `delay` ms, then emits dismiss() once.
// The pointer resting on the message holds the wait; leaving starts the full
// delay again; turning `active` off cancels it. GUI thread.
class NoticeDismissal : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY changed FINAL)
    Q_PROPERTY(bool hovered READ hovered WRITE setHovered NOTIFY changed FINAL)
    Q_PROPERTY(int delay READ delay WRITE setDelay NOTIFY changed FINAL)
    Q_PROPERTY(bool waiting READ waiting NOTIFY changed FINAL)

public:
    explicit NoticeDismissal(QObject *parent = nullptr);
    NoticeDismissal(const Clock &clock, QObject *parent = nullptr);

    bool active() const { return m_active; }
    void setActive(bool active);
    bool hovered() const { return m_hovered; }
    void setHovered(bool hovered);
    int delay() const { return m_delay; }
    void setDelay(int ms);
    bool waiting() const;

signals:
    void changed();
    void dismiss();

private:
    void rearm();

    ClockTimer *m_timer = nullptr;
    bool m_active = false;
    bool m_hovered = false;
    int m_delay = 8000;
};
