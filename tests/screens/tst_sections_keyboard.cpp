// The real main window by keyboard alone and through a screen reader, in
// both fixed sizes, on every page, with something in every section (the
// update center's Mac, an application chosen in the uninstall section):
// Tab goes round each page until it wraps, and at every stop the focused
// control lies whole inside the window, not under an edge or a bar, and
// shows its ring; the accessibility tree (as Qt hands it to the platform's
// bridge) names every checkable control by what it switches, and no two
// controls of a page read alike. The dashboard's tiles draw their captions
// at one size; the update rows keep their lines: an idle row as tall as
// the others, a detail beside the columns on one line, a line of its own
// not starting with the dot that joins it to the versions.
#include "tst_updates_fixture.h"

#include "MainWindowShown.h"
#include "QuickItems.h"
#include "ui-kit/AccessibleTree.h"
#include "ui-kit/KitTestSupport.h"
#include "ui-kit/LayoutChecks.h"
#include "AppDetailFlows.h"
#include "AppDetailViewModel.h"
#include "AppLibrary.h"
#include "KeyboardUse.h"
#include "MacTree.h"
#include "MaintenanceCenter.h"
#include "Sections.h"
#include "Theme.h"
#include "UninstallViewModel.h"

#include <QAccessible>
#include <QDir>
#include <QHash>
#include <QSet>

#include <optional>

namespace tst_sections_keyboard {

// The screen the window shows for `page` ("dashboard" or a section), once made.
QQuickItem *pageOf(QQuickWindow *window, const QString &page)
{
    if (page == QLatin1String("dashboard"))
        return itemNamed(window->contentItem(), QStringLiteral("dashboardScroller"));
    auto *detail = window->findChild<QQuickItem *>(QStringLiteral("detail"));
    auto *screen = detail ? detail->property("item").value<QQuickItem *>() : nullptr;
    return screen && screen->objectName() == page + QStringLiteral("View") ? screen : nullptr;
}

QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> out;
    QList<QQuickItem *> pending{root};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (item->objectName() == name && item->isVisible())
            out << item;
        pending << item->childItems();
    }
    return out;
}

QStringList pages()
{
    QStringList out{QStringLiteral("dashboard")};
    for (SidebarItem item : Sections::all())
        out << Sections::rawValue(item);
    return out;
}

// The part of `item` a user sees: inside the window and inside every item
// above it that clips (a scrolling view clips what it holds out of sight).
QRectF seenPart(QQuickWindow *window, const QQuickItem *item)
{
    QRectF seen = LayoutChecks::sceneRect(item) & QRectF(0, 0, window->width(), window->height());
    for (const QQuickItem *i = item->parentItem(); i; i = i->parentItem())
        if (i->clip())
            seen &= LayoutChecks::sceneRect(i);
    return seen;
}

// Where the focus stands, when a user cannot see all of it; empty when seen.
QString outOfSight(QQuickWindow *window, QQuickItem *focused)
{
    if (!focused)
        return QStringLiteral("no focused item");
    const QRectF whole = LayoutChecks::sceneRect(focused);
    const QRectF seen = seenPart(window, focused);
    if (LayoutChecks::isShown(focused) && !seen.isEmpty()
        && LayoutChecks::inside(whole, seen.adjusted(-LayoutChecks::kTolerance, -LayoutChecks::kTolerance,
                                                     LayoutChecks::kTolerance, LayoutChecks::kTolerance)))
        return {};
    return QStringLiteral("%1 at y %2–%3, seen %4–%5")
        .arg(LayoutChecks::describe(focused))
        .arg(whole.top())
        .arg(whole.bottom())
        .arg(seen.top())
        .arg(seen.bottom());
}

// A focus ring shows on the focused item: its own (around it or its box),
// or its field's.
bool ringAround(QQuickWindow *window, QQuickItem *focused)
{
    const QRectF at = LayoutChecks::sceneRect(focused);
    QList<QQuickItem *> pending{window->contentItem()};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (!item->isVisible())
            continue;
        if (item->property("shown").toBool() && item->property("hasFocus").isValid()
            && LayoutChecks::sceneRect(item).intersects(at))
            return true;
        pending << item->childItems();
    }
    return false;
}

// The verbs that say what a click does: as the name of a checkable control
// they read as the opposite of its state ("Caches deaktivieren – an").
bool namesAnAction(const QString &name)
{
    static const QStringList verbs{QStringLiteral(" aktivieren"), QStringLiteral(" deaktivieren"),
                                   QStringLiteral(" einschalten"), QStringLiteral(" ausschalten")};
    return std::any_of(verbs.begin(), verbs.end(), [&](const QString &v) { return name.endsWith(v); });
}

// The faults a listener meets on one page: checkable controls named by an
// action, and controls that read alike (role and name: what is announced
// first, and what a list of a screen's controls shows).
QStringList heardFaults(const QList<AccessibleTree::Node> &nodes)
{
    QStringList out;
    QHash<QString, int> seen;
    for (const AccessibleTree::Node &n : nodes) {
        if (!AccessibleTree::isControl(n.role) || !AccessibleTree::onPage(n))
            continue;
        if (n.state.checkable && namesAnAction(n.name))
            out << QStringLiteral("named by its action: ") + AccessibleTree::describe(n);
        const QString said = AccessibleTree::roleName(n.role) + QStringLiteral(" \"") + n.name + u'"';
        if (++seen[said] == 2)
            out << QStringLiteral("read alike: ") + said;
    }
    return out;
}

} // namespace tst_sections_keyboard

using namespace tst_sections_keyboard;

class TestSectionsKeyboard : public QObject
{
    Q_OBJECT

    LayoutModel m_layout;

    // The window on `page` with something in every section, settled.
    struct Rig
    {
        MacTree tree;
        // Made on the activated tree: its applications are installed there.
        std::optional<updates_fixture::Fixture> updates;
        AppLibrary library;
        std::unique_ptr<MainWindowShown::Shown> shown;
    };
    bool showPage(Rig &rig, WindowMode mode, const QString &page, LayoutModel &layout)
    {
        if (!rig.tree.isValid())
            return false;
        rig.tree.activate();
        Leftover::setWritableCheck([](const QString &) { return true; });
        rig.updates.emplace();
        // On the update center's Mac (the tree in use now), every maintenance
        // job's tools: each job has its card.
        for (MaintenanceCenter::Job job : MaintenanceCenter::allJobs())
            for (const QString &tool : MaintenanceCenter::tools(job))
                rig.updates->rig.tree.fakeTool(tool);
        if (!rig.updates->checkAsTheDashboardDoes())
            return false;
        rig.updates->setEnvironment();
        AppDetailFlows::shared().setLibrary(&rig.library);
        rig.shown = MainWindowShown::show(layout, mode, page);
        if (!rig.shown)
            return false;
        MainWindowShown::Shown &s = *rig.shown;
        if (!QTest::qWaitFor([&] { return MainWindowShown::settled(s) && pageOf(s.window, page); }, 60000))
            return false;
        // The dashboard's tiles are made after its first frame.
        if (page == QLatin1String("dashboard")
            && !QTest::qWaitFor([&] { return itemsNamed(s.window->contentItem(), QStringLiteral("tileCaption")).size()
                                             >= Sections::all().size(); },
                                60000))
            return false;
        // The cleanup's scan ends first: its findings fill the page in.
        if (page == QLatin1String("cleanup")) {
            QObject *vm = pageOf(s.window, page)->property("model").value<QObject *>();
            if (!vm || !QTest::qWaitFor([&] { return vm->property("showsCategories").toBool() && !vm->property("isScanning").toBool(); },
                                        60000))
                return false;
        }
        if (page == QLatin1String("uninstall")) {
            if (!QTest::qWaitFor([&] { return rig.library.hasScanned(); }, 60000))
                return false;
            QString bundle;
            for (const InstalledApp &app : rig.library.apps())
                if (app.name == QLatin1String("Adobe Creative Cloud Cleaner Tool"))
                    bundle = app.url;
            if (bundle.isEmpty())
                return false;
            pageOf(s.window, page)->property("model").value<UninstallViewModel *>()->select(bundle);
            QQuickItem *pane = nullptr;
            if (!QTest::qWaitFor([&] {
                    return (pane = itemNamed(s.window->contentItem(), QStringLiteral("appDetail")))
                        && pane->property("model").value<AppDetailViewModel *>()->phase() == AppDetailViewModel::Phase::ready
                        && itemNamed(s.window->contentItem(), QStringLiteral("leftoverName"));
                },
                                 60000))
                return false;
        }
        return QTest::qWaitFor([&] { return MainWindowShown::settled(s); }, 60000) && MainWindowShown::drawn(s)
            && QTest::qWaitFor([&] { return s.window->isActive(); }, 60000);
    }

    static void addRows()
    {
        QTest::addColumn<WindowMode>("mode");
        QTest::addColumn<QString>("page");
        for (const auto &[mode, modeName] : {std::pair{WindowMode::comfortable, "comfortable"}, std::pair{WindowMode::compact, "compact"}})
            for (const QString &page : pages())
                QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(QLatin1String(modeName), page))) << mode << page;
    }

private slots:
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        QuorvelLook::apply();
        KeyboardUse::shared().start();
        KitEnvironment::shared().setReduceMotion(true);
        DashboardModel::shared().setStartsWork(false);
    }

    void cleanup()
    {
        QAccessible::setActive(false);
        AppDetailFlows::shared().setLibrary(nullptr);
        Leftover::setWritableCheck({});
        for (const char *key : {"windowMode", "startSection"})
            Defaults::shared().remove(QLatin1String(key));
        KitEnvironment::shared().setDensity(Density::regular);
        UpdatesViewModel::setEnvironmentForNewModels(std::nullopt);
        m_layout.setListWidth(330);
        m_layout.setDetailWidth(640);
    }

    // Tab round the page until it wraps: each stop is in sight, whole, with its ring.
    void tabKeepsTheFocusInSight_data() { addRows(); }
    void tabKeepsTheFocusInSight()
    {
        QFETCH(WindowMode, mode);
        QFETCH(QString, page);
        Rig rig;
        QVERIFY(showPage(rig, mode, page, m_layout));
        QQuickWindow *window = rig.shown->window;
        const QString picture = QStringLiteral("keyboard-%1-%2").arg(QLatin1String(QTest::currentDataTag()));
        QVERIFY(window->grabWindow().save(QDir(KitTestSupport::renderDir()).filePath(picture.arg(QStringLiteral("start.png")))));

        QStringList faults;
        QList<QQuickItem *> stops;
        QImage last;
        for (int i = 0; i < 120; ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
            // Judged as drawn: the lists have laid out what the focus brought.
            QVERIFY(MainWindowShown::drawn(*rig.shown));
            QQuickItem *focused = window->activeFocusItem();
            if (!stops.isEmpty() && focused == stops.constFirst())
                break;
            stops << focused;
            // The page where it stands on the way round, as a user sees it:
            // a third of the way, and at the last stop.
            if (i == 12)
                QVERIFY(window->grabWindow().save(QDir(KitTestSupport::renderDir()).filePath(picture.arg(QStringLiteral("tab.png")))));
            last = window->grabWindow();
            if (const QString out = outOfSight(window, focused); !out.isEmpty())
                faults << QStringLiteral("stop %1 out of sight: %2").arg(i + 1).arg(out);
            else if (!ringAround(window, focused))
                faults << QStringLiteral("stop %1 shows no ring: %2 (after %3)")
                              .arg(i + 1)
                              .arg(LayoutChecks::describe(focused),
                                   stops.size() > 1 ? LayoutChecks::describe(stops.at(stops.size() - 2)) : QString());
        }
        QVERIFY(last.save(QDir(KitTestSupport::renderDir()).filePath(picture.arg(QStringLiteral("last.png")))));
        QVERIFY2(stops.size() > 2, qPrintable(page));
        QVERIFY2(stops.size() < 120, "Tab never came back to the first stop");
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // Every tile's caption stands at the caption size, a long one too.
    void tileCaptionsKeepOneSize_data()
    {
        QTest::addColumn<WindowMode>("mode");
        QTest::newRow("comfortable") << WindowMode::comfortable;
        QTest::newRow("compact") << WindowMode::compact;
    }
    void tileCaptionsKeepOneSize()
    {
        QFETCH(WindowMode, mode);
        Rig rig;
        QVERIFY(showPage(rig, mode, QStringLiteral("dashboard"), m_layout));
        const QList<QQuickItem *> captions = tst_sections_keyboard::itemsNamed(rig.shown->window->contentItem(), QStringLiteral("tileCaption"));
        QVERIFY(captions.size() >= 5);
        QStringList heights;
        QSet<int> lineHeights;
        for (QQuickItem *caption : captions) {
            const int lines = std::max(1, caption->property("lineCount").toInt());
            const int lineHeight = qRound(caption->property("contentHeight").toReal() / lines);
            lineHeights << lineHeight;
            heights << QStringLiteral("%1: %2").arg(caption->property("text").toString()).arg(lineHeight);
        }
        QVERIFY2(lineHeights.size() == 1, qPrintable(heights.join(u'\n')));
    }

    void updateRowsKeepTheirLines_data() { tileCaptionsKeepOneSize_data(); }
    void updateRowsKeepTheirLines()
    {
        QFETCH(WindowMode, mode);
        Rig rig;
        QVERIFY(showPage(rig, mode, QStringLiteral("updates"), m_layout));
        QQuickItem *content = rig.shown->window->contentItem();
        QStringList faults;
        // The "Update verfügbar" badge of an available row stands on one of
        // its lines (the versions' or the name's), never on a line of its own.
        for (QQuickItem *row : tst_sections_keyboard::itemsNamed(content, QStringLiteral("availableRow"))) {
            QQuickItem *name = itemNamed(row, QStringLiteral("rowName"));
            QQuickItem *latest = itemNamed(row, QStringLiteral("latestVersion"));
            QVERIFY(name && latest);
            QList<QQuickItem *> pending{row};
            while (!pending.isEmpty()) {
                QQuickItem *item = pending.takeFirst();
                if (!item->isVisible())
                    continue;
                pending << item->childItems();
                if (!item->property("explanation").isValid() || item->property("text").toString() != QStringLiteral("Update verfügbar"))
                    continue;
                const qreal middle = LayoutChecks::sceneRect(item).center().y();
                const auto on = [&](QQuickItem *line) {
                    const QRectF r = LayoutChecks::sceneRect(line);
                    return middle >= r.top() && middle <= r.bottom();
                };
                if (!on(name) && !on(latest))
                    faults << QStringLiteral("%1: the badge stands on a line of its own").arg(name->property("text").toString());
            }
        }
        // A detail beside a compact row's columns takes one line.
        for (QQuickItem *detail : tst_sections_keyboard::itemsNamed(content, QStringLiteral("rowDetail")))
            if (detail->property("lineCount").toInt() > 1)
                faults << QStringLiteral("detail on %1 lines (%3 of %4): %2")
                              .arg(detail->property("lineCount").toInt())
                              .arg(detail->property("text").toString()).arg(detail->width()).arg(detail->implicitWidth());
        // When and how of a recent update: a line of its own starts with the date.
        for (QQuickItem *when : tst_sections_keyboard::itemsNamed(content, QStringLiteral("dateAndMethod"))) {
            QQuickItem *from = itemNamed(when->parentItem(), QStringLiteral("fromVersion"));
            const bool ownLine = from && LayoutChecks::sceneRect(when).top() >= LayoutChecks::sceneRect(from).bottom();
            if (ownLine && when->property("text").toString().startsWith(QChar(0x00b7)))
                faults << QStringLiteral("a line of its own starts with the dot: ") + when->property("text").toString();
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // What a screen reader is told of each page's controls and labels: each
    // has a name, and no two controls read alike.
    void controlsReadApart_data() { addRows(); }
    void controlsReadApart()
    {
        QFETCH(WindowMode, mode);
        QFETCH(QString, page);
        QAccessible::setActive(true);
        Rig rig;
        QVERIFY(showPage(rig, mode, page, m_layout));
        QQuickWindow *window = rig.shown->window;
        QQuickItem *screen = pageOf(window, page);
        QVERIFY(screen);
        const QList<AccessibleTree::Node> nodes = AccessibleTree::below(AccessibleTree::walk(window), screen);
        QVERIFY(!nodes.isEmpty());
        const QStringList faults = heardFaults(nodes) + AccessibleTree::unnamed(nodes);
        if (!faults.isEmpty())
            qInfo().noquote() << AccessibleTree::dump(nodes);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

QUORVEL_TWO_SCREENS_TEST_MAIN(TestSectionsKeyboard)
#include "tst_sections_keyboard.moc"
