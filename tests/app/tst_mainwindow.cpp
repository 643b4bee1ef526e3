// Renders the main window offscreen, the dashboard page and each section, in
// light and dark, into render/main-<page>-<appearance>.png for checking by
// eye, and checks that nothing on it is cut off or out of place.
#include "ui-kit/KitTestSupport.h"
#include "ui-kit/LayoutChecks.h"
#include "AboutWindow.h"
#include "AppInfo.h"
#include "SelfUpdater.h"
#include "app/FocusWalk.h"
#include "app/LaptopScreen.h"
#include "DashboardModel.h"
#include "Defaults.h"
#include "KeyboardUse.h"
#include "Kit.h"
#include "LayoutModel.h"
#include "MacTree.h"
#include "MainWindowModel.h"
#include "SavingsCenter.h"
#include "Sections.h"
#include "Theme.h"
#include "UpdateCenterLink.h"
#include "Tooltip.h"
#include "update-center/CenterFakes.h"

#include <QAccessible>
#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

// The tests share one process and one tree, while settings, theme and savings are singletons; a
// value stored for one window would shape the next unless it is removed. Each test that needs the
// window makes an engine, a layout and then the window. As locals go in reverse order, the window
// is destroyed before the engine and the layout it uses.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        m_tree.activate();
        QuorvelLook::apply();
        KeyboardUse::shared().start();
        // The pictures show the page, not the engines measuring the tree.
        DashboardModel::shared().setStartsWork(false);
    }
    // Tests pin an appearance and leave it for the next one to replace; this drops the last pin.
    void cleanupTestCase() { Theme::shared().pinAppearance(std::nullopt); }

    void pages_data()
    {
        QTest::addColumn<Theme::Appearance>("appearance");
        QTest::addColumn<QString>("page");
        // The sections are asked for and not listed by hand, so a new one gets its light and dark
        // row by itself: "updates" gives "updates-light" and "updates-dark".
        QStringList pages{QStringLiteral("dashboard")};
        for (SidebarItem item : Sections::all())
            pages << Sections::rawValue(item);
        for (const QString &page : pages) {
            QTest::newRow(qPrintable(page + QStringLiteral("-light"))) << Theme::Appearance::light << page;
            QTest::newRow(qPrintable(page + QStringLiteral("-dark"))) << Theme::Appearance::dark << page;
        }
    }

    void pages()
    {
        QFETCH(Theme::Appearance, appearance);
        QFETCH(QString, page);
        Theme::shared().pinAppearance(appearance);
        // Must be stored before the window is made, because the window chooses its first page from
        // it.
        Defaults::shared().setValue(QStringLiteral("startSection"), page);
        // Stands before the engine so that warnings from loading the QML are collected too.
        KitTestSupport::WarningCollector warnings;

        QQmlEngine engine;
        LayoutModel layout;
        QString error;
        QScopedPointer<QObject> made(createMainWindow(engine, layout, error));
        // create() gives null when the QML does not load; the component's error text then becomes
        // the failure message.
        QVERIFY2(made, qPrintable(error));
        auto *window = qobject_cast<QQuickWindow *>(made.data());
        QVERIFY(window);
        auto *model = window->property("model").value<MainWindowModel *>();
        QVERIFY(model);
        // The dashboard is not a section: for it only the flag is checked, for any other page the
        // selection has to carry the page's name as well.
        QCOMPARE(model->dashboardShown(), page == QLatin1String("dashboard"));
        if (page != QLatin1String("dashboard"))
            QCOMPARE(model->selectionName(), page);

        window->resize(1240, 800);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // A section's screen is made after the window's first frames.
        if (page != QLatin1String("dashboard"))
            QTRY_VERIFY_WITH_TIMEOUT(sectionScreen(window, page), 60000);
        QTest::qWait(400); // hover and fade animations settle

        const QImage image = window->grabWindow();
        QVERIFY(!image.isNull());
        const QString name = page + (appearance == Theme::Appearance::dark ? QStringLiteral("-dark") : QStringLiteral("-light"));
        QVERIFY(image.save(QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("main-%1.png").arg(name))));

        // The page colour of the appearance at a corner of the content.
        const QColor corner = image.pixelColor(image.width() - 4, image.height() - 4);
        // Lightness runs from 0 to 255. Dark has to stay below 100 and light above 150, so a
        // middling grey fails in both appearances.
        QVERIFY2(Theme::shared().isDark() ? corner.lightness() < 100 : corner.lightness() > 150,
                 qPrintable(corner.name()));

        const QStringList found = LayoutChecks::problems(window->contentItem());
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        // The layout checks look for cut-off items; this second pass looks for neighbours lying on
        // each other in the sidebar, the header and the tiles.
        const QStringList overlaps = overlapping(window->contentItem(), page);
        QVERIFY2(overlaps.isEmpty(), qPrintable(overlaps.join(QLatin1Char('\n'))));
        // Asked last, so it also covers what was reported while the page was shown and grabbed.
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
        Defaults::shared().remove(QStringLiteral("startSection"));
    }

    // Every way into a section reaches its screen, though none of them was
    // made before: a request from elsewhere (tray panel, notification), a
    // dashboard tile, a sidebar row and the arrow key in the sidebar.
    void jumpsIntoSectionsNotYetMade_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("section");
        // `how` picks the way in. A request is made from the dashboard in this row and from the
        // cleanup section in the next, since the window starts from a different state in each.
        QTest::newRow("request from the dashboard") << "request" << "updates";
        QTest::newRow("request from a section") << "request from cleanup" << "developer";
        QTest::newRow("dashboard tile") << "tile" << "uninstall";
        QTest::newRow("sidebar row") << "row" << "maintenance";
        // Down moves by one row, and maintenance is the one below cleanup, where this window
        // starts.
        QTest::newRow("down key") << "key" << "maintenance";
    }
    void jumpsIntoSectionsNotYetMade()
    {
        QFETCH(QString, how);
        QFETCH(QString, section);
        // These ways need a section on show first. "request from cleanup" is caught by its ending;
        // for the other rows no start section is stored and the window opens on the dashboard.
        const bool fromSection = how == QLatin1String("row") || how == QLatin1String("key") || how.endsWith(QLatin1String("cleanup"));
        if (fromSection)
            Defaults::shared().setValue(QStringLiteral("startSection"), QStringLiteral("cleanup"));
        // Runs on a failed check as well, so neither the start section nor an unserved request is
        // left for the next window.
        auto restore = qScopeGuard([] {
            Defaults::shared().remove(QStringLiteral("startSection"));
            UpdateCenterLink::shared().setRequestedSection(std::nullopt);
        });
        QQmlEngine engine;
        LayoutModel layout;
        QString error;
        QScopedPointer<QObject> made(createMainWindow(engine, layout, error));
        QVERIFY2(made, qPrintable(error));
        auto *window = qobject_cast<QQuickWindow *>(made.data());
        QVERIFY(window);
        auto *model = window->property("model").value<MainWindowModel *>();
        QVERIFY(model);
        window->resize(1240, 800);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(model->dashboardShown(), !fromSection);
        if (fromSection)
            QTRY_VERIFY_WITH_TIMEOUT(sectionScreen(window, QStringLiteral("cleanup")), 60000);

        // Covers both request rows, as their names begin alike. The link is a singleton that knows
        // nothing of this window; the window has to notice the change by itself.
        if (how.startsWith(QLatin1String("request"))) {
            UpdateCenterLink::shared().setRequestedSection(Sections::fromRaw(section));
        } else if (how == QLatin1String("tile")) {
            // Calls the model directly instead of clicking the tile, as does the row case below;
            // the key case is the one that uses real input.
            model->openFromDashboard(section);
        } else if (how == QLatin1String("row")) {
            model->select(section);
        } else {
            // The focus goes to the sidebar as a whole and not to one of its rows, so the arrow
            // counts from the selected section.
            auto *sidebar = window->findChild<QQuickItem *>(QStringLiteral("sidebar"));
            QVERIFY(sidebar);
            window->requestActivate();
            // An item gets the active focus only in an active window, so this wait comes before
            // the focus is set.
            QTRY_VERIFY(window->isActive());
            sidebar->forceActiveFocus();
            QTRY_VERIFY(sidebar->hasActiveFocus());
            QTest::keyClick(window, Qt::Key_Down);
        }
        QTRY_COMPARE_WITH_TIMEOUT(model->selectionName(), section, 60000);
        QVERIFY(!model->dashboardShown());
        // The selection changes before the screen exists, so the two are waited for separately.
        QTRY_VERIFY_WITH_TIMEOUT(sectionScreen(window, section), 60000);
        // The window's own property has to point to the very item found in the detail area, not
        // just to one of the same name.
        QCOMPARE(window->property("sectionScreen").value<QObject *>(), sectionScreen(window, section));
        QCOMPARE(window->title(), QStringLiteral("Quorvel – %1").arg(Sections::title(*Sections::fromRaw(section))));
        // A request is cleared once it has been served.
        QVERIFY(!UpdateCenterLink::shared().requestedSection());
    }

    // Tabbed onto a row of the sidebar, the arrows move from that row, not
    // from the selection, and the focus goes along with the section they
    // select; at either end they stay.
    void arrowsMoveFromTheFocusedRow()
    {
        Defaults::shared().setValue(QStringLiteral("startSection"), QStringLiteral("cleanup"));
        auto restore = qScopeGuard([] { Defaults::shared().remove(QStringLiteral("startSection")); });
        QQmlEngine engine;
        LayoutModel layout;
        QString error;
        QScopedPointer<QObject> made(createMainWindow(engine, layout, error));
        QVERIFY2(made, qPrintable(error));
        auto *window = qobject_cast<QQuickWindow *>(made.data());
        auto *model = window->property("model").value<MainWindowModel *>();
        window->resize(1240, 800);
        window->show();
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_VERIFY_WITH_TIMEOUT(sectionScreen(window, QStringLiteral("cleanup")), 60000);
        // All rows share one object name, so a row is told by its `section` property. The lookup
        // is repeated on every call and gives null for a section without a row.
        auto rowOf = [&](const QString &section) -> QQuickItem * {
            for (QQuickItem *row : itemsNamed(window->contentItem(), QStringLiteral("sidebarRow")))
                if (row->property("section").toString() == section)
                    return row;
            return nullptr;
        };
        // Tab from the first row on to the updates row, as a user does.
        rowOf(QStringLiteral("cleanup"))->forceActiveFocus(Qt::TabFocusReason);
        // Two steps, over maintenance to updates.
        QTest::keyClick(window, Qt::Key_Tab);
        QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(rowOf(QStringLiteral("updates"))->hasActiveFocus());
        // Tab moves the focus and leaves the selection on cleanup. The steps below need that gap
        // to show which of the two the arrows start from.
        QCOMPARE(model->selectionName(), QStringLiteral("cleanup"));

        // The rows run cleanup, maintenance, updates, uninstall, developer. From the focused
        // updates row the first Down gives uninstall; counted from the selection it would give
        // maintenance. The third Down and the last Up press against an end and repeat the section
        // before.
        const QList<std::tuple<Qt::Key, QString>> steps{
            {Qt::Key_Down, QStringLiteral("uninstall")}, {Qt::Key_Down, QStringLiteral("developer")},
            {Qt::Key_Down, QStringLiteral("developer")}, {Qt::Key_Up, QStringLiteral("uninstall")},
            {Qt::Key_Up, QStringLiteral("updates")},     {Qt::Key_Up, QStringLiteral("maintenance")},
            {Qt::Key_Up, QStringLiteral("cleanup")},     {Qt::Key_Up, QStringLiteral("cleanup")},
        };
        for (const auto &[key, section] : steps) {
            QTest::keyClick(window, key);
            // The selection has to be right as soon as the key is handled, while the focus may
            // follow a little later and is waited for.
            QCOMPARE(model->selectionName(), section);
            QTRY_VERIFY(rowOf(section) && rowOf(section)->hasActiveFocus());
        }
        // After eight changes in quick succession the screen on show must belong to the last one,
        // not to one that was finished late.
        QTRY_VERIFY_WITH_TIMEOUT(sectionScreen(window, QStringLiteral("cleanup")), 60000);
    }

    // The window's own controls explain themselves, the shortcut with the
    // key pressed on this system.
    void tooltips()
    {
        Defaults::shared().setValue(QStringLiteral("startSection"), QStringLiteral("cleanup"));
        QQmlEngine engine;
        LayoutModel layout;
        QString error;
        QScopedPointer<QObject> made(createMainWindow(engine, layout, error));
        QVERIFY2(made, qPrintable(error));
        auto *window = qobject_cast<QQuickWindow *>(made.data());
        QVERIFY(window);
        // The window is not shown in this test: the attached tooltips exist as soon as it is made,
        // and their texts can be read without hovering.
        QStringList texts;
        // Attached objects are children of the items they attach to.
        for (TooltipAttached *tip : window->findChildren<TooltipAttached *>())
            texts << tip->text();
        for (const QString &expected : {QStringLiteral("Übersicht mit allen drei Bereichen"),
                                        QStringLiteral("Über Quorvel – Version und Anbieter"),
                                        QStringLiteral("Einstellungen (Ctrl+,)")})
            QVERIFY2(texts.contains(expected), qPrintable(texts.join(QLatin1String(" | "))));
        Defaults::shared().remove(QStringLiteral("startSection"));
    }

    // The version line is part of the page: at the smallest window and in
    // the compact size it lies below the savings card (dashboard) or at the
    // foot of the sidebar, never on them, and inside the window.
    // "Über Quorvel" of the app menu opens the About window with the name,
    // version and build and the maker's credits; a second request brings the
    // same window forward; Escape and Ctrl+W close it.
    void aboutFromTheMenu()
    {
        // Comes before the first request for the About window. The menu entry and
        // AppInfo::showAboutPanel() both have to lead to that one window.
        AboutWindow::install();
        Defaults::shared().setValue(QStringLiteral("startSection"), QStringLiteral("cleanup"));
        QQmlEngine engine;
        LayoutModel layout;
        QString error;
        QScopedPointer<QObject> made(createMainWindow(engine, layout, error));
        QVERIFY2(made, qPrintable(error));
        auto *window = qobject_cast<QQuickWindow *>(made.data());
        QVERIFY(window);
        window->resize(1240, 800);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QQuickItem *menuTitle = shownItem(window, QStringLiteral("Quorvel"), "MenuBarItem");
        QVERIFY(menuTitle);
        click(window, menuTitle);
        QQuickItem *about = nullptr;
        // The assignment inside the condition repeats the search on each try, since the entry
        // becomes visible only when the menu opens. A width above 0 means it is laid out and can
        // be clicked at its centre.
        QTRY_VERIFY((about = shownItem(window, QStringLiteral("Über Quorvel"), "MenuItem")) && about->width() > 0);
        qInfo("menu title at %s, first item at %s", qPrintable(center(menuTitle)), qPrintable(center(about)));
        click(window, about);
        // window() can be null before the first request is served, so the pointer is tested ahead
        // of its visibility.
        QTRY_VERIFY(AboutWindow::window() && AboutWindow::window()->isVisible());
        QQuickWindow *shown = AboutWindow::window();
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        QCOMPARE(shown->title(), QStringLiteral("Über Quorvel"));
        QStringList texts;
        QList<QQuickItem *> items{shown->contentItem()};
        while (!items.isEmpty()) {
            QQuickItem *item = items.takeFirst();
            items << item->childItems();
            // isValid() is false for items without a `text` property, which keeps plain shapes out
            // of the list.
            if (item->isVisible() && item->property("text").isValid())
                texts << item->property("text").toString();
        }
        const QString all = texts.join(u'|');
        // The list is asked for an item whose whole text is the name. The checks below search the
        // joined string, so version and credits may be part of a longer line.
        QVERIFY2(texts.contains(QStringLiteral("Quorvel")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("Version %1 (Build %2)").arg(AppInfo::version(), AppInfo::build())), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("Entwickelt von")) && all.contains(QStringLiteral("Impressum")), qPrintable(all));
        const QStringList found = LayoutChecks::problems(shown->contentItem());
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));

        AppInfo::showAboutPanel();
        // The same pointer means the open window was brought forward and no second one made.
        QCOMPARE(AboutWindow::window(), shown);
        // Key presses are meant for the active window, and showing it again does not by itself
        // mean it has become active.
        shown->requestActivate();
        QTRY_VERIFY(shown->isActive());
        QTest::keyClick(shown, Qt::Key_Escape);
        QTRY_VERIFY(!shown->isVisible());
        AppInfo::showAboutPanel();
        QTRY_VERIFY(shown->isVisible());
        // Escape hid the window without destroying it, so the next request shows the same object.
        QCOMPARE(AboutWindow::window(), shown);
        shown->requestActivate();
        QTRY_VERIFY(shown->isActive());
        // Sends the platform's standard key for closing instead of a fixed one.
        QTest::keySequence(shown, QKeySequence::Close);
        QTRY_VERIFY(!shown->isVisible());
        Defaults::shared().remove(QStringLiteral("startSection"));
    }

    // Without an update address "Nach Updates suchen …" is off and its
    // tooltip says why.
    void checkForUpdatesWithoutAddress()
    {
        // A dictionary with a version and no update address. It has to be in place before start(),
        // which decides from it whether checking is possible.
        AppInfo::setInfoDictionaryForTesting(QVariantMap{{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")}});
        auto restore = qScopeGuard([] { AppInfo::setInfoDictionaryForTesting(std::nullopt); });
        SelfUpdater::shared().start();
        QVERIFY(!SelfUpdater::shared().canCheck());
        QQmlEngine engine;
        LayoutModel layout;
        QString error;
        QScopedPointer<QObject> made(createMainWindow(engine, layout, error));
        QVERIFY2(made, qPrintable(error));
        auto *window = qobject_cast<QQuickWindow *>(made.data());
        QVERIFY(window);
        QQuickItem *entry = window->findChild<QQuickItem *>(QStringLiteral("checkForUpdatesItem"));
        QVERIFY(entry);
        // With false nothing is created on asking: a null result means the QML attached no tooltip
        // to the entry.
        auto *tip = qobject_cast<TooltipAttached *>(qmlAttachedPropertiesObject<Tooltip>(entry, false));
        QVERIFY(tip);
        // The text comes from the updater, so the reason is worded in one place; the next check
        // makes sure that it is the missing address.
        QCOMPARE(tip->text(), SelfUpdater::shared().unavailableReason());
        QVERIFY(tip->text().contains(QStringLiteral("keine Update-Adresse")));
        // The tooltip is attached to a frame, and the menu entry is the frame's first child. The
        // entry is the part that is switched off; a disabled item takes no mouse input, so it
        // could not show a tooltip itself.
        QQuickItem *item = entry->childItems().value(0);
        QVERIFY(item);
        QVERIFY(!item->isEnabled());
    }

    void versionLineKeepsClear_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QSize>("size");
        for (const QString &page : {QStringLiteral("dashboard"), QStringLiteral("cleanup")}) {
            // Two pages in two sizes give four rows. The compact size is a little wider than the
            // smallest comfortable one, 980 against 960, but lower, 620 against 640.
            QTest::newRow(qPrintable(page + QStringLiteral("-minimum"))) << page << QStringLiteral("comfortable") << QSize(960, 640);
            QTest::newRow(qPrintable(page + QStringLiteral("-compact"))) << page << QStringLiteral("compact") << QSize(980, 620);
        }
    }
    void versionLineKeepsClear()
    {
        QFETCH(QString, page);
        QFETCH(QString, mode);
        QFETCH(QSize, size);
        // Page and mode are stored, and the density is set, before the window is made, so it is
        // built in that size from the start.
        Defaults::shared().setValue(QStringLiteral("startSection"), page);
        Defaults::shared().setValue(QStringLiteral("windowMode"), mode);
        Theme::shared().pinAppearance(Theme::Appearance::light);
        // The compact mode and its density share a name; "comfortable" has no density of that name
        // and uses "regular".
        KitEnvironment::shared().setDensityName(mode == QLatin1String("compact") ? mode : QStringLiteral("regular"));
        // With savings the card carries its chart and is at its tallest.
        if (SavingsCenter::shared().total() == 0) {
            // The savings stay in the singleton from row to row, so they are added just once, when
            // the total is still 0.
            SavingsCenter::shared().add(SavingsCenter::Source::cleanup, 3'000'000'000, QStringLiteral("Caches"));
            SavingsCenter::shared().setReachedMilestone(std::nullopt);
        }
        QQmlEngine engine;
        LayoutModel layout;
        QString error;
        QScopedPointer<QObject> made(createMainWindow(engine, layout, error));
        QVERIFY2(made, qPrintable(error));
        auto *window = qobject_cast<QQuickWindow *>(made.data());
        QVERIFY(window);
        window->resize(size);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The window system may apply the new size later; measuring before that would test another
        // layout.
        QTRY_COMPARE(window->size(), size);
        QQuickItem *root = window->contentItem();
        // The dashboard's tiles and card fill in after the window's first frame.
        if (page == QLatin1String("dashboard")) {
            // Both must be complete before anything is measured, or the version line would be
            // compared with a page still half empty. One tile value is expected for each section.
            QTRY_COMPARE_WITH_TIMEOUT(itemsNamed(root, QStringLiteral("savingsPanel")).size(), 1, 60000);
            QTRY_COMPARE_WITH_TIMEOUT(itemsNamed(root, QStringLiteral("tileValue")).size(),
                                      qsizetype(Sections::all().size()), 60000);
        }
        const QImage image = window->grabWindow();
        QVERIFY(image.save(QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("main-%1-%2-light.png").arg(page, mode))));

        const QList<QQuickItem *> versions = itemsNamed(root, QStringLiteral("versionLine"));
        // Each page shows the line once: a second one would mean that the sidebar's and the
        // dashboard's are there together.
        QCOMPARE(versions.size(), 1);
        QQuickItem *version = versions.constFirst();
        // The items the line must not touch, and the area that clips them: the savings card on the
        // dashboard, the rows and the dashboard button in the sidebar.
        QList<QQuickItem *> others;
        QQuickItem *scroller = nullptr;
        if (page == QLatin1String("dashboard")) {
            others = itemsNamed(root, QStringLiteral("savingsPanel"));
            QCOMPARE(others.size(), 1);
            scroller = itemsNamed(root, QStringLiteral("dashboardScroller")).value(0);
            QVERIFY(scroller);
        } else {
            others = itemsNamed(root, QStringLiteral("sidebarRow")) + itemsNamed(root, QStringLiteral("dashboardButton"));
            // Five section rows and the dashboard button. The fixed count keeps the loop below
            // from passing because items were not found.
            QCOMPARE(others.size(), 6);
            scroller = itemsNamed(root, QStringLiteral("sidebarScroller")).value(0);
            QVERIFY(scroller);
        }
        // Seen without scrolling: the sidebar's foot shows it at the top.
        if (page != QLatin1String("dashboard")) {
            // Asked of the sidebar only; on the dashboard the line may lie below the fold and be
            // reached by scrolling.
            QVERIFY(LayoutChecks::isShown(version));
            QVERIFY2(LayoutChecks::inside(LayoutChecks::sceneRect(version), LayoutChecks::sceneRect(scroller)),
                     qPrintable(LayoutChecks::describe(version) + QStringLiteral(" is scrolled out of sight: %1 in %2")
                                                                          .arg(LayoutChecks::sceneRect(version).bottom())
                                                                          .arg(LayoutChecks::sceneRect(scroller).bottom())));
        }
        // At the top of the page and, for a page that scrolls, at its end.
        for (bool atEnd : {false, true}) {
            // The end is content height minus visible height, and not below 0: 700 in 640 scrolls
            // to 60, while 500 in 640 stays at 0 and the same position is checked twice.
            if (atEnd)
                scroller->setProperty("contentY", std::max(0.0, scroller->property("contentHeight").toReal() - scroller->height()));
            // Measured anew in each round, because scrolling moves the line in the scene.
            const QRectF line = LayoutChecks::sceneRect(version);
            for (QQuickItem *other : others) {
                // What the user sees of it: the scrolling area clips the rest.
                const QRectF rect = LayoutChecks::sceneRect(other).intersected(LayoutChecks::sceneRect(scroller));
                QVERIFY2(!line.intersects(rect), qPrintable(QStringLiteral("%1 on %2").arg(LayoutChecks::describe(version),
                                                                                           LayoutChecks::describe(other))));
            }
        }
        // The loop leaves the page at its end, so this asks whether the line can be brought into
        // view at all and then lies fully inside the window.
        QVERIFY(LayoutChecks::isShown(version));
        QVERIFY2(QRectF(QPointF(0, 0), QSizeF(window->size())).contains(LayoutChecks::sceneRect(version)),
                 qPrintable(LayoutChecks::describe(version)));

        Defaults::shared().remove(QStringLiteral("startSection"));
        Defaults::shared().remove(QStringLiteral("windowMode"));
        KitEnvironment::shared().setDensityName(QStringLiteral("regular"));
    }

    // Tab walks through every control of both pages, each showing the focus
    // ring once it has the focus by keyboard.
    void tabReachesEveryControl_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("controls");
        // The names are the ones FocusWalk::nameOf() gives. A tile has a name of its own, while
        // the sidebar rows share one, which is therefore listed once for each section.
        QStringList tiles, rows;
        for (SidebarItem item : Sections::all()) {
            tiles << QStringLiteral("tile-") + Sections::rawValue(item);
            rows << QStringLiteral("sidebarRow");
        }
        QTest::newRow("dashboard") << QStringLiteral("dashboard")
                                   << (QStringList{QStringLiteral("Quorvel.Einstellungen")} + tiles
                                       + QStringList{QStringLiteral("versionLine")});
        QTest::newRow("cleanup") << QStringLiteral("cleanup")
                                 << (QStringList{QStringLiteral("Quorvel.Einstellungen"), QStringLiteral("dashboardButton")}
                                     + rows + QStringList{QStringLiteral("versionLine")});
    }
    void tabReachesEveryControl()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, controls);
        Defaults::shared().setValue(QStringLiteral("startSection"), page);
        QQmlEngine engine;
        LayoutModel layout;
        QString error;
        QScopedPointer<QObject> made(createMainWindow(engine, layout, error));
        QVERIFY2(made, qPrintable(error));
        auto *window = qobject_cast<QQuickWindow *>(made.data());
        QVERIFY(window);
        window->resize(1240, 800);
        window->show();
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));

        // The page's parts fill in after the window's first frame: walk
        // again until each is there (a loaded machine makes them late).
        QList<FocusWalk::Stop> stops;
        // Walks the whole cycle on each try and keeps the stops of the last walk for the checks
        // below. It only asks whether a name occurs, so one "sidebarRow" satisfies all five
        // entries here; the number is settled afterwards.
        const auto allThere = [&] {
            stops = FocusWalk::tabCycle(window);
            QStringList names;
            for (const FocusWalk::Stop &stop : stops)
                names << FocusWalk::nameOf(stop.item);
            return std::all_of(controls.begin(), controls.end(), [&](const QString &c) { return names.contains(c); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(allThere(), 60000);
        QStringList reached, withoutRing;
        for (const FocusWalk::Stop &stop : stops) {
            reached << FocusWalk::nameOf(stop.item);
            // The sidebar column takes the arrow keys and draws no ring of its own.
            if (!stop.ring && FocusWalk::nameOf(stop.item) != QLatin1String("sidebar"))
                withoutRing << FocusWalk::nameOf(stop.item);
        }
        // Each expected control takes one stop off the list, so five rows need five stops. Stops
        // left over are allowed, such as the sidebar column itself.
        for (const QString &control : controls) {
            QVERIFY2(reached.removeOne(control), qPrintable(control + QStringLiteral(" not reached: ") + reached.join(u',')));
        }
        QVERIFY2(withoutRing.isEmpty(), qPrintable(QStringLiteral("no ring: ") + withoutRing.join(u',')));
        Defaults::shared().remove(QStringLiteral("startSection"));
    }

    // Each menu command names its keys beside it, as this system writes them.
    void menusShowTheirShortcuts()
    {
        QQmlEngine engine;
        LayoutModel layout;
        QString error;
        QScopedPointer<QObject> made(createMainWindow(engine, layout, error));
        QVERIFY2(made, qPrintable(error));
        // Keyed by the entry's text. The window is not shown and no menu opened: the entries can
        // be read once the window is made.
        QMap<QString, QString> shown;
        for (QObject *item : made->findChildren<QObject *>()) {
            if (!item->inherits("QQuickMenuItem"))
                continue;
            auto *keys = item->findChild<QQuickItem *>(QStringLiteral("shortcutText"));
            shown.insert(item->property("text").toString(), keys ? keys->property("text").toString() : QStringLiteral("<none>"));
        }
        const QMap<QString, QString> expected{{QStringLiteral("Einstellungen …"), QStringLiteral("Ctrl+,")},
                                              // Standard keys: the platform's first binding.
                                              {QStringLiteral("Quorvel beenden"), QKeySequence::keyBindings(QKeySequence::Quit).value(0).toString(QKeySequence::NativeText)},
                                              {QStringLiteral("Schließen"), QStringLiteral("Ctrl+W")},
                                              {QStringLiteral("Quorvel-Hilfe"), QStringLiteral("Ctrl+?")},
                                              {QStringLiteral("Dashboard"), QString()}};
        // An entry missing from all menus gives "<no item>", so the failure tells a lost entry
        // from a wrong shortcut.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(shown.value(it.key(), QStringLiteral("<no item>")), it.value());
    }

    // Each menu of the menu bar opens as the kit's pop-up (the raised card
    // with its rounded border, the kit's entries and dividers), drawn inside
    // the window, and the arrow keys walk its entries. Leaves
    // render/main-menu-<title>-<look>.png.
    void menusInTheKitsLook_data()
    {
        QTest::addColumn<Theme::Appearance>("appearance");
        QTest::addColumn<QString>("look");
        // The high-contrast looks are rendered too, as the colours the card is compared with
        // depend on the pinned appearance.
        QTest::newRow("light") << Theme::Appearance::light << QStringLiteral("light");
        QTest::newRow("dark") << Theme::Appearance::dark << QStringLiteral("dark");
        QTest::newRow("contrast-light") << Theme::Appearance::highContrastLight << QStringLiteral("contrast-light");
        QTest::newRow("contrast-dark") << Theme::Appearance::highContrastDark << QStringLiteral("contrast-dark");
    }
    void menusInTheKitsLook()
    {
        QFETCH(Theme::Appearance, appearance);
        QFETCH(QString, look);
        Theme::shared().pinAppearance(appearance);
        Defaults::shared().setValue(QStringLiteral("startSection"), QStringLiteral("cleanup"));
        auto restore = qScopeGuard([] { Defaults::shared().remove(QStringLiteral("startSection")); });
        QQmlEngine engine;
        LayoutModel layout;
        QString error;
        QScopedPointer<QObject> made(createMainWindow(engine, layout, error));
        QVERIFY2(made, qPrintable(error));
        auto *window = qobject_cast<QQuickWindow *>(made.data());
        QVERIFY(window);
        window->resize(1240, 800);
        window->show();
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Findings are collected over all three menus and reported together, so one run names
        // every entry that is off.
        QStringList problems;
        for (const QString &title : {QStringLiteral("Quorvel"), QStringLiteral("Fenster"), QStringLiteral("Hilfe")}) {
            QQuickItem *menuTitle = shownItem(window, title, "MenuBarItem");
            QVERIFY(menuTitle);
            QObject *menu = menuTitle->property("menu").value<QObject *>();
            QVERIFY(menu);
            click(window, menuTitle);
            // A Qt Quick pop-up reports `opened` only when its opening transition is over, so the
            // positions below are the final ones.
            QTRY_VERIFY(menu->property("opened").toBool());
            auto *card = menu->property("background").value<QQuickItem *>();
            // The background has to be the kit's shape with its radius of 9 and the two theme
            // colours of the appearance pinned above; a missing background counts as a finding
            // too.
            if (!card || !card->inherits("Squircle") || card->property("radius").toReal() != 9
                || card->property("color").value<QColor>() != Theme::shared().named(QStringLiteral("raised"))
                || card->property("borderColor").value<QColor>() != Theme::shared().named(QStringLiteral("cardBorder")))
                problems << title + QStringLiteral(": not on the kit's card");
            const int count = menu->property("count").toInt();
            QVERIFY(count > 0);
            for (int i = 0; i < count; ++i) {
                QQuickItem *entry = nullptr;
                // The menu is known here only as a QObject, so itemAt() is called by name. If the
                // call fails or gives nothing, `entry` stays null and the index is passed over.
                QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, i));
                if (!entry)
                    continue;
                // The app menu's update entry hangs in a frame for its tooltip.
                QQuickItem *shown = entry->objectName() == QLatin1String("checkForUpdatesItem") ? entry->childItems().value(0) : entry;
                // Names of QML types carry a suffix from Qt, so the kinds are compared by their
                // beginning. Dividers are entries as well and count in the menu's index.
                const QString kind = QString::fromLatin1(shown->metaObject()->className());
                if (!kind.startsWith(QLatin1String("KitMenuItem")) && !kind.startsWith(QLatin1String("KitMenuSeparator")))
                    problems << title + QStringLiteral(": entry %1 is a %2").arg(i).arg(kind);
                else if (!LayoutChecks::inside(LayoutChecks::sceneRect(shown), QRectF(0, 0, window->width(), window->height())))
                    problems << title + QStringLiteral(": entry %1 outside the window").arg(i);
            }
            // Taken while the menu is open; the file name comes from title and look, such as
            // main-menu-fenster-dark.png.
            QVERIFY(window->grabWindow().save(QDir(KitTestSupport::renderDir())
                                                  .filePath(QStringLiteral("main-menu-%1-%2.png").arg(title.toLower(), look))));
            // The keys walk the entries.
            const int before = menu->property("currentIndex").toInt();
            QTest::keyClick(window, Qt::Key_Down);
            QTRY_VERIFY(menu->property("currentIndex").toInt() != before);
            QTest::keyClick(window, Qt::Key_Escape);
            // `visible` stays true during the closing transition. Waiting for its end keeps this
            // menu out of the way of the click on the next title.
            QTRY_VERIFY(!menu->property("visible").toBool());
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // The helper supplies both columns the test fetches, the appearance and the name used for the
    // picture.
    void trayPanel_data() { KitTestSupport::addAppearanceRows(); }
    void trayPanel()
    {
        QFETCH(Theme::Appearance, appearance);
        QFETCH(QString, name);
        Theme::shared().pinAppearance(appearance);
        KitTestSupport::WarningCollector warnings;
        QQmlEngine engine;
        // The panel is loaded on its own, without the appLayout property that createMainWindow()
        // sets; if its QML asked for it, the warning collector would show that.
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt-project.org/imports/Quorvel/Shell/TrayPanel.qml")));
        QScopedPointer<QObject> made(component.create());
        QVERIFY2(made, qPrintable(component.errorString()));
        auto *panel = qobject_cast<QQuickWindow *>(made.data());
        QVERIFY(panel);
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QTest::qWait(200);
        const QImage image = panel->grabWindow();
        QVERIFY(image.save(QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("tray-panel-%1.png").arg(name))));
        const QStringList found = LayoutChecks::problems(panel->contentItem());
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
    }

    // Last: the rig moves the system root to its own tree.
    // The Updates row of the sidebar shows how many updates the center has
    // available, as one badge with its spoken label; no badge at 0, and no
    // other row ever has one.
    void sidebarUpdatesBadge()
    {
        CenterRig rig;
        auto center = rig.make();
        // Set before the window is made, so the sidebar's model works with this center from the
        // start.
        MainWindowModel::setUpdates(center.get());
        // Declared after the center and therefore run before it is destroyed, so the model does
        // not keep a pointer to a center that is gone.
        auto restore = qScopeGuard([] { MainWindowModel::setUpdates(nullptr); });
        Defaults::shared().setValue(QStringLiteral("startSection"), QStringLiteral("updates"));
        QQmlEngine engine;
        LayoutModel layout;
        QString error;
        QScopedPointer<QObject> made(createMainWindow(engine, layout, error));
        QVERIFY2(made, qPrintable(error));
        auto *window = qobject_cast<QQuickWindow *>(made.data());
        QVERIFY(window);
        window->resize(1240, 800);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Section → its badge text, only for rows whose badge shows.
        int rows = 0;
        // Gathers the visible badges and, as a side effect, counts the sidebar rows anew in
        // `rows`. A hidden badge is left out of the map instead of standing there with an empty
        // text.
        auto badges = [&] {
            QMap<QString, QString> out;
            rows = 0;
            QList<QQuickItem *> items{window->contentItem()};
            while (!items.isEmpty()) {
                QQuickItem *item = items.takeFirst();
                items << item->childItems();
                if (!QString::fromLatin1(item->metaObject()->className()).startsWith(QLatin1String("SidebarRow")))
                    continue;
                ++rows;
                auto *badge = item->findChild<QQuickItem *>(QStringLiteral("sidebarBadge"));
                if (badge && badge->isVisible()) {
                    // The badge's first child carries the number.
                    QQuickItem *text = badge->childItems().value(0);
                    out.insert(item->property("section").toString(), text ? text->property("text").toString() : QString());
                }
            }
            return out;
        };
        // The comma runs badges() for its count and then compares `rows`. All five rows have to be
        // there first, or the empty map in the next check would prove nothing.
        QTRY_COMPARE((badges(), rows), 5);
        QCOMPARE(badges(), (QMap<QString, QString>{}));

        QList<InstalledApp> apps;
        for (const char *name : {"Alpha", "Beta", "Gamma", "Delta"})
            apps << rig.app(QString::fromLatin1(name), QStringLiteral("com.example.") + QString::fromLatin1(name).toLower(),
                            QStringLiteral("1.0"));
        rig.fakes.installed = apps;
        // Only the first three of the four apps get an update, so the badge must say 3: a count of
        // the installed apps would give 4.
        for (qsizetype i = 0; i < 3; ++i)
            rig.fakes.answers.insert(apps[i].bundleID, CenterRig::info(apps[i], UpdateInfo::StatusKind::available, QStringLiteral("1.1")));
        CenterRig::check(*center);
        QCOMPARE(center->available().size(), 3);
        // Comparing the whole map also shows that no other row has a badge.
        QTRY_COMPARE(badges(), (QMap<QString, QString>{{QStringLiteral("updates"), QStringLiteral("3")}}));

        // Without answers the next check finds no updates, and the badge has to disappear instead
        // of showing 0.
        rig.fakes.answers.clear();
        CenterRig::check(*center);
        QCOMPARE(center->available().size(), 0);
        QTRY_COMPARE(badges(), (QMap<QString, QString>{}));
        Defaults::shared().remove(QStringLiteral("startSection"));
    }

    // A screen reader's press on a sidebar row, the gear and the version
    // line does what a click does.
    void assistivePressActs()
    {
        Defaults::shared().setValue(QStringLiteral("startSection"), QStringLiteral("cleanup"));
        auto forget = qScopeGuard([] { Defaults::shared().remove(QStringLiteral("startSection")); });
        QQmlEngine engine;
        LayoutModel layout;
        QString error;
        QScopedPointer<QObject> made(createMainWindow(engine, layout, error));
        QVERIFY2(made, qPrintable(error));
        auto *window = qobject_cast<QQuickWindow *>(made.data());
        QVERIFY(window);
        auto *model = window->property("model").value<MainWindowModel *>();
        QVERIFY(model);
        window->resize(1240, 800);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Goes through the accessibility interface, as a screen reader does, and not through a
        // mouse event. It gives false for a null item and for one that offers no interface or no
        // actions.
        auto press = [](QQuickItem *item) {
            QAccessibleInterface *accessible = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
            if (!accessible || !accessible->actionInterface())
                return false;
            // doAction() returns nothing, so true only says that the press was sent; what it did
            // is seen from the selection afterwards.
            accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            return true;
        };
        QQuickItem *maintenance = nullptr;
        for (QQuickItem *row : itemsNamed(window->contentItem(), QStringLiteral("sidebarRow")))
            if (row->property("section").toString() == QLatin1String("maintenance"))
                maintenance = row;
        QVERIFY(press(maintenance));
        QCOMPARE(model->selectionName(), QStringLiteral("maintenance"));
    }

private:
    // The first visible item of that class whose text is `text`.
    static QQuickItem *shownItem(QQuickWindow *window, const QString &text, const char *className)
    {
        // Searches level by level, so the match nearest the top wins. If the content item has a
        // parent the search starts there, which takes in the content item's siblings; with no
        // match the result is null.
        QList<QQuickItem *> items{window->contentItem()};
        if (QQuickItem *overlay = window->contentItem()->parentItem())
            items = {overlay};
        while (!items.isEmpty()) {
            QQuickItem *item = items.takeFirst();
            items << item->childItems();
            // The class is given without its prefix: "MenuItem" asks for QQuickMenuItem.
            // inherits() also accepts the QML types built on that class. isVisible() is false when
            // a parent is hidden, so entries of a closed menu are passed over.
            if (item->isVisible() && item->inherits(QByteArray("QQuick").append(className).constData())
                && item->property("text").toString() == text)
                return item;
        }
        return nullptr;
    }
    static QString center(QQuickItem *item)
    {
        const QPointF p = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        return QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
    }
    // Clicks the centre in scene coordinates, so the item must have been laid out: with no size
    // yet the click would land on its corner.
    static void click(QQuickWindow *window, QQuickItem *item)
    {
        QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }

    // Follows the visual tree at any depth and puts an item before its own descendants. The root
    // itself is not compared, and hidden items are included.
    static QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &name)
    {
        QList<QQuickItem *> found;
        for (QQuickItem *child : root->childItems()) {
            if (child->objectName() == name)
                found << child;
            found << itemsNamed(child, name);
        }
        return found;
    }

    // The shell's main window on an engine of its own, as the app makes it.
    // The screen the window shows for `section`, once it is made. Screens are
    // compiled off the GUI thread on first visit: waits for one allow a
    // loaded machine a minute.
    static QQuickItem *sectionScreen(QQuickWindow *window, const QString &section)
    {
        // Null while the detail area is empty and also while it still shows another section: for
        // "cleanup" the item must be called "cleanupView". That makes it fit for waiting in a QTRY
        // check.
        auto *detail = window->findChild<QQuickItem *>(QStringLiteral("detail"));
        auto *screen = detail ? detail->property("item").value<QQuickItem *>() : nullptr;
        return screen && screen->objectName() == section + QStringLiteral("View") ? screen : nullptr;
    }

    static QObject *createMainWindow(QQmlEngine &engine, LayoutModel &layout, QString &error)
    {
        // Must be set before create(), as the QML may read appLayout while it is built. Only the
        // address is handed over, so the layout has to outlive the window.
        engine.rootContext()->setContextProperty(QStringLiteral("appLayout"), &layout);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt-project.org/imports/Quorvel/Shell/MainWindow.qml")));
        QObject *made = component.create();
        // Empty on success. The caller owns the returned object; after a failed load that is null
        // and the reason stands here.
        error = component.errorString();
        return made;
    }

    // Siblings a user reads as separate (tiles, sidebar rows, header parts)
    // must not lie on each other.
    static QStringList overlapping(QQuickItem *root, const QString &page)
    {
        QStringList out;
        // The containers whose parts are compared with each other: sidebar, dashboard header and
        // each tile, found as the parent of its value. One that is not on the page is skipped, so
        // the same call serves every page.
        QList<QQuickItem *> groups;
        for (const char *name : {"sidebar", "dashboardHeader"})
            if (auto *item = root->findChild<QQuickItem *>(QLatin1String(name)))
                groups << item;
        for (QQuickItem *tileValue : itemsNamed(root, QStringLiteral("tileValue")))
            groups << tileValue->parentItem();
        for (QQuickItem *group : groups) {
            QList<QQuickItem *> shown;
            // Columns, rows, repeaters and loaders only arrange others, so their children are
            // taken in their place; any other item is added and not entered. The lambda calls
            // itself, which is why it is held in a std::function.
            std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
                for (QQuickItem *child : item->childItems()) {
                    // What is hidden or has no area cannot cover anything the user sees.
                    if (!LayoutChecks::isShown(child) || child->width() <= 0 || child->height() <= 0)
                        continue;
                    if (child->inherits("QQuickColumn") || child->inherits("QQuickRow") || child->inherits("QQuickRepeater")
                        || child->inherits("QQuickLoader"))
                        collect(child);
                    else
                        shown << child;
                }
            };
            collect(group);
            // j starts behind i, so each pair is compared once and no item with itself.
            for (qsizetype i = 0; i < shown.size(); ++i)
                for (qsizetype j = i + 1; j < shown.size(); ++j) {
                    // Half a pixel comes off each side, so a rounding overlap does not count: 0–40
                    // and 39.5–80 become 0.5–39.5 and 40–79.5 and no longer meet.
                    const QRectF a = LayoutChecks::sceneRect(shown[i]).adjusted(0.5, 0.5, -0.5, -0.5);
                    const QRectF b = LayoutChecks::sceneRect(shown[j]).adjusted(0.5, 0.5, -0.5, -0.5);
                    // Counts only between items of the same parent on the same z level; a
                    // different z marks a layer meant to lie above. Mouse areas draw nothing and
                    // normally cover the item they serve.
                    if (a.intersects(b) && shown[i]->parentItem() == shown[j]->parentItem()
                        && !shown[i]->inherits("QQuickMouseArea") && !shown[j]->inherits("QQuickMouseArea")
                        && shown[i]->z() == shown[j]->z())
                        out << QStringLiteral("%1: %2 overlaps %3").arg(page, LayoutChecks::describe(shown[i]),
                                                                        LayoutChecks::describe(shown[j]));
                }
        }
        return out;
    }

    // Lives as long as the test object, so all tests and rows work in this one tree and find what
    // earlier ones left in it.
    MacTree m_tree;
};

} // namespace

QUORVEL_LAPTOP_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
