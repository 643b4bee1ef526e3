// Start-up: time from process start to the first frame of Quorvel's main
// window on the demo home, beside a bare Qt Quick window as the floor, both
// under a private Xvfb and session bus (interleaved rounds, medians). Then the
// CPU Quorvel uses while its dashboard sits idle.
//
// The first frame is seen from outside: the root is black (-br) and the
// windows have no background of their own, so the window shows black until
// the application has drawn into it.

#include "BenchFigures.h"
#include "BenchServer.h"
#include "Defaults.h"
#include "Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <unistd.h>

using BenchFigures::median;

namespace {

QTextStream cout(stdout);

using Server = BenchServer;

// Positions are signed because a window may sit partly left of or above the screen's origin.
struct Rect
{
    int x, y, w, h;
};

// Watches the top-level windows that appear on the screen.
class Screen
{
public:
    // A failed connection leaves m_root at 0, which is what isConnected() tests. xcb_connect never
    // returns null, so the destructor may disconnect in that case too.
    explicit Screen(const QByteArray &display)
        : m_c(xcb_connect(display.constData(), nullptr))
    {
        if (xcb_connection_has_error(m_c))
            return;
        const xcb_screen_t *s = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_root = s->root;
        m_size = {0, 0, s->width_in_pixels, s->height_in_pixels};
        // Substructure events on the root report the mapping, unmapping and destruction of its
        // direct children, the top-level windows. The selection has to be in place before a
        // program is launched, or its map event would not be delivered.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
        // Requests wait in XCB's buffer until flushed, so without this the event selection could
        // reach the server late.
        xcb_flush(m_c);
    }
    ~Screen() { xcb_disconnect(m_c); }

    bool isConnected() const { return m_root != 0; }

    // Forgets what earlier runs left.
    void drain()
    {
        // Despite its name this is the member below, a round trip with a harmless request. Once
        // the reply is here, the events the server sent before it are in the local queue and the
        // loop can discard them.
        xcb_aux_sync();
        while (xcb_generic_event_t *e = xcb_poll_for_event(m_c))
            std::free(e);
        m_mapped.clear();
    }

    // Milliseconds on `clock` when a mapped window of at least 300 × 200
    // first shows anything but black; none when `process` ended or 60 s passed.
    std::optional<double> firstFrame(const QElapsedTimer &clock, const QProcess &process)
    {
        // Each pass first brings the list of mapped windows up to date and then samples those
        // windows, so a window that was unmapped or destroyed in the meantime is not asked about
        // again.
        while (clock.elapsed() < 60000 && process.state() != QProcess::NotRunning) {
            while (xcb_generic_event_t *e = xcb_poll_for_event(m_c)) {
                // The top bit marks events sent by another client with SendEvent; masking it off
                // lets those match the same constants.
                const uint8_t type = e->response_type & 0x7f;
                if (type == XCB_MAP_NOTIFY)
                    m_mapped << reinterpret_cast<xcb_map_notify_event_t *>(e)->window;
                if (type == XCB_UNMAP_NOTIFY)
                    m_mapped.removeAll(reinterpret_cast<xcb_unmap_notify_event_t *>(e)->window);
                if (type == XCB_DESTROY_NOTIFY)
                    m_mapped.removeAll(reinterpret_cast<xcb_destroy_notify_event_t *>(e)->window);
                std::free(e);
            }
            for (xcb_window_t w : std::as_const(m_mapped)) {
                if (hasDrawn(w))
                    return clock.nsecsElapsed() / 1e6;
            }
            // The pause limits the polling load on the machine being measured and sets the
            // resolution of the figure: about one millisecond plus the round trips of hasDrawn().
            QThread::usleep(1000);
        }
        return std::nullopt;
    }

private:
    void xcb_aux_sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    // Five points of the window's part on the screen, one pixel each.
    bool hasDrawn(xcb_window_t w)
    {
        xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, w), nullptr);
        // The window can vanish between its map event and this query; the server then answers with
        // an error and the reply is null.
        if (!g)
            return false;
        const Rect window{g->x, g->y, g->width, g->height};
        std::free(g);
        if (window.w < 300 || window.h < 200)
            return false;
        // The window is cut to the screen, because the server refuses to read pixels outside it. A
        // window at x = -20 with a width of 400 gives left 0 and right 380.
        const int left = std::max(window.x, 0), top = std::max(window.y, 0);
        const int right = std::min(window.x + window.w, m_size.w), bottom = std::min(window.y + window.h, m_size.h);
        // Below four pixels the quarter used next rounds down to 0, and the right-hand point would
        // land on `right`, one past the last column. With a width of 4 the quarter is 1 and the
        // point is the last column itself.
        if (right - left < 4 || bottom - top < 4)
            return false;
        // The centre and the four quarter points. A window filling the 1440 × 900 screen is
        // sampled at x = 720, 360 and 1080 and at y = 450, 225 and 675.
        const int xs[] = {(left + right) / 2, left + (right - left) / 4, right - (right - left) / 4};
        const int ys[] = {(top + bottom) / 2, top + (bottom - top) / 4, bottom - (bottom - top) / 4};
        xcb_get_image_cookie_t cookies[5];
        const int points[5][2] = {{xs[0], ys[0]}, {xs[1], ys[1]}, {xs[2], ys[1]}, {xs[1], ys[2]}, {xs[2], ys[2]}};
        // All five requests go out before the first reply is awaited, which costs about one round
        // trip instead of five. The points are in screen coordinates, so the window's origin is
        // subtracted.
        for (int i = 0; i < 5; ++i)
            cookies[i] = xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, int16_t(points[i][0] - window.x),
                                       int16_t(points[i][1] - window.y), 1, 1, ~0u);
        bool drawn = false;
        // The loop goes on after a coloured pixel is found, so that every reply is fetched and
        // freed.
        for (xcb_get_image_cookie_t cookie : cookies) {
            xcb_get_image_reply_t *image = xcb_get_image_reply(m_c, cookie, nullptr);
            if (!image)
                continue;
            const uint8_t *data = xcb_get_image_data(image);
            // Only the first three bytes count as colour; a fourth byte in the pixel is left out,
            // so that its value cannot make a black pixel look drawn.
            for (int i = 0; i < std::min(3, xcb_get_image_data_length(image)); ++i)
                drawn = drawn || data[i] != 0;
            std::free(image);
        }
        return drawn;
    }

    xcb_connection_t *m_c;
    xcb_window_t m_root = 0;
    Rect m_size{};
    QList<xcb_window_t> m_mapped;
};

// A process that is gone, or a file that cannot be read, gives an empty array, which cpuTicks()
// turns into four zeros.
QByteArray procFile(qint64 pid, const char *name)
{
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// utime, stime, cutime and cstime in clock ticks (fields 14 to 17 of stat).
QList<qint64> cpuTicks(qint64 pid)
{
    const QByteArray stat = procFile(pid, "stat");
    // The command name in parentheses may itself hold spaces or parentheses, so the split starts
    // after the last ")" and the blank behind it. Index 0 is then field 3, and field 14 is index
    // 11.
    const QList<QByteArray> f = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    QList<qint64> out;
    for (int i = 11; i < 15 && i < f.size(); ++i)
        out << f.at(i).toLongLong();
    return out.size() == 4 ? out : QList<qint64>{0, 0, 0, 0};
}

// Context switches of all the process's threads: how often it wakes.
qint64 switches(qint64 pid)
{
    qint64 n = 0;
    const QByteArray tasks = QByteArray("/proc/") + QByteArray::number(pid) + "/task";
    for (const QString &task : QDir(QString::fromLatin1(tasks)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // A thread may end between the listing and the opening of its file; it is then passed
        // over.
        QFile f(QString::fromLatin1(tasks) + QLatin1Char('/') + task + QStringLiteral("/status"));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                n += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
    }
    return n;
}


// QProcess can be neither copied nor moved; holding it by pointer lets launch() return a Run by
// value.
struct Run
{
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    std::optional<double> firstFrameMs;
};

// Starts the program and waits for its first frame, leaving it running so that the caller can
// still read its /proc files. The caller finishes with end(). Draining comes before the start, so
// that windows of the previous program cannot be taken for this one's.
Run launch(Screen &screen, const QString &program, const QProcessEnvironment &env)
{
    screen.drain();
    Run run;
    run.process->setProcessEnvironment(env);
    run.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Standard output carries the bench's own figures, so the program's output is dropped while
    // its error messages still come through.
    run.process->setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    // The clock starts before the process is created, so creating it is part of the figure.
    clock.start();
    run.process->start(program, {});
    run.firstFrameMs = screen.firstFrame(clock, *run.process);
    return run;
}

// SIGTERM ends both politely (Quorvel then skips its quit notice).
bool end(Run &run)
{
    // processId() is 0 when nothing runs, and kill() with 0 would signal the bench's own process
    // group.
    if (run.process->state() == QProcess::NotRunning)
        return true;
    ::kill(pid_t(run.process->processId()), SIGTERM);
    if (run.process->waitForFinished(15000))
        return true;
    // After 15 seconds without an exit the process is killed, so that it cannot disturb the next
    // round; false tells the caller that SIGTERM was not enough.
    run.process->kill();
    run.process->waitForFinished(10000);
    return false;
}

} // namespace

// Sets up the private display and bus, runs the timed rounds, then starts Quorvel once more for
// the idle figures. It returns 2 when the setup fails, and 1 when a first frame is missing,
// Quorvel ends while idle or one of its starts ignores SIGTERM. The printed goals do not affect
// the result.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        QTextStream(stderr) << "usage: bench_startup <Quorvel> <floor window> <demo root> <demo home> [rounds] [idle s]\n";
        return 2;
    }
    const QString quorvel = args.at(1), floor = args.at(2), root = args.at(3), home = args.at(4);
    const int rounds = args.size() > 5 ? args.at(5).toInt() : 5;
    const int idleSeconds = args.size() > 6 ? args.at(6).toInt() : 20;

    // The update check stays on this machine: every catalogue points at a
    // closed local port.
    Paths::setSystemRoot(root);
    Paths::setHome(home);
    Defaults &defaults = Defaults::shared();
    defaults.setValue(QStringLiteral("updateLookupEndpoint"), QStringLiteral("https://127.0.0.1:9/lookup"));
    defaults.setValue(QStringLiteral("updateCaskIndexURL"), QStringLiteral("https://127.0.0.1:9/cask.json"));
    defaults.setValue(QStringLiteral("updateGitHubBase"), QStringLiteral("https://127.0.0.1:9"));

    Server xvfb, bus;
    // With -displayfd 1 Xvfb picks a free display number itself and writes it to standard output,
    // where it is read as xvfb.line. A line of 99 becomes display :99.
    if (!xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"), QStringLiteral("-screen"),
                                             QStringLiteral("0"), QStringLiteral("1440x900x24"), QStringLiteral("-br"),
                                             QStringLiteral("-nolisten"), QStringLiteral("tcp")})) {
        QTextStream(stderr) << "Xvfb did not come up\n";
        return 2;
    }
    // --nofork keeps the daemon a direct child of the bench, and --print-address delivers the
    // address that the programs get through the environment.
    if (!bus.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")})) {
        QTextStream(stderr) << "dbus-daemon did not come up\n";
        return 2;
    }
    const QByteArray display = ':' + xvfb.line;
    // Declared after the two servers and therefore destroyed first, so the connection closes
    // before they go.
    Screen screen(display);
    if (!screen.isConnected()) {
        QTextStream(stderr) << "no connection to " << display << "\n";
        return 2;
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both settings make Qt open its windows on the X server that is being watched, even when the
    // bench is started from a Wayland session.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(bus.line));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("QUORVEL_ROOT"), root);
    QTemporaryDir runtime;
    if (!env.contains(QStringLiteral("XDG_RUNTIME_DIR")))
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());

    cout << "cores: " << QThread::idealThreadCount() << ", display " << display << ", home " << home << Qt::endl;
    QList<double> ours, bare;
    double ourPeak = 0, barePeak = 0;
    int unended = 0;
    // Round 0 is extra: five rounds mean six starts of each program, of which five count.
    for (int round = 0; round <= rounds; ++round) {
        Run a = launch(screen, quorvel, env);
        // The peak has to be read before end(), since the /proc entry goes away with the process.
        ourPeak = std::max(ourPeak, BenchFigures::statusMb("VmHWM", a.process->processId()));
        unended += end(a) ? 0 : 1;
        Run b = launch(screen, floor, env);
        barePeak = std::max(barePeak, BenchFigures::statusMb("VmHWM", b.process->processId()));
        end(b);
        if (!a.firstFrameMs || !b.firstFrameMs) {
            cout << "round " << round << ": no first frame (" << (a.firstFrameMs ? "floor" : "Quorvel") << ")"
                 << Qt::endl;
            return 1;
        }
        cout << QStringLiteral("round %1%2: Quorvel %3 ms, bare window %4 ms")
                    .arg(round)
                    .arg(round == 0 ? QStringLiteral(" (warm-up)") : QString())
                    .arg(*a.firstFrameMs, 0, 'f', 1)
                    .arg(*b.firstFrameMs, 0, 'f', 1)
             << Qt::endl;
        if (round == 0)
            continue; // the first start of the demo home, and cold caches
        ours << *a.firstFrameMs;
        bare << *b.firstFrameMs;
    }

    // Idle: once the dashboard's own start work has calmed down (a second
    // under 5 % of a core, at most 60 s), the CPU of the next seconds.
    Run idle = launch(screen, quorvel, env);
    const qint64 pid = idle.process->processId();
    const double tick = double(::sysconf(_SC_CLK_TCK));
    QElapsedTimer settle;
    settle.start();
    // Each pass compares the ticks of one second with the reading before it. At 100 ticks a
    // second, 4 ticks are 0.04 of a core and end the wait, while 5 are exactly 0.05 and do not.
    for (QList<qint64> before = cpuTicks(pid); settle.elapsed() < 60000;) {
        QThread::sleep(1);
        const QList<qint64> after = cpuTicks(pid);
        const double busy = (after[0] + after[1] - before[0] - before[1]) / tick;
        before = after;
        if (busy < 0.05)
            break;
    }
    const double settledMs = settle.elapsed();
    const QList<qint64> start = cpuTicks(pid);
    const qint64 switchesBefore = switches(pid);
    // Nothing is sampled during the interval; the figures are differences between the readings on
    // either side of it.
    QThread::sleep(idleSeconds);
    const QList<qint64> stop = cpuTicks(pid);
    const qint64 wakeups = switches(pid) - switchesBefore;
    // A child that has ended but has not been waited for still accepts signal 0, so its state in
    // stat must also not be Z.
    const bool alive = ::kill(pid_t(pid), 0) == 0 && !procFile(pid, "stat").contains(") Z ");
    // Ticks to percent of one core: 8 ticks at 100 a second over 20 seconds are 0.08 s of CPU
    // time, or 0.4 %.
    const double own = 100.0 * (stop[0] + stop[1] - start[0] - start[1]) / tick / idleSeconds;
    // The kernel adds a child's time to these fields only once it has ended and been waited for,
    // so helpers still running are not in this figure.
    const double children = 100.0 * (stop[2] + stop[3] - start[2] - start[3]) / tick / idleSeconds;
    ourPeak = std::max(ourPeak, BenchFigures::statusMb("VmHWM", pid));
    unended += end(idle) ? 0 : 1;

    const double ratio = median(ours) / median(bare);
    cout << QStringLiteral("first frame: Quorvel %1 ms (goal < 1000), bare Qt Quick window %2 ms (medians of %3)\n")
                .arg(median(ours), 0, 'f', 1)
                .arg(median(bare), 0, 'f', 1)
                .arg(ours.size())
         << QStringLiteral("idle dashboard, %1 s after %2 s of settling: %3 % of one core (goal ≤ 2), "
                           "ended children %4 %, %5 thread wake-ups per second\n")
                .arg(idleSeconds)
                .arg(settledMs / 1000, 0, 'f', 1)
                .arg(own, 0, 'f', 2)
                .arg(children, 0, 'f', 2)
                .arg(double(wakeups) / idleSeconds, 0, 'f', 1)
         << QStringLiteral("ratio %1, peak RSS Quorvel %2 MB, bare window %3 MB\n")
                .arg(ratio, 0, 'f', 2)
                .arg(ourPeak, 0, 'f', 1)
                .arg(barePeak, 0, 'f', 1)
         << (alive ? QString() : QStringLiteral("Quorvel ended by itself while idle\n"))
         << (unended ? QStringLiteral("%1 starts of Quorvel did not end on SIGTERM\n").arg(unended) : QString())
         << QStringLiteral("ratio=%1 peak_rss_mb=%2\n").arg(ratio, 0, 'f', 2).arg(qRound(ourPeak));
    // Unended starts include the idle one, but not those of the floor window.
    return alive && !unended ? 0 : 1;
}
