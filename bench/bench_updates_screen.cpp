// The updates screen while scrolling: 300 generated applications (the
// update check benchmark's world) checked for real by the UpdateCenter
// against a local HTTPS server in a process of its own, shown by the real
// UpdatesView at 1240×800 and scrolled from the top at 600 px/s for one
// round. Rounds go in turn: the screen with all rows idle; the screen while
// 20 installs started through UpdateCenter::install have their downloads
// trickled by the server (the global thread pool runs as many at once as it
// has threads); and the reference, a bare ListView of Text and Rectangle
// items over the same rows (the screen's own flat list) in a window of the
// same size under the same scroll. A frame is timed from its update request
// to afterRendering (polish + sync + render; the swap to the X server is
// left out). Goals: the idle screen within 1.5× the bare list at median and
// p95; progress rounds within 1.5× the idle ones, no reset of a section
// model while downloading, and a peak resident size at most 48 MB above the
// idle rounds'. The last line is the screen's ratio to the bare list.
//
//   bench_updates_screen <data folder> [rounds] [seconds]   (under an X server: scripts/bench-updates-screen)
//   bench_updates_screen --serve <ca file>                   (the server, started by the benchmark)

#include "BenchFigures.h"
#include "Defaults.h"
#include "Kit.h"
#include "LayoutModel.h"
#include "Paths.h"
#include "UpdateCenter.h"
#include "UpdateCheckWorld.h"
#include "UpdateRowsModel.h"
#include "UpdatesListModel.h"
#include "UpdatesViewModel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMetaEnum>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <tuple>

using BenchFigures::median;

namespace {

constexpr int installCount = 20;
constexpr double scrollPxPerSecond = 600;
// Each download: 1 MB in 8 KB pieces 30 ms apart, about 4 s; the pool's
// threads take the 20 in waves, so downloads run through the whole round.
constexpr int downloadBytes = 1024 * 1024;
constexpr int trickleBytes = 8192;
constexpr int trickleMs = 30;

double nowMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.nsecsElapsed() / 1e6;
}

double percentile(QList<double> v, double p)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.at(std::clamp(int(std::ceil(p * v.size())) - 1, 0, int(v.size()) - 1));
}

// The server process: the check's answers and a trickled download for every
// appcast enclosure. Prints the proxy port once it listens.
int serve(const QString &caPath)
{
    HttpsFixture server(UpdateCheckWorld::hosts());
    if (!server.isValid())
        return 2;
    const QByteArray index = UpdateCheckWorld::caskIndex();
    QByteArray download(downloadBytes, '\0');
    QRandomGenerator rng(7);
    for (char &c : download)
        c = char(rng.bounded(256));
    if (!UpdateCheckWorld::writeFile(caPath, server.caPem()))
        return 2;
    server.setHandler([&](const HttpsFixture::Hit &hit) {
        if (hit.host == u"feeds.appcast.example" && hit.target.endsWith(u".zip")) {
            HttpsFixture::Answer a(200, download);
            a.trickleMs = trickleMs;
            a.trickleBytes = trickleBytes;
            return a;
        }
        return UpdateCheckWorld::answer(hit, index);
    });
    server.installProxy();
    std::printf("PORT %d\n", int(QNetworkProxy::applicationProxy().port()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

// The check world's 40 Electron applications update themselves and would
// not be listed as available: here they name an appcast instead, so that all
// 300 applications have an update to show.
void feedsForElectronApps(const QString &root)
{
    const QString folder = root + QStringLiteral("/Applications/");
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.app")}, QDir::Dirs)) {
        const QString resources = folder + name + QStringLiteral("/Contents/Resources/app-update.yml");
        if (!QFile::exists(resources))
            continue;
        QFile::remove(resources);
        const QString plistPath = folder + name + QStringLiteral("/Contents/Info.plist");
        QFile plist(plistPath);
        if (!plist.open(QIODevice::ReadOnly))
            continue;
        QByteArray bytes = plist.readAll();
        plist.close();
        const QByteArray number = name.section(u' ', 2, 2).section(u'.', 0, 0).toLatin1();
        bytes.replace("</dict>", "<key>SUFeedURL</key><string>https://feeds.appcast.example/app" + QByteArray::number(number.toInt())
                                     + "/appcast.xml</string><key>SUPublicEDKey</key>"
                                       "<string>bJ1Zs1pE0bI6hRZxqsbaQ6PBbmpRPPNJ1u1IoTMmzME=</string></dict>");
        UpdateCheckWorld::writeFile(plistPath, bytes);
    }
}

bool waitFor(const std::function<bool()> &condition, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Polish + sync + render of every frame of one window. The frame is the
// handling of the window's update request (the software render loop
// polishes, syncs and renders inside it): from its start to afterRendering,
// the polish part up to beforeSynchronizing. A request that renders nothing
// is no frame.
class FrameTimes : public QObject
{
public:
    explicit FrameTimes(QQuickWindow *window)
        : m_window(window)
    {
        window->installEventFilter(this);
        connect(window, &QQuickWindow::beforeSynchronizing, this, [this] { m_polished = nowMs(); },
                Qt::DirectConnection);
        connect(window, &QQuickWindow::afterRendering, this, [this] { m_rendered = nowMs(); }, Qt::DirectConnection);
        connect(window, &QQuickWindow::frameSwapped, this, [this] { m_swaps << nowMs(); }, Qt::DirectConnection);
    }
    void record(bool on)
    {
        m_recording = on;
        frames.clear();
        polish.clear();
        m_swaps.clear();
    }
    // The longest wait between two frames on screen, and when it began (ms
    // after `since`).
    std::pair<double, double> longestGap(double since) const
    {
        double gap = 0, at = 0;
        for (qsizetype i = 1; i < m_swaps.size(); ++i) {
            if (m_swaps.at(i) - m_swaps.at(i - 1) > gap) {
                gap = m_swaps.at(i) - m_swaps.at(i - 1);
                at = m_swaps.at(i - 1) - since;
            }
        }
        return {gap, at};
    }
    QList<double> frames, polish;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::UpdateRequest || m_inside)
            return false;
        m_inside = true;
        m_polished = m_rendered = -1;
        const double start = nowMs();
        QCoreApplication::sendEvent(m_window, event);
        m_inside = false;
        if (m_recording && m_rendered >= start) {
            frames << m_rendered - start;
            polish << (m_polished >= start ? m_polished - start : 0);
        }
        return true;
    }

private:
    QQuickWindow *m_window;
    double m_polished = -1;
    double m_rendered = -1;
    bool m_inside = false;
    bool m_recording = false;
    QList<double> m_swaps;
};

struct Round
{
    bool progress = false;
    bool bare = false; // the reference list, not the screen
    QList<double> frames, polish;
    double rssPeakMb = 0;
    double longestGap = 0;
    double gapAt = 0;
    int stateChanges = 0;
    int resets = 0, inserts = 0, removals = 0;
    int finished = 0; // installs that left the installing state within the round
};

struct Kind
{
    double median = 0, p95 = 0, polish = 0, fps = 0, rss = 0, gap = 0;
};

Kind summarize(const QList<Round> &rounds, bool progress, bool bare, double seconds)
{
    QList<double> medians, p95s, polish, fps;
    Kind k;
    for (const Round &r : rounds) {
        if (r.progress != progress || r.bare != bare)
            continue;
        medians << median(r.frames);
        p95s << percentile(r.frames, 0.95);
        polish << median(r.polish);
        fps << r.frames.size() / seconds;
        k.rss = std::max(k.rss, r.rssPeakMb);
        k.gap = std::max(k.gap, r.longestGap);
    }
    k.median = median(medians);
    k.p95 = median(p95s);
    k.polish = median(polish);
    k.fps = median(fps);
    return k;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && QByteArray(argv[1]) == "--serve") {
        QCoreApplication app(argc, argv);
        return serve(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_updates_screen <data folder> [rounds] [seconds]\n");
        return 2;
    }
    const QString data = QDir(args.at(1)).absolutePath();
    const int rounds = std::max(1, args.value(2, QStringLiteral("3")).toInt());
    const double seconds = std::max(1.0, args.value(3, QStringLiteral("10")).toDouble());
    std::printf("cores: %d (pool threads: %d)\n", QThread::idealThreadCount(), QThreadPool::globalInstance()->maxThreadCount());

    const QString root = data + QStringLiteral("/root");
    if (!QFile::exists(data + QStringLiteral("/generated"))) {
        QDir(data).removeRecursively();
        std::printf("generating %d applications under %s …\n", UpdateCheckWorld::appCount, qPrintable(data));
        std::fflush(stdout);
        UpdateCheckWorld::generate(root);
        feedsForElectronApps(root);
        UpdateCheckWorld::writeFile(root + QStringLiteral("/System/Library/CoreServices/SystemVersion.plist"),
                                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                    "<key>ProductName</key><string>macOS</string><key>ProductVersion</key>"
                                    "<string>15.1</string></dict></plist>\n");
        UpdateCheckWorld::writeFile(data + QStringLiteral("/generated"), "1");
    }
    // A fresh home each run: no history, no cached index, no skipped versions.
    const QString home = root + QStringLiteral("/Users/bench");
    QDir(home).removeRecursively();
    QDir().mkpath(home + QStringLiteral("/Library/Caches"));

    // The server in its own process, so that its buffers are not in our memory.
    const QString caPath = data + QStringLiteral("/ca.pem");
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve"), caPath});
    quint16 port = 0;
    while (!port && server.waitForReadyRead(120'000)) {
        const QList<QByteArray> words = server.readAllStandardOutput().trimmed().split(' ');
        if (words.value(0) == "PORT")
            port = quint16(words.value(1).toUInt());
    }
    if (!port) {
        std::printf("the server did not start\n");
        return 1;
    }

    // The tree before anything reads the defaults (the look does).
    Paths::setSystemRoot(root);
    Paths::setHome(home);
    QuorvelLook::apply();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port));
    {
        QFile ca(caPath);
        ca.open(QIODevice::ReadOnly);
        Defaults &d = Defaults::shared();
        d.setValue(QStringLiteral("updateTrustedCertificates"), ca.readAll());
        d.setValue(QStringLiteral("updateLookupEndpoint"), QStringLiteral("https://itunes.store.example/lookup"));
        d.setValue(QStringLiteral("updateCaskIndexURL"), QStringLiteral("https://formulae.brew.example/api/cask.json"));
    }

    // The real center on the real system's services, over the tree.
    UpdateCenter &center = UpdateCenter::shared();
    LayoutModel layout;
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("appLayout"), &layout);
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick
import QtQuick.Controls
import Quorvel.Kit
import Quorvel.Screens.Updates
ApplicationWindow {
    width: 1240; height: 800
    color: Theme.paper
    property alias screen: screen
    UpdatesView { id: screen; anchors.fill: parent }
}
)", QUrl(QStringLiteral("qrc:/bench/UpdatesScreen.qml")));
    std::unique_ptr<QObject> rootObject(component.create());
    if (!rootObject) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    auto *window = qobject_cast<QQuickWindow *>(rootObject.get());
    auto *screen = rootObject->property("screen").value<QQuickItem *>();
    auto *vm = screen->property("model").value<UpdatesViewModel *>();
    auto *scroller = screen->findChild<QQuickItem *>(QStringLiteral("updatesScroller"));
    if (!vm || !scroller) {
        std::fprintf(stderr, "no view model or scroller\n");
        return 1;
    }
    // The reference: the same rows, bare, in a window of the same size.
    QQmlComponent bareComponent(&engine);
    bareComponent.setData(R"(
import QtQuick
Window {
    width: 1240; height: 800
    color: "#f4f2ee"
    property alias list: list
    ListView {
        id: list
        anchors.fill: parent
        clip: true
        cacheBuffer: 160
        model: rows
        reuseItems: false
        delegate: Item {
            required property var model
            readonly property bool row: model.entry === "row"
            width: ListView.view.width
            height: !row ? 34 : model.rowKind === "available" ? 64 : 50
            Rectangle {
                visible: parent.row
                x: 20; width: parent.width - 40; height: parent.height
                color: "#ffffff"; border.color: "#dddddd"
            }
            Rectangle {
                visible: parent.row
                x: 34; y: (parent.height - 34) / 2; width: 34; height: 34; radius: 8; color: "#e4e4e4"
            }
            Text {
                x: parent.row ? 80 : 24; y: parent.row ? 8 : 10; width: 300
                text: parent.row ? (model.name || "") : (model.title || model.group || model.entry)
                font.family: "Quorvel Rounded"; font.bold: true; font.pixelSize: 15
                textFormat: Text.PlainText; elide: Text.ElideRight
            }
            Text {
                visible: parent.row
                x: 80; y: 30; width: 300
                text: model.rowKind === "available" ? (model.installedVersion || "") + " → " + (model.latestVersion || "")
                                                    : (model.detail || "")
                font.family: "Quorvel Rounded"; font.pixelSize: 13; color: "#6b6b6b"
                textFormat: Text.PlainText; elide: Text.ElideRight
            }
            Repeater {
                model: parent.row ? 3 : 0
                Rectangle {
                    required property int index
                    readonly property var rowModel: parent.model
                    x: parent.width - 40 - (3 - index) * 150; y: (parent.height - 26) / 2
                    width: 140; height: 26; radius: 7
                    color: index === 2 ? "#2a65a8" : "#ffffff"; border.color: "#cccccc"
                    Text {
                        anchors.centerIn: parent
                        text: index === 0 ? (rowModel.mechanismLabel || "") : index === 1 ? "Überspringen"
                                          : (rowModel.trailingTitle || "Installieren")
                        font.family: "Quorvel Rounded"; font.bold: true; font.pixelSize: 13
                        color: index === 2 ? "#ffffff" : "#2a65a8"
                        textFormat: Text.PlainText
                    }
                }
            }
        }
    }
}
)", QUrl(QStringLiteral("qrc:/bench/BareUpdatesList.qml")));
    engine.rootContext()->setContextProperty(QStringLiteral("rows"), static_cast<QObject *>(vm->list()));
    std::unique_ptr<QObject> bareObject(bareComponent.create());
    if (!bareObject) {
        std::fprintf(stderr, "%s\n", qPrintable(bareComponent.errorString()));
        return 1;
    }
    auto *bareWindow = qobject_cast<QQuickWindow *>(bareObject.get());
    auto *bareList = bareObject->property("list").value<QQuickItem *>();
    bareWindow->setPosition(0, 0);

    window->setPosition(0, 0);
    window->show();

    // The screen's appearance starts the check.
    QElapsedTimer checkTime;
    checkTime.start();
    waitFor([&] { return center.isChecking(); }, 10'000);
    if (!waitFor([&] { return !center.isChecking() && !center.results().isEmpty(); }, 600'000)) {
        std::printf("the check did not finish\n");
        return 1;
    }
    waitFor([&] { return false; }, 500);
    std::printf("check: %lld results, %d available, in %.1f s\n", qint64(center.results().size()), vm->availableCount(),
                checkTime.elapsed() / 1000.0);

    {
        QMap<QString, int> kinds;
        for (const UpdateInfo &r : center.results())
            ++kinds[UpdateInfo::rawValue(r.source) + QLatin1Char('/')
                    + QString::fromLatin1(QMetaEnum::fromType<UpdateInfo::StatusKind>().valueToKey(int(r.status.kind)))];
        for (auto it = kinds.cbegin(); it != kinds.cend(); ++it)
            std::printf("  %s: %d\n", qPrintable(it.key()), it.value());
    }
    // The updates to install: every fifth of the directly installable ones.
    QList<UpdateInfo> installs;
    {
        QList<UpdateInfo> installable;
        for (const UpdateInfo &info : center.available())
            if (const auto action = info.action(); action && action->kind == UpdateInfo::ActionKind::install)
                installable << info;
        const int step = std::max(1, int(installable.size()) / installCount);
        for (int i = 0; i < installable.size() && installs.size() < installCount; i += step)
            installs << installable.at(i);
    }
    std::printf("installs per progress round: %lld\n", qint64(installs.size()));
    std::fflush(stdout);

    // Section models: a reset or a row removed/inserted while downloading
    // would rebuild delegates.
    Round *current = nullptr;
    const QList<UpdateRowsModel *> sections = vm->findChildren<UpdateRowsModel *>();
    for (UpdateRowsModel *m : sections) {
        QObject::connect(m, &QAbstractItemModel::modelReset, m, [&] { if (current) ++current->resets; });
        QObject::connect(m, &QAbstractItemModel::rowsInserted, m, [&] { if (current) ++current->inserts; });
        QObject::connect(m, &QAbstractItemModel::rowsRemoved, m, [&] { if (current) ++current->removals; });
    }
    QObject::connect(&center, &UpdateCenter::statesChanged, &center, [&] { if (current) ++current->stateChanges; });

    FrameTimes times(window);
    FrameTimes bareTimes(bareWindow);
    // A list view knows its height as it makes its rows: the end is read anew.
    const auto endOf = [](QQuickItem *view) {
        return view->property("originY").toDouble()
               + std::max(0.0, view->property("contentHeight").toDouble() - view->height());
    };
    std::printf("scrollable height: %.0f px (estimated by the list)\n", endOf(scroller));
    const auto isInstalling = [&] {
        return std::any_of(installs.cbegin(), installs.cend(), [&](const UpdateInfo &info) {
            return center.state(info.app.url).kind == RowState::Kind::installing;
        });
    };

    // One round: from the top, 600 px/s, a position per 16 ms tick.
    const auto runRound = [&](Round &round) {
        QQuickWindow *shown = round.bare ? bareWindow : window;
        QQuickItem *view = round.bare ? bareList : scroller;
        FrameTimes &frames = round.bare ? bareTimes : times;
        (round.bare ? window : bareWindow)->hide();
        if (!shown->isVisible())
            shown->show();
        QMetaObject::invokeMethod(view, "positionViewAtBeginning");
        waitFor([&] { return false; }, 300);
        const double top = view->property("contentY").toDouble();
        if (round.progress)
            for (const UpdateInfo &info : installs)
                center.install(info, false);
        current = &round;
        frames.record(true);
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(16);
        const double start = nowMs();
        int samples = 0;
        QObject::connect(&tick, &QTimer::timeout, &tick, [&] {
            const double t = (nowMs() - start) / 1000.0;
            view->setProperty("contentY", std::min(endOf(view), top + scrollPxPerSecond * t));
            if (++samples % 6 == 0)
                round.rssPeakMb = std::max(round.rssPeakMb, BenchFigures::statusMb("VmRSS"));
        });
        tick.start();
        waitFor([&] { return nowMs() - start >= seconds * 1000; }, int(seconds * 1000) + 60'000);
        tick.stop();
        round.rssPeakMb = std::max(round.rssPeakMb, BenchFigures::statusMb("VmRSS"));
        round.frames = frames.frames;
        round.polish = frames.polish;
        std::tie(round.longestGap, round.gapAt) = frames.longestGap(start);
        frames.record(false);
        if (round.progress) {
            round.finished = int(std::count_if(installs.cbegin(), installs.cend(), [&](const UpdateInfo &info) {
                return center.state(info.app.url).kind != RowState::Kind::installing;
            }));
        }
        current = nullptr;
        // Not timed: the downloads end, the rows go back to idle.
        if (round.progress) {
            waitFor([&] { return !isInstalling(); }, 300'000);
            for (const UpdateInfo &info : installs)
                center.resetState(info);
        }
        waitFor([&] { return false; }, 300);
    };

    // A warm-up round of each window, then idle, progress and the bare list in turn.
    for (bool bare : {false, true}) {
        Round warm;
        warm.bare = bare;
        runRound(warm);
    }
    QList<Round> done;
    for (int r = 0; r < 3 * rounds; ++r) {
        Round round;
        round.progress = r % 3 == 1;
        round.bare = r % 3 == 2;
        runRound(round);
        std::printf("round %2d %-8s frames %4lld  median %6.2f ms  p95 %6.2f ms  polish %5.2f ms  longest gap %6.0f ms at %4.1f s  rss %6.1f MB",
                    r + 1, round.bare ? "bare" : round.progress ? "progress" : "idle", qint64(round.frames.size()),
                    median(round.frames), percentile(round.frames, 0.95), median(round.polish), round.longestGap,
                    round.gapAt / 1000, round.rssPeakMb);
        if (round.progress)
            std::printf("  row changes %d, installs ended %d/%lld, resets %d, rows in/out %d/%d", round.stateChanges,
                        round.finished, qint64(installs.size()), round.resets, round.inserts, round.removals);
        std::printf("\n");
        std::fflush(stdout);
        done << round;
    }

    const Kind idle = summarize(done, false, false, seconds);
    const Kind progress = summarize(done, true, false, seconds);
    const Kind bare = summarize(done, false, true, seconds);
    int resets = 0, inserts = 0, removals = 0;
    for (const Round &r : done) {
        resets += r.resets;
        inserts += r.inserts;
        removals += r.removals;
    }
    const auto ratioOf = [](double a, double b) { return b > 0 ? a / b : 0; };
    const double medianRatio = ratioOf(progress.median, idle.median);
    const double p95Ratio = ratioOf(progress.p95, idle.p95);
    const double bareMedianRatio = ratioOf(idle.median, bare.median);
    const double bareP95Ratio = ratioOf(idle.p95, bare.p95);
    const double ratio = std::max(bareMedianRatio, bareP95Ratio);
    const double peak = BenchFigures::statusMb("VmHWM");
    std::printf("\nframe time (polish + sync + render), medians over %d rounds of %.0f s each:\n", rounds, seconds);
    const auto line = [](const char *what, const Kind &k) {
        std::printf("  %-9s median %6.2f ms  p95 %6.2f ms  polish %5.2f ms  %5.1f frames/s  longest gap %6.0f ms  peak rss %6.1f MB\n",
                    what, k.median, k.p95, k.polish, k.fps, k.gap, k.rss);
    };
    line("idle:", idle);
    line("progress:", progress);
    line("bare list:", bare);
    std::printf("ratio screen/bare list: median %.2f, p95 %.2f (goal ≤ 1.5 each)\n", bareMedianRatio, bareP95Ratio);
    std::printf("ratio progress/idle: median %.2f, p95 %.2f (goal ≤ 1.5 each)\n", medianRatio, p95Ratio);
    std::printf("section model resets while downloading: %d (goal 0); rows inserted/removed: %d/%d\n", resets, inserts,
                removals);
    std::printf("peak rss: progress %.1f MB, idle %.1f MB, +%.1f MB (goal ≤ 48); process %.1f MB\n", progress.rss,
                idle.rss, progress.rss - idle.rss, peak);
    {
        QFile load(QStringLiteral("/proc/loadavg"));
        load.open(QIODevice::ReadOnly);
        std::printf("load average: %s\n", load.readAll().trimmed().constData());
    }
    // The last line: the screen's ratio to the bare list, the larger of
    // median and p95.
    std::printf("ratio to the bare list: %.2f\n", ratio);
    std::fflush(stdout);
    server.terminate();
    server.waitForFinished(10'000);
    ::_exit(0); // no teardown of the screen: not measured
}
