#include "PowerOff.h"

#include "BackgroundMode.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int s_signalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(s_signalPipe[1], &c, 1);
}
} // namespace

PowerOff::PowerOff(std::function<void()> quit, QObject *parent)
    : QObject(parent)
    , m_quit(std::move(quit))
{
}

PowerOff::~PowerOff()
{
    if (m_signals) {
        struct sigaction sa = {};
        sa.sa_handler = SIG_DFL;
        ::sigaction(SIGTERM, &sa, nullptr);
        ::sigaction(SIGHUP, &sa, nullptr);
    }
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
    BackgroundMode::quitAllowed = true;
    if (m_quit)
        m_quit();
}

void PowerOff::watchSignals()
{
    // The handler only writes a byte; the quit itself runs on the event loop.
    if (s_signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_signalPipe) != 0)
        return;
    m_signals = new QSocketNotifier(s_signalPipe[0], QSocketNotifier::Read, this);
    connect(m_signals, &QSocketNotifier::activated, this, [this] {
        char c;
        [[maybe_unused]] const ssize_t n = ::read(s_signalPipe[0], &c, 1);
        BackgroundMode::quitAllowed = true;
        if (m_quit)
            m_quit();
    });
    struct sigaction sa = {};
    sa.sa_handler = onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
}
