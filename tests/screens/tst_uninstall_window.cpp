// The uninstall section in the real main window, as a user meets it on a
// laptop (1440 × 900) and a desktop screen (1600 × 1000): each window mode,
// an application named "Adobe Creative Cloud Cleaner Tool", two copies of
// Spotify, the real library and leftover search on a Mac-like tree, every
// application chosen by keyboard alone and on the second visit of the
// section (its data already there). The two fixed sizes stay whatever the
// names: the list column gives way, then the rows. Asserts on the drawn
// items of window grabs (inside the window, visible, not cut, not on one
// another) and leaves the pictures in render/ to be looked at. Also the keys
// of the detail pane: typed into the search field they never act on the
// shown app.
#include "QuickItems.h"
#include "MainWindowShown.h"
#include "ui-kit/KitTestSupport.h"
#include "ui-kit/LayoutChecks.h"
#include "AppDetailFlows.h"
#include "AppDetailViewModel.h"
#include "AppLibrary.h"
#include "DashboardModel.h"
#include "Defaults.h"
#include "DialogRequest.h"
#include "Kit.h"
#include "KeyboardUse.h"
#include "LayoutModel.h"
#include "MacTree.h"
#include "MainWindowModel.h"
#include "Paths.h"
#include "Preferences.h"
#include "Remover.h"
#include "SavingsCenter.h"
#include "Theme.h"
#include "Tooltip.h"
#include "Typography.h"
#include "UninstallViewModel.h"
#include "WindowSizing.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tst_uninstall_window {

// At 33 characters it is over the 30 below which a cut name counts as a problem. By name it also
// sorts before the other applications, so the tests reach it with one Down.
const QString longName = QStringLiteral("Adobe Creative Cloud Cleaner Tool");

// Walks the visual tree depth first and returns matches in that order, the root included. Hidden
// items are returned too, so a caller that cares about what is on screen has to ask
// LayoutChecks::isShown itself. The root is dereferenced at once and must not be null.
QList<QQuickItem *> allNamed(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> out;
    if (root->objectName() == name)
        out << root;
    for (QQuickItem *child : root->childItems())
        out << allNamed(child, name);
    return out;
}

// Starts at 0,0 because scene coordinates begin at the window's content corner; the rectangle can
// be compared directly with what LayoutChecks::sceneRect returns.
QRectF windowRect(QQuickWindow *window) { return QRectF(0, 0, window->width(), window->height()); }

// A drawn item the user must see whole: shown, of some size, inside the window.
QString notWhole(QQuickWindow *window, QQuickItem *item, const QString &what)
{
    // The null check comes first since the later ones dereference the item, which lets callers
    // pass the result of a lookup unchecked. The first failure is the one reported, and an empty
    // string means the item is whole.
    if (!item)
        return what + QStringLiteral(": missing");
    if (!LayoutChecks::isShown(item) || item->width() <= 0 || item->height() <= 0)
        return what + QStringLiteral(": not shown");
    // Mapped to the scene, so the offsets of parent items count. An item at x 1400 and 100 wide
    // ends at 1500 and is reported in a window 1440 wide, even if it fits its own parent.
    const QRectF r = LayoutChecks::sceneRect(item);
    if (!LayoutChecks::inside(r, windowRect(window)))
        return what + QStringLiteral(": at %1,%2 %3×%4 outside the window %5×%6")
                          .arg(r.x())
                          .arg(r.y())
                          .arg(r.width())
                          .arg(r.height())
                          .arg(window->width())
                          .arg(window->height());
    return {};
}

} // namespace tst_uninstall_window

using namespace tst_uninstall_window;

// Drives the real window over files made for each test. A test calls buildMac, then showMain, then
// waits for the screen and the scan before it touches anything; cleanup undoes the shared
// settings. Layout problems are mostly gathered as text and checked at the end, so one run names
// them for several applications together.
class TestUninstallWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<MacTree> m_tree;
    // Owned here while AppDetailFlows::shared() holds a bare pointer to it, which is why cleanup
    // clears that pointer before it frees the library. Declared after the tree, so it also goes
    // before the tree when the class is destroyed.
    std::unique_ptr<AppLibrary> m_library;
    // Lives as long as the test class and is shared by the windows of each row; cleanup sets its
    // widths back.
    LayoutModel m_layout;

    // Takes a path as the Mac would name it, without the tree's root. The content is filler, since
    // just the place and the size of the file matter here.
    void put(const QString &macPath, int bytes)
    {
        m_tree->writeFile(macPath, QByteArray(bytes, 'x'));
    }

    // Applications with what they leave in the home folder; the real scanner
    // and the real leftover search read them.
    void buildMac()
    {
        // Replaces the tree with a new one, so no file of an earlier row can turn up in the scan.
        m_tree = std::make_unique<MacTree>();
        QVERIFY(m_tree->isValid());
        m_tree->activate();
        // Answers yes for each path, so the leftovers do not depend on the rights of the user who
        // runs the tests. The check is static and would outlast the test; cleanup puts an empty
        // one back.
        Leftover::setWritableCheck([](const QString &) { return true; });
        // Cuts the tree's root off the home folder, because makeApp and writeFile expect paths
        // inside the tree. With the root /tmp/t and the home /tmp/t/Users/me this leaves
        // /Users/me.
        const QString home = m_tree->home().mid(m_tree->root().size());
        struct Made
        {
            QString path, name, id;
        };
        // The tests count on these five entries: the scan must find 5 and the keyboard loop makes
        // 5 steps. Both Spotify entries share name and identifier and differ in their folder
        // alone. Sorted by name the order is the Adobe tool, Rectangle, Slack, then the two copies
        // of Spotify.
        const QList<Made> made{
            {QStringLiteral("/Applications/%1.app").arg(longName), longName, QStringLiteral("com.adobe.acc.AdobeCreativeCloudCleanerTool")},
            {QStringLiteral("/Applications/Spotify.app"), QStringLiteral("Spotify"), QStringLiteral("com.spotify.client")},
            {home + QStringLiteral("/Applications/Spotify.app"), QStringLiteral("Spotify"), QStringLiteral("com.spotify.client")},
            {QStringLiteral("/Applications/Rectangle.app"), QStringLiteral("Rectangle"), QStringLiteral("com.knollsoft.Rectangle")},
            {QStringLiteral("/Applications/Slack.app"), QStringLiteral("Slack"), QStringLiteral("com.tinyspeck.slackmacgap")},
        };
        for (const Made &m : made) {
            m_tree->makeApp(m.path, m.id, QStringLiteral("1.2.40"));
            // One file in the bundle and three in the home folder per application, 307200 bytes in
            // the bundle and 98304, 400 and 262144 outside. The state file is filed under the
            // name, the other two under the identifier, so both ways of matching are present. The
            // second Spotify writes the same three home files again.
            put(m.path + QStringLiteral("/Contents/Resources/payload.bin"), 300 * 1024);
            put(home + QStringLiteral("/Library/Application Support/%1/state.db").arg(m.name), 96 * 1024);
            put(home + QStringLiteral("/Library/Preferences/%1.plist").arg(m.id), 400);
            put(home + QStringLiteral("/Library/Caches/%1/Cache.noindex/blob").arg(m.id), 256 * 1024);
        }
        // These two carry the application's name as the start of a longer file name. The Slack
        // report has 27 characters and so must fit uncut; the installer log has 47 and may be cut
        // once the list column is at its minimum.
        put(home + QStringLiteral("/Library/Logs/DiagnosticReports/Slack-2026-05-01-101010.ips"), 40 * 1024);
        put(home + QStringLiteral("/Library/Logs/%1 Installer.log").arg(longName), 4000);
        // Made after the files are in place and handed to the shared flows, which the window's
        // models use. It has to stay alive until cleanup takes it back from there.
        m_library = std::make_unique<AppLibrary>();
        AppDetailFlows::shared().setLibrary(m_library.get());
    }

    using Shown = MainWindowShown::Shown;

    // Passes the shared layout model on and leaves the rest to MainWindowShown. The callers check
    // the pointer before use, and since it is a local of the test the window is gone before
    // cleanup runs.
    std::unique_ptr<Shown> showMain(WindowMode mode, const QString &start, const QString &screen = QStringLiteral("laptop"))
    {
        return MainWindowShown::show(m_layout, mode, start, screen);
    }
    static bool drawn(Shown &s) { return MainWindowShown::drawn(s); }
    static bool settled(Shown &s) { return MainWindowShown::settled(s); }

    // Null while another section is shown. The tests use that both ways: they wait for the item to
    // appear and, between two visits, for it to disappear.
    static QQuickItem *screenOf(Shown &s) { return itemNamed(s.window->contentItem(), QStringLiteral("uninstallView")); }

    // Looks the pane up afresh on each call, because the item can be missing before an application
    // is chosen. It gives null then, so waiting code tests the pointer before it asks for the
    // phase.
    static AppDetailViewModel *paneModel(Shown &s)
    {
        QQuickItem *pane = itemNamed(s.window->contentItem(), QStringLiteral("appDetail"));
        return pane ? pane->property("model").value<AppDetailViewModel *>() : nullptr;
    }

    // Tab from wherever the focus is until the list has it, as a user does.
    static bool tabToList(Shown &s)
    {
        // Looks before each press, so a list that already has the focus gets no Tab and keeps it.
        // The limit of 40 ends the search when the focus goes round without reaching the list, and
        // a missing list gives false without a key being sent.
        QQuickItem *list = itemNamed(s.window->contentItem(), QStringLiteral("appList"));
        for (int i = 0; i < 40 && list; ++i) {
            if (list->hasActiveFocus())
                return true;
            QTest::keyClick(s.window, Qt::Key_Tab);
        }
        // The loop ends right after the fortieth Tab without looking again, so the focus is tested
        // once more here.
        return list && list->hasActiveFocus();
    }

    void picture(Shown &s, const QString &name)
    {
        // Waits for a drawn frame first, as the grab should show the state just reached. A second
        // picture with the same name replaces the first, so callers put the data row into the
        // name.
        QVERIFY(drawn(s));
        const QImage image = s.window->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("uninstall-window-%1.png").arg(name))));
    }

    // What a user must see of the shown application's pane.
    QStringList paneProblems(Shown &s)
    {
        // Two kinds of check in one list: the named parts must be present and whole in the window,
        // then the general layout rules run over the whole content. The first is needed because a
        // missing item would leave nothing for a general rule to complain about.
        QStringList out;
        QQuickItem *content = s.window->contentItem();
        for (const char *name : {"appDetail", "appName", "revealAppButton", "removeButton", "selectionLine"}) {
            const QString problem = notWhole(s.window, itemNamed(content, QLatin1String(name)), QLatin1String(name));
            if (!problem.isEmpty())
                out << problem;
        }
        out << LayoutChecks::problems(content);
        return out;
    }

private slots:
    // Runs once before the first window. The look, the keyboard tracking and the dashboard's
    // switch belong to the whole process, and cleanup leaves them as set here.
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        QuorvelLook::apply();
        KeyboardUse::shared().start();
        DashboardModel::shared().setStartsWork(false);
    }

    // Qt Test calls this after each data row, also when a check has ended the row early, so the
    // resets belong here and not at the end of a test. The order matters: the flows let go of the
    // library, the library is freed, and the tree it read from goes last.
    void cleanup()
    {
        AppDetailFlows::shared().setFinder({});
        AppDetailFlows::shared().setLibrary(nullptr);
        m_library.reset();
        Leftover::setWritableCheck({});
        // Two tests switch asksBeforeUninstall off; left behind, it would let a later removal
        // start without a question. Removing the key brings back the default instead of writing a
        // value that merely looks like it.
        for (const char *key : {"windowMode", "startSection", "asksBeforeUninstall", "showsDashboard"})
            Defaults::shared().remove(QLatin1String(key));
        m_tree.reset();
        // Density and appearance are shared by the process too; nullopt lifts the pin a test has
        // set, so the next one starts from an unpinned theme.
        KitEnvironment::shared().setDensity(Density::regular);
        Theme::shared().pinAppearance(std::nullopt);
        // The window of one row may have moved these widths, and the next row would open with them
        // since the layout model is the same object.
        m_layout.setListWidth(330);
        m_layout.setDetailWidth(640);
    }

    // Every application, chosen with the arrow keys on the second visit of
    // the section, shows its whole pane inside the window in every mode, on
    // either screen; the fixed sizes stay while the list gives way.
    void everyPaneFitsTheWindow_data()
    {
        QTest::addColumn<WindowMode>("mode");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<Theme::Appearance>("appearance");
        QTest::addColumn<QString>("name");
        // Comfortable and compact give 2 screens × 4 looks, 8 rows each; dynamic gives 2 × 2, so
        // 20 rows in all.
        for (const auto &[mode, modeName] : {std::pair{WindowMode::comfortable, "comfortable"},
                                             std::pair{WindowMode::compact, "compact"},
                                             std::pair{WindowMode::dynamic, "dynamic"}}) {
            for (const char *screen : {"laptop", "desktop"}) {
                for (const auto &[look, lookName] : {std::pair{Theme::Appearance::light, "light"},
                                                     std::pair{Theme::Appearance::dark, "dark"},
                                                     std::pair{Theme::Appearance::highContrastLight, "contrast-light"},
                                                     std::pair{Theme::Appearance::highContrastDark, "contrast-dark"}}) {
                    // The dynamic size follows the content: light and dark show it.
                    if (mode == WindowMode::dynamic && look != Theme::Appearance::light && look != Theme::Appearance::dark)
                        continue;
                    // Serves as the row's tag and as the picture's file name, for example
                    // dynamic-laptop-dark, so it must be unique among the rows or one picture
                    // would replace another.
                    const QString name = QStringLiteral("%1-%2-%3").arg(QLatin1String(modeName), QLatin1String(screen),
                                                                        QLatin1String(lookName));
                    QTest::newRow(qPrintable(name)) << mode << QString::fromLatin1(screen) << look << name;
                }
            }
        }
    }
    // Opens the section twice, then steps through the list with Down. After each step it waits for
    // the pane to follow, the leftover search to end and the layout to settle, and only then
    // measures.
    void everyPaneFitsTheWindow()
    {
        QFETCH(WindowMode, mode);
        QFETCH(QString, screen);
        QFETCH(Theme::Appearance, appearance);
        QFETCH(QString, name);
        Theme::shared().pinAppearance(appearance);
        buildMac();
        // Created before the window so that messages from loading its QML are caught as well; the
        // list is checked at the very end.
        KitTestSupport::WarningCollector warnings;
        auto s = showMain(mode, QStringLiteral("uninstall"), screen);
        QVERIFY(s);
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(*s), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(m_library->hasScanned(), 60000);
        // Both copies of Spotify must be counted although they share an identifier: merged by
        // identifier there would be 4.
        QCOMPARE(m_library->apps().size(), 5);
        // The dynamic mode sizes the window by its content, so there is no size to hold it to. For
        // the other two the expected size is worked out from the screen the window really stands
        // on.
        const bool fixed = mode != WindowMode::dynamic;
        const QSize size = MainWindowShown::fixedSize(mode, s->window->screen());
        QTRY_VERIFY(settled(*s));
        if (fixed)
            QCOMPARE(s->window->size(), size);
        // The second visit: the screen is made while its data is there.
        s->model->select(QStringLiteral("cleanup"));
        // The old screen has to be gone before the section is chosen again. Otherwise the next
        // wait would be met by the first visit's item, and the second visit would not be tested.
        QTRY_VERIFY_WITH_TIMEOUT(!screenOf(*s), 60000);
        s->model->select(QStringLiteral("uninstall"));
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(*s), 60000);
        auto *vm = screenOf(*s)->property("model").value<UninstallViewModel *>();
        QVERIFY(vm);
        // Compared at once, without a wait: on the second visit the library has its data, and the
        // new model must show it from the start.
        QCOMPARE(vm->count(), 5);

        QVERIFY(tabToList(*s));
        QStringList problems;
        QQuickItem *listPane = itemNamed(s->window->contentItem(), QStringLiteral("appListPane"));
        QVERIFY(listPane);
        // The first Down lands on the first row, so five presses visit the five applications in
        // turn.
        for (int row = 0; row < 5; ++row) {
            QTest::keyClick(s->window, Qt::Key_Down);
            const QString url = vm->selection();
            QVERIFY(!url.isEmpty());
            // The selection changes first and the pane follows. Waiting for the matching URL keeps
            // the next line from accepting the ready phase of the application shown before.
            QTRY_VERIFY(paneModel(*s) && paneModel(*s)->appURL() == url);
            QTRY_COMPARE_WITH_TIMEOUT(paneModel(*s)->phase(), AppDetailViewModel::Phase::ready, 60000);
            QTRY_VERIFY(settled(*s));
            QVERIFY(drawn(*s));
            // Prefix of each message, Slack for a path ending in /Slack.app. The two copies of
            // Spotify get the same prefix.
            const QString app = QFileInfo(url).completeBaseName();
            // A fixed size stays whatever the application.
            if (fixed && s->window->size() != size)
                problems << app + QStringLiteral(": the window is %1×%2, not %3×%4")
                                      .arg(s->window->width())
                                      .arg(s->window->height())
                                      .arg(size.width())
                                      .arg(size.height());
            for (const QString &p : paneProblems(*s))
                problems << app + QStringLiteral(": ") + p;
            // Overlaps are looked for in the whole window, list included, because a pane that
            // grows could push over its neighbour without leaving the window.
            for (const QString &p : LayoutChecks::overlaps(s->window->contentItem()))
                problems << app + QStringLiteral(": ") + p;
            // The rows use the room they have: a short name is never cut,
            // and no name is cut while the list column could still give way.
            const bool listAtItsLeast = listPane->width() <= UninstallViewModel::listMinimumWidth() + 0.5;
            for (QQuickItem *text : allNamed(s->window->contentItem(), QStringLiteral("leftoverName"))) {
                const QString shownName = text->property("text").toString();
                if (!text->property("truncated").toBool())
                    continue;
                // Two separate rules, and one name can break both. A 20-character name cut beside
                // a wide list gives two messages; a 33-character name cut beside a list at its
                // minimum gives none.
                if (shownName.size() <= 30)
                    problems << app + QStringLiteral(": \"") + shownName + QStringLiteral("\" is cut to ")
                                    + QString::number(text->width());
                if (!listAtItsLeast)
                    problems << app + QStringLiteral(": \"") + shownName + QStringLiteral("\" is cut beside a list of ")
                                    + QString::number(listPane->width());
            }
            // Each row tells its whole path; the column titles are upper
            // case by the language's rule, in caption2 bold.
            for (QQuickItem *texts : allNamed(s->window->contentItem(), QStringLiteral("leftoverTexts"))) {
                // The false asks for an existing attached object without creating one. A row whose
                // QML sets no tooltip therefore gives null and is reported, instead of getting an
                // empty tooltip from the test itself.
                auto *tip = qobject_cast<TooltipAttached *>(qmlAttachedPropertiesObject<Tooltip>(texts, false));
                const QString shownName = itemNamed(texts, QStringLiteral("leftoverName"))->property("text").toString();
                if (!tip || !tip->text().startsWith(QLatin1Char('/')) || !tip->text().endsWith(shownName))
                    problems << app + QStringLiteral(": no full path for ") + shownName;
            }
            // A name the list cuts tells itself whole.
            for (QQuickItem *text : allNamed(listPane, QStringLiteral("appName"))) {
                // Looks in the list pane alone, and an uncut name needs no tooltip. A cut one must
                // repeat its full text exactly.
                auto *tip = qobject_cast<TooltipAttached *>(qmlAttachedPropertiesObject<Tooltip>(text, false));
                if (text->property("truncated").toBool() && (!tip || tip->text() != text->property("text").toString()))
                    problems << app + QStringLiteral(": the cut name ") + text->property("text").toString() + QStringLiteral(" has no tooltip");
            }
            // Hidden titles are skipped, so the list holds what this width really shows. The
            // checks below look at its end: two last entries when the size has its own column, one
            // otherwise. With no title shown, value(-1) yields an empty string and the comparison
            // fails in an orderly way.
            QStringList titles;
            for (QQuickItem *title : allNamed(s->window->contentItem(), QStringLiteral("leftoverColumnTitle"))) {
                if (!LayoutChecks::isShown(title))
                    continue;
                // Reads the text itself, so the upper case has to be in the string and not come
                // from a font setting. That is where the language's rule shows: the ß of Größe
                // becomes SS, giving GRÖSSE.
                titles << title->property("text").toString();
                const QFont font = title->property("font").value<QFont>();
                if (font.bold() != true || font.pixelSize() != PelkamFont::font(PelkamFont::TextStyle::caption2, true).pixelSize())
                    problems << app + QStringLiteral(": column title not in caption2 bold");
            }
            // Side by side "STATUS", "GRÖSSE"; in a narrow pane the size
            // stands below the badge, under "STATUS" alone.
            if (titles.contains(QStringLiteral("GRÖSSE")))
                QCOMPARE(titles.mid(titles.size() - 2), (QStringList{"STATUS", "GRÖSSE"}));
            else
                QCOMPARE(titles.value(titles.size() - 1), QStringLiteral("STATUS"));
            // One picture per row is enough, and the longest name is the hardest case for the
            // layout.
            if (url.contains(longName))
                picture(*s, name);
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        // The two copies of Spotify tell their folders.
        QStringList spotify;
        // The name and the version line of a list row share a parent, so the version is looked up
        // from there. Both copies have the name Spotify and version 1.2.40; their second lines can
        // differ only by something else, which is the folder.
        QQuickItem *list = itemNamed(s->window->contentItem(), QStringLiteral("appList"));
        for (QQuickItem *text : allNamed(list, QStringLiteral("appName"))) {
            QQuickItem *version = itemNamed(text->parentItem(), QStringLiteral("appVersion"));
            if (version && text->property("text").toString() == QLatin1String("Spotify"))
                spotify << version->property("text").toString();
        }
        QCOMPARE(spotify.size(), 2);
        QVERIFY2(spotify.first() != spotify.last(), qPrintable(spotify.join(QLatin1String(" | "))));
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
    }

    // The sort menu is the kit's pop-up with the current order ticked, by
    // mouse and by keyboard alone: the focused button opens it on Space or
    // Down with the current order highlighted, the arrows move, Return
    // picks, and the tick follows. Leaves render/uninstall-sortmenu-<look>.png.
    void sortMenuTicksTheOrder_data()
    {
        QTest::addColumn<Theme::Appearance>("appearance");
        QTest::addColumn<QString>("look");
        QTest::newRow("light") << Theme::Appearance::light << QStringLiteral("light");
        QTest::newRow("dark") << Theme::Appearance::dark << QStringLiteral("dark");
        QTest::newRow("contrast-light") << Theme::Appearance::highContrastLight << QStringLiteral("contrast-light");
        QTest::newRow("contrast-dark") << Theme::Appearance::highContrastDark << QStringLiteral("contrast-dark");
    }
    void sortMenuTicksTheOrder()
    {
        QFETCH(Theme::Appearance, appearance);
        QFETCH(QString, look);
        Theme::shared().pinAppearance(appearance);
        buildMac();
        // Stored before the window is made, so the screen starts with this order and the tick has
        // to come from the saved setting.
        Defaults::shared().setValue(QStringLiteral("uninstallSortOrder"), QStringLiteral("size"));
        // This key is not among those cleanup removes. The guard takes it away even when a check
        // ends the test early; a leftover order would change which row the first Down reaches in
        // other tests.
        auto restore = qScopeGuard([] { Defaults::shared().remove(QStringLiteral("uninstallSortOrder")); });
        auto s = showMain(WindowMode::compact, QStringLiteral("uninstall"));
        QVERIFY(s);
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(*s), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(m_library->hasScanned(), 60000);
        QTRY_VERIFY(settled(*s));
        QCOMPARE(s->window->size(), MainWindowShown::fixedSize(WindowMode::compact, s->window->screen()));
        auto *vm = screenOf(*s)->property("model").value<UninstallViewModel *>();
        QQuickItem *button = itemNamed(s->window->contentItem(), QStringLiteral("sortPicker"));
        QVERIFY(button);
        // A pop-up is an object and not a visual item, so the walk over child items that itemNamed
        // does would miss it; findChild follows the object tree instead.
        auto *menu = button->findChild<QObject *>(QStringLiteral("sortMenu"));
        QVERIFY(menu);
        // What the open menu shows, in order, "✓ " before the ticked entry.
        auto shown = [&] {
            // Reads the menu's entries through its itemAt method by index. An entry counts as
            // ticked when its indicator is really shown, since an unticked entry may have one that
            // is hidden.
            QStringList out;
            for (int i = 0; i < menu->property("count").toInt(); ++i) {
                QQuickItem *item = nullptr;
                QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, i));
                auto *tick = item ? item->property("indicator").value<QQuickItem *>() : nullptr;
                out << (tick && LayoutChecks::isShown(tick) ? QStringLiteral("✓ ") : QString()) + item->property("text").toString();
            }
            return out;
        };

        QVERIFY(drawn(*s));
        QTest::mouseClick(s->window, Qt::LeftButton, {}, button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        // The property opened turns true when the opening animation is over, so the positions
        // measured below are final. The waits for closing use visible, which turns false once the
        // closing animation is done.
        QTRY_VERIFY(menu->property("opened").toBool());
        QCOMPARE(shown(), (QStringList{"Name", "✓ Größe", "Zuletzt benutzt"}));
        // On the kit's card, inside the window, below the button.
        auto *card = menu->property("background").value<QQuickItem *>();
        QVERIFY(card && card->inherits("Squircle"));
        QCOMPARE(card->property("radius").toReal(), 9.0);
        QCOMPARE(card->property("color").value<QColor>(), Theme::shared().named(QStringLiteral("raised")));
        QVERIFY(drawn(*s));
        const QRectF cardRect = LayoutChecks::sceneRect(card);
        QVERIFY(LayoutChecks::inside(cardRect, QRectF(0, 0, s->window->width(), s->window->height())));
        // Scene y grows downward: a button ending at 80 allows a card that starts at 80 or lower.
        QVERIFY(cardRect.top() >= LayoutChecks::sceneRect(button).bottom());
        QVERIFY(s->window->grabWindow().save(
            QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("uninstall-sortmenu-%1.png").arg(look))));
        // Picking the current order again keeps it and its tick.
        QQuickItem *current = nullptr;
        // Index 1 is Größe, the order already in force. Choosing it must close the menu without
        // switching the order off or moving on to another.
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, current), Q_ARG(int, 1));
        QTest::mouseClick(s->window, Qt::LeftButton, {}, current->mapToScene(QPointF(current->width() / 2, current->height() / 2)).toPoint());
        QTRY_VERIFY(!menu->property("visible").toBool());
        QCOMPARE(vm->sortOrder(), UninstallViewModel::SortOrder::size);

        // Keyboard alone.
        button->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(s->window, Qt::Key_Space);
        QTRY_VERIFY(menu->property("opened").toBool());
        QCOMPARE(shown(), (QStringList{"Name", "✓ Größe", "Zuletzt benutzt"}));
        // The highlight must start on the current order for the next keys to mean what they
        // should. From 1, Down goes to 2 and Return picks Zuletzt benutzt; from 0 the same keys
        // would pick Größe.
        QCOMPARE(menu->property("currentIndex").toInt(), 1);
        QTest::keyClick(s->window, Qt::Key_Down);
        QTest::keyClick(s->window, Qt::Key_Return);
        QTRY_VERIFY(!menu->property("visible").toBool());
        QCOMPARE(vm->sortOrder(), UninstallViewModel::SortOrder::lastUsed);
        // No focus call before this key: closing the menu has to hand the focus back to the
        // button, otherwise Down would not open it again.
        QTest::keyClick(s->window, Qt::Key_Down);
        QTRY_VERIFY(menu->property("opened").toBool());
        QCOMPARE(shown(), (QStringList{"Name", "Größe", "✓ Zuletzt benutzt"}));
        QCOMPARE(menu->property("currentIndex").toInt(), 2);
        // From index 2 two steps up reach 0, which is Name.
        QTest::keyClick(s->window, Qt::Key_Up);
        QTest::keyClick(s->window, Qt::Key_Up);
        QTest::keyClick(s->window, Qt::Key_Return);
        QTRY_VERIFY(!menu->property("visible").toBool());
        QCOMPARE(vm->sortOrder(), UninstallViewModel::SortOrder::name);
        QCOMPARE(button->property("text").toString(), QStringLiteral("Name"));
    }

    // The finish bar after a removal into the Trash: both buttons inside
    // the window and both its lines whole, in every mode.
    void finishBarWhole_data()
    {
        QTest::addColumn<WindowMode>("mode");
        QTest::newRow("comfortable") << WindowMode::comfortable;
        QTest::newRow("compact") << WindowMode::compact;
        QTest::newRow("dynamic") << WindowMode::dynamic;
    }
    void finishBarWhole()
    {
        QFETCH(WindowMode, mode);
        Theme::shared().pinAppearance(Theme::Appearance::light);
        buildMac();
        // With the question off, removeClicked starts the removal directly and no dialog has to be
        // answered.
        Defaults::shared().setValue(QStringLiteral("asksBeforeUninstall"), false);
        auto s = showMain(mode, QStringLiteral("uninstall"));
        QVERIFY(s);
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(*s), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(m_library->hasScanned(), 60000);
        QVERIFY(tabToList(*s));
        QTest::keyClick(s->window, Qt::Key_Down); // the long name
        QTRY_VERIFY(paneModel(*s) && paneModel(*s)->phase() == AppDetailViewModel::Phase::ready);
        // Calls the model instead of clicking, because this test is about the bar that follows and
        // not the button. The removal itself is the real one on the files of the tree, hence the
        // long wait for the finished phase.
        paneModel(*s)->removeClicked();
        QTRY_COMPARE_WITH_TIMEOUT(paneModel(*s)->phase(), AppDetailViewModel::Phase::finished, 60000);
        QTRY_VERIFY(settled(*s));
        QVERIFY(drawn(*s));
        QStringList problems;
        QQuickItem *content = s->window->contentItem();
        for (const char *name : {"finishTitle", "finishHint", "undoButton", "finishButton", "successBox"}) {
            const QString problem = notWhole(s->window, itemNamed(content, QLatin1String(name)), QLatin1String(name));
            if (!problem.isEmpty())
                problems << problem;
        }
        QQuickItem *hint = itemNamed(content, QStringLiteral("finishHint"));
        // The wording is compared before the cut is looked at, so the check for truncation applies
        // to the full sentence and not to a shorter text that would fit anyway.
        QCOMPARE(hint->property("text").toString(), QStringLiteral("Zufrieden? Dann „Abschließen“. Sonst lässt sich alles zurücklegen."));
        if (hint->property("truncated").toBool())
            problems << QStringLiteral("the finish bar's second line is cut");
        QQuickItem *title = itemNamed(content, QStringLiteral("finishTitle"));
        QCOMPARE(title->property("text").toString(), QStringLiteral("Deinstalliert – im Papierkorb"));
        if (title->property("truncated").toBool())
            problems << QStringLiteral("the finish bar's first line is cut");
        problems << LayoutChecks::problems(content);
        picture(*s, QStringLiteral("finished-") + QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // Keys typed into "Apps durchsuchen" stay in the field: Ctrl+Backspace
    // deletes a word there and never removes the shown app (asking is off),
    // Return there never closes the case. With the focus in the pane they do.
    void searchFieldKeysStayInTheField()
    {
        Theme::shared().pinAppearance(Theme::Appearance::light);
        buildMac();
        Defaults::shared().setValue(QStringLiteral("asksBeforeUninstall"), false);
        auto s = showMain(WindowMode::comfortable, QStringLiteral("uninstall"));
        QVERIFY(s);
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(*s), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(m_library->hasScanned(), 60000);
        auto *vm = screenOf(*s)->property("model").value<UninstallViewModel *>();
        QVERIFY(tabToList(*s));
        QTest::keyClick(s->window, Qt::Key_Down);
        QTest::keyClick(s->window, Qt::Key_Down); // Rectangle
        // Turns the Mac path into the real one inside the tree, the form in which the selection is
        // given. It also confirms that two Downs reached Rectangle.
        const QString bundle = m_tree->path(QStringLiteral("/Applications/Rectangle.app"));
        QCOMPARE(vm->selection(), bundle);
        QTRY_VERIFY(paneModel(*s) && paneModel(*s)->phase() == AppDetailViewModel::Phase::ready);
        AppDetailViewModel *pane = paneModel(*s);
        QQuickItem *paneItem = itemNamed(s->window->contentItem(), QStringLiteral("appDetail"));

        auto *input = s->window->findChild<QQuickItem *>(QStringLiteral("searchInput"));
        QVERIFY(input);
        input->forceActiveFocus(Qt::MouseFocusReason);
        QVERIFY(input->hasActiveFocus());
        // Sent as plain text with key code 0, which leaves the letters independent of a keyboard
        // layout; the field takes the text and no shortcut can match a letter.
        for (const QChar c : QStringLiteral("Rect tool")) {
            QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QKeyEvent up(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(s->window, &down);
            QCoreApplication::sendEvent(s->window, &up);
        }
        QTest::keyClick(s->window, Qt::Key_Backspace, Qt::ControlModifier);
        QCOMPARE(pane->phase(), AppDetailViewModel::Phase::ready);
        QVERIFY(QFileInfo::exists(bundle));
        // The word before the cursor goes and the space stays, so "Rect tool" becomes "Rect ".
        // This proves that the field handled the key, beyond the application merely still being
        // there.
        QCOMPARE(input->property("text").toString(), QStringLiteral("Rect "));
        QTest::keyClick(s->window, Qt::Key_Return);
        QCOMPARE(pane->phase(), AppDetailViewModel::Phase::ready);
        QVERIFY(!pane->dialog()->request());
        // "Rect " has five characters, so five presses empty the field and lift the filter before
        // the second half begins.
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(s->window, Qt::Key_Backspace);
        QCOMPARE(vm->searchText(), QString());

        // Tab into the pane: there the key removes, at once as set.
        for (int i = 0; i < 40 && !(s->window->activeFocusItem() && paneItem->isAncestorOf(s->window->activeFocusItem())); ++i)
            QTest::keyClick(s->window, Qt::Key_Tab);
        // The loop also ends after 40 Tabs without success, so the place of the focus is confirmed
        // before a key that removes files is sent.
        QVERIFY(paneItem->isAncestorOf(s->window->activeFocusItem()));
        QTest::keyClick(s->window, Qt::Key_Backspace, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(pane->phase(), AppDetailViewModel::Phase::finished, 60000);
        QVERIFY(!QFileInfo::exists(bundle));
        QVERIFY(QFileInfo::exists(Remover::logURL(*pane->app())));

        // Return in the search field leaves the result, its log and its undo.
        input->forceActiveFocus(Qt::MouseFocusReason);
        // Return and the keypad's Enter are different key codes, and both have to leave the
        // finished case open.
        QTest::keyClick(s->window, Qt::Key_Return);
        QTest::keyClick(s->window, Qt::Key_Enter);
        QCOMPARE(pane->phase(), AppDetailViewModel::Phase::finished);
        QVERIFY(pane->canRestore());
        QVERIFY(QFileInfo::exists(Remover::logURL(*pane->app())));

        // A click into the pane, then Return closes the case.
        const QPointF inPane = paneItem->mapToScene(QPointF(paneItem->width() / 2, 40));
        QTest::mouseClick(s->window, Qt::LeftButton, {}, inPane.toPoint());
        QTRY_VERIFY(paneItem->hasActiveFocus() || paneItem->isAncestorOf(s->window->activeFocusItem()));
        // A copy taken while the case is open: closing it may empty the pane's application, and
        // the log's path is still needed for the last check.
        const InstalledApp app = *pane->app();
        QTest::keyClick(s->window, Qt::Key_Return);
        QTRY_COMPARE(vm->displayedURL(), QString());
        QVERIFY(!QFileInfo::exists(Remover::logURL(app)));
    }

    // The dashboard's savings card at every size: its legend, the button
    // "Einzelheiten" and the chart's axis lie inside the card and the window.
    void savingsCardWhole_data()
    {
        QTest::addColumn<WindowMode>("mode");
        QTest::addColumn<Theme::Appearance>("appearance");
        QTest::addColumn<QString>("name");
        // Three modes by two looks, 6 rows; the names become part of the picture files.
        for (const auto &[mode, modeName] : {std::pair{WindowMode::comfortable, "comfortable"},
                                             std::pair{WindowMode::compact, "compact"},
                                             std::pair{WindowMode::dynamic, "dynamic"}}) {
            for (const auto &[look, lookName] : {std::pair{Theme::Appearance::light, "light"},
                                                 std::pair{Theme::Appearance::dark, "dark"}}) {
                const QString name = QStringLiteral("%1-%2").arg(QLatin1String(modeName), QLatin1String(lookName));
                QTest::newRow(qPrintable(name)) << mode << look << name;
            }
        }
    }
    void savingsCardWhole()
    {
        QFETCH(WindowMode, mode);
        QFETCH(Theme::Appearance, appearance);
        QFETCH(QString, name);
        Theme::shared().pinAppearance(appearance);
        buildMac();
        SavingsCenter &savings = SavingsCenter::shared();
        // The savings center is shared by the six rows and cleanup does not empty it, so amounts
        // are added only while it has none. Together they make 3,510,000,000 bytes, one entry for
        // each of three sources.
        if (savings.total() < 1) {
            // The LL makes the last multiplication 64 bits wide: 2400 × 1000 still fits an int,
            // but 2,400,000,000 is above its limit of 2,147,483,647.
            savings.add(SavingsCenter::Source::cleanup, 2400 * 1000 * 1000LL, QStringLiteral("Bereinigen"));
            savings.add(SavingsCenter::Source::purgeable, 800 * 1000 * 1000LL, QStringLiteral("Schnappschüsse"));
            savings.add(SavingsCenter::Source::uninstall, 310 * 1000 * 1000LL, longName);
        }
        KitTestSupport::WarningCollector warnings;
        auto s = showMain(mode, QStringLiteral("dashboard"));
        QVERIFY(s);
        QTRY_VERIFY_WITH_TIMEOUT(itemNamed(s->window->contentItem(), QStringLiteral("savingsPanel")), 60000);
        QQuickItem *chart = nullptr;
        // The lookup is repeated on each try, since the chart may not exist at first, and its
        // status is read only after the pointer has been found.
        QTRY_VERIFY_WITH_TIMEOUT((chart = itemNamed(s->window->contentItem(), QStringLiteral("savingsChart")))
                                     && chart->property("status").toInt() == 1,
                                 60000);
        QTRY_VERIFY(settled(*s));
        QVERIFY(drawn(*s));
        // Saved before the checks, so the picture is there to look at when one of them fails.
        QImage image = s->window->grabWindow();
        QVERIFY(image.save(QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("dashboard-window-%1.png").arg(name))));
        QStringList problems;
        QQuickItem *content = s->window->contentItem();
        QQuickItem *card = itemNamed(content, QStringLiteral("savingsCard"));
        QVERIFY(card);
        const QRectF cardRect = LayoutChecks::sceneRect(card);
        QList<QPair<QString, QQuickItem *>> wanted{{"Einzelheiten", itemNamed(content, QStringLiteral("savingsDetails"))},
                                                   {"chart", chart}};
        for (QQuickItem *legend : allNamed(content, QStringLiteral("savingsLegend")))
            wanted << qMakePair(QStringLiteral("legend"), legend);
        // The details button, the chart and three legends, one per source added above. The count
        // is needed because a legend that was not made would otherwise simply not be checked.
        QCOMPARE(wanted.size(), 5);
        // Each part must lie inside the window and also inside the card. The second test stands in
        // the else branch because a missing item is reported first and has no rectangle to
        // compare.
        for (const auto &[what, item] : wanted) {
            const QString problem = notWhole(s->window, item, what);
            if (!problem.isEmpty())
                problems << problem;
            else if (!LayoutChecks::inside(LayoutChecks::sceneRect(item), cardRect))
                problems << what + QStringLiteral(": outside the card");
        }
        // The card is seen whole without scrolling.
        const QString problem = notWhole(s->window, card, QStringLiteral("card"));
        if (!problem.isEmpty())
            problems << problem;
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
    }
};

QUORVEL_TWO_SCREENS_TEST_MAIN(TestUninstallWindow)
#include "tst_uninstall_window.moc"
