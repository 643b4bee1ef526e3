/*
 * Sets up two app screens in a QML window and measures how the findings screen reacts.
 * OursFindings scans canned findings into a real CleanupCenter, loads CleanupView over it and
 * keeps the window and its longest list; OursApps does the same with an AppLibrary and
 * UninstallView. Setup stops at the first failure and leaves the reason in m_why, so callers must
 * see ready() true before they use the list or time anything. The timings send real mouse clicks
 * and then turn the event loop until the texts and check states read from the item tree hold
 * values recorded beforehand. Screen parts are found by class name, property or signal, so no QML
 * type has to be known here.
 */
#include "ScreensOurs.h"

#include "AppLibrary.h"
#include "BenchFigures.h"
#include "ScreensWorld.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFutureWatcher>
#include <QMetaMethod>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cstdio>
#include <functional>

// The cleanup screen's view model observes the model it is told to use.
#if __has_include("CleanupViewModel.h")
#include "CleanupViewModel.h"
#define BENCH_HAS_CLEANUP_VIEW_MODEL 1
#endif
// The uninstall list reads the library of the detail flows.
#if __has_include("AppDetailFlows.h")
#include "AppDetailFlows.h"
#define BENCH_HAS_APP_DETAIL_FLOWS 1
#endif

namespace {

// The condition is tested before any event runs, so one that already holds returns at once. The
// limit is checked only between polls: a slow event handler can overrun it. Handlers run inside
// this call, so whatever the condition refers to must outlive it.
bool waitUntil(const std::function<bool()> &condition, int ms)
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

// Takes the engine's first root object, so it expects an engine that has loaded nothing before.
// The engine keeps ownership of the window. On null, *why holds the reason.
QQuickWindow *show(QQmlApplicationEngine &engine, const QByteArray &qml, QString *why)
{
    engine.loadData(qml);
    if (engine.rootObjects().isEmpty()) {
        *why = QStringLiteral("the screen did not load");
        return nullptr;
    }
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window) {
        *why = QStringLiteral("no window");
        return nullptr;
    }
    window->show();
    // Only an exposed window draws, and the later waits for swapped frames depend on that.
    if (!waitUntil([&] { return window->isExposed(); }, 30000)) {
        *why = QStringLiteral("the window was never shown");
        return nullptr;
    }
    return window;
}

// Goes through the visual tree, parent before children. The order is stable for an unchanged tree,
// which lets Watch compare two collections position by position.
void walk(QQuickItem *item, const std::function<void(QQuickItem *)> &visit)
{
    visit(item);
    for (QQuickItem *child : item->childItems())
        walk(child, visit);
}

// Null when no list has a row, since the count must exceed 0. Of equally long lists the first in
// walk order wins: counts 12, 40, 40 give the second list.
QQuickItem *largestListIn(QQuickItem *root)
{
    QQuickItem *best = nullptr;
    int bestCount = 0;
    walk(root, [&](QQuickItem *item) {
        if (!item->inherits("QQuickListView"))
            return;
        const int count = item->property("count").toInt();
        if (count > bestCount) {
            best = item;
            bestCount = count;
        }
    });
    return best;
}

// Holds frames back while a timing runs: the update requests wait.
class FrameHold : public QObject
{
public:
    bool held = false;
    // Returning true keeps the event from the window, so it does not draw; input and all other
    // events pass, and a click still works while frames are held.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::UpdateRequest)
            return false;
        held = true;
        return true;
    }
};

// Asks the meta-object for the signal and the property, so a box in QML is recognised without its
// type name.
bool isSelectAllBox(QObject *o)
{
    return o->metaObject()->indexOfSignal("setAll(bool)") >= 0 && o->metaObject()->indexOfProperty("checkState") >= 0;
}

// The action bar's two lines, by their names; any text that reads like them
// where the names are missing.
bool isBarText(QQuickItem *item)
{
    const QString name = item->objectName();
    if (name == QLatin1String("selectionLine") || name == QLatin1String("actionSubline"))
        return true;
    if (!item->inherits("QQuickText"))
        return false;
    const QString text = item->property("text").toString();
    return text.size() < 200 && (text.contains(QLatin1String(" ausgewählt")) || text.contains(QLatin1String(" endgültig")));
}

// What the timing waits for: the select-all boxes' states and the bar's texts.
struct Watch
{
    // Weak pointers, because items can be destroyed while events run between two reads; a lost one
    // then reads as null instead of dangling.
    QList<QPointer<QQuickItem>> boxes;
    QList<QPointer<QQuickItem>> texts;

    // Starts afresh each time. Only visible items count, and an item taken as a box is not also
    // taken as a text.
    void collect(QQuickItem *root)
    {
        boxes.clear();
        texts.clear();
        walk(root, [this](QQuickItem *item) {
            if (!item->isVisible())
                return;
            if (isSelectAllBox(item))
                boxes << item;
            else if (isBarText(item))
                texts << item;
        });
    }
    // False once a collected item has been destroyed, which tells the timing loop to collect
    // again. New items do not show here.
    bool intact() const
    {
        for (const auto &b : boxes)
            if (!b)
                return false;
        for (const auto &t : texts)
            if (!t)
                return false;
        return true;
    }
    // Boxes first, then texts, each in collection order, so two results are equal only if the same
    // positions hold the same values. A destroyed item keeps its place as "gone".
    QStringList values() const
    {
        QStringList v;
        for (const auto &b : boxes)
            v << (b ? b->property("checkState").toString() : QStringLiteral("gone"));
        for (const auto &t : texts)
            v << (t ? t->property("text").toString() : QStringLiteral("gone"));
        return v;
    }
    // The box with the largest total covers the whole list: of totals 12, 40 and 5 it is the one
    // with 40. Starting at -1 lets a box with total 0 still be chosen; the result is null when no
    // box is left.
    QQuickItem *headerBox() const
    {
        QQuickItem *best = nullptr;
        int total = -1;
        for (const auto &b : boxes) {
            const int t = b ? b->property("total").toInt() : -1;
            if (t > total) {
                best = b;
                total = t;
            }
        }
        return best;
    }
};

// With BENCH_PERF_CONTROL=<control fifo>,<ack fifo> (perf record
// --control=fifo:… -D -1), perf records only inside the timings; with
// BENCH_PERF_TIMING=select, deselect or toggle only inside those.
class PerfControl
{
public:
    PerfControl()
    {
        // An unset variable splits into one empty string, not two names, so both files stay closed
        // and send() does nothing.
        const QStringList fifos = qEnvironmentVariable("BENCH_PERF_CONTROL").split(QLatin1Char(','));
        if (fifos.size() != 2)
            return;
        m_ctl.setFileName(fifos.at(0));
        m_ack.setFileName(fifos.at(1));
        if (!m_ctl.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || !m_ack.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            std::fprintf(stderr, "bench_screens_view: perf control fifos did not open\n");
    }
    // Enable and disable of one timing must pass the same name, or the filter below would let
    // through only one of the pair.
    void send(const char *command, const char *timing)
    {
        if (!m_ctl.isOpen() || !m_ack.isOpen())
            return;
        const QString only = qEnvironmentVariable("BENCH_PERF_TIMING");
        if (!only.isEmpty() && only != QLatin1String(timing))
            return;
        m_ctl.write(command);
        char ack[8];
        // Waits for the answer, so that perf has switched over before the caller starts its clock.
        m_ack.read(ack, 4); // "ack\n"
    }

private:
    QFile m_ctl, m_ack;
};

// A null point, which is also the default, means the item's middle: 24 by 24 gives (12, 12). The
// window takes scene coordinates, hence the mapping.
void click(QQuickWindow *window, QQuickItem *item, QPointF local = {})
{
    if (local.isNull())
        local = QPointF(item->width() / 2, item->height() / 2);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, item->mapToScene(local).toPoint());
}

} // namespace

// ------------------------------------------------------------- findings

OursFindings::OursFindings(QQmlApplicationEngine &engine, const QList<CleanupItem> &items)
    : m_engine(engine)
{
    // The real model, fed by a canned scanner: every category's findings as
    // generated, an empty context, full disk access, nothing removed.
    const auto found = std::make_shared<QHash<CleanupCategory, QList<CleanupItem>>>(ScreensWorld::byCategory(items));
    CleanupCenter::Services services;
    services.context = [](bool, bool allowProtected) {
        CleanupScanner::Context c;
        c.allowProtected = allowProtected;
        return c;
    };
    services.refreshed = [](const CleanupScanner::Context &c) { return c; };
    // The lambda shares ownership of the map, which therefore outlives this constructor for as
    // long as the services do. A category without findings gives an empty list.
    services.scan = [found](CleanupCategory category, const CleanupScanner::Context &) { return found->value(category); };
    services.run = [](const QList<CleanupItem> &, bool, const CleanupRunner::Progress &) { return CleanupRunner::Report{}; };
    services.fullDiskAccess = [] { return true; };
    m_center = std::make_unique<CleanupCenter>(services, Clock::system());
    QElapsedTimer took;
    took.start();
    QFutureWatcher<void> watcher;
    watcher.setFuture(m_center->scan(CleanupCenter::Priority::userInitiated, true));
    // Waiting through the event loop instead of blocking on the future lets work queued to this
    // thread still run.
    if (!waitUntil([&] { return watcher.isFinished(); }, 120000)) {
        m_why = QStringLiteral("the canned scan did not end");
        return;
    }
    std::fprintf(stderr, "bench_screens_view: the canned scan took %lld ms\n", qint64(took.elapsed()));
    // Figures for a different number of findings would not be comparable, so a mismatch ends the
    // setup.
    if (m_center->allItems().size() != items.size()) {
        m_why = QStringLiteral("the model holds %1 of %2 findings").arg(m_center->allItems().size()).arg(items.size());
        return;
    }

    // The screen is the module's CleanupView over its CleanupViewModel.
#ifdef BENCH_HAS_CLEANUP_VIEW_MODEL
    CleanupViewModel::useCenter(m_center.get());
#endif
    // Loaded only after the centre is set above, so the screen is built with the canned findings
    // already in place.
    m_window = show(m_engine,
                    "import QtQuick\n"
                    "import Quorvel.Screens.Cleanup\n"
                    "Window {\n"
                    "    width: 1000; height: 800\n"
                    "    CleanupView { anchors.fill: parent }\n"
                    "}\n",
                    &m_why);
    if (!m_window)
        return;
    std::fprintf(stderr, "bench_screens_view: the cleanup screen is shown\n");
    m_list = largestListIn(m_window->contentItem());
    // Section headers are rows too, so the count may exceed the number of findings; only a smaller
    // one is refused.
    if (!m_list || m_list->property("count").toInt() < items.size()) {
        m_why = QStringLiteral("CleanupView (Quorvel.Screens.Cleanup) shows no list of the findings yet");
        return;
    }
    // A section header's height, for the bare list's headings.
    int row = -1;
    if (QObject *rows = m_list->property("model").value<QObject *>())
        QMetaObject::invokeMethod(rows, "rowOf", Q_RETURN_ARG(int, row), Q_ARG(QString, QStringLiteral("largeFiles")));
    if (row >= 0) {
        // A list view creates items only near its visible part, so the row must be brought there
        // before itemAtIndex() can return it.
        QMetaObject::invokeMethod(m_list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 1));
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(m_list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, row));
        if (item)
            m_headingHeight = item->height();
        QMetaObject::invokeMethod(m_list, "positionViewAtBeginning");
    }
}

OursFindings::~OursFindings()
{
#ifdef BENCH_HAS_CLEANUP_VIEW_MODEL
    // Runs before the members are destroyed, so the view model has let go of the centre by the
    // time m_center deletes it.
    CleanupViewModel::useCenter(nullptr);
#endif
}

// The list put at the category's section row, the same call as in the bare
// list. (The screen's own zero-duration jump sets contentY across the list
// at once; in a trial that stalled for many seconds a jump, so it is not
// what this figure times: revealMs() times the screen's whole jump.)
void OursFindings::jump(CleanupCategory category)
{
    int row = -1;
    if (QObject *rows = m_list->property("model").value<QObject *>())
        QMetaObject::invokeMethod(rows, "rowOf", Q_RETURN_ARG(int, row),
                                  Q_ARG(QString, CleanupCategories::rawValue(category)));
    // A category without a row leaves row at -1 and the list where it is.
    if (row >= 0)
        QMetaObject::invokeMethod(m_list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 1));
}

bool OursFindings::jumping() const
{
    // jump() places the list within the call itself, so no movement is left to wait for.
    return false;
}

double OursFindings::revealMs(CleanupCategory category)
{
    // From the request to the list at rest after its animation; frames drawn
    // as fast as they come.
    QObject *scroller = nullptr;
    // The last number animation found is kept. Without one, rest is judged by contentY alone.
    for (QObject *o : m_list->findChildren<QObject *>())
        if (o->inherits("QQuickNumberAnimation"))
            scroller = o;
    QElapsedTimer t;
    t.start();
    m_center->requestReveal(category);
    const double start = m_list->property("contentY").toDouble();
    double last = start;
    int still = 0;
    while (t.elapsed() < 8000) {
        bool swapped = false;
        const auto c = QObject::connect(m_window, &QQuickWindow::frameSwapped, [&] { swapped = true; });
        m_window->update();
        waitUntil([&] { return swapped; }, 2000);
        // The lambda refers to a local of this pass, so the connection must end with it.
        QObject::disconnect(c);
        const double y = m_list->property("contentY").toDouble();
        const bool running = scroller && scroller->property("running").toBool();
        // Counts frames at rest. With contentY 0, 0, 300, 600, 600, 600 and the animation over,
        // still goes 1, 2, 0, 0, 1, 2: the first 2 does not count because the list is still at its
        // start, the second ends the wait. The two resting frames are part of the result.
        still = (y == last && !running) ? still + 1 : 0;
        if (y != start && still >= 2)
            return t.nsecsElapsed() / 1e6;
        last = y;
    }
    // Also reached when the list already stood at the category, since contentY then never leaves
    // its start.
    return -1;
}

OursFindings::Timings OursFindings::timeSelection(int repeats)
{
    Timings out;
    QMetaObject::invokeMethod(m_list, "positionViewAtBeginning");
    FrameHold hold;
    auto settle = [&] {
        // Until three frames in a row leave the watched values as they were.
        QStringList last;
        int same = 0;
        Watch w;
        // The first pass compares with an empty list, so unchanging values take four frames: same
        // goes 0, 1, 2, 3. After 200 frames the last values are returned even if they still
        // change.
        for (int i = 0; i < 200 && same < 3; ++i) {
            bool swapped = false;
            const auto c = QObject::connect(m_window, &QQuickWindow::frameSwapped, [&] { swapped = true; });
            m_window->update();
            waitUntil([&] { return swapped; }, 5000);
            QObject::disconnect(c);
            w.collect(m_window->contentItem());
            const QStringList now = w.values();
            same = now == last ? same + 1 : 0;
            last = now;
        }
        return last;
    };
    settle();
    Watch watch;
    watch.collect(m_window->contentItem());
    QQuickItem *box = watch.headerBox();
    if (!box) {
        out.why = QStringLiteral("no select-all box in CleanupView");
        return out;
    }
    const int selectable = box->property("total").toInt();

    // One timing: the click, then the values, frames held back.
    PerfControl perf;
    // Returns milliseconds, or -1 after ten seconds without the expected values. These must come
    // from an earlier settle() after the same action, since they are compared as whole lists.
    auto timed = [&](const char *name, const std::function<void()> &action, const QStringList &expected) -> double {
        m_window->installEventFilter(&hold);
        perf.send("enable\n", name);
        QElapsedTimer t;
        t.start();
        action();
        const double inAction = t.nsecsElapsed() / 1e6;
        int polls = 0;
        while (watch.values() != expected) {
            ++polls;
            // Collecting walks the whole item tree, so it is repeated only when an item has gone,
            // to keep that cost out of the figure.
            if (!watch.intact())
                watch.collect(m_window->contentItem());
            if (t.elapsed() > 10000) {
                std::fprintf(stderr, "bench_screens_view: waited for\n  %s\nsaw\n  %s\n",
                             qPrintable(expected.join(QStringLiteral(" | "))),
                             qPrintable(watch.values().join(QStringLiteral(" | "))));
                m_window->removeEventFilter(&hold);
                perf.send("disable\n", name);
                return -1;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        // Read before perf is told to stop, so that the exchange over the fifos is not timed.
        const double ms = t.nsecsElapsed() / 1e6;
        perf.send("disable\n", name);
        if (qEnvironmentVariableIsSet("BENCH_SCREENS_VERBOSE"))
            std::fprintf(stderr, "timed: %.1f ms, of which in the click %.1f ms, %d polls\n", ms, inAction, polls);
        // settle() waits for swapped frames, so the hold must be lifted first.
        m_window->removeEventFilter(&hold);
        settle();
        watch.collect(m_window->contentItem());
        return ms;
    };

    // What the screen shows once everything is drawn after each action.
    auto clickBox = [&] { click(m_window, watch.headerBox()); };
    clickBox();
    const QStringList all = settle();
    watch.collect(m_window->contentItem());
    if (watch.headerBox()->property("checkState").toInt() != Qt::Checked) {
        clickBox();
        settle();
        watch.collect(m_window->contentItem());
    }
    out.selectedAll = int(m_center->selected().size());
    clickBox();
    const QStringList none = settle();
    watch.collect(m_window->contentItem());
    // Each round starts and ends with the selection cleared, so every select begins from the same
    // state.
    for (int r = 0; r < repeats; ++r) {
        const double s = timed("select", clickBox, all);
        const double d = timed("deselect", clickBox, none);
        if (s < 0 || d < 0) {
            out.why = QStringLiteral("the select-all values did not settle");
            return out;
        }
        out.selectAll << s;
        out.deselectAll << d;
    }
    // Only a note: the timings stay in the result and the row toggle is still measured.
    if (out.selectedAll != selectable)
        out.why = QStringLiteral("select all took %1 of %2 selectable findings").arg(out.selectedAll).arg(selectable);

    // One row: a click on the title of a visible selectable finding.
    QHash<QString, bool> selectableTitles;
    // Findings that share a title share one entry, and the last one's status counts.
    for (const CleanupItem &item : m_center->allItems())
        selectableTitles.insert(item.title, item.status.isSelectable());
    // Inside the list's own bounds: its last rows pass under the screen's
    // bottom bar, which takes a click there.
    QPointer<QQuickItem> title;
    const QRectF inSight = m_list->mapRectToScene(QRectF(0, 0, m_list->width(), m_list->height()));
    walk(m_list, [&](QQuickItem *item) {
        if (!title && item->isVisible() && item->inherits("QQuickText")
            && selectableTitles.value(item->property("text").toString())
            && inSight.contains(item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))))
            title = item;
    });
    if (!title) {
        out.why = QStringLiteral("no visible row of a selectable finding");
        return out;
    }
    // At most 20 from the left edge and never beyond the middle, so the click hits the text: a
    // width of 200 gives 20, a width of 30 gives 15.
    auto clickRow = [&] { click(m_window, title, QPointF(std::min(20.0, title->width() / 2), title->height() / 2)); };
    clickRow();
    const QStringList one = settle();
    watch.collect(m_window->contentItem());
    clickRow();
    const QStringList zero = settle();
    watch.collect(m_window->contentItem());
    // With equal values a timing would find its expected state already there and end without
    // measuring anything.
    if (one == zero) {
        out.why = QStringLiteral("a click on a row changed nothing");
        return out;
    }
    for (int r = 0; r < repeats; ++r) {
        const double on = timed("toggle", clickRow, one);
        const double off = timed("toggle", clickRow, zero);
        if (on < 0 || off < 0) {
            out.why = QStringLiteral("the row toggle's values did not settle");
            return out;
        }
        // Both directions go into one list, so 5 repeats give 10 entries.
        out.toggle << on << off;
    }
    return out;
}

// ----------------------------------------------------------------- apps

OursApps::OursApps(QQmlApplicationEngine &engine)
    : m_engine(engine)
{
    m_library = std::make_unique<AppLibrary>();
    bool sized = false;
    // Connected before refresh(), so that the signal cannot be missed.
    QObject::connect(m_library.get(), &AppLibrary::sizesLoaded, m_library.get(), [&sized] { sized = true; });
    m_library->refresh(false);
    if (!waitUntil([&] { return sized; }, 300000)) {
        m_why = QStringLiteral("the library did not finish its sizes");
        return;
    }
#ifdef BENCH_HAS_APP_DETAIL_FLOWS
    // Set before the QML below is loaded, so the uninstall list finds this library when it is
    // created.
    AppDetailFlows::shared().setLibrary(m_library.get());
#endif
    std::fprintf(stderr, "bench_screens_view: the library lists %d apps with their sizes\n", int(m_library->apps().size()));
    m_window = show(m_engine,
                    "import QtQuick\n"
                    "import Quorvel.Screens.Uninstall\n"
                    "Window {\n"
                    "    width: 1000; height: 800\n"
                    "    UninstallView { anchors.fill: parent }\n"
                    "}\n",
                    &m_why);
    if (!m_window)
        return;
    m_list = largestListIn(m_window->contentItem());
    if (!m_list || m_list->property("count").toInt() < int(m_library->apps().size())) {
        m_why = QStringLiteral("UninstallView (Quorvel.Screens.Uninstall) shows no list of AppRow yet");
        return;
    }
}

OursApps::~OursApps()
{
#ifdef BENCH_HAS_APP_DETAIL_FLOWS
    // The shared object outlives this one, so it must drop the pointer before m_library is
    // destroyed.
    AppDetailFlows::shared().setLibrary(nullptr);
#endif
}
