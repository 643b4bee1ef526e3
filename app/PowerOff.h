#pragma once

#include <QDBusConnection>
#include <QObject>

#include <functional>

class QSocketNotifier;

// What stands for the system's power-off on this desktop: SIGTERM and SIGHUP
// (the service manager, a closed terminal), logind announcing a shutdown on
// the system bus, and the session manager's commit at log-out. Each lets
// every later quit pass without the notice; the first two also ask to quit.
// One per process, main thread only.
class PowerOff : public QObject
{
    Q_OBJECT

public:
    explicit PowerOff(std::function<void()> quit, QObject *parent = nullptr);
    ~PowerOff() override;

    // Catches SIGTERM and SIGHUP from the first line of main(): a signal that
    // comes before the event loop runs waits for it instead of killing the
    // process. From then on the process ends at the latest `graceSeconds`
    // after such a signal, even when its main thread is stuck.
    static void catchSignals(int graceSeconds = 8);

    void watch(QDBusConnection systemBus = QDBusConnection::systemBus());

private slots:
    void prepareForShutdown(bool starting);

private:
    void watchSignals();
    void powerOff();

    std::function<void()> m_quit;
    QSocketNotifier *m_signals = nullptr;
};
