#include "PowerOff.h"

#include "BackgroundMode.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int s_signalPipe[2] = {-1, -1};
int s_watchdogPipe[2] = {-1, -1};
int s_graceSeconds = 8;

void onTerminationSignal(int)
{
    const int saved = errno;
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(s_signalPipe[1], &c, 1);
    n = ::write(s_watchdogPipe[1], &c, 1);
    errno = saved;
}

// Waits for the first termination signal, then gives the orderly quit its
// grace. A process still alive after it (a blocking call on the main thread,
// a worker that does not stop) ends here: a service manager would otherwise
// kill it hard. The stores write atomically, so nothing is left half-written.
void *watchdog(void *)
{
    char c;
    while (::read(s_watchdogPipe[0], &c, 1) < 0 && errno == EINTR) {
    }
    timespec left{s_graceSeconds, 0};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
    ::_exit(0);
    return nullptr;
}

void installHandlers()
{
    struct sigaction sa = {};
    sa.sa_handler = onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
}
} // namespace

void PowerOff::catchSignals(int graceSeconds)
{
    if (s_signalPipe[0] >= 0)
        return;
    s_graceSeconds = graceSeconds;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_signalPipe) != 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_watchdogPipe) != 0)
        return;
    // The watchdog thread must not take the signals itself: block them while
    // it is made, so it inherits the block.
    sigset_t block, previous;
    sigemptyset(&block);
    sigaddset(&block, SIGTERM);
    sigaddset(&block, SIGHUP);
    ::pthread_sigmask(SIG_BLOCK, &block, &previous);
    pthread_t thread;
    if (::pthread_create(&thread, nullptr, watchdog, nullptr) == 0)
        ::pthread_detach(thread);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    installHandlers();
}

PowerOff::PowerOff(std::function<void()> quit, QObject *parent)
    : QObject(parent)
    , m_quit(std::move(quit))
{
}

PowerOff::~PowerOff()
{
    // The handlers stay: a signal while the app takes itself down still
    // reaches the watchdog.
}

void PowerOff::watch(QDBusConnection systemBus)
{
    watchSignals();
    if (systemBus.isConnected())
        systemBus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                          QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForShutdown"),
                          this, SLOT(prepareForShutdown(bool)));
    // Log-out: the session manager ends the app after the commit; nothing may
    // hold it back with the notice.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::commitDataRequest, this, [](QSessionManager &) {
            BackgroundMode::quitAllowed = true;
        });
}

void PowerOff::prepareForShutdown(bool starting)
{
    // False: a shutdown was called off (or the system woke up); nothing to do.
    if (!starting)
        return;
    powerOff();
}

void PowerOff::powerOff()
{
    BackgroundMode::quitAllowed = true;
    // Queued: a request that comes before the event loop runs (or inside a
    // nested one) is kept until a loop takes it, not dropped.
    QMetaObject::invokeMethod(this, [this] {
        if (m_quit)
            m_quit();
    }, Qt::QueuedConnection);
}

void PowerOff::watchSignals()
{
    catchSignals();
    if (s_signalPipe[0] < 0 || m_signals)
        return;
    // The handler only writes a byte; the quit itself runs on the event loop.
    // A byte written before this point is read as soon as the loop runs.
    m_signals = new QSocketNotifier(s_signalPipe[0], QSocketNotifier::Read, this);
    connect(m_signals, &QSocketNotifier::activated, this, [this] {
        char c;
        [[maybe_unused]] const ssize_t n = ::read(s_signalPipe[0], &c, 1);
        powerOff();
    });
}

#include "moc_PowerOff.cpp"
