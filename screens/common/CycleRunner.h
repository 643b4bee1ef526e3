#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class Clock;
class ClockTimer;

// Keeps a motion going in whole cycles: `running` turns on with the first
// wish for motion and turns off only at the end of a cycle, so a symbol never
// stops mid-movement. One per animated view, main thread only.
class CycleRunner : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Seconds per cycle; set once by the view that owns the runner.
    Q_PROPERTY(double cycle READ cycle WRITE setCycle NOTIFY cycleChanged FINAL)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged FINAL)

public:
    explicit CycleRunner(QObject *parent = nullptr);
    CycleRunner(double cycle, const Clock &clock, QObject *parent = nullptr);

    double cycle() const { return m_cycle; }
    void setCycle(double seconds);
    bool running() const { return m_running; }

    // Whether the owner wants motion now.
    Q_INVOKABLE void set(bool wanted);
    // Ends the motion at once (the view left the screen).
    Q_INVOKABLE void stop();

signals:
    void cycleChanged();
    void runningChanged();

private:
    void cycleEnded();
    void setRunning(bool on);

    double m_cycle = 1.0;
    bool m_running = false;
    bool m_wanted = false;
    ClockTimer *m_loop; // active while a cycle runs
};
