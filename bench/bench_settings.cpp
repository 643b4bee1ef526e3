// The settings window: time from the open call (the one the gear buttons
// make, ShellActions::showSettings after the navigator took the page) to the
// window's first frame, beside a bare 820 × 740 Qt Quick window whose
// sidebar lists the same nine pages as plain rows, opened by the same call.
// Both run in the same kind of process: the application shell built as the
// app builds it (without the services start() adds: tray, bus name, update
// schedule), under a private Xvfb and session bus, on a generated home. As
// the app does, each first shows the main window; once that has drawn, the
// shell makes its settings window ahead, hidden (our variant waits until it
// is done), while the bare window is made when asked for and gone once closed.
// Cold: the first open of a fresh process (one per variant and round,
// interleaved); warm: the reopens that follow in the same process. The
// General page and the Mavrix page at "dev-kacheln" (whose heading must
// light). Then the peak memory of each variant's processes.
//
// bench_settings <home> <root> [rounds] [reopens]   the driver
// bench_settings --child ours|bare general|mavrix <reopens>
//                (BENCH_SHOT=<folder>: a picture of the screen after the first open)

#include "BenchFigures.h"
#include "BenchServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTextStream>
#include <QThread>

#include "AppLanguage.h"
#include "AppShell.h"
#include "DashboardModel.h"
#include "Kit.h"
#include "SettingsNavigator.h"
#include "SettingsSelection.h"
#include "ShellActions.h"
#include "WindowOnce.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <unistd.h>

using BenchFigures::median;

namespace {

qint64 nowNs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

void say(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Serves events until `done`; false after `ms`.
template<typename F>
bool serveUntil(F done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void serveFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// ---- the child: one variant, opened and closed again ------------------------

// Stamps the first frame after each showing of a Qt Quick window.
class FrameWatch : public QObject
{
public:
    qint64 frameNs = 0;
    QPointer<QQuickWindow> shown;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *window = qobject_cast<QQuickWindow *>(watched)) {
                shown = window;
                auto once = std::make_shared<QMetaObject::Connection>();
                *once = connect(window, &QQuickWindow::frameSwapped, this, [this, once] {
                    QObject::disconnect(*once);
                    frameNs = nowNs();
                }, Qt::DirectConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// The reference, opened as the shell opens its settings window: made from
// its (compiled) QML file when it is not there, gone once it is closed.
class BareSettings
{
public:
    explicit BareSettings(QQmlEngine &engine) : m_engine(engine) {}
    ~BareSettings() { delete m_window; }

    void open(const QString &tab)
    {
        QVariantList tabs;
        for (const QVariant &t : SettingsSelection::tabs())
            tabs << t;
        if (!WindowOnce::make(m_window, m_engine, QUrl(QStringLiteral("qrc:/QuorvelBench/BareSettingsWindow.qml")),
                              {{QStringLiteral("tabs"), tabs}, {QStringLiteral("selected"), tab}}))
            return;
        m_window->show();
        m_window->raise();
        m_window->requestActivate();
    }

private:
    QQmlEngine &m_engine;
    QPointer<QQuickWindow> m_window;
};

int child(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // As the app draws.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setOrganizationDomain(QStringLiteral("pelkam.com"));
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList args = app.arguments();
    const bool ours = args.value(2) == QLatin1String("ours");
    const bool mavrix = args.value(3) == QLatin1String("mavrix");
    const int reopens = args.value(4).toInt();

    QuorvelLook::apply();
    InterfaceLanguage::installTranslator(app);
    // Both variants hold the shell and a second engine: only the window differs.
    AppShell shell({});
    QQmlEngine bareEngine;
    BareSettings bare(bareEngine);
    const QString tab = mavrix ? QStringLiteral("developer") : QStringLiteral("general");
    if (ours)
        ShellActions::shared().openSettings = [&shell] { shell.openSettings(); };
    else
        ShellActions::shared().openSettings = [&bare, tab] { bare.open(tab); };

    // As the app starts: its main window first (the dashboard holding its
    // measuring, as start() has it before the engines), and, in our variant,
    // the settings window made ahead once that window drew, as the shell
    // does in the app.
    if (ours)
        ShellActions::shared().prepareSettings = [&shell] { shell.prepareSettings(); };
    DashboardModel::shared().setStartsWork(false);
    shell.openWindow(QStringLiteral("main"));
    if (!shell.mainWindow() || !serveUntil([&shell] { return shell.mainWindow()->isSceneGraphInitialized(); }, 60000)) {
        std::fprintf(stderr, "the main window did not draw\n");
        return 1;
    }
    if (ours && !serveUntil([&shell] { return shell.isSettingsPrepared(); }, 60000)) {
        std::fprintf(stderr, "the settings window was not made ahead\n");
        return 1;
    }
    FrameWatch watch;
    app.installEventFilter(&watch);
    serveFor(200);
    const double rssBefore = BenchFigures::statusMb("VmRSS");
    double rssOpen = 0;
    SettingsNavigator &navigator = SettingsNavigator::shared();
    for (int i = 0; i <= reopens; ++i) {
        if (mavrix)
            navigator.show(SettingsTab::developer, QStringLiteral("dev-kacheln"));
        else
            navigator.show(SettingsTab::general);
        watch.frameNs = 0;
        const qint64 start = nowNs();
        ShellActions::shared().showSettings();
        if (!serveUntil([&watch] { return watch.frameNs != 0; }, 60000)) {
            std::fprintf(stderr, "no frame\n");
            return 1;
        }
        say("open " + QByteArray::number((watch.frameNs - start) / 1e6, 'f', 3));
        rssOpen = std::max(rssOpen, BenchFigures::statusMb("VmRSS"));
        QQuickWindow *window = watch.shown;
        if (ours && mavrix) {
            // The jump still takes its place: the page scrolls and the heading lights.
            auto *scroller = window->findChild<QQuickItem *>(QStringLiteral("settingsScroller"));
            if (!scroller
                || !serveUntil([&] {
                       return navigator.highlighted() == QLatin1String("dev-kacheln")
                              && scroller->property("contentY").toReal() > 0;
                   }, 20000)) {
                std::fprintf(stderr, "open %d: the jump to dev-kacheln did not land (lit \"%s\", scrolled to %g)\n",
                             i, qPrintable(navigator.highlighted()),
                             scroller ? scroller->property("contentY").toReal() : -1.0);
                return 1;
            }
        }
        // BENCH_SHOT=<folder>: the screen as the X server shows it, after the first open.
        if (const QString shots = qEnvironmentVariable("BENCH_SHOT"); i == 0 && !shots.isEmpty()) {
            serveFor(ours && mavrix ? 400 : 100);
            QGuiApplication::primaryScreen()->grabWindow(0).save(
                QStringLiteral("%1/settings-%2-%3.png").arg(shots, args.value(2), args.value(3)));
        }
        serveFor(30);
        window->close();
        if (!serveUntil([&watch] { return !watch.shown || !watch.shown->isVisible(); }, 10000)) {
            std::fprintf(stderr, "the window stayed\n");
            return 1;
        }
        serveFor(30);
    }
    say("mem " + QByteArray::number(rssBefore, 'f', 2) + ' ' + QByteArray::number(rssOpen, 'f', 2) + ' '
        + QByteArray::number(BenchFigures::statusMb("VmHWM"), 'f', 2));
    // As the app ends: engine workers may still run over static tables.
    std::fflush(nullptr);
    ::_exit(0);
}

// ---- the driver ---------------------------------------------------------------

struct Figures
{
    QList<double> cold;      // ms
    QList<double> warm;      // ms
    QList<double> hwm;       // MiB, per process
    QList<double> growth;    // MiB: resident while shown over resident before the first open
};

bool runVariant(const QString &self, const QProcessEnvironment &env, const char *variant, const char *page,
                int reopens, Figures &out)
{
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(self, {QStringLiteral("--child"), QLatin1String(variant), QLatin1String(page),
                       QString::number(reopens)});
    if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return false;
    int opens = 0;
    bool memory = false;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        if (words.value(0) == "open") {
            (opens++ == 0 ? out.cold : out.warm) << words.value(1).toDouble();
        } else if (words.value(0) == "mem" && words.size() == 4) {
            out.growth << words[2].toDouble() - words[1].toDouble();
            out.hwm << words[3].toDouble();
            memory = true;
        }
    }
    return opens == reopens + 1 && memory;
}

int driver(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: bench_settings <home> <root> [rounds] [reopens]\n");
        return 2;
    }
    const int rounds = args.value(3, QStringLiteral("5")).toInt();
    const int reopens = args.value(4, QStringLiteral("20")).toInt();

    // A display number of our own when one is given (BENCH_DISPLAY), else a free one.
    QStringList xArgs{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"), QStringLiteral("-nolisten"),
                      QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                      QStringLiteral("1280x800x24")};
    if (const QString display = qEnvironmentVariable("BENCH_DISPLAY"); !display.isEmpty())
        xArgs.prepend(QLatin1Char(':') + display);
    BenchServer x;
    if (!x.start(QStringLiteral("Xvfb"), xArgs)) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    BenchServer bus;
    if (!bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                   QStringLiteral("--print-address=1")})) {
        std::fprintf(stderr, "dbus-daemon did not start\n");
        return 1;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + QString::fromUtf8(x.line));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(bus.line));
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QString::fromUtf8(bus.line));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), args[1]);
    env.insert(QStringLiteral("QUORVEL_ROOT"), args[2]);
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    env.remove(QStringLiteral("QT_QUICK_BACKEND"));

    const QString self = QCoreApplication::applicationFilePath();
    Figures ours, bare, oursMavrix, bareMavrix;
    for (int r = 0; r < rounds; ++r) {
        struct Run { const char *variant; const char *page; Figures *into; };
        for (const Run &run : {Run{"ours", "general", &ours}, Run{"bare", "general", &bare},
                               Run{"ours", "mavrix", &oursMavrix}, Run{"bare", "mavrix", &bareMavrix}}) {
            if (!runVariant(self, env, run.variant, run.page, reopens, *run.into)) {
                std::fprintf(stderr, "%s %s did not run through\n", run.variant, run.page);
                return 1;
            }
        }
    }

    QTextStream cout(stdout);
    cout << "cores=" << QThread::idealThreadCount() << " rounds=" << rounds << " reopens=" << reopens << '\n';
    double worst = 0;
    double worstMemory = -1e9;
    auto ms = [](double v) { return QString::number(v, 'f', 1); };
    auto report = [&](const char *name, const Figures &o, const Figures &b) {
        const double c = median(o.cold), cb = median(b.cold);
        const double w = median(o.warm), wb = median(b.warm);
        const double mem = BenchFigures::highest(o.hwm) - BenchFigures::highest(b.hwm);
        cout << name << ": cold " << ms(c) << " ms vs bare " << ms(cb) << " ms (" << QString::number(c / cb, 'f', 2)
             << "x); warm " << ms(w) << " ms vs bare " << ms(wb) << " ms (" << QString::number(w / wb, 'f', 2)
             << "x)\n  peak RSS " << ms(BenchFigures::highest(o.hwm)) << " MiB vs bare "
             << ms(BenchFigures::highest(b.hwm)) << " MiB (+" << ms(mem) << "); resident growth while open "
             << ms(median(o.growth)) << " MiB vs bare " << ms(median(b.growth)) << " MiB\n";
        cout << "  limits: <= 1.5x cold and warm " << (c / cb <= 1.5 && w / wb <= 1.5 ? "met" : "MISSED")
             << ", <= 40 MiB over bare " << (mem <= 40 ? "met" : "MISSED") << '\n';
        worst = std::max({worst, c / cb, w / wb});
        worstMemory = std::max(worstMemory, mem);
    };
    report("General", ours, bare);
    report("Mavrix at dev-kacheln", oursMavrix, bareMavrix);
    const double peak = std::max(BenchFigures::highest(ours.hwm), BenchFigures::highest(oursMavrix.hwm));
    cout << "worst memory over bare +" << ms(worstMemory) << " MiB\n";
    cout << "ratio=" << QString::number(worst, 'f', 2) << " peak_rss_mb=" << QString::number(peak, 'f', 0) << '\n';
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 4 && std::strcmp(argv[1], "--child") == 0)
        return child(argc, argv);
    return driver(argc, argv);
}
