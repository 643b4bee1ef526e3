// The detail pane as the user sees it: searching, ready with its hints,
// locks and a name-only match, the confirmation dialog, a result with
// failures and the cancel note, and a partial restore; in light, dark and
// both high-contrast appearances, regular and compact. Each picture lands in
// render/ to be looked at; a QML warning, cut-off text or a placeholder
// symbol fails the test. Also the keys, with the focus in the pane:
// Ctrl+Backspace removes, Return and Escape answer the dialog, Return closes
// a result.
#include "QuickItems.h"
#include "ui-kit/KitTestSupport.h"
#include "ui-kit/LayoutChecks.h"
#include "AppDetailFlows.h"
#include "AppDetailViewModel.h"
#include "AppLibrary.h"
#include "Defaults.h"
#include "DialogRequest.h"
#include "Kit.h"
#include "LayoutModel.h"
#include "MacTree.h"
#include "Paths.h"
#include "Privileged.h"
#include "Remover.h"
#include "Theme.h"
#include "UninstallViewModel.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSemaphore>
#include <QTest>

namespace tst_appdetail_view {

// Builds a leftover by hand. The size is what the test claims, not what is measured, so the pane
// can show 86000000 bytes for a bundle that is tiny on disk.
Leftover entry(const QString &url, Leftover::Kind kind, Leftover::Confidence confidence, qint64 size,
               const QString &reason = QStringLiteral("Bundle-ID im Namen"))
{
    Leftover l;
    l.url = url;
    l.kind = kind;
    l.confidence = confidence;
    l.reason = reason;
    l.size = size;
    return l;
}

// Creates the missing parent folders first, because QFile does not. An existing file is cut and
// rewritten, and a failed open leaves no file and raises no error here.
void fill(const QString &path, int bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(QByteArray(bytes, 'x'));
}


// The alias makes the inner item a property of the root object; show() reaches the view and its
// model through it.
const char *const windowQml = R"(
import QtQuick
import QtQuick.Controls
import Quorvel.Kit
import Quorvel.Screens.Uninstall
ApplicationWindow {
    width: 860
    height: 1180
    color: Theme.paper
    property alias pane: pane
    AppDetailView { id: pane; anchors.fill: parent }
}
)";

// The names of the leftover rows as drawn: shown, with every item above them.
QStringList drawnNames(QQuickItem *item)
{
    QStringList out;
    // An item that is not drawn ends the walk for its whole subtree. That matters for opacity,
    // which a child does not report from its parent.
    if (!item->isVisible() || item->opacity() <= 0)
        return out;
    // The item's own name comes before its children's, so the list follows the item tree and not
    // the position on screen.
    if (item->objectName() == QLatin1String("leftoverName"))
        out << item->property("text").toString();
    for (QQuickItem *child : item->childItems())
        out << drawnNames(child);
    return out;
}

bool drawn(QQuickItem *item)
{
    // The walk goes up to the root because opacity() tells only an item's own value: a child at
    // 1.0 inside a parent at 0 is not seen.
    for (QQuickItem *i = item; i; i = i->parentItem()) {
        if (!i->isVisible() || i->opacity() <= 0)
            return false;
    }
    // For a null item the loop does not run and this gives false, so a missing item counts as not
    // drawn. So does one squeezed to height 0.
    return item && item->height() > 0;
}

} // namespace tst_appdetail_view

using namespace tst_appdetail_view;

// Each test sets up its own folder tree and library and hooks them into process-wide objects
// (AppDetailFlows, Defaults, KitEnvironment, Leftover). cleanup() unhooks the finder, the library
// and the writable check, so one test's fakes do not reach the next.
class TestAppDetailView : public QObject
{
    Q_OBJECT

    std::unique_ptr<MacTree> m_tree;
    // Owned here, while AppDetailFlows gets only the raw pointer. It must be told nullptr before
    // this is reset.
    std::unique_ptr<AppLibrary> m_library;
    InstalledApp m_app;
    // What the fake finder returns. Tests pick entries by index, so the order set in build() is
    // part of the contract.
    QList<Leftover> m_found;
    LayoutModel m_layout;
    // Shared with the finder closure, so a search still waiting keeps its semaphore alive when a
    // later build() replaces this one.
    std::shared_ptr<QSemaphore> m_gate;

    // Needs m_tree, so it can be called only after the tree is made.
    QString home(const QString &relative) const { return m_tree->userPath(relative); }

    // Prepares an app, its second copy, their files and a fake finder that stays blocked until the
    // test releases m_gate. Tests that need the real finder or count scans set up their own
    // library instead.
    void build()
    {
        m_tree = std::make_unique<MacTree>();
        m_tree->activate();
        // Every path counts as writable, so the result does not hang on the permissions of the
        // account that runs the test.
        Leftover::setWritableCheck([](const QString &) { return true; });
        Defaults::shared().setValue(QStringLiteral("helperPromptDismissed"), true);
        // Tags, an ampersand and an umlaut in the name: a label that took it for rich text would
        // show bold type or lose a part instead of printing it as it stands.
        const QString bundle = m_tree->makeApp(QStringLiteral("/Applications/Jäger <b>Notizen & <img src=x>.app"),
                                               QStringLiteral("com.example.notes"), QStringLiteral("2.4.1"));
        // A second copy elsewhere: the pane says only this program goes.
        const QString copy = m_tree->makeApp(QStringLiteral("/Users/Shared/Notizen.app"),
                                             QStringLiteral("com.example.notes"), QStringLiteral("2.0"));
        // The result is dereferenced unchecked, so the bundle must already lie on disk and be
        // readable.
        m_app = *InstalledApp::fromBundle(bundle);
        // Counted back from now, so the pane shows the same age on every run.
        m_app.lastUsed = QDateTime::currentDateTimeUtc().addDays(-40);
        // These files really exist, because pictures() and keys() remove some of them for real.
        fill(home("Library/Application Support/com.example.notes/notes.db"), 3000);
        fill(home("Library/Caches/Jäger Notizen/cache.bin"), 512000);
        fill(home("Library/Preferences/com.example.notes.plist"), 400);
        fill(m_tree->path("/Library/PrivilegedHelperTools/com.example.notes.helper"), 48000);
        Leftover helper = entry(m_tree->path("/Library/PrivilegedHelperTools/com.example.notes.helper"),
                                Leftover::Kind::helpers, Leftover::Confidence::certain, 48000,
                                QStringLiteral("vom Launch-Daemon gestartet"));
        // Set by hand: this is the one entry in the list that asks for administrator rights.
        helper.requiresAdmin = true;
        // A receipt has no size of its own, and no file is laid down for it here; it is known by
        // its package ID.
        Leftover pkg = entry(m_tree->path("/private/var/db/receipts/com.example.notes.pkg.plist"),
                             Leftover::Kind::receipts, Leftover::Confidence::receipt, 0,
                             QStringLiteral("Installationsbeleg für 14 Dateien"));
        pkg.packageID = QStringLiteral("com.example.notes.pkg");
        // Fixed order: 0 bundle, 1 support folder, 2 caches, 3 preferences, 4 helper, 5 receipt.
        // New entries belong at the end, or the at() calls in the tests pick the wrong one. The
        // caches entry is the merely likely match, and its reason has a line break to try the
        // layout.
        m_found = {entry(bundle, Leftover::Kind::appBundle, Leftover::Confidence::certain, 86000000,
                         QStringLiteral("das Programm selbst")),
                   entry(home("Library/Application Support/com.example.notes"), Leftover::Kind::support,
                         Leftover::Confidence::certain, 3000),
                   entry(home("Library/Caches/Jäger Notizen"), Leftover::Kind::caches, Leftover::Confidence::likely,
                         512000, QStringLiteral("Name „Jäger Notizen“\nim Ordnernamen")),
                   entry(home("Library/Preferences/com.example.notes.plist"), Leftover::Kind::preferences,
                         Leftover::Confidence::certain, 400),
                   helper,
                   pkg};
        AppLibrary::Services services;
        const QList<InstalledApp> apps{m_app, *InstalledApp::fromBundle(copy)};
        // The list is captured by value and the flag ignored, so each scan gives the same two
        // apps.
        services.scan = [apps](bool) { return apps; };
        services.measure = [](const QString &) { return qint64(86000000); };
        services.read = [](const QString &path) { return InstalledApp::fromBundle(path); };
        m_library = std::make_unique<AppLibrary>(services);
        m_library->refresh(false);
        // The scan may finish after refresh() returns, so wait for it before the library is handed
        // on.
        QTRY_VERIFY(m_library->hasScanned());
        AppDetailFlows::shared().setLibrary(m_library.get());
        // Starts with no permits, which holds each search until a test calls release().
        m_gate = std::make_shared<QSemaphore>(0);
        const QList<Leftover> found = m_found;
        auto gate = m_gate;
        // Takes one permit and gives it straight back, so a single release() opens the gate for
        // this search and all later ones. It captures copies instead of this, as the search can be
        // running while the test goes on.
        AppDetailFlows::shared().setFinder([found, gate](const InstalledApp &, const QList<InstalledApp> &) {
            gate->acquire();
            gate->release();
            return found;
        });
    }

    // A loaded window with its engine. Members die in reverse order, so root goes before the
    // engine it was created in. window and vm are borrowed from root's objects and must not
    // outlive this struct.
    struct Shown
    {
        QQmlEngine engine;
        std::unique_ptr<QObject> root;
        QQuickWindow *window = nullptr;
        AppDetailViewModel *vm = nullptr;
    };

    // Loads the window, gives the pane m_app and waits until it is on screen. Returns null if
    // loading or exposing fails, so callers check before they use it.
    std::unique_ptr<Shown> show()
    {
        auto s = std::make_unique<Shown>();
        // Must be set before create(), since the bindings look up appLayout while the view is
        // being built.
        s->engine.rootContext()->setContextProperty(QStringLiteral("appLayout"), &m_layout);
        QQmlComponent component(&s->engine);
        component.setData(windowQml, QUrl(QStringLiteral("qrc:/tst_appdetail_view/Window.qml")));
        s->root.reset(component.create());
        if (!s->root) {
            // Loads the view once more on its own, so that its own errors are printed next to
            // those of the window around it.
            QQmlComponent direct(&s->engine, QUrl(QStringLiteral("qrc:/qt-project.org/imports/Quorvel/Screens/Uninstall/AppDetailView.qml")));
            qWarning("%s", qPrintable(direct.errorString()));
            qWarning("%s", qPrintable(component.errorString()));
            return nullptr;
        }
        s->window = qobject_cast<QQuickWindow *>(s->root.get());
        auto *pane = s->root->property("pane").value<QObject *>();
        s->vm = pane->property("model").value<AppDetailViewModel *>();
        // Set before the window shows, so the first frame already belongs to this app.
        s->vm->setApp(m_app);
        s->window->show();
        if (!QTest::qWaitForWindowExposed(s->window))
            return nullptr;
        return s;
    }

    // Saves the current state as a picture, then checks its layout. The picture comes first, so a
    // state that fails the check can still be looked at.
    void picture(Shown &s, const QString &state, const QString &name)
    {
        // Gives bindings and layout that follow a phase change time to settle before the window is
        // drawn.
        QTest::qWait(50);
        const QImage image = s.window->grabWindow();
        QVERIFY(image.save(QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("appdetail-%1-%2.png").arg(state, name))));
        const QStringList found = LayoutChecks::problems(s.window->contentItem());
        // Names the state in the message, since one row of pictures() goes through many of them.
        QVERIFY2(found.isEmpty(), qPrintable(state + QLatin1String(": ") + found.join(QLatin1Char('\n'))));
    }

private slots:
    void initTestCase() { KitTestSupport::quietPlatformMessages(); }

    // Runs after every test and every data row, failed ones too. The finder and library are taken
    // out of the shared flows before the library is destroyed, and the tree goes after the library
    // that reads from it.
    void cleanup()
    {
        AppDetailFlows::shared().setFinder({});
        AppDetailFlows::shared().setLibrary(nullptr);
        m_library.reset();
        Leftover::setWritableCheck({});
        m_tree.reset();
        KitEnvironment::shared().setDensity(Density::regular);
    }

    // Four looks times two densities give eight rows. The name also ends up in the file name:
    // high-contrast dark in compact gives appdetail-ready-hcdark-compact.png.
    void pictures_data()
    {
        QTest::addColumn<Theme::Appearance>("appearance");
        QTest::addColumn<Density>("density");
        QTest::addColumn<QString>("name");
        const QList<QPair<Theme::Appearance, QString>> looks{{Theme::Appearance::light, "light"},
                                                             {Theme::Appearance::dark, "dark"},
                                                             {Theme::Appearance::highContrastLight, "hclight"},
                                                             {Theme::Appearance::highContrastDark, "hcdark"}};
        for (const auto &[look, lookName] : looks) {
            for (Density d : {Density::regular, Density::compact}) {
                const QString name = lookName + (d == Density::compact ? QStringLiteral("-compact") : QString());
                QTest::newRow(qPrintable(name)) << look << d << name;
            }
        }
    }
    // Three blocks share one build(), each with its own window that closes at the end of the
    // block. The order matters: the first opens the gate for the later ones, and only the last one
    // really removes files.
    void pictures()
    {
        QFETCH(Theme::Appearance, appearance);
        QFETCH(Density, density);
        QFETCH(QString, name);
        Theme::shared().pinAppearance(appearance);
        KitEnvironment::shared().setDensity(density);
        build();
        // Lives outside the blocks, so warnings raised while a window is being torn down are
        // caught as well.
        KitTestSupport::WarningCollector warnings;
        {
            auto s = show();
            QVERIFY(s);
            // Compared without waiting: the gate is still shut, so the search cannot have
            // finished.
            QCOMPARE(s->vm->phase(), AppDetailViewModel::Phase::searching);
            picture(*s, QStringLiteral("searching"), name);
            m_gate->release();
            QTRY_COMPARE(s->vm->phase(), AppDetailViewModel::Phase::ready);
            picture(*s, QStringLiteral("ready"), name);
            // The width the model asks for must have reached the layout object shared with the
            // rest of the window.
            QCOMPARE(m_layout.detailWidth(), s->vm->requiredWidth());

            // Permanent mode: the danger hint and the danger button.
            Defaults::shared().setValue(QStringLiteral("removalMode"), QStringLiteral("permanent"));
            // Everything is ticked, including the entry that needs administrator rights and the
            // merely likely one, so the hints have all they can speak of.
            s->vm->setAllSelected(true);
            picture(*s, QStringLiteral("permanent"), name);
            s->vm->removeClicked();
            QVERIFY(s->vm->dialog()->request());
            picture(*s, QStringLiteral("dialog"), name);
            // Cancelled, so the files stay in place for the real removal in the last block.
            s->vm->dialog()->request()->cancel();
            // Left in place, this would make the last block delete for good, and its undo would
            // have nothing to bring back.
            Defaults::shared().remove(QStringLiteral("removalMode"));
        }
        {
            // A stored result with everything a report can say.
            RemovalReport report;
            report.mode = RemovalMode::trash;
            Leftover bundle = m_found.at(0);
            bundle.trashedURL = home(".Trash/Notizen.app");
            Leftover pkg = m_found.at(5);
            // The receipt counts as removed but has no place in the Trash, unlike the other two.
            report.removed = {bundle, m_found.at(1), pkg};
            report.removed[1].trashedURL = home(".Trash/com.example.notes");
            // Two entries failed, but the first carries the text of a cancelled password prompt.
            // It belongs to the cancel note, which is why failures() is expected to hold 1 and not
            // 2. The second is long enough to force line wrapping.
            report.failed = {{m_found.at(4), Privileged::cancelledText()},
                             {m_found.at(2), QStringLiteral("Konnte nicht in den Papierkorb gelegt werden: Der Ordner "
                                                            "„~/Library/Caches/Jäger Notizen“ wird gerade von einem "
                                                            "anderen Programm benutzt.")}};
            report.cancelledByUser = true;
            // Handing the report to the library makes a new pane open directly on the result,
            // without a search; so the phase is compared below without waiting.
            m_library->markRemoved(m_app, report);
            auto s = show();
            QVERIFY(s);
            QCOMPARE(s->vm->phase(), AppDetailViewModel::Phase::finished);
            QCOMPARE(s->vm->failures().size(), 1);
            picture(*s, QStringLiteral("finished"), name);
            // Undo: nothing lies at those Trash places, so nothing comes back.
            s->vm->undo();
            QTRY_COMPARE(s->vm->phase(), AppDetailViewModel::Phase::restored);
            picture(*s, QStringLiteral("restorefailed"), name);
            // Clears the stored result, otherwise the next pane would open on it instead of
            // searching.
            m_library->didRestore(m_app);
        }
        {
            // A real removal of two entries, then an undo with one place taken.
            Defaults::shared().setValue(QStringLiteral("asksBeforeUninstall"), false);
            auto s = show();
            QVERIFY(s);
            QTRY_COMPARE(s->vm->phase(), AppDetailViewModel::Phase::ready);
            // Clears the preselection first, so that exactly the support folder and the
            // preferences file go.
            s->vm->setAllSelected(false);
            s->vm->setSelected(m_found.at(1).id(), true);
            s->vm->setSelected(m_found.at(3).id(), true);
            s->vm->removeClicked();
            QTRY_COMPARE(s->vm->phase(), AppDetailViewModel::Phase::finished);
            picture(*s, QStringLiteral("removed"), name);
            // A new file takes the old place of the preferences. Two entries were removed, but
            // undo can put back only the support folder, hence the 1 below.
            fill(home("Library/Preferences/com.example.notes.plist"), 10);
            s->vm->undo();
            QTRY_COMPARE(s->vm->phase(), AppDetailViewModel::Phase::restored);
            QCOMPARE(s->vm->restoreReport()->restored.size(), 1);
            picture(*s, QStringLiteral("restored"), name);
            Defaults::shared().remove(QStringLiteral("asksBeforeUninstall"));
        }
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
    }

    // The whole section: the list beside the empty state, then beside the
    // pane of the selected application.
    // The section opened before anything read the applications (no
    // dashboard first) reads them itself, once.
    void listReadOnFirstShow()
    {
        // Does without build(), which refreshes the library itself and would spoil the count of
        // scans.
        m_tree = std::make_unique<MacTree>();
        m_tree->activate();
        const QString bundle = m_tree->makeApp(QStringLiteral("/Applications/Zettel Täst.app"),
                                               QStringLiteral("com.example.zetteltaest"), QStringLiteral("1.0"));
        // Shared with the scan closure, which is copied into the library, so both sides see the
        // same counter.
        auto scans = std::make_shared<int>(0);
        AppLibrary::Services services;
        services.scan = [bundle, scans](bool) {
            ++*scans;
            return QList<InstalledApp>{*InstalledApp::fromBundle(bundle)};
        };
        services.measure = [](const QString &) { return qint64(4096); };
        services.read = [](const QString &path) { return InstalledApp::fromBundle(path); };
        m_library = std::make_unique<AppLibrary>(services);
        AppDetailFlows::shared().setLibrary(m_library.get());
        // The section reads the list as it first shows; a second one finds it read.
        UninstallViewModel first;
        first.appear();
        // The list arrives after appear() returns, so the first model is waited for.
        QTRY_COMPARE(first.count(), 1);
        UninstallViewModel second;
        second.appear();
        // No waiting here: the second model must have the row as soon as it appears.
        QCOMPARE(second.count(), 1);
        QCOMPARE(*scans, 1);
    }

    // "Neu einlesen" finds a second copy of the app while its pane is open:
    // the pane, found by the real finder, stops offering the data both copies
    // use and says why.
    void paneFollowsARescanThatFindsACopy()
    {
        // Does without build() and its fake finder: here the rows must come from a real search of
        // the files laid down below.
        m_tree = std::make_unique<MacTree>();
        m_tree->activate();
        Leftover::setWritableCheck([](const QString &) { return true; });
        const QString bundle = m_tree->makeApp(QStringLiteral("/Applications/Jäger Notizen.app"),
                                               QStringLiteral("com.example.notes"), QStringLiteral("2.4.1"));
        fill(home("Library/Application Support/com.example.notes/notes.db"), 3000);
        fill(home("Library/Preferences/com.example.notes.plist"), 400);
        fill(home("Library/Caches/com.example.notes/cache.bin"), 5000);
        m_app = *InstalledApp::fromBundle(bundle);
        // The scan reads this list anew each time, so appending a path and refreshing is enough to
        // make a second copy turn up.
        auto copies = std::make_shared<QStringList>();
        AppLibrary::Services services;
        services.scan = [bundle, copies](bool) {
            QList<InstalledApp> apps{*InstalledApp::fromBundle(bundle)};
            for (const QString &c : *copies)
                apps << *InstalledApp::fromBundle(c);
            return apps;
        };
        services.measure = [](const QString &) { return qint64(86000000); };
        services.read = [](const QString &path) { return InstalledApp::fromBundle(path); };
        m_library = std::make_unique<AppLibrary>(services);
        m_library->refresh(false);
        QTRY_VERIFY(m_library->hasScanned());
        AppDetailFlows::shared().setLibrary(m_library.get());
        // Drives the rescan the way the section does. The pane is not told directly and has to
        // learn of it through the shared library.
        UninstallViewModel section;

        KitTestSupport::WarningCollector warnings;
        auto s = show();
        QVERIFY(s);
        QQuickItem *content = s->window->contentItem();
        QTRY_COMPARE(s->vm->phase(), AppDetailViewModel::Phase::ready);
        // Both the support folder and the caches folder carry this name, so its absence later
        // means that neither is offered any more.
        const QString support = QStringLiteral("com.example.notes");
        const QString prefs = QStringLiteral("com.example.notes.plist");
        QTRY_VERIFY2(drawnNames(content).contains(support), qPrintable(drawnNames(content).join(u'|')));
        QVERIFY(drawnNames(content).contains(prefs));
        // Holds both when the hint is hidden and when it does not exist yet, as drawn() gives
        // false for null.
        QVERIFY(!drawn(itemNamed(content, QStringLiteral("copyHint"))));
        picture(*s, QStringLiteral("copy"), QStringLiteral("before"));
        *copies << m_tree->makeApp(QStringLiteral("/Users/Shared/Notizen.app"), QStringLiteral("com.example.notes"),
                                   QStringLiteral("2.0"));
        section.refresh();
        QTRY_VERIFY2(drawn(itemNamed(content, QStringLiteral("copyHint"))), qPrintable(drawnNames(content).join(u'|')));
        // Waits for both names to go together, since the new search ends some time after the hint
        // appears.
        QTRY_VERIFY2(!drawnNames(content).contains(support) && !drawnNames(content).contains(prefs),
                     qPrintable(drawnNames(content).join(u'|')));
        QCOMPARE(s->vm->phase(), AppDetailViewModel::Phase::ready);
        // The program itself stays on offer; only the data that the second copy also uses is held
        // back.
        QVERIFY(drawnNames(content).contains(QStringLiteral("Jäger Notizen.app")));
        picture(*s, QStringLiteral("copy"), QStringLiteral("after"));
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
    }

    void screen_data() { KitTestSupport::addAppearanceRows(); }
    // Shows list and pane together in one window and follows a selection from the click to the
    // removal and back to the empty state.
    void screen()
    {
        QFETCH(Theme::Appearance, appearance);
        QFETCH(QString, name);
        Theme::shared().pinAppearance(appearance);
        build();
        // Opened before the window exists, as the searching state is not looked at here.
        m_gate->release();
        KitTestSupport::WarningCollector warnings;
        // Declared before root, so the engine outlives the objects created in it.
        QQmlEngine engine;
        engine.rootContext()->setContextProperty(QStringLiteral("appLayout"), &m_layout);
        QQmlComponent component(&engine);
        component.setData(R"(
import QtQuick
import QtQuick.Controls
import Quorvel.Kit
import Quorvel.Screens.Uninstall
ApplicationWindow {
    width: 1240
    height: 1100
    color: Theme.paper
    property alias screen: screen
    UninstallView { id: screen; anchors.fill: parent }
}
)", QUrl(QStringLiteral("qrc:/tst_appdetail_view/Screen.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *screenItem = root->property("screen").value<QObject *>();
        QObject *model = screenItem->property("model").value<QObject *>();
        // The app and its second copy, both from the scan in build().
        QTRY_COMPARE(model->property("count").toInt(), 2);
        QTest::qWait(100);
        QVERIFY(window->grabWindow().save(QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("uninstall-empty-%1.png").arg(name))));
        QStringList found = LayoutChecks::problems(window->contentItem());
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));

        // A click on the first row shows its pane; closing the case of a
        // removed bundle brings the empty state back with the width 640.
        auto *list = itemNamed(window->contentItem(), QStringLiteral("appList"));
        QVERIFY(list);
        // The point lies 60 across and 30 down from the list's corner, so m_app must be the row
        // drawn there for the next check to hold.
        QTest::mouseClick(window, Qt::LeftButton, {}, list->mapToScene(QPointF(60, 30)).toPoint());
        QTRY_COMPARE(model->property("displayedURL").toString(), m_app.url);
        auto *pane = itemNamed(window->contentItem(), QStringLiteral("appDetail"));
        QVERIFY(pane);
        auto *vm = pane->property("model").value<AppDetailViewModel *>();
        QTRY_COMPARE(vm->phase(), AppDetailViewModel::Phase::ready);
        QTest::qWait(100);
        QVERIFY(window->grabWindow().save(QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("uninstall-pane-%1.png").arg(name))));
        found = LayoutChecks::problems(window->contentItem());
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));

        Defaults::shared().setValue(QStringLiteral("asksBeforeUninstall"), false);
        vm->setAllSelected(false);
        // Only the bundle is ticked. Its removal is what lets finish() drop the pane; in keys(),
        // where only data goes, the same app is searched again.
        vm->setSelected(m_found.at(0).id(), true);
        vm->removeClicked();
        QTRY_COMPARE(vm->phase(), AppDetailViewModel::Phase::finished);
        vm->finish();
        QTRY_COMPARE(model->property("displayedURL").toString(), QString());
        QCOMPARE(model->property("selection").toString(), QString());
        QCOMPARE(m_layout.detailWidth(), 640.0);
        // Waited for, because the pane may leave the item tree a little after the model has
        // cleared its selection.
        QTRY_VERIFY(!itemNamed(window->contentItem(), QStringLiteral("appDetail")));
        Defaults::shared().remove(QStringLiteral("asksBeforeUninstall"));
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
    }

    // Works through the keys on one window, so each step starts from the state the last one left
    // behind.
    void keys()
    {
        build();
        Theme::shared().pinAppearance(Theme::Appearance::light);
        m_gate->release();
        auto s = show();
        QVERIFY(s);
        QTRY_COMPARE(s->vm->phase(), AppDetailViewModel::Phase::ready);
        // The keys belong to the pane: with the focus in it.
        auto *paneItem = s->root->property("pane").value<QQuickItem *>();
        QTest::keyClick(s->window, Qt::Key_Backspace, Qt::ControlModifier);
        // Handles what the key may have queued before looking. Waiting with QTRY_VERIFY would
        // prove nothing, as a missing dialog passes on the first try.
        QCoreApplication::processEvents();
        QVERIFY(!s->vm->dialog()->request());
        paneItem->forceActiveFocus();
        // Ctrl+Backspace asks; Escape cancels, nothing changes.
        QTest::keyClick(s->window, Qt::Key_Backspace, Qt::ControlModifier);
        // The dialog comes up because this test leaves asksBeforeUninstall alone.
        QTRY_VERIFY(s->vm->dialog()->request());
        QTest::keyClick(s->window, Qt::Key_Escape);
        QTRY_VERIFY(!s->vm->dialog()->request());
        // Still ready, so Escape closed the question and started no removal.
        QCOMPARE(s->vm->phase(), AppDetailViewModel::Phase::ready);
        // Nothing ticked: the key does nothing.
        s->vm->setAllSelected(false);
        QTest::keyClick(s->window, Qt::Key_Backspace, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QVERIFY(!s->vm->dialog()->request());
        // Only the data: Return confirms, the removal runs.
        s->vm->setSelected(m_found.at(3).id(), true);
        QTest::keyClick(s->window, Qt::Key_Backspace, Qt::ControlModifier);
        QTRY_VERIFY(s->vm->dialog()->request());
        QTest::keyClick(s->window, Qt::Key_Return);
        QTRY_COMPARE(s->vm->phase(), AppDetailViewModel::Phase::finished);
        // Checks the disk and not just the phase: the file must really have left its place.
        QVERIFY(!QFileInfo::exists(home("Library/Preferences/com.example.notes.plist")));
        // The button that had the focus went with its phase: the pane keeps it.
        QVERIFY(paneItem->hasActiveFocus());
        // Return closes the case; only data went, so the app is searched again.
        QTest::keyClick(s->window, Qt::Key_Return);
        // The gate is still open, so the new search goes through without another release().
        QTRY_COMPARE(s->vm->phase(), AppDetailViewModel::Phase::ready);
    }
};

// The test class with Q_OBJECT sits in a .cpp file, so the moc output has to be included below or
// its meta-object would be missing at link time.
QTEST_MAIN(TestAppDetailView)
#include "tst_appdetail_view.moc"
