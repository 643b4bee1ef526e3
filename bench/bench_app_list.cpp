// The uninstall list while the user types and sorts: 2,000 generated bundles
// (digits, accents, shared prefixes, an .icns each; 10 % still unmeasured,
// 10 % never used) in a Mac tree, read by the real AppLibrary into the
// uninstall screen at 1240×800; beside it, in the same process and run, a
// ListView of the same rows over a QSortFilterProxyModel (case-insensitive
// fixed string on name + identifier, stable sort by role) over a
// QStandardItemModel, with the same row delegate. Each step (twelve
// keystrokes into the search field, then the order name → size → last use →
// name) is timed from the key event (the order's change) to the first
// swapped frame showing the new count; ours and the reference alternate
// step by step, in interleaved rounds. Then every row is scrolled through
// twice: the memory it adds and the icon files decoded.
//
//   bench_app_list [rounds]   (under an X server: scripts/bench-app-list; the Mac tree is temporary)

#include "AppDetailFlows.h"
#include "AppIconCache.h"
#include "AppLibrary.h"
#include "AppRowData.h"
#include "AppScanner.h"
#include "BenchFigures.h"
#include "DiskSize.h"
#include "Kit.h"
#include "LayoutModel.h"
#include "MacTree.h"
#include "UninstallViewModel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>

using BenchFigures::median;

namespace {

// Builds a temporary tree of bundles, loads it through AppLibrary in two refreshes, then opens two
// windows in one process and drives both through the same steps. makeApps decides which bundles
// stay without a size, and a semaphore inside the measuring service holds those back until
// scrolling is over, so both windows work on the same rows. Each step goes through timed, which
// runs an action and pumps events until the window swaps a frame; main collects the times per step
// and reduces them with median and percentile. The gate opens only after the scroll test's memory
// reading, and the shared flows drop the library before main destroys it.
constexpr int appCount = 2000;

QImage iconImage(int index)
{
    QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // 37 shares no factor with 360, so the hue repeats only after 360 bundles: index 10 gives 370
    // % 360 = 10. Together with the two-digit number the picture repeats after 1,800, so bundle
    // 1800 looks like bundle 0, though each has its own icon file.
    p.setBrush(QColor::fromHsv((index * 37) % 360, 170, 210));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(8, 8, 112, 112), 26, 26);
    p.setPen(Qt::white);
    QFont font;
    font.setPixelSize(44);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(8, 8, 112, 112), Qt::AlignCenter, QString::number(index % 100));
    return image;
}

struct World
{
    // The strings are what makeApp returned; main compares them with InstalledApp::url, so both
    // have to be spelled alike.
    QStringList unmeasured; // bundle paths kept without a size
};

// 2,000 bundles below /Applications: a few shared prefixes, words with and
// without accents, digits; an .icns each.
World makeApps(MacTree &tree)
{
    static const char *const prefixes[] = {"Bench", "Bench Pro", "Benchmark", "Ärger", "Éclair", "Werk", "Zeit"};
    static const char *const words[] = {"Notizen", "Über", "Café", "Kalender", "Größe", "Daten", "Bild", "Foto",
                                        "Élan", "Öl", "Tabelle", "Karte", "Musik", "Post", "Naïve", "Script"};
    QRandomGenerator rng(2000);
    World world;
    for (int i = 0; i < appCount; ++i) {
        // The running number padded to four digits keeps the names unique whatever words are
        // drawn: two bundles may share prefix and words, but not 0007.
        const QString name = QStringLiteral("%1 %2 %3 %4")
                                 .arg(QString::fromUtf8(prefixes[rng.bounded(7)]), QString::fromUtf8(words[rng.bounded(16)]))
                                 .arg(i, 4, 10, QLatin1Char('0'))
                                 .arg(QString::fromUtf8(words[rng.bounded(16)]));
        const QString macPath = QStringLiteral("/Applications/") + name + QStringLiteral(".app");
        // The version comes from the index alone: bundle 20 gets 1 + 20 % 9 = 3 and 20 % 13 = 7,
        // so 3.7.
        const QString bundle = tree.makeApp(macPath, QStringLiteral("com.bench.app%1").arg(i), QStringLiteral("%1.%2").arg(1 + i % 9).arg(i % 13),
                                            QStringLiteral("1"), {{QStringLiteral("CFBundleIconFile"), QStringLiteral("AppIcon")}});
        const QString icon = bundle + QStringLiteral("/Contents/Resources/AppIcon.icns");
        // The image writer creates the file but not its folder, so Resources has to exist first.
        QDir().mkpath(QFileInfo(icon).path());
        QImageWriter writer(icon, "icns");
        writer.write(iconImage(i));
        tree.writeFile(macPath + QStringLiteral("/Contents/Resources/payload.dat"), QByteArray(1024 + rng.bounded(60000), 'q'));
        // Remainder 3 picks 200 bundles (3, 13, … 1993) and remainder 7 below picks another 200,
        // so no bundle is both unmeasured and never used.
        if (i % 10 == 3)
            world.unmeasured << bundle;
        // The other bundles get a time within the last 90 days, counted back from now, so the
        // dates move with the day of the run.
        if (i % 10 != 7) // 10 % never used
            MacTree::setLastUsed(bundle, QDateTime::currentDateTimeUtc().addSecs(-qint64(rng.bounded(90 * 86400))));
    }
    return world;
}

// Waits for the next frame the window puts on screen; false after 10 s.
bool nextFrame(QQuickWindow *window)
{
    // A plain bool is enough: the window is the connection's context object, so the lambda runs in
    // the window's thread, the one that pumps the events here.
    bool swapped = false;
    const auto c = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { swapped = true; });
    // An idle window swaps nothing, so a frame has to be asked for or the loop would run to its
    // limit.
    window->update();
    QElapsedTimer t;
    t.start();
    while (!swapped && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QObject::disconnect(c);
    return swapped;
}

// ms from the action to the first swapped frame after it; the action must
// change the count (checked by the caller).
double timed(QQuickWindow *window, const std::function<void()> &action)
{
    // Unlike nextFrame this requests no repaint: the frame has to come from what the action
    // changed. The clock starts before the action, so handling the key or sorting counts as well
    // as drawing. The result is -1 when no frame came within 10 s.
    bool swapped = false;
    const auto c = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { swapped = true; });
    QElapsedTimer t;
    t.start();
    action();
    while (!swapped && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    const double ms = t.nsecsElapsed() / 1e6;
    QObject::disconnect(c);
    return swapped ? ms : -1;
}

// Nearest rank: the smallest value that at least the share p of the values does not exceed, 0 for
// an empty list. With 5 values and p = 0.95, ceil(4.75) - 1 = 4 is the last index, so in a run of
// five rounds the p95 is the slowest one; with 21 values it is index 19, the second slowest.
double percentile(QList<double> v, double p)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.at(std::clamp(int(std::ceil(p * v.size())) - 1, 0, int(v.size()) - 1));
}

// The reference's rows.
enum Role { AppRole = Qt::UserRole + 1, UrlRole, KeyRole, SizeRole, LastUsedRole };

// Filters on the joined key text and sorts on a role picked by order(). The source rows are never
// moved, so their order remains available as the name order.
class Reference : public QSortFilterProxyModel
{
public:
    explicit Reference(QObject *parent)
        : QSortFilterProxyModel(parent)
    {
        setFilterRole(KeyRole);
        setFilterCaseSensitivity(Qt::CaseInsensitive);
        setDynamicSortFilter(true);
    }
    // Only the two roles the delegate declares as required properties need names; the key, size
    // and date roles are read by number inside the proxy.
    QHash<int, QByteArray> roleNames() const override { return {{AppRole, "rowData"}, {UrlRole, "url"}}; }
    // 0 name (the source's order), 1 size largest first, 2 last use earliest first.
    void order(int which)
    {
        if (which == 0) {
            // Column -1 switches sorting off and brings back the source order. That is the
            // library's order because referenceRows appends its rows as library.apps() lists them.
            sort(-1);
        } else if (which == 1) {
            setSortRole(SizeRole);
            sort(0, Qt::DescendingOrder);
        } else {
            setSortRole(LastUsedRole);
            sort(0, Qt::AscendingOrder);
        }
    }
};

// Builds each row's AppRowData in advance, so none of that work falls into a timed step. The model
// owns the items once they are appended.
QStandardItemModel *referenceRows(const QList<InstalledApp> &apps, QObject *parent)
{
    auto *model = new QStandardItemModel(parent);
    for (const InstalledApp &a : apps) {
        auto *item = new QStandardItem;
        item->setData(QVariant::fromValue(AppRowData::make(a)), AppRole);
        item->setData(a.url, UrlRole);
        // The control character keeps a search from matching across the border: without it a name
        // ending in "Foto" before "com.bench.app7" would be found by "oc".
        item->setData(a.name + QChar(0x1) + a.bundleID, KeyRole);
        // Unmeasured apps get -1, below every real size, so they come last when the largest is
        // first.
        item->setData(a.size.value_or(-1), SizeRole);
        // Never used counts as the earliest possible time, which puts those apps first in the
        // ascending order.
        item->setData(a.lastUsed ? a.lastUsed->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min(), LastUsedRole);
        model->appendRow(item);
    }
    return model;
}

// One key press for the search field; the text is empty for Backspace, which acts through its key
// code.
struct Key
{
    Qt::Key key;
    QString text;
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // Five rounds are the minimum: an argument of 3, or one that is not a number and so reads as
    // 0, still gives 5.
    const int rounds = std::max(5, app.arguments().value(1, QStringLiteral("5")).toInt());
    QuorvelLook::apply();
    // The graphics API has to be chosen before the first QQuickWindow exists; later calls have no
    // effect.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

    std::printf("cores=%d\n", QThread::idealThreadCount());
    MacTree tree;
    tree.activate();
    QElapsedTimer made;
    made.start();
    const World world = makeApps(tree);
    std::printf("made %d bundles in %.1f s\n", appCount, made.elapsed() / 1000.0);
    std::fflush(stdout);

    // The real library and scanner; the first scan leaves out the 10 % that
    // are to stay unmeasured, the second lists them while their measurement
    // waits until the end.
    const QSet<QString> later(world.unmeasured.cbegin(), world.unmeasured.cend());
    // Starts without permits, so a measurement that reaches acquire() waits there until main
    // releases some.
    auto gate = std::make_shared<QSemaphore>(0);
    bool second = false;
    AppLibrary::Services services;
    // The flag is read at scan time: the same service drops the held-back bundles on the first
    // refresh and lists them on the second.
    services.scan = [&later, &second](bool apple) {
        QList<InstalledApp> apps = AppScanner::scan(apple);
        if (!second)
            apps.removeIf([&](const InstalledApp &a) { return later.contains(a.url); });
        return apps;
    };
    // A waiting measurement hands its permit straight back after getting it, so a few permits let
    // any number of waiters through one after another.
    services.measure = [&later, gate](const QString &path) {
        if (later.contains(path)) {
            gate->acquire();
            gate->release();
        }
        return DiskSize::of(path);
    };
    AppLibrary library(services);
    AppDetailFlows::shared().setLibrary(&library);
    library.refresh(false);
    // This loop ends only because the first scan left out the held-back bundles; had they been
    // listed, their measurements would wait at the gate and isMeasuring() would stay true.
    while (!library.hasScanned() || library.isMeasuring())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Set only after the first scan is over and before the next begins. The loop below then waits
    // for the scan alone, as measuring cannot finish while the gate is shut.
    second = true;
    library.refresh(false);
    while (library.isScanning())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    int unmeasured = 0;
    for (const InstalledApp &a : library.apps())
        unmeasured += !a.size;
    std::printf("library: %d apps, %d unmeasured\n", int(library.apps().size()), unmeasured);

    LayoutModel layout;
    QQmlEngine engine;
    // The engine does not own a context object, so layout is declared before it and outlives it.
    engine.rootContext()->setContextProperty(QStringLiteral("appLayout"), &layout);
    // Ours: the screen with its search field in a header bar.
    QQmlComponent oursComponent(&engine);
    // The aliases are how main reaches into the window: screen leads to the view model and the
    // list, search to the item the Loader made from the screen's own header accessory.
    oursComponent.setData(R"(
import QtQuick
import QtQuick.Controls
import Quorvel.Kit
import Quorvel.Screens.Uninstall
ApplicationWindow {
    width: 1240; height: 800
    color: Theme.paper
    property alias screen: screen
    property Item search: search.item
    header: Rectangle {
        implicitHeight: 56
        color: Theme.raised
        Loader { id: search; anchors { right: parent.right; rightMargin: 60; verticalCenter: parent.verticalCenter } sourceComponent: screen.headerAccessory }
    }
    UninstallView { id: screen; anchors.fill: parent }
}
)", QUrl(QStringLiteral("qrc:/bench/Ours.qml")));
    std::unique_ptr<QObject> oursRoot(oursComponent.create());
    if (!oursRoot) {
        std::fprintf(stderr, "%s\n", qPrintable(oursComponent.errorString()));
        return 1;
    }
    auto *ours = qobject_cast<QQuickWindow *>(oursRoot.get());
    auto *vm = oursRoot->property("screen").value<QQuickItem *>()->property("model").value<UninstallViewModel *>();

    // The reference: the same rows and delegate over the proxy.
    QStandardItemModel *rows = referenceRows(library.apps(), &app);
    auto *proxy = new Reference(&app);
    proxy->setSourceModel(rows);
    QQmlComponent refComponent(&engine);
    // textEdited fires for edits by the user but not for text set from code, so the filter changes
    // only through real key events.
    refComponent.setData(R"(
import QtQuick
import QtQuick.Controls
import Quorvel.Kit
import Quorvel.Screens
ApplicationWindow {
    width: 1240; height: 800
    color: Theme.paper
    property alias field: field
    property alias list: list
    header: Rectangle {
        implicitHeight: 56
        color: Theme.raised
        TextInput { id: field; width: 240; anchors { right: parent.right; rightMargin: 60; verticalCenter: parent.verticalCenter }
                    font: Typography.font("subheadline"); onTextEdited: rows.setFilterFixedString(text.trim()) }
    }
    Text { x: 14; y: 14; text: list.count + " Apps"; font: Typography.font("subheadline") }
    ListView {
        id: list
        x: 0; y: 50; width: 560; height: parent.height - 50
        clip: true
        model: rows
        spacing: 2
        reuseItems: true
        cacheBuffer: 200
        delegate: AppRow { required property var rowData; required property string url; app: rowData; x: 8; width: ListView.view.width - 16 }
    }
}
)", QUrl(QStringLiteral("qrc:/bench/Reference.qml")));
    // The document's bindings look up "rows" when the object is created, so the proxy has to be in
    // the context before create().
    engine.rootContext()->setContextProperty(QStringLiteral("rows"), proxy);
    std::unique_ptr<QObject> refRoot(refComponent.create());
    if (!refRoot) {
        std::fprintf(stderr, "%s\n", qPrintable(refComponent.errorString()));
        return 1;
    }
    auto *reference = qobject_cast<QQuickWindow *>(refRoot.get());
    ours->setPosition(0, 0);
    reference->setPosition(0, 0);
    ours->show();
    reference->show();
    // Waits without a limit: frames are only to be expected once the window system shows both
    // windows.
    while (!ours->isExposed() || !reference->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The first frame of each window, with its initial layout and loading, is drawn here and not
    // inside a timed step.
    nextFrame(ours);
    nextFrame(reference);
    auto *oursField = qobject_cast<QQuickItem *>(oursRoot->property("search").value<QObject *>());
    auto *oursInput = oursField ? oursField->findChild<QQuickItem *>(QStringLiteral("searchInput")) : nullptr;
    auto *refInput = refRoot->property("field").value<QQuickItem *>();
    auto *refList = refRoot->property("list").value<QQuickItem *>();
    // findChild goes by object name, so renaming "searchInput" in the screen ends the run here.
    if (!oursInput || !refInput) {
        std::fprintf(stderr, "no search field\n");
        return 1;
    }

    const QList<Key> keys{{Qt::Key_Eacute, QStringLiteral("é")}, {Qt::Key_Backspace, {}}, {Qt::Key_B, QStringLiteral("b")},
                          {Qt::Key_E, QStringLiteral("e")},       {Qt::Key_Backspace, {}}, {Qt::Key_Backspace, {}},
                          {Qt::Key_C, QStringLiteral("c")},       {Qt::Key_O, QStringLiteral("o")}, {Qt::Key_M, QStringLiteral("m")},
                          {Qt::Key_Period, QStringLiteral(".")},  {Qt::Key_Backspace, {}}, {Qt::Key_Backspace, {}}};
    // The names run parallel to the steps: the first twelve belong to keys by index, the last
    // three to the orders. s = 13 is past the keys, and 13 - 12 = 1 picks lastUsed. A new key
    // needs a name at the same place, or the order lookup shifts.
    const QStringList stepNames{"é", "⌫", "b", "e", "⌫", "⌫", "c", "o", "m", ".", "⌫", "⌫", "→size", "→lastUsed", "→name"};
    const int steps = int(stepNames.size());
    QList<QList<double>> oursTimes(steps), refTimes(steps);
    int mismatches = 0;

    // sendEvent delivers at once, so the field has handled the key when press returns. The window
    // passes it to its item with active focus, hence the forceActiveFocus before each key, outside
    // the timed action.
    auto press = [](QQuickWindow *window, const Key &k) {
        QKeyEvent down(QEvent::KeyPress, k.key, Qt::NoModifier, k.text);
        QKeyEvent up(QEvent::KeyRelease, k.key, Qt::NoModifier, k.text);
        QCoreApplication::sendEvent(window, &down);
        QCoreApplication::sendEvent(window, &up);
    };

    for (int round = 0; round <= rounds; ++round) { // round 0 warms up
        oursInput->forceActiveFocus();
        refInput->forceActiveFocus();
        for (int s = 0; s < steps; ++s) {
            auto runOurs = [&] {
                const int before = vm->count();
                double ms;
                if (s < int(keys.size())) {
                    oursInput->forceActiveFocus();
                    ms = timed(ours, [&] { press(ours, keys.at(s)); });
                } else {
                    const auto order = std::array{UninstallViewModel::SortOrder::size, UninstallViewModel::SortOrder::lastUsed,
                                                  UninstallViewModel::SortOrder::name}[s - keys.size()];
                    ms = timed(ours, [&] { vm->setSortOrder(order); });
                }
                Q_UNUSED(before);
                if (round > 0)
                    oursTimes[s] << ms;
            };
            auto runRef = [&] {
                double ms;
                if (s < int(keys.size())) {
                    refInput->forceActiveFocus();
                    ms = timed(reference, [&] { press(reference, keys.at(s)); });
                } else {
                    const int which = std::array{1, 2, 0}[s - keys.size()];
                    ms = timed(reference, [&] { proxy->order(which); });
                }
                if (round > 0)
                    refTimes[s] << ms;
            };
            // Whoever goes first swaps with every step and, for the same step, with every round:
            // step 0 starts with the reference in round 1 and with ours in round 2. Neither side
            // keeps an advantage from running second.
            if ((round + s) % 2 == 0) {
                runOurs();
                runRef();
            } else {
                runRef();
                runOurs();
            }
            // Checked once both sides have done the step. It compares the number of rows, not
            // which rows they are, and a mismatch is only reported.
            if (vm->count() != proxy->rowCount())
                ++mismatches;
        }
    }

    std::printf("\n%-10s %10s %10s %10s %10s %8s\n", "step", "ours med", "ours p95", "ref med", "ref p95", "ratio");
    QList<double> ratios;
    bool p95ok = true;
    for (int s = 0; s < steps; ++s) {
        const double om = median(oursTimes[s]);
        const double rm = median(refTimes[s]);
        const double op = percentile(oursTimes[s], 0.95);
        ratios << (rm > 0 ? om / rm : 0);
        p95ok = p95ok && op < 16.7;
        std::printf("%-10s %10.2f %10.2f %10.2f %10.2f %8.2f\n", qPrintable(stepNames.at(s)), om, op, rm,
                    percentile(refTimes[s], 0.95), ratios.constLast());
    }
    // The median over the steps' own ratios, so one very slow or very fast step does not decide
    // the figure.
    const double ratio = median(ratios);
    std::printf("count mismatches between ours and the reference: %d\n", mismatches);

    // Scrolling through every row twice: memory added, icon files decoded.
    vm->setSearchText(QString());
    vm->setSortOrder(UninstallViewModel::SortOrder::name);
    auto *list = oursRoot->property("screen").value<QQuickItem *>()->findChild<QQuickItem *>(QStringLiteral("appList"));
    nextFrame(ours);
    const double rssBefore = BenchFigures::statusMb("VmRSS");
    const int decodesBefore = AppIconCache::decodeCount();
    int decodesFirst = 0;
    for (int pass = 0; pass < 2; ++pass) {
        const double height = list->property("contentHeight").toDouble();
        // Moves by half the visible height, so neighbouring stops overlap and no row is passed
        // over: a list 700 high stops at 0, 350, 700 and so on.
        for (double y = 0; y < height; y += list->height() / 2) {
            list->setProperty("contentY", y);
            nextFrame(ours);
        }
        // Icons arrive from the decoding thread: let them land.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Taken after the settling time, so icons still being decoded when the scrolling ended
        // count towards the first pass.
        if (pass == 0)
            decodesFirst = AppIconCache::decodeCount() - decodesBefore;
        list->setProperty("contentY", 0);
    }
    // What remains after the first pass: with 40 decodes before, 2,040 after pass one and 2,040 at
    // the end, the first pass had 2,000 and the second 0.
    const int decodesSecond = AppIconCache::decodeCount() - decodesBefore - decodesFirst;
    const double rssAfter = BenchFigures::statusMb("VmRSS");
    Q_UNUSED(refList);
    // Opened after the resident memory was read, so the late measurements do not add to it. Each
    // waiter returns its permit, so ten are enough for all 200; without this they would still be
    // blocked when main ends.
    gate->release(10);

    std::printf("\nmedian ratio (ours/reference, over the steps) = %.2f (goal <= 1.5)\n", ratio);
    std::printf("every step's p95 below 16.7 ms: %s\n", p95ok ? "yes" : "no");
    std::printf("scrolling all rows twice: +%.1f MB resident (goal <= 64); icon files decoded: %d in the first pass, %d in the second (goal 0)\n",
                rssAfter - rssBefore, decodesFirst, decodesSecond);
    // VmHWM is the highest resident size since the process began, so making the bundles and the
    // reference window are in it.
    std::printf("peak rss %.1f MB\n", BenchFigures::statusMb("VmHWM"));
    std::printf("ratio=%.2f peak_rss_mb=%.0f\n", ratio, BenchFigures::statusMb("VmHWM"));
    std::fflush(stdout);
    // The library is a local of main while the flows are shared, so the pointer has to go before
    // the library does.
    AppDetailFlows::shared().setLibrary(nullptr);
    return 0;
}
