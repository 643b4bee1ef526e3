// Every page of the real main window, one after the other as a user clicks
// through the sidebar, in both fixed sizes on a laptop (1440 × 900) and a
// desktop screen (1600 × 1000), in light, dark and both high contrasts, with
// an application named "Adobe Creative Cloud Cleaner Tool" installed, its
// update available and chosen in the uninstall section. The window neither
// grows nor moves on any switch, every control of each page lies inside it,
// nothing is cut or lies on anything else. Leaves
// render/sections-<mode>-<screen>-<look>-<page>.png.
#include "tst_updates_fixture.h"

#include "MainWindowShown.h"
#include "QuickItems.h"
#include "ui-kit/KitTestSupport.h"
#include "ui-kit/LayoutChecks.h"
#include "AppDetailFlows.h"
#include "AppDetailViewModel.h"
#include "AppLibrary.h"
#include "KeyboardUse.h"
#include "MacTree.h"
#include "Sections.h"
#include "Theme.h"
#include "UninstallViewModel.h"

#include <QDir>

namespace tst_sections_window {

// Must match exactly the name the library reports for the application, because the uninstall step
// finds its bundle by comparing against this text and fails the row when nothing matches.
const QString longAppName = QStringLiteral("Adobe Creative Cloud Cleaner Tool");

// The screen the window shows for `page` ("dashboard" or a section), once
// it is made (screens are made off the window's frames).
QQuickItem *pageOf(QQuickWindow *window, const QString &page)
{
    if (page == QLatin1String("dashboard"))
        return itemNamed(window->contentItem(), QStringLiteral("dashboardScroller"));
    auto *detail = window->findChild<QQuickItem *>(QStringLiteral("detail"));
    auto *screen = detail ? detail->property("item").value<QQuickItem *>() : nullptr;
    // The object name has to be the page name plus "View", so "uninstall" waits for
    // "uninstallView". While the screen of the previous page is still in place its name differs
    // and the result is null, which keeps the caller polling.
    return screen && screen->objectName() == page + QStringLiteral("View") ? screen : nullptr;
}

// Controls of the page that lie outside the window, one line each.
QStringList outside(QQuickWindow *window, QQuickItem *root)
{
    QStringList out;
    const QRectF frame(0, 0, window->width(), window->height());
    QList<QQuickItem *> items{root};
    while (!items.isEmpty()) {
        QQuickItem *item = items.takeFirst();
        // Skipping a hidden item here, before its children are queued, drops its whole subtree. An
        // item of zero width is skipped further down, after its children were queued, so they are
        // still checked.
        if (!LayoutChecks::isShown(item))
            continue;
        items << item->childItems();
        if (!LayoutChecks::isControl(item) || item->width() <= 0)
            continue;
        // What a scrolling page holds below its end is scrolled to.
        const QRectF r = LayoutChecks::sceneRect(item);
        // Compares left and right edges only. In a window 1000 wide, a control from 980 to 1010 is
        // reported if the 10 it sticks out exceed the tolerance.
        if (r.left() < frame.left() - LayoutChecks::kTolerance || r.right() > frame.right() + LayoutChecks::kTolerance)
            out << LayoutChecks::describe(item) + QStringLiteral(" at x %1–%2").arg(r.left()).arg(r.right());
    }
    return out;
}

} // namespace tst_sections_window

// Each data row builds its own Mac tree, library and window and walks that window through the
// pages. Layout faults are gathered as text and fail the row at its end, so one run names the
// faults of several pages, while a failed wait or missing item ends the row at once. Settings made
// on shared objects outlive a row and are put back in cleanup().
class TestSectionsWindow : public QObject
{
    Q_OBJECT

    LayoutModel m_layout;

private slots:
    // These settings hold for the whole run. cleanup() leaves them alone, so whatever a single row
    // changes has to be undone there and not here.
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        QuorvelLook::apply();
        KeyboardUse::shared().start();
        KitEnvironment::shared().setReduceMotion(true);
        DashboardModel::shared().setStartsWork(false);
    }

    // Runs after a failed row too, since a failing check merely returns from the test function.
    // That makes it the right place to undo shared state before the next row.
    void cleanup()
    {
        // The library was a local of the test function and is already destroyed here, so the
        // shared object must not go on pointing to it.
        AppDetailFlows::shared().setLibrary(nullptr);
        Leftover::setWritableCheck({});
        for (const char *key : {"windowMode", "startSection"})
            Defaults::shared().remove(QLatin1String(key));
        KitEnvironment::shared().setDensity(Density::regular);
        Theme::shared().pinAppearance(std::nullopt);
        UpdatesViewModel::setEnvironmentForNewModels(std::nullopt);
        // The layout model is a member used by the windows of all rows, so its widths are set back
        // to fixed values or one row's result would depend on the row before.
        m_layout.setListWidth(330);
        m_layout.setDetailWidth(640);
    }

    void everyPageKeepsTheSize_data()
    {
        QTest::addColumn<WindowMode>("mode");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<Theme::Appearance>("appearance");
        QTest::addColumn<QString>("name");
        // Two modes, two screens and four looks give 16 rows. The row's name is passed as a column
        // as well, because it becomes part of the picture's file name, as in
        // sections-compact-laptop-dark-uninstall.png.
        for (const auto &[mode, modeName] : {std::pair{WindowMode::comfortable, "comfortable"}, std::pair{WindowMode::compact, "compact"}}) {
            for (const char *screen : {"laptop", "desktop"}) {
                for (const auto &[look, lookName] : {std::pair{Theme::Appearance::light, "light"},
                                                     std::pair{Theme::Appearance::dark, "dark"},
                                                     std::pair{Theme::Appearance::highContrastLight, "contrast-light"},
                                                     std::pair{Theme::Appearance::highContrastDark, "contrast-dark"}}) {
                    const QString name = QStringLiteral("%1-%2-%3").arg(QLatin1String(modeName), QLatin1String(screen),
                                                                        QLatin1String(lookName));
                    QTest::newRow(qPrintable(name)) << mode << QString::fromLatin1(screen) << look << name;
                }
            }
        }
    }
    void everyPageKeepsTheSize()
    {
        QFETCH(WindowMode, mode);
        QFETCH(QString, screen);
        QFETCH(Theme::Appearance, appearance);
        QFETCH(QString, name);
        Theme::shared().pinAppearance(appearance);
        // Locals are destroyed in reverse order, so s, declared further down, goes before the
        // library, the fixture and the tree. Keep that order when adding objects the window uses.
        MacTree tree;
        QVERIFY(tree.isValid());
        tree.activate();
        // Makes leftovers count as writable whatever their path, so the result does not hang on
        // the rights of the user running the test.
        Leftover::setWritableCheck([](const QString &) { return true; });
        // The update center's Mac holds the applications, the long name among them.
        updates_fixture::Fixture f;
        QVERIFY(f.checkAsTheDashboardDoes());
        f.setEnvironment();
        AppLibrary library;
        AppDetailFlows::shared().setLibrary(&library);

        KitTestSupport::WarningCollector warnings;
        auto s = MainWindowShown::show(m_layout, mode, QStringLiteral("dashboard"), screen);
        QVERIFY(s);
        QTRY_VERIFY_WITH_TIMEOUT(MainWindowShown::settled(*s), 60000);
        // Taken once, after the window has settled, and compared with the geometry on each page.
        // It holds position and size, so a mere move counts as a fault too.
        const QRect geometry = s->window->geometry();
        QCOMPARE(geometry.size(), MainWindowShown::fixedSize(mode, s->window->screen()));

        QStringList problems;
        // The dashboard must come first: the window opens on it, so it needs no navigation, and
        // the next page can then be opened from it.
        QStringList pages{QStringLiteral("dashboard")};
        for (SidebarItem item : Sections::all())
            pages << Sections::rawValue(item);
        for (const QString &page : pages) {
            // From the dashboard by its tile, then by the sidebar.
            if (page != QLatin1String("dashboard") && s->model->dashboardShown())
                s->model->openFromDashboard(page);
            else if (page != QLatin1String("dashboard"))
                s->model->select(page);
            // The code below dereferences this page's item, so nothing may go on before it exists.
            // On timeout the message names the page.
            QTRY_VERIFY2_WITH_TIMEOUT(tst_sections_window::pageOf(s->window, page), qPrintable(page), 60000);
            if (page == QLatin1String("uninstall")) {
                // The list of applications is searched right after this, and before the scan has
                // ended the long name could be missing from it.
                QTRY_VERIFY_WITH_TIMEOUT(library.hasScanned(), 60000);
                QString bundle;
                for (const InstalledApp &app : library.apps())
                    if (app.name == tst_sections_window::longAppName)
                        bundle = app.url;
                QVERIFY2(!bundle.isEmpty(), "the long-named application is not listed");
                auto *vm = tst_sections_window::pageOf(s->window, page)->property("model").value<UninstallViewModel *>();
                vm->select(bundle);
                QQuickItem *pane = nullptr;
                // The pane is looked up afresh on each try, since it may appear only after the
                // selection. The && keeps its model from being read while there is no pane yet.
                QTRY_VERIFY_WITH_TIMEOUT((pane = itemNamed(s->window->contentItem(), QStringLiteral("appDetail")))
                                             && pane->property("model").value<AppDetailViewModel *>()->phase()
                                                    == AppDetailViewModel::Phase::ready,
                                         60000);
            }
            // Switching pages starts new layout work, so the geometry and the checks below wait
            // until the window has settled and been drawn again.
            QTRY_VERIFY(MainWindowShown::settled(*s));
            QVERIFY(MainWindowShown::drawn(*s));
            if (s->window->geometry() != geometry)
                problems << page + QStringLiteral(": the window went from %1,%2 %3×%4 to %5,%6 %7×%8")
                                       .arg(geometry.x())
                                       .arg(geometry.y())
                                       .arg(geometry.width())
                                       .arg(geometry.height())
                                       .arg(s->window->x())
                                       .arg(s->window->y())
                                       .arg(s->window->width())
                                       .arg(s->window->height());
            // The list gives way before a leftover's name is cut.
            if (page == QLatin1String("uninstall")) {
                QQuickItem *list = itemNamed(s->window->contentItem(), QStringLiteral("appListPane"));
                QQuickItem *name = itemNamed(s->window->contentItem(), QStringLiteral("leftoverName"));
                // A cut name is accepted once the list is at its minimum width, with half a pixel
                // for rounding. With a minimum of 200, a list of 200.4 passes and one of 201 is
                // reported.
                if (!list || !name)
                    problems << QStringLiteral("uninstall: no list or no leftover");
                else if (name->property("truncated").toBool() && list->width() > UninstallViewModel::listMinimumWidth() + 0.5)
                    problems << QStringLiteral("uninstall: \"%1\" is cut beside a list of %2")
                                    .arg(name->property("text").toString())
                                    .arg(list->width());
            }
            // Nothing cut, out of its card or control, or on anything else.
            for (const QString &p : LayoutChecks::problems(s->window->contentItem()) + LayoutChecks::overlaps(s->window->contentItem()))
                problems << page + QStringLiteral(": ") + p;
            // Starts at the window's content item rather than the page, so the sidebar is measured
            // along with each page.
            for (const QString &p : tst_sections_window::outside(s->window, s->window->contentItem()))
                problems << page + QStringLiteral(": ") + p;
            // Saved after the checks but whether or not they found something, so a page with
            // faults leaves its picture for comparison.
            const QImage image = s->window->grabWindow();
            QVERIFY(image.save(QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("sections-%1-%2.png").arg(name, page))));
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        // Reached only when the layout was faultless, as the check before it returns on failure.
        // Warnings are gathered from before the window was made.
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
    }
};

QUORVEL_TWO_SCREENS_TEST_MAIN(TestSectionsWindow)
#include "tst_sections_window.moc"
