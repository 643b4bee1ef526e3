// One variant of one case of the screens benchmark, in a process of its own
// (bench_screens starts it under its Xvfb). Prints one line "RESULT {json}".
//
//   bench_screens_view findings|apps|selection ours|bare <root> <home> <data folder> [frames]
//
// Frame time is measured from the change that asks for a frame (a scroll
// step, a jump) to the window's frameSwapped. The software scene graph and
// the basic render loop, as Quorvel runs; QT_QPA_UPDATE_IDLE_TIME=0 takes the
// platform's fixed wait between update request and frame out of both.
//
// With BENCH_SCREENS_PHASES set, the findings case also tells on stderr where
// the frames' time went (the change, polish, sync, render, flush and the GUI
// thread's own CPU time), and the scroll's start and end on the monotonic
// clock, for a profile of the scroll alone (perf record -k CLOCK_MONOTONIC,
// then perf report --time with those two).

#include "BenchFigures.h"
#include "CleanupCenter.h"
#include "Defaults.h"
#include "Kit.h"
#include "Paths.h"
#include "ScreensOurs.h"
#include "ScreensWorld.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <functional>
#include <memory>

using namespace ScreensWorld;

namespace {

// The one result object of the process: main enters the case and variant, the case adds its
// figures, and finish() prints it. Nothing is printed before that, so a case that stops early
// still reports what it has entered so far.
QJsonObject g_result;

// Adds the process's peak resident memory as the last figure, prints the line and ends the
// process. The explicit fflush is needed because _exit skips the C library's own flushing at exit,
// and a line still in the stdout buffer of a pipe would be lost.
[[noreturn]] void finish(int code = 0)
{
    g_result.insert(QStringLiteral("hwm"), BenchFigures::statusMb("VmHWM"));
    QTextStream(stdout) << "RESULT " << QJsonDocument(g_result).toJson(QJsonDocument::Compact) << Qt::endl;
    std::fflush(stdout);
    ::_exit(code); // no teardown of 50,000 delegates and models: not measured
}

// Ends the run with ok set to false and a reason, yet with exit code 0, so the reader learns of
// the failure from the JSON and not from the exit status. It never returns, which is why callers
// go on after the check without a return of their own.
[[noreturn]] void unavailable(const QString &why)
{
    g_result.insert(QStringLiteral("ok"), false);
    g_result.insert(QStringLiteral("why"), why);
    finish(0);
}

QJsonArray array(const QList<double> &values)
{
    QJsonArray a;
    for (double v : values)
        a.append(v);
    return a;
}

// Polls the condition and runs the event loop between two looks at it. A condition that already
// holds returns true without handling any event. processEvents does not sleep when the queue is
// empty, so this wait keeps the thread busy until the condition holds or ms have passed.
bool waitFor(const std::function<bool()> &condition, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// Bytes the GUI thread has read so far (files; sockets through recvmsg do not count).
qint64 guiThreadReadBytes()
{
    // On Linux the main thread's id equals the process id, so this file counts the GUI thread
    // alone. Bytes read by other threads, such as the one behind an asynchronous Image, do not
    // show up here.
    static const QByteArray path = "/proc/self/task/" + QByteArray::number(::getpid()) + "/io";
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char buffer[512];
    // One byte of the buffer stays free for the terminating zero that strstr and atoll rely on.
    const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (n <= 0)
        return 0;
    buffer[n] = 0;
    // rchar counts the bytes that read calls handed over, whether they came from disk or from the
    // page cache, so an icon that is already cached still counts. A missing field gives 0, as a
    // file that cannot be read does.
    const char *rchar = std::strstr(buffer, "rchar:");
    return rchar ? std::atoll(rchar + 6) : 0;
}

// Opens of each bundle's icon file, seen through inotify on the folders.
class IconOpens
{
public:
    // Watches the folder of each icon, not the icon itself, and remembers which file name matters
    // there. inotify returns the same watch number for the same folder, so the count is right only
    // while each icon lies in a folder of its own: a second icon in it would replace the first
    // name.
    explicit IconOpens(const QList<App> &apps)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        for (const App &app : apps) {
            const QFileInfo icon(app.icon);
            const int wd = ::inotify_add_watch(m_fd, QFile::encodeName(icon.path()).constData(), IN_OPEN);
            if (wd >= 0)
                m_names.insert(wd, icon.fileName());
        }
    }
    ~IconOpens() { ::close(m_fd); }
    // One working watch is enough for true; folders that could not be watched are left out of the
    // counts.
    bool watching() const { return m_fd >= 0 && !m_names.isEmpty(); }
    // Empties the inotify queue into m_opens without blocking. The kernel's queue is bounded and
    // drops events once full, so this has to be called regularly while icons load.
    void drain()
    {
        // The kernel fills the buffer with records that start with an inotify_event, hence the
        // alignment. A read returns whole records only, so none is split between two reads.
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            // The descriptor is non-blocking, so an empty queue ends the loop with -1 instead of
            // waiting.
            if (n <= 0)
                return;
            for (ssize_t at = 0; at < n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(buffer + at);
                // An event without a name concerns the folder itself, and other files in the
                // folder may be opened too; neither counts. The name is padded with zeros up to
                // len, and fromUtf8 stops at the first one.
                if (e->len > 0 && QString::fromUtf8(e->name) == m_names.value(e->wd))
                    ++m_opens[e->wd];
                // Records vary in length: the fixed part is followed by len bytes of name, padding
                // included. Stepping by the struct's size alone would land inside a name.
                at += ssize_t(sizeof(inotify_event)) + e->len;
            }
        }
    }
    // An entry in m_opens comes into being with the first counted open, so its size is the number
    // of icons opened at least once.
    int distinct() const { return int(m_opens.size()); }
    int total() const
    {
        int n = 0;
        for (int v : m_opens)
            n += v;
        return n;
    }
    // The highest count for one icon. 1 means that no icon was opened twice; a higher number shows
    // that an icon was opened again after its first load.
    int most() const
    {
        int n = 0;
        for (int v : m_opens)
            n = std::max(n, v);
        return n;
    }

private:
    int m_fd;
    // Watch number to the file name that counts in that folder; drain() compares each event with
    // it.
    QHash<int, QString> m_names;
    QHash<int, int> m_opens;
};

// Frames of one window, one at a time. With BENCH_SCREENS_PHASES set, each
// frame is also split where the time goes (the change itself, which lays the
// list out anew, then polish, sync, render, flush); the medians go to stderr.
class Frames
{
public:
    // Connects to the window's signals once; frame() then drives them one frame at a time. The
    // phase signals are connected only when phases are asked for, so a plain run carries no extra
    // work inside the frame.
    explicit Frames(QQuickWindow *window)
        : m_window(window)
        , m_phases(qEnvironmentVariableIsSet("BENCH_SCREENS_PHASES"))
    {
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] {
            // The time is taken before anything else in the handler, so the bookkeeping below is
            // not part of the figure.
            m_lastMs = m_clock.nsecsElapsed() / 1e6;
            m_swapped = true;
            stamp(5);
            if (m_phases)
                m_cpuAtSwap = threadCpuMs();
            // The swap may arrive while frame() is still running the change, before its loop has
            // started. Then m_swapped alone tells frame() not to wait.
            if (m_loop.isRunning())
                m_loop.quit();
        });
        if (!m_phases)
            return;
        // Direct connections run the stamp at the moment the signal is emitted. A queued one would
        // run later from the event loop and move time from one phase to the next.
        QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, [this] { stamp(2); },
                         Qt::DirectConnection);
        QObject::connect(window, &QQuickWindow::afterSynchronizing, window, [this] { stamp(3); }, Qt::DirectConnection);
        QObject::connect(window, &QQuickWindow::afterRendering, window, [this] { stamp(4); }, Qt::DirectConnection);
    }
    // Whether the next frames' phases count.
    void record(bool on) { m_recording = on; }
    // The phases of the frames since the last call, to stderr.
    void printPhases(const char *what)
    {
        if (!m_phases || m_split.empty())
            return;
        static const char *const names[] = {"change", "polish", "sync", "render", "flush", "thread CPU"};
        std::fprintf(stderr, "%s phases, medians of %d frames:", what, int(m_split[0].size()));
        for (int i = 0; i < 6; ++i)
            std::fprintf(stderr, " %s %.3f ms", names[i], BenchFigures::median(m_split[i]));
        std::fprintf(stderr, "\n");
        // Clearing makes each call report only the frames since the one before, which keeps the
        // scroll's medians apart from the jumps'.
        m_split.clear();
    }
    // Makes `change`, asks for a frame and waits for it; the milliseconds
    // from the change to the swap, or -1 when no frame came within 10 s.
    double frame(const std::function<void()> &change)
    {
        // The flag and the stamps are reset before the change, since a swap during the change
        // belongs to this frame. A stamp still at -1 afterwards marks a phase that did not come.
        m_swapped = false;
        m_stamps.fill(-1);
        const double cpu = threadCpuMs();
        // The clock starts before the change, so the layout work that the change triggers at once
        // is inside the frame's time.
        m_clock.start();
        change();
        stamp(1);
        m_window->update();
        if (!m_swapped) {
            // Keeps a window that draws nothing from hanging the run: after 10 s the timer ends
            // the loop, m_swapped is still false, and the caller gets -1.
            QTimer guard;
            guard.setSingleShot(true);
            QObject::connect(&guard, &QTimer::timeout, &m_loop, &QEventLoop::quit);
            guard.start(10000);
            m_loop.exec();
        }
        // A frame goes into the split only if it was swapped and both the sync and the render
        // stamp were set. Otherwise a -1 would enter the differences and spoil the medians.
        if (m_phases && m_recording && m_swapped && m_stamps[2] >= 0 && m_stamps[4] >= 0) {
            if (m_split.empty())
                m_split.resize(6);
            double last = 0;
            // The stamps count from the start of the change, so each phase is the difference to
            // the stamp before. Stamps 1 to 5 of 0.4, 1.0, 1.3, 3.3 and 3.5 ms give change 0.4,
            // polish 0.6, sync 0.3, render 2.0 and flush 0.2. Time spent waiting between the
            // change and the sync lands in polish.
            for (int i = 1; i <= 5; ++i) {
                m_split[i - 1] << m_stamps[i] - last;
                last = m_stamps[i];
            }
            // The GUI thread's own time: less moved by the machine's other load.
            m_split[5] << m_cpuAtSwap - cpu;
        }
        return m_swapped ? m_lastMs : -1;
    }
    // Lets everything pending be drawn.
    void settle(int frames = 3)
    {
        // Draws frames with an empty change. Callers use it to get work left over from a load or a
        // reposition out of the next timed frame.
        for (int i = 0; i < frames; ++i)
            frame([] {});
    }

private:
    // CPU time of the calling thread alone; it stands still while the thread sleeps or waits. The
    // difference of two calls means something only when both come from the same thread.
    static double threadCpuMs()
    {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    }
    void stamp(int at)
    {
        // Before the first call of frame() the clock has not been started, so stamps of the
        // window's earliest frames are dropped.
        if (m_phases && m_clock.isValid())
            m_stamps[size_t(at)] = m_clock.nsecsElapsed() / 1e6;
    }

    QQuickWindow *m_window;
    const bool m_phases;
    bool m_recording = true;
    double m_cpuAtSwap = 0;
    // Milliseconds since the change began: 1 after the change, 2 before the sync, 3 after it, 4
    // after rendering, 5 at the swap. Index 0 stays unused.
    std::array<double, 6> m_stamps{};
    // One list of times per phase in the order of the names in printPhases(). It stays empty until
    // a frame is recorded, and printPhases() takes that as nothing to report.
    std::vector<QList<double>> m_split;
    QElapsedTimer m_clock;
    QEventLoop m_loop;
    bool m_swapped = false;
    double m_lastMs = 0;
};

// Walks the visual tree and returns the ListView with the most rows, or null when there is none.
// The count starts at -1 so that an empty list can still be found; of two equal lists the one met
// first stays. The type is asked for by class name because Qt keeps that class in its private
// headers.
QQuickItem *largestList(QQuickItem *root)
{
    QQuickItem *best = nullptr;
    int bestCount = -1;
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (item->inherits("QQuickListView")) {
            const int count = item->property("count").toInt();
            if (count > bestCount) {
                best = item;
                bestCount = count;
            }
        }
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(root);
    return best;
}

double contentY(QQuickItem *list) { return list->property("contentY").toDouble(); }

// The scroll: `frames` frames in all, at 60 px each, from three starting
// rows (the top, the middle, near the end); at an end the scroll turns.
QList<double> scroll(Frames &frames, QQuickItem *list, int count, int total,
                     const std::function<void(double)> &afterFrame = {})
{
    QList<double> times;
    // For 50,000 rows the starts are 0, 25,000 and 49,600. Below 400 rows the last start falls
    // back to 0.
    const QList<int> starts = {0, count / 2, std::max(0, count - 400)};
    for (int s = 0; s < starts.size(); ++s) {
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, starts[s]), Q_ARG(int, 1 /* Beginning */));
        frames.settle(2);
        // The -1 tells the callback that no timed frame lies behind this call, so it can renew its
        // baseline after the reposition without counting anything.
        if (afterFrame)
            afterFrame(-1);
        int direction = 1;
        // Spreads the remainder over the first starts so that the shares add up to total: 2,000
        // frames become 667, 667 and 666.
        const int share = total / int(starts.size()) + (s < total % int(starts.size()) ? 1 : 0);
        for (int i = 0; i < share; ++i) {
            const double ms = frames.frame([&] {
                // The ends are read anew at each step. A ListView estimates its content height
                // from the rows it has made, and its origin can move as well, so values read
                // before the loop would go stale while scrolling.
                const double origin = list->property("originY").toDouble();
                const double end = origin + list->property("contentHeight").toDouble() - list->height();
                double y = contentY(list) + 60 * direction;
                // A step that would pass an end is replaced by one of 60 px the other way, not cut
                // short at the end. With the end at 1,000 and the view at 970, the next position
                // is 910. That way the turn costs a full step like the others.
                if (y > end) {
                    direction = -1;
                    y = contentY(list) - 60;
                } else if (y < origin) {
                    direction = 1;
                    y = contentY(list) + 60;
                }
                list->setProperty("contentY", y);
            });
            if (ms < 0) {
                unavailable(QStringLiteral("no frame came after a scroll step"));
            }
            times << ms;
            if (qEnvironmentVariableIsSet("BENCH_SCREENS_VERBOSE"))
                std::fprintf(stderr, "frame %d.%d: %.2f ms, contentY %.0f\n", s, i, ms, contentY(list));
            // Runs after the frame's time has been taken, so whatever the callback does is not in
            // that figure.
            if (afterFrame)
                afterFrame(ms);
        }
    }
    return times;
}

// Returns the heights of the visible rows the list currently holds; the callers take the median.
// With many rows and few headings on screen, the median is the height of an ordinary row. Without
// a content item the result is empty.
QList<double> medianHeights(QQuickItem *list)
{
    QList<double> heights;
    const QQuickItem *content = list->property("contentItem").value<QQuickItem *>();
    if (!content)
        return heights;
    for (QQuickItem *child : content->childItems())
        if (child->isVisible() && child->height() > 0)
            heights << child->height();
    return heights;
}

// Loads the QML, shows its window and waits until it is exposed, since frames cannot be expected
// before that. Context properties the scene uses must be set before the call, because loading
// evaluates the bindings. The engine owns the window, so it has to outlive the returned pointer.
// Null means that the load failed, the root is no window, or no exposure came within 30 s.
QQuickWindow *showScene(QQmlApplicationEngine &engine, const QByteArray &qml)
{
    engine.loadData(qml);
    if (engine.rootObjects().isEmpty())
        return nullptr;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window)
        return nullptr;
    window->show();
    if (!waitFor([&] { return window->isExposed(); }, 30000))
        return nullptr;
    return window;
}

// The bare variants call this before their scene loads, so the fonts are there when the texts are
// first laid out.
void loadFonts()
{
    for (const char *name : {"QuorvelRounded-Regular", "QuorvelRounded-Bold"})
        QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/%1.ttf").arg(QLatin1String(name)));
}

// With BENCH_SCREENS_GRAB set, the window as it was at the end of the scroll
// goes to <data>/<case>-<variant>.png, to look at.
void grab(QQuickWindow *window, const QString &name)
{
    // The value of the variable is the target folder; unset or empty means no picture. Grabbing
    // can render the window once more, so callers do it after the scroll's times are in.
    const QString folder = qEnvironmentVariable("BENCH_SCREENS_GRAB");
    if (!folder.isEmpty())
        window->grabWindow().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// ---------------------------------------------------------------- findings

const char *const kBareFindings = R"QML(
import QtQuick
Window {
    width: 1000; height: 800; color: "#f2efe8"
    ListView {
        objectName: "bareFindings"
        anchors.fill: parent
        model: findingsModel
        reuseItems: false
        delegate: Item {
            required property int kind
            required property string title
            required property string detail
            required property string status
            required property string sizeText
            width: ListView.view.width
            height: kind === 0 ? headingHeight : rowHeight
            Text {
                x: 20; y: 6; width: parent.width - 340
                text: title; textFormat: Text.PlainText; elide: Text.ElideMiddle
                font.family: "Quorvel Rounded"; font.bold: true; font.pixelSize: kind === 0 ? 17 : 15
            }
            Text {
                x: 20; y: 26; width: parent.width - 340; visible: kind !== 0
                text: detail; textFormat: Text.PlainText; elide: Text.ElideMiddle
                font.family: "Quorvel Rounded"; font.pixelSize: 13; color: "#6b6b6b"
            }
            Text {
                x: parent.width - 300; y: 14; width: 130; visible: kind !== 0
                text: "Im Finder zeigen"; textFormat: Text.PlainText; horizontalAlignment: Text.AlignHCenter
                font.family: "Quorvel Rounded"; font.bold: true; font.pixelSize: 13
            }
            Text {
                x: parent.width - 160; y: 14; width: 70; visible: kind !== 0
                text: status; textFormat: Text.PlainText; horizontalAlignment: Text.AlignHCenter
                font.family: "Quorvel Rounded"; font.bold: true; font.pixelSize: 12
            }
            Text {
                x: parent.width - 90; y: 14; width: 70; visible: kind !== 0
                text: sizeText; textFormat: Text.PlainText; horizontalAlignment: Text.AlignRight
                font.family: "Quorvel Rounded"; font.pixelSize: 13; color: "#6b6b6b"
            }
        }
    }
}
)QML";

// Runs the scroll, then the jumps, then for our screen the reveals, and ends the process through
// finish(). The two height arguments apply to the bare list only; our screen brings its own
// heights, which are reported at the end.
void findingsCase(bool ours, int totalFrames, double rowHeight, double headingHeight)
{
    const QList<CleanupItem> items = findings();
    QQmlApplicationEngine engine;
    // These owners stand outside the branches because window, list and jump go on using what they
    // hold until the end of the function.
    std::unique_ptr<FlatFindings> model;
    std::unique_ptr<OursFindings> oursScene;
    QQuickWindow *window = nullptr;
    QQuickItem *list = nullptr;
    std::function<void(int)> jump;
    if (ours) {
        oursScene = std::make_unique<OursFindings>(engine, items);
        if (!oursScene->ready())
            unavailable(oursScene->why());
        window = oursScene->window();
        list = oursScene->list();
        jump = [&](int category) { oursScene->jump(CleanupCategories::all().at(category)); };
    } else {
        loadFonts();
        model = std::make_unique<FlatFindings>(items);
        // The context only refers to the model and does not own it, so the unique_ptr has to stay
        // alive as long as the scene does.
        engine.rootContext()->setContextProperty(QStringLiteral("findingsModel"), model.get());
        engine.rootContext()->setContextProperty(QStringLiteral("rowHeight"), rowHeight);
        engine.rootContext()->setContextProperty(QStringLiteral("headingHeight"), headingHeight);
        window = showScene(engine, kBareFindings);
        if (!window)
            unavailable(QStringLiteral("the bare list did not load"));
        list = largestList(window->contentItem());
        // Row number of each category's heading, so both variants of jump take the same category
        // index. value() falls back to row 0 for an index without a heading.
        const QList<int> headings = model->headingRows();
        jump = [list, headings](int category) {
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, headings.value(category)),
                                      Q_ARG(int, 1));
        };
    }
    Frames frames(window);
    // The first frames carry the cost of building the scene. Recording is off for them so that
    // they do not enter the scroll's phases.
    frames.record(false);
    frames.settle(3);
    const int count = list->property("count").toInt();
    frames.record(true);
    // For a profile of the scroll alone (perf record -k CLOCK_MONOTONIC).
    auto monotonic = [] {
        timespec t{};
        ::clock_gettime(CLOCK_MONOTONIC, &t);
        return t.tv_sec + t.tv_nsec / 1e9;
    };
    const double scrollFrom = monotonic();
    QList<double> scrolled = scroll(frames, list, count, totalFrames);
    if (qEnvironmentVariableIsSet("BENCH_SCREENS_PHASES"))
        std::fprintf(stderr, "scroll window %.6f %.6f\n", scrollFrom, monotonic());
    frames.printPhases("scroll");
    const QList<double> heights = medianHeights(list);
    grab(window, QStringLiteral("findings-") + (ours ? QStringLiteral("ours") : QStringLiteral("bare")));

    // Jumps to every category, there and back from the top, frames until the
    // view stands still (at least one).
    QList<double> jumps;
    // The most rows the list held at once after a jump: about a view's
    // worth, unless the jump laid out the rows between.
    int rowsMade = 0;
    // Child items of the list's content item, whether visible or not, so rows made outside the
    // view count too.
    auto rowsNow = [list] { return int(list->property("contentItem").value<QQuickItem *>()->childItems().size()); };
    frames.record(false);
    // The number of categories is written out here and not taken from the category list, so it has
    // to change along with that list.
    for (int c = 0; c < 18; ++c) {
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 0), Q_ARG(int, 1));
        frames.settle(2);
        frames.record(true);
        // Only this frame goes into the phase split, since recording is on for it alone. The
        // frames that follow an animated jump go into jumps but not into the phases.
        jumps << frames.frame([&] { jump(c); });
        frames.record(false);
        if (qEnvironmentVariableIsSet("BENCH_SCREENS_VERBOSE"))
            std::fprintf(stderr, "jump %d: %.2f ms, contentY %.0f, rows made %d, VmRSS %.0f MB\n", c, jumps.last(),
                         contentY(list), rowsNow(), BenchFigures::statusMb("VmRSS"));
        double last = contentY(list);
        for (int i = 0; i < 120; ++i) { // an animated jump: its frames count too
            // The first look comes right after the jump's frame, when the distance is 0, so a bare
            // jump adds no further frame. Our screen goes on while it reports a running jump, even
            // if the position rests for a moment, or while the last frame moved it by half a pixel
            // or more. 120 frames are the limit.
            if (std::abs(contentY(list) - last) < 0.5 && !(ours && oursScene->jumping()))
                break;
            last = contentY(list);
            jumps << frames.frame([] {});
        }
        rowsMade = std::max(rowsMade, rowsNow());
    }
    frames.printPhases("jump");
    // The screen's own jump machine on a reveal request, start to rest.
    if (ours) {
        QList<double> reveals;
        for (CleanupCategory c : {CleanupCategory::temporary, CleanupCategory::developer, CleanupCategory::largeFiles,
                                  CleanupCategory::privacy}) {
            // Each reveal starts from the top, so the measured ways do not depend on the order of
            // the categories.
            QMetaObject::invokeMethod(list, "positionViewAtBeginning");
            frames.settle(2);
            reveals << oursScene->revealMs(c);
            if (qEnvironmentVariableIsSet("BENCH_SCREENS_VERBOSE"))
                std::fprintf(stderr, "reveal %d: %.1f ms, contentY %.0f\n", int(c), reveals.last(), contentY(list));
        }
        g_result.insert(QStringLiteral("reveals"), array(reveals));
    }
    g_result.insert(QStringLiteral("ok"), true);
    g_result.insert(QStringLiteral("count"), count);
    g_result.insert(QStringLiteral("frames"), array(scrolled));
    g_result.insert(QStringLiteral("jumps"), array(jumps));
    // This row height and the heading height below are the same two figures that main accepts for
    // the bare list, so rows of equal height can be compared.
    g_result.insert(QStringLiteral("rowHeight"), BenchFigures::median(heights));
    g_result.insert(QStringLiteral("rowsMade"), rowsMade);
    if (ours)
        g_result.insert(QStringLiteral("headingHeight"), oursScene->headingHeight());
    finish();
}

// -------------------------------------------------------------------- apps

// As wide as the uninstall list (330), the rest of the window empty.
const char *const kBareApps = R"QML(
import QtQuick
Window {
    width: 1000; height: 800; color: "#f2efe8"
    ListView {
        width: 330; height: parent.height
        clip: true
        spacing: 2; topMargin: 8; bottomMargin: 8
        model: appsModel
        reuseItems: false
        delegate: Item {
            required property string name
            required property string version
            required property string sizeText
            required property string label
            required property url icon
            width: ListView.view.width
            height: rowHeight
            Image {
                x: 16; y: (parent.height - 30) / 2; width: 30; height: 30
                source: icon; sourceSize.width: 60; sourceSize.height: 60
                asynchronous: true; smooth: true
            }
            Text {
                x: 56; y: 7; width: parent.width - 56 - 170
                text: name; textFormat: Text.PlainText; elide: Text.ElideRight
                font.family: "Quorvel Rounded"; font.bold: true; font.pixelSize: 15
            }
            Text {
                x: 56; y: 26; width: parent.width - 56 - 170
                text: version; textFormat: Text.PlainText; elide: Text.ElideRight
                font.family: "Quorvel Rounded"; font.pixelSize: 13; color: "#6b6b6b"
            }
            Text {
                x: parent.width - 166; y: 14; width: 64
                text: sizeText; textFormat: Text.PlainText; horizontalAlignment: Text.AlignRight
                font.family: "Quorvel Rounded"; font.pixelSize: 13; color: "#6b6b6b"
            }
            Text {
                x: parent.width - 98; y: 14; width: 86
                text: label; textFormat: Text.PlainText; horizontalAlignment: Text.AlignHCenter
                font.family: "Quorvel Rounded"; font.bold: true; font.pixelSize: 12
            }
        }
    }
}
)QML";

// Scrolls the app list while counting two things beside the frame times: frames in which the GUI
// thread itself read icon data, and how often each icon file was opened. Ends the process through
// finish().
void appsCase(bool ours, const QString &data, int totalFrames, double rowHeight)
{
    const QList<App> apps = readManifest(data + QStringLiteral("/apps.tsv"));
    if (apps.size() != appCount)
        unavailable(QStringLiteral("the app manifest is missing or short"));
    // Set up before either scene is built, so the icons opened while the list first fills are
    // counted as well.
    IconOpens opens(apps);
    if (!opens.watching())
        unavailable(QStringLiteral("inotify could not watch the icon folders"));
    QQmlApplicationEngine engine;
    std::unique_ptr<PlainApps> model;
    std::unique_ptr<OursApps> oursScene;
    QQuickWindow *window = nullptr;
    QQuickItem *list = nullptr;
    if (ours) {
        oursScene = std::make_unique<OursApps>(engine);
        if (!oursScene->ready())
            unavailable(oursScene->why());
        window = oursScene->window();
        list = oursScene->list();
    } else {
        loadFonts();
        model = std::make_unique<PlainApps>(apps);
        engine.rootContext()->setContextProperty(QStringLiteral("appsModel"), model.get());
        engine.rootContext()->setContextProperty(QStringLiteral("rowHeight"), rowHeight);
        window = showScene(engine, kBareApps);
        if (!window)
            unavailable(QStringLiteral("the bare list did not load"));
        list = largestList(window->contentItem());
    }
    Frames frames(window);
    frames.settle(3);
    const int count = list->property("count").toInt();
    // A list that shows fewer rows than the manifest has apps would scroll through less work, so
    // its figures would not be comparable.
    if (count != apps.size())
        unavailable(QStringLiteral("the list shows %1 of %2 apps").arg(count).arg(apps.size()));

    // A frame waited on a decode when the GUI thread read at least a small
    // icon's worth of file bytes during it.
    qint64 smallestIcon = std::numeric_limits<qint64>::max();
    for (const App &app : apps)
        smallestIcon = std::min(smallestIcon, QFileInfo(app.icon).size());
    int waited = 0;
    qint64 before = guiThreadReadBytes();
    // The callback compares the thread's read counter with its value after the previous frame. The
    // call with -1 after a reposition only moves the baseline, so the icons loaded by the
    // reposition are not blamed on the first step.
    const QList<double> scrolled = scroll(frames, list, count, totalFrames, [&](double ms) {
        const qint64 now = guiThreadReadBytes();
        // Half of the smallest icon is the threshold, which leaves room below a full file. If the
        // smallest icon has 8,000 bytes, a frame counts from 4,000 bytes read on the GUI thread.
        if (ms >= 0 && now - before >= smallestIcon / 2)
            ++waited;
        opens.drain();
        // The counter's own queue is read on this thread too: not the frame's.
        before = guiThreadReadBytes();
    });
    // Icons still on their way are not a frame's business; let them land.
    waitFor([] { return false; }, 500);
    // Collects the opens that came in since the last frame's drain, before the totals are read.
    opens.drain();
    frames.settle(2);
    grab(window, QStringLiteral("apps-") + (ours ? QStringLiteral("ours") : QStringLiteral("bare")));
    g_result.insert(QStringLiteral("ok"), true);
    g_result.insert(QStringLiteral("count"), count);
    g_result.insert(QStringLiteral("frames"), array(scrolled));
    g_result.insert(QStringLiteral("rowHeight"), BenchFigures::median(medianHeights(list)));
    // The number of frames, not of icons: a frame that read several icons counts once.
    g_result.insert(QStringLiteral("decodeWaits"), waited);
    g_result.insert(QStringLiteral("iconsOpened"), opens.distinct());
    g_result.insert(QStringLiteral("iconOpens"), opens.total());
    g_result.insert(QStringLiteral("iconOpensMost"), opens.most());
    finish();
}

// --------------------------------------------------------------- selection

// The reference of one row's toggle: a bare list of the same findings whose
// rows flip on a tap and sum into two lines below it, the way the screen's
// bar shows the selection.
const char *const kBareToggle = R"QML(
import QtQuick
Window {
    id: window
    width: 1000; height: 800; color: "#f2efe8"
    property int count: 0
    property real gigabytes: 0
    ListView {
        objectName: "bareToggle"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: bar.top }
        clip: true
        interactive: false
        model: findingsModel
        delegate: Item {
            id: row
            required property int kind
            required property string title
            required property string detail
            required property string sizeText
            property bool on: false
            width: ListView.view.width
            height: kind === 0 ? headingHeight : rowHeight
            Rectangle { x: 20; y: 17; width: 16; height: 16; radius: 4; color: row.on ? "#2f6fe0" : "white"; border.width: row.on ? 0 : 1 }
            Text {
                objectName: "bareTitle"
                x: 48; y: 6; width: parent.width - 380
                text: row.title; textFormat: Text.PlainText; elide: Text.ElideMiddle
                font.family: "Quorvel Rounded"; font.bold: true; font.pixelSize: kind === 0 ? 17 : 15
            }
            Text {
                x: 48; y: 26; width: parent.width - 380; visible: kind !== 0
                text: row.detail; textFormat: Text.PlainText; elide: Text.ElideMiddle
                font.family: "Quorvel Rounded"; font.pixelSize: 13; color: "#6b6b6b"
            }
            Text {
                x: parent.width - 90; y: 14; width: 70; visible: kind !== 0
                text: row.sizeText; textFormat: Text.PlainText; horizontalAlignment: Text.AlignRight
                font.family: "Quorvel Rounded"; font.pixelSize: 13; color: "#6b6b6b"
            }
            TapHandler {
                enabled: row.kind !== 0
                onTapped: {
                    row.on = !row.on
                    window.count += row.on ? 1 : -1
                    window.gigabytes += row.on ? 1.5 : -1.5
                }
            }
        }
    }
    Column {
        id: bar
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 12 }
        spacing: 2
        Text {
            objectName: "bareLine"
            width: parent.width
            text: window.count + " ausgewählt · " + window.gigabytes.toFixed(1) + " GB"
            textFormat: Text.PlainText; elide: Text.ElideRight
            font.family: "Quorvel Rounded"; font.bold: true; font.pixelSize: 15
        }
        Text {
            width: parent.width
            text: window.gigabytes.toFixed(1) + " GB in den Papierkorb"
            textFormat: Text.PlainText; elide: Text.ElideRight
            font.family: "Quorvel Rounded"; font.pixelSize: 12; color: "#6b6b6b"
        }
    }
}
)QML";

// A click on the title of the list's fourth finding row after the frames
// are drawn, until the bar line reads anew; as many as the screen's toggles.
QList<double> bareToggles(const QList<CleanupItem> &items, int clicks)
{
    // Builds its own window and list, so these clicks share nothing with the plain loops timed
    // before them.
    loadFonts();
    QQmlApplicationEngine engine;
    FlatFindings model(items);
    engine.rootContext()->setContextProperty(QStringLiteral("findingsModel"), &model);
    // Fixed heights, equal to main's defaults; the height arguments of the command line do not
    // reach the selection case.
    engine.rootContext()->setContextProperty(QStringLiteral("rowHeight"), 50.0);
    engine.rootContext()->setContextProperty(QStringLiteral("headingHeight"), 56.0);
    QQuickWindow *window = showScene(engine, kBareToggle);
    if (!window)
        unavailable(QStringLiteral("the bare toggle list did not load"));
    Frames frames(window);
    frames.settle(3);
    // By the visual tree: the delegates are not the list's QObject children.
    QQuickItem *title = nullptr;
    QQuickItem *line = nullptr;
    std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
        if (item->objectName() == QLatin1String("bareLine"))
            line = item;
        const QPointF at = item->mapToScene(QPointF(0, 0));
        // Takes the first title in tree order that lies between y 60 and 500 and belongs to a
        // finding. Headings are left out because their tap handler is disabled and a click there
        // would change nothing. The upper limit keeps the target clear of the bar at the bottom of
        // the 800 px window.
        if (!title && item->objectName() == QLatin1String("bareTitle") && item->isVisible() && at.y() > 60
            && at.y() < 500 && item->parentItem()->property("kind").toInt() != 0)
            title = item;
        for (QQuickItem *child : item->childItems())
            visit(child);
    };
    visit(window->contentItem());
    if (!title || !line)
        unavailable(QStringLiteral("the bare toggle list shows no row"));
    // One point serves for all clicks: the list is not interactive and its rows keep their height,
    // so the row stays under it.
    const QPoint point = title->mapToScene(QPointF(20, title->height() / 2)).toPoint();
    QList<double> out;
    for (int i = -2; i < clicks; ++i) { // two to warm up
        // Lets the repaint of the previous click finish, so that its cost does not fall into the
        // next measurement.
        frames.settle(3);
        const QString before = line->property("text").toString();
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, point);
        // Waits for the text property, not for a drawn frame, so the figure covers the click's
        // delivery, the handler and the bindings. The clicks switch the same row on and off, and
        // the line moves between "0 ausgewählt · 0.0 GB" and "1 ausgewählt · 1.5 GB", so it
        // differs after each one.
        while (line->property("text").toString() == before) {
            if (t.elapsed() > 10000)
                unavailable(QStringLiteral("a click on the bare list changed nothing"));
            QCoreApplication::processEvents();
        }
        if (i >= 0)
            out << t.nsecsElapsed() / 1e6;
    }
    return out;
}

// Times selecting and deselecting everything, and toggling one row. The bare variant uses loops
// over a plain vector for the first two and the bare QML list for the third; our variant takes all
// three from the scene. Ends the process through finish().
void selectionCase(bool ours, int repeats)
{
    const QList<CleanupItem> items = findings();
    QList<double> selectMs, deselectMs, toggleMs;
    if (!ours) {
        const std::vector<PlainFinding> vector = plain(items);
        SelectionSums sums;
        for (int r = -1; r < repeats; ++r) { // the first pair warms up
            QElapsedTimer t;
            t.start();
            selectAll(vector, sums, false);
            const double s = t.nsecsElapsed() / 1e6;
            t.start();
            deselectAll(vector, sums, false);
            const double d = t.nsecsElapsed() / 1e6;
            // Deselecting has to bring the sums back to exactly 0, because the next round goes on
            // with the same sums. The check lies outside both timed spans.
            if (sums.count != 0 || sums.total != 0)
                unavailable(QStringLiteral("the plain loop lost count"));
            if (r >= 0) {
                selectMs << s;
                deselectMs << d;
            }
        }
        // The bare count of selectable findings stands under the same key as the number our screen
        // reports as selected, so the two variants can be checked against each other.
        g_result.insert(QStringLiteral("selected"), int(std::count_if(vector.cbegin(), vector.cend(),
                                                                        [](const PlainFinding &f) { return f.selectable; })));
        // Each repeat stands for two clicks, one on and one off: 7 repeats give 14 times.
        toggleMs = bareToggles(items, repeats * 2);
    } else {
        QQmlApplicationEngine engine;
        OursFindings scene(engine, items);
        if (!scene.ready())
            unavailable(scene.why());
        const OursFindings::Timings t = scene.timeSelection(repeats);
        // A filled why means that the timing did not complete, so its lists are not reported.
        if (!t.why.isEmpty())
            unavailable(t.why);
        selectMs = t.selectAll;
        deselectMs = t.deselectAll;
        toggleMs = t.toggle;
        g_result.insert(QStringLiteral("selected"), t.selectedAll);
    }
    g_result.insert(QStringLiteral("ok"), true);
    g_result.insert(QStringLiteral("selectAll"), array(selectMs));
    g_result.insert(QStringLiteral("deselectAll"), array(deselectMs));
    g_result.insert(QStringLiteral("toggle"), array(toggleMs));
    finish();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The graphics API has to be chosen before the first window is created. A backend set in the
    // environment takes precedence.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    const QStringList args = app.arguments();
    // The program name and five arguments are required. Too few end with code 2 and no RESULT
    // line, unlike the failures that unavailable() reports.
    if (args.size() < 6) {
        QTextStream(stderr) << "usage: bench_screens_view findings|apps|selection ours|bare <root> <home> <data> "
                               "[frames] [row height] [heading height]\n";
        return 2;
    }
    const QString which = args.at(1);
    // Any other word than "ours" runs the bare variant, while the result carries the word as it
    // was given.
    const bool ours = args.at(2) == QLatin1String("ours");
    // Both roots are in place before the defaults are reset and the cleanup settings applied, so
    // those steps already run against the folders given on the command line.
    Paths::setSystemRoot(args.at(3));
    Paths::setHome(args.at(4));
    Defaults::resetShared();
    applyCleanupSettings();
    // BENCH_SCREENS_DENSITY=compact measures the compact window's rows.
    if (qEnvironmentVariable("BENCH_SCREENS_DENSITY") == QLatin1String("compact"))
        KitEnvironment::shared().setDensity(Density::compact);
    // The default applies only when the argument is missing. Text that is no number becomes 0, and
    // the scroll then makes no frames.
    const int frames = args.value(6, QStringLiteral("2000")).toInt();
    const double rowHeight = args.value(7, QStringLiteral("50")).toDouble();
    const double headingHeight = args.value(8, QStringLiteral("56")).toDouble();
    // Entered before any case starts, so a line from unavailable() also tells which case and
    // variant failed.
    g_result.insert(QStringLiteral("case"), which);
    g_result.insert(QStringLiteral("variant"), args.at(2));
    // Each case ends the process itself, so control does not come back here after a match, and the
    // last line of main is reached only for an unknown name.
    if (which == QLatin1String("findings"))
        findingsCase(ours, frames, rowHeight, headingHeight);
    // The only case that gets the data folder, from which it reads the app manifest.
    if (which == QLatin1String("apps"))
        appsCase(ours, args.at(5), frames, rowHeight);
    // The frame count has no effect here. The variable sets the repeats instead of 7, and a value
    // below 1 or one that is no number still gives one repeat.
    if (which == QLatin1String("selection"))
        // More repeats (BENCH_SELECTION_REPEATS) give a profile more to see.
        selectionCase(ours, qEnvironmentVariableIsSet("BENCH_SELECTION_REPEATS")
                                ? std::max(1, qEnvironmentVariableIntValue("BENCH_SELECTION_REPEATS"))
                                : 7);
    unavailable(QStringLiteral("unknown case ") + which);
}
