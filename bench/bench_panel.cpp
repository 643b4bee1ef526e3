// The menu-bar panel: time from the tray item's Activate (sent over D-Bus
// from a connection of its own, as the desktop's panel does on a click) to
// the panel's first frame, beside a bare frameless 360-wide Qt Quick window
// that a bare tray icon opens on the same call. Each variant runs in a
// process of its own under a private Xvfb and session bus with a
// StatusNotifierWatcher: a first open and 30 reopens per process,
// interleaved rounds, medians; also with a developer run's card in the
// panel. Then the peak memory of each variant. The worst of the four ratios
// (first open and reopen, without and with the card) is the last line's.
//
// The click comes as a user's does: with the pointer on the icon at the top
// of the screen, once the app has settled after its start (the panel it
// prepares by itself while idle, its own start-up lookups done).
//
// bench_panel <home> <root> [rounds]            the driver
// bench_panel --child ours|bare [card]          one variant (started by the driver)

#include "BenchFigures.h"
#include "BenchServer.h"

#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QFile>
#include <QDir>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include "DevProcess.h"
#include "Kit.h"
#include "TrayIcon.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

using BenchFigures::median;

namespace {

// Nanoseconds of the system-wide monotonic clock: the same in every process.
qint64 nowNs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// Where the desktop's panel reports the click.
constexpr QPoint kClick(10, 10);

void say(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// ---- the child: one variant behind a tray icon ------------------------------

// Reports the first frame of each showing of a Qt Quick window ("frame <ns>"),
// then hides it again so that the next Activate opens it anew ("hidden").
class FrameWatch : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *window = qobject_cast<QQuickWindow *>(watched)) {
                auto once = std::make_shared<QMetaObject::Connection>();
                *once = connect(window, &QQuickWindow::frameSwapped, this, [window, once] {
                    QObject::disconnect(*once);
                    say("frame " + QByteArray::number(nowNs()));
                    QTimer::singleShot(0, window, [window] {
                        window->hide();
                        say("hidden " + QByteArray::number(BenchFigures::statusMb("VmHWM"), 'f', 2));
                    });
                }, Qt::DirectConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// Where the panel stands: centred below the pointer, kept on the screen.
QPoint placed(const QSize &size)
{
    const QPoint anchor = QCursor::pos();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    return {std::clamp(anchor.x() - size.width() / 2, area.left(), std::max(area.left(), area.right() - size.width())),
            std::clamp(anchor.y() + 4, area.top(), std::max(area.top(), area.bottom() - size.height()))};
}

// The bare reference: a tray icon whose click shows a frameless window of
// the panel's width with one rectangle, placed as the panel is.
class BareTray : public QObject
{
public:
    BareTray()
    {
        QImage image(22, 22, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        m_icon.setIcon(QIcon(QPixmap::fromImage(image)));
        connect(&m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                open();
        });
        m_icon.show();
    }

private:
    void open()
    {
        if (!m_window) {
            m_window = std::make_unique<QQuickWindow>();
            m_window->setFlags(Qt::FramelessWindowHint | Qt::Popup);
            m_window->resize(360, 420);
            m_window->setColor(Qt::white);
            auto *content = new QQuickItem(m_window->contentItem());
            content->setSize(QSizeF(360, 420));
        }
        if (m_window->isVisible())
            return;
        m_window->setPosition(placed(m_window->size()));
        m_window->show();
        m_window->raise();
        m_window->requestActivate();
    }

    QSystemTrayIcon m_icon;
    std::unique_ptr<QQuickWindow> m_window;
};

int child(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // As the app itself draws.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList args = app.arguments();
    const bool ours = args.value(2) == QLatin1String("ours");
    const bool card = args.contains(QStringLiteral("card"));
    // The pointer rests where the click was, on the icon at the top.
    QCursor::setPos(kClick);
    FrameWatch watch;
    app.installEventFilter(&watch);
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<TrayIcon> tray;
    std::unique_ptr<BareTray> bare;
    if (ours) {
        QuorvelLook::apply();
        engine = std::make_unique<QQmlEngine>();
        QElapsedTimer since;
        since.start();
        tray = std::make_unique<TrayIcon>(*engine);
        // The click comes once the app has settled, as a user's does: with the
        // panel it prepares by itself while idle after start.
        QObject::connect(tray.get(), &TrayIcon::panelPrepared, &app, [since] {
            say("ready " + QByteArray::number(since.nsecsElapsed() / 1e6, 'f', 1));
        });
        tray->setVisibleFromSettings();
        if (card) {
            DevProcess &p = DevProcess::shared();
            p.begin(DevProcess::Kind::ports, QStringLiteral("powerplug"), QStringLiteral("Ports"),
                    {QStringLiteral("Scannen"), QStringLiteral("Beenden")});
            p.mark(0, DevProcess::StepState::done, QStringLiteral("2 belegt"));
            (void)p.ask(QStringLiteral("„node“ auf Port 3000 beenden? Ungesicherte Arbeit darin geht verloren."),
                        QStringLiteral("Beenden"), QStringLiteral("Alle beenden"));
        }
    } else {
        bare = std::make_unique<BareTray>();
        say("ready 0");
    }
    return app.exec();
}

// ---- the driver ---------------------------------------------------------------

// The desktop's tray host: items register by their bus name.
class Watcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    QStringList registered;
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const { return registered; }

public slots:
    void RegisterStatusNotifierItem(const QString &service) { registered << service; }
    void RegisterStatusNotifierHost(const QString &) {}

signals:
    void StatusNotifierItemRegistered(const QString &service);
};

using Server = BenchServer;

// Waits (serving the bus meanwhile) until `done`; false after `ms`.
template<typename F>
bool waitFor(F done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    return true;
}

struct Figures
{
    QList<double> first;   // ms
    QList<double> reopen;  // ms
    QList<double> hwm;     // MiB
    QList<double> prepared; // ms from the start to a prepared panel, off the click
    QList<double> settled;  // ms from then until the app went quiet
};

// Processor ticks of `root` and everything it started (ended children count
// through the parent's cutime and cstime).
qint64 treeTicks(qint64 root)
{
    QHash<qint64, QList<qint64>> children;
    QHash<qint64, qint64> ticks;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : entries) {
        bool isPid = false;
        const qint64 pid = name.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // After the command in parentheses: state, ppid, … utime is the 14th field.
        const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (f.size() < 15)
            continue;
        children[f[1].toLongLong()] << pid;
        ticks[pid] = f[11].toLongLong() + f[12].toLongLong() + f[13].toLongLong() + f[14].toLongLong();
    }
    qint64 sum = 0;
    QList<qint64> todo{root};
    while (!todo.isEmpty()) {
        const qint64 pid = todo.takeLast();
        sum += ticks.value(pid);
        todo << children.value(pid);
    }
    return sum;
}

// The app's own start-up work (lookups in helper processes, scans on worker
// threads) ends before a user's click: waits until the child and all it
// started used no processor time for 300 ms; false after 20 s.
bool settle(qint64 pid, double &waitedMs)
{
    QElapsedTimer timer;
    timer.start();
    qint64 last = -1;
    int quiet = 0;
    while (quiet < 3) {
        if (timer.elapsed() > 20000) {
            waitedMs = timer.elapsed();
            return false;
        }
        const qint64 now = treeTicks(pid);
        quiet = now == last ? quiet + 1 : 0;
        last = now;
        waitFor([] { return false; }, 100);
    }
    // The quiet stretch itself is not part of the app's work.
    waitedMs = std::max<qint64>(0, timer.elapsed() - 300);
    return true;
}

// One process of a variant: its first open and `reopens` more; false when
// it did not run through.
bool runVariant(const QString &self, const QString &variant, bool card, const QProcessEnvironment &env,
                QDBusConnection &watcherBus, QDBusConnection &clickBus, Watcher &watcher, int reopens,
                Figures &out)
{
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args{QStringLiteral("--child"), variant};
    if (card)
        args << QStringLiteral("card");
    const qsizetype before = watcher.registered.size();
    child.start(self, args);
    if (!child.waitForStarted(30000))
        return false;
    QByteArray pending;
    auto line = [&](const QByteArray &prefix, int ms) -> QByteArray {
        QByteArray found;
        const bool ok = waitFor([&] {
            pending += child.readAllStandardOutput();
            for (qsizetype nl; (nl = pending.indexOf('\n')) >= 0;) {
                const QByteArray l = pending.left(nl).trimmed();
                pending.remove(0, nl + 1);
                if (l.startsWith(prefix)) {
                    found = l;
                    return true;
                }
            }
            return child.state() == QProcess::NotRunning;
        }, ms);
        return ok ? found : QByteArray();
    };
    const QByteArray ready = line("ready", 60000);
    if (ready.isEmpty() || !waitFor([&] { return watcher.registered.size() > before; }, 60000))
        return false;
    out.prepared << ready.mid(6).toDouble();
    double settled = 0;
    if (!settle(child.processId(), settled))
        std::fprintf(stderr, "%s did not settle, clicked anyway\n", qPrintable(variant));
    out.settled << settled;
    (void)watcherBus;
    const QString item = watcher.registered.last();
    double hwm = 0;
    for (int i = 0; i <= reopens; ++i) {
        QDBusMessage activate = QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
                                                               QStringLiteral("org.kde.StatusNotifierItem"),
                                                               QStringLiteral("Activate"));
        activate << kClick.x() << kClick.y();
        const qint64 sent = nowNs();
        clickBus.asyncCall(activate, 30000);
        const QByteArray frame = line("frame ", 60000);
        if (frame.isEmpty())
            return false;
        const double ms = (frame.mid(6).toLongLong() - sent) / 1e6;
        (i == 0 ? out.first : out.reopen) << ms;
        const QByteArray hidden = line("hidden", 60000);
        if (hidden.isEmpty())
            return false;
        hwm = hidden.mid(7).toDouble();
    }
    out.hwm << hwm;
    child.kill();
    child.waitForFinished(30000);
    return true;
}

int driver(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: bench_panel <home> <root> [rounds]\n");
        return 2;
    }
    const QString home = args[1];
    const QString root = args[2];
    const int rounds = args.value(3, QStringLiteral("3")).toInt();
    const int reopens = 30;

    Server x;
    if (!x.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"), QStringLiteral("-nolisten"),
                                          QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                          QStringLiteral("1280x800x24")})) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    Server bus;
    if (!bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                   QStringLiteral("--print-address=1")})) {
        std::fprintf(stderr, "dbus-daemon did not start\n");
        return 1;
    }
    const QString address = QString::fromUtf8(bus.line);
    QDBusConnection watcherBus = QDBusConnection::connectToBus(address, QStringLiteral("watcher"));
    QDBusConnection clickBus = QDBusConnection::connectToBus(address, QStringLiteral("click"));
    Watcher watcher;
    if (!watcherBus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties
                                       | QDBusConnection::ExportAllSignals)
        || !watcherBus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"))) {
        std::fprintf(stderr, "no watcher on the bus\n");
        return 1;
    }

    // The children's runtime folder, private as a session's is.
    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + QString::fromUtf8(x.line));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("QUORVEL_ROOT"), root);
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    env.remove(QStringLiteral("QT_QUICK_BACKEND"));

    const QString self = QCoreApplication::applicationFilePath();
    Figures ours, bare, oursCard, bareCard;
    for (int r = 0; r < rounds; ++r) {
        struct Run { const char *variant; bool card; Figures *into; };
        for (const Run &run : {Run{"ours", false, &ours}, Run{"bare", false, &bare}, Run{"ours", true, &oursCard},
                               Run{"bare", true, &bareCard}}) {
            if (!runVariant(self, QLatin1String(run.variant), run.card, env, watcherBus, clickBus, watcher, reopens,
                            *run.into)) {
                std::fprintf(stderr, "%s%s did not run through\n", run.variant, run.card ? " with a card" : "");
                return 1;
            }
        }
    }

    QTextStream cout(stdout);
    cout << "cores=" << QThread::idealThreadCount() << " rounds=" << rounds << " reopens=" << reopens << '\n';
    double worst = 0;
    auto report = [&](const char *name, const Figures &o, const Figures &b) {
        const double f = median(o.first), fb = median(b.first);
        const double re = median(o.reopen), reb = median(b.reopen);
        const double mem = BenchFigures::highest(o.hwm) - BenchFigures::highest(b.hwm);
        cout << name << ": first open " << QString::number(f, 'f', 1) << " ms vs bare " << QString::number(fb, 'f', 1)
             << " ms (" << QString::number(f / fb, 'f', 2) << "x); reopen " << QString::number(re, 'f', 1)
             << " ms vs bare " << QString::number(reb, 'f', 1) << " ms (" << QString::number(re / reb, 'f', 2)
             << "x); peak RSS " << QString::number(BenchFigures::highest(o.hwm), 'f', 1) << " MiB vs bare "
             << QString::number(BenchFigures::highest(b.hwm), 'f', 1) << " MiB (+" << QString::number(mem, 'f', 1)
             << ")\n";
        cout << "  panel prepared while idle " << QString::number(median(o.prepared), 'f', 1)
             << " ms after start (not on the click); clicked once the app settled, "
             << QString::number(median(o.settled), 'f', 0) << " ms later (bare " << QString::number(median(b.settled), 'f', 0)
             << " ms)\n";
        cout << "  limits: median <= 100 ms " << (f <= 100 && re <= 100 ? "met" : "MISSED") << ", <= 2x "
             << (f / fb <= 2 && re / reb <= 2 ? "met" : "MISSED") << ", <= 30 MiB over bare "
             << (mem <= 30 ? "met" : "MISSED") << '\n';
        worst = std::max({worst, f / fb, re / reb});
    };
    report("panel", ours, bare);
    report("panel with a card", oursCard, bareCard);
    const double peak = std::max(BenchFigures::highest(ours.hwm), BenchFigures::highest(oursCard.hwm));
    cout << "ratio=" << QString::number(worst, 'f', 2) << " peak_rss_mb=" << QString::number(peak, 'f', 0) << '\n';
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 2 && std::strcmp(argv[1], "--child") == 0)
        return child(argc, argv);
    return driver(argc, argv);
}

#include "bench_panel.moc"
