// The uninstall section's list as the user sees it: the first scan, the
// list beside the placeholder, a drag hovering over it, a selected row with
// its detail pane; in light, dark and both high-contrast appearances,
// regular and compact. Each picture lands in render/ to be looked at; a QML
// warning, cut-off text or a placeholder symbol fails the test. Also the
// path another screen takes: the library's request plus the section request
// make the main window show the section with that application selected.
#include "ui-kit/KitTestSupport.h"
#include "ui-kit/LayoutChecks.h"
#include "AppDetailFlows.h"
#include "AppLibrary.h"
#include "Defaults.h"
#include "Kit.h"
#include "LayoutModel.h"
#include "MacTree.h"
#include "MainWindowModel.h"
#include "RemovalReport.h"
#include "Theme.h"
#include "UninstallViewModel.h"
#include "UpdateCenterLink.h"

#include <QDir>
#include <QMimeData>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSemaphore>
#include <QTest>

namespace tst_uninstall_render {

// Depth-first search by object name over the visual tree (childItems, not QObject children). The
// root itself counts, the first match in child order wins, and null means nothing of that name
// exists at the moment. Items that QML creates later are found only by a later call, which is why
// several callers wrap it in QTRY_VERIFY. The root must not be null.
QQuickItem *uninstallItem(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = uninstallItem(child, name))
            return found;
    return nullptr;
}

// A small host window around the real view. The Loader in the header instantiates the view's
// headerAccessory, so those controls lie outside the UninstallView item and must be searched for
// from the window's content item. The alias lets the C++ side read the view through the root's
// "screen" property.
const char *const uninstallRenderQml = R"(
import QtQuick
import QtQuick.Controls
import Quorvel.Kit
import Quorvel.Screens.Uninstall
ApplicationWindow {
    width: 1240
    height: 800
    color: Theme.paper
    property alias screen: screen
    header: Rectangle {
        implicitHeight: 56
        color: Theme.raised
        Loader {
            anchors { right: parent.right; rightMargin: 64; verticalCenter: parent.verticalCenter }
            sourceComponent: screen.headerAccessory
        }
        Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: Theme.divider }
    }
    UninstallView { id: screen; anchors.fill: parent }
}
)";

} // namespace tst_uninstall_render

using namespace tst_uninstall_render;

// Each test pins its appearance, calls build() and then creates its own engine and window. The
// window and engine are locals, so they are gone before cleanup() takes down the library and the
// tree.
class TestUninstallRender : public QObject
{
    Q_OBJECT

    std::unique_ptr<MacTree> m_tree;
    std::unique_ptr<AppLibrary> m_library;
    // What the fake scan delivers, already sorted. Tests use an index into it as the expected row
    // number.
    QList<InstalledApp> m_apps;
    // Shared with the service lambdas, which hold their own copies: a worker still waiting keeps
    // its semaphore alive even after build() has put new ones here.
    std::shared_ptr<QSemaphore> m_scanGate;
    std::shared_ptr<QSemaphore> m_sizeGate;
    // Handed to QML as a context property, which the engine does not own. It is not remade by
    // build(), so it carries over from one data row to the next.
    LayoutModel m_layout;

    // Makes the bundles, the held-back library and the finder. It has to run before the window is
    // created, because the view works on the library registered here.
    void build()
    {
        m_tree = std::make_unique<MacTree>();
        m_tree->activate();
        struct Made
        {
            QString path, id;
            InstalledApp::Source source;
            int days;
        };
        // Names that are hard to draw: markup characters, umlauts, a long one, a line break. The
        // number of days serves twice: 3 gives the string "2.3" for the bundle and a last use
        // three days ago.
        const QList<Made> made{
            {QStringLiteral("/Applications/Jäger <b>Notizen<i> & Co.app"), QStringLiteral("com.example.notes"),
             InstalledApp::Source::appStore, 3},
            {QStringLiteral("/Applications/Café Ordner.app"), QStringLiteral("net.cafe"), InstalledApp::Source::homebrew, 40},
            {QStringLiteral("/Applications/Über den Wolken.app"), QStringLiteral("de.wolken"), InstalledApp::Source::setapp, 1},
            {QStringLiteral("/Applications/Xcode-Helfer mit einem langen Namen.app"), QStringLiteral("io.helper"),
             InstalledApp::Source::other, 200},
            {QStringLiteral("/Applications/Keynote.app"), QStringLiteral("com.apple.iWork.Keynote"),
             InstalledApp::Source::apple, 9},
            {QStringLiteral("/Applications/Zeilen\numbruch.app"), QStringLiteral("org.zeilen"), InstalledApp::Source::other, 5},
        };
        m_apps.clear();
        for (const Made &m : made) {
            InstalledApp app = *InstalledApp::fromBundle(m_tree->makeApp(m.path, m.id, QStringLiteral("2.%1").arg(m.days)));
            // Source and last use are set by hand over what fromBundle read. The date counts back
            // from now, so the age of each app is the same whenever the test runs.
            app.source = m.source;
            app.lastUsed = QDateTime::currentDateTimeUtc().addDays(-m.days);
            m_apps << app;
        }
        // The tests compare rows with m_apps by index, so this order has to agree with the list's
        // order by name.
        std::sort(m_apps.begin(), m_apps.end(), [](const InstalledApp &a, const InstalledApp &b) {
            return a.name.localeAwareCompare(b.name) < 0;
        });
        // Both gates start closed. The scan waits until a test releases the first one.
        m_scanGate = std::make_shared<QSemaphore>(0);
        m_sizeGate = std::make_shared<QSemaphore>(0);
        AppLibrary::Services s;
        const QList<InstalledApp> apps = m_apps;
        auto scanGate = m_scanGate;
        auto sizeGate = m_sizeGate;
        // Acquire followed by release makes this a gate that stays open: one release() by the test
        // takes the count 0, 1, 0 and back to 1, so a later scan, such as the one after Ctrl+R,
        // passes too. The switch for Apple apps is ignored, so Keynote is always in the list.
        s.scan = [apps, scanGate](bool) {
            scanGate->acquire();
            scanGate->release();
            return apps;
        };
        // The last one stays unmeasured ("…").
        const QString last = m_apps.constLast().url;
        // Sizes are made up from the path length: 25 characters give 30864175 bytes. The cast
        // comes before the multiplication, which keeps the product in 64 bits. Unlike the scan
        // gate, this one is not released again, so every measurement of the last app uses up a
        // permit.
        s.measure = [sizeGate, last](const QString &path) {
            if (path == last)
                sizeGate->acquire();
            return qint64(path.size()) * 1234567;
        };
        m_library = std::make_unique<AppLibrary>(s);
        // Registered as a raw pointer, so cleanup() must take it back before the library is
        // destroyed.
        AppDetailFlows::shared().setLibrary(m_library.get());
        // The detail pane gets exactly one finding, the bundle itself at 4096 bytes, so its
        // content does not depend on a search through the tree.
        AppDetailFlows::shared().setFinder([](const InstalledApp &app, const QList<InstalledApp> &) {
            Leftover bundle;
            bundle.url = app.url;
            bundle.kind = Leftover::Kind::appBundle;
            bundle.confidence = Leftover::Confidence::certain;
            bundle.reason = QStringLiteral("das Programm selbst");
            bundle.size = 4096;
            return QList<Leftover>{bundle};
        });
    }

    // Saves the window as it is now and checks its layout. A failing check returns from this
    // helper only: the test is marked as failed, but the caller goes on to its next state.
    void picture(QQuickWindow *window, const QString &state, const QString &name)
    {
        // Runs the event loop for a moment, so that changes made just before the call have reached
        // the scene when it is grabbed.
        QTest::qWait(60);
        const QImage image = window->grabWindow();
        // For example uninstall-list-firstscan-dark-compact.png; state and row name together keep
        // the pictures apart.
        QVERIFY(image.save(QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("uninstall-list-%1-%2.png").arg(state, name))));
        const QStringList found = LayoutChecks::problems(window->contentItem());
        QVERIFY2(found.isEmpty(), qPrintable(state + QLatin1String(": ") + found.join(QLatin1Char('\n'))));
    }

private slots:
    void initTestCase() { KitTestSupport::quietPlatformMessages(); }

    // Runs after every data row, also after one that failed halfway, so the gates may still be
    // closed or, if build() was never reached, not exist.
    void cleanup()
    {
        // Workers may be blocked in acquire(); they are let go before the library they belong to
        // is destroyed. The size gate has a waiter even after a successful run, since no test
        // opens it.
        if (m_scanGate)
            m_scanGate->release(10);
        if (m_sizeGate)
            m_sizeGate->release(10);
        // The shared flows object outlives the test, so it lets go of the finder and the library
        // before the library goes.
        AppDetailFlows::shared().setFinder({});
        AppDetailFlows::shared().setLibrary(nullptr);
        m_library.reset();
        m_tree.reset();
        // Density and appearance are shared by the whole process and would otherwise leak into the
        // next test.
        KitEnvironment::shared().setDensity(Density::regular);
        Theme::shared().pinAppearance(std::nullopt);
    }

    void pictures_data()
    {
        QTest::addColumn<Theme::Appearance>("appearance");
        QTest::addColumn<Density>("density");
        QTest::addColumn<QString>("name");
        const QList<QPair<Theme::Appearance, QString>> looks{{Theme::Appearance::light, "light"},
                                                             {Theme::Appearance::dark, "dark"},
                                                             {Theme::Appearance::highContrastLight, "hclight"},
                                                             {Theme::Appearance::highContrastDark, "hcdark"}};
        // Four appearances times two densities make eight rows. The name is both the row's tag and
        // part of the file name, e.g. "hcdark-compact".
        for (const auto &[look, lookName] : looks) {
            for (Density d : {Density::regular, Density::compact}) {
                const QString name = lookName + (d == Density::compact ? QStringLiteral("-compact") : QString());
                QTest::newRow(qPrintable(name)) << look << d << name;
            }
        }
    }
    // One window goes through all states in turn, each building on the one before: the scan has to
    // be released before there are rows, and the drag has to end before the selection is pictured.
    void pictures()
    {
        QFETCH(Theme::Appearance, appearance);
        QFETCH(Density, density);
        QFETCH(QString, name);
        Theme::shared().pinAppearance(appearance);
        KitEnvironment::shared().setDensity(density);
        build();
        // Created before the engine, so it is in place when the QML is loaded; its messages are
        // read once at the very end and so cover every state.
        KitTestSupport::WarningCollector warnings;
        QQmlEngine engine;
        // Has to be set before create(), since the bindings look the name up when they are first
        // evaluated.
        engine.rootContext()->setContextProperty(QStringLiteral("appLayout"), &m_layout);
        QQmlComponent component(&engine);
        // The text comes from the string above; the URL only serves as its base address and as the
        // name in error messages.
        component.setData(uninstallRenderQml, QUrl(QStringLiteral("qrc:/tst_uninstall_render/Window.qml")));
        // Declared after engine and component, so the window is destroyed before them.
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *screen = root->property("screen").value<QQuickItem *>();
        // The view's own model, not a second one: what the test sets here is what the window
        // shows.
        auto *vm = screen->property("model").value<UninstallViewModel *>();
        QVERIFY(vm);

        // The first scan: the progress line, the scanning texts.
        QVERIFY(vm->showsProgress());
        // The scan gate is still closed, so this state lasts as long as the picture needs.
        picture(window, QStringLiteral("firstscan"), name);
        m_scanGate->release();
        QTRY_COMPARE(vm->count(), int(m_apps.size()));
        // The last but one is the last that can be measured: of six apps index 4 gets a size,
        // while index 5 hangs at the size gate and waiting for it would time out.
        QTRY_VERIFY(m_library->app(m_apps.at(m_apps.size() - 2).url)->size);
        QCOMPARE(m_layout.listWidth(), vm->listWidth());
        // The rows show the bundles' names as they are (markup stays text).
        auto *firstName = uninstallItem(screen, QStringLiteral("appName"));
        QVERIFY(firstName);
        QCOMPARE(firstName->property("text").toString(), m_apps.constFirst().name);
        QCOMPARE(firstName->property("textFormat").toInt(), int(Qt::PlainText));
        picture(window, QStringLiteral("placeholder"), name);

        // A bundle hovering over the list: the highlight.
        auto *pane = uninstallItem(screen, QStringLiteral("appListPane"));
        QVERIFY(pane);
        // Made after the scan's list was fixed, so it is a real bundle on disk that the list does
        // not hold.
        m_tree->makeApp(QStringLiteral("/Applications/Neu.app"), QStringLiteral("com.example.new"), QStringLiteral("1.0"));
        auto *mime = new QMimeData;
        mime->setUrls({QUrl::fromLocalFile(m_tree->path(QStringLiteral("/Applications/Neu.app")))});
        // The event goes to the window, so the middle of the pane is given in scene coordinates.
        const QPointF at = pane->mapToScene(QPointF(pane->width() / 2, pane->height() / 2));
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(window, &enter);
        QTRY_VERIFY(pane->property("isDropTargeted").toBool());
        picture(window, QStringLiteral("drop"), name);
        // Ends the hover, so the highlight is gone from the pictures that follow.
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(window, &leave);
        QTRY_VERIFY(!pane->property("isDropTargeted").toBool());
        // Drag events do not take ownership of their data; it is freed only after the leave event
        // has been handled.
        delete mime;

        // A removed one and a selected one beside its pane.
        RemovalReport report;
        // The report names the app's own bundle as removed. Row 1 is marked with it and row 2
        // selected, so both looks are in one picture.
        Leftover bundle;
        bundle.url = m_apps.at(1).url;
        bundle.kind = Leftover::Kind::appBundle;
        report.removed << bundle;
        m_library->markRemoved(m_apps.at(1), report);
        vm->select(m_apps.at(2).url);
        QTRY_VERIFY(uninstallItem(screen, QStringLiteral("appDetail")));
        picture(window, QStringLiteral("selected"), name);

        // A search that hides everything: "0 Apps", an empty list.
        vm->setSearchText(QStringLiteral("zzz"));
        QCOMPARE(vm->countText(), QStringLiteral("0 Apps"));
        picture(window, QStringLiteral("nohits"), name);
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
    }

    // Keys on the list: Down from nothing selects the first row, Up the
    // last; Ctrl+R reads the list again. The search field filters.
    void keys()
    {
        Theme::shared().pinAppearance(Theme::Appearance::light);
        build();
        // Opened before the window exists, as this test has no interest in the scanning state.
        m_scanGate->release();
        QQmlEngine engine;
        engine.rootContext()->setContextProperty(QStringLiteral("appLayout"), &m_layout);
        QQmlComponent component(&engine);
        component.setData(uninstallRenderQml, QUrl(QStringLiteral("qrc:/tst_uninstall_render/Keys.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        window->show();
        window->requestActivate();
        // Key events go to the item with active focus, and that needs an active window.
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto *screen = root->property("screen").value<QQuickItem *>();
        auto *vm = screen->property("model").value<UninstallViewModel *>();
        // Without rows the Down key would have nothing to select.
        QTRY_COMPARE(vm->count(), int(m_apps.size()));
        auto *list = uninstallItem(screen, QStringLiteral("appList"));
        list->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(vm->selection(), m_apps.constFirst().url);
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(vm->selection(), m_apps.at(1).url);
        // Clears the selection; from row 1, Up would go to row 0 instead of the last row.
        vm->select(QString());
        QTest::keyClick(window, Qt::Key_Up);
        QCOMPARE(vm->selection(), m_apps.constLast().url);

        QSignalSpy scanning(m_library.get(), &AppLibrary::isScanningChanged);
        QTest::keyClick(window, Qt::Key_R, Qt::ControlModifier);
        // One change when the scan starts and one when it ends. It can end without another release
        // because the scan gate stays open.
        QTRY_VERIFY(scanning.size() >= 2);

        auto *input = uninstallItem(window->contentItem(), QStringLiteral("searchInput"));
        QVERIFY(input);
        input->forceActiveFocus();
        // The accented letter is sent as the event's text with key code 0, so no key code for it
        // is needed. One press per character filters step by step, as typing does.
        for (const QChar c : QStringLiteral("café")) {
            QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QKeyEvent up(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(window, &down);
            QCoreApplication::sendEvent(window, &up);
        }
        QCOMPARE(vm->searchText(), QStringLiteral("café"));
        // Case does not matter but the accent does, so "café" finds "Café Ordner" and nothing
        // else.
        QCOMPARE(vm->count(), 1);
        QTest::keyClick(window, Qt::Key_Escape);
        QCOMPARE(vm->searchText(), QString());
        QCOMPARE(vm->count(), int(m_apps.size()));
    }

    // Another screen asks for an application: the library's request and the
    // section request; the main window switches and the list selects it
    // with the search cleared, the detail pane shows it.
    void requestFromAnotherScreen()
    {
        Theme::shared().pinAppearance(Theme::Appearance::light);
        build();
        m_scanGate->release();
        // Stored before the window is created, so that it starts in another section and the switch
        // to the uninstall section can be seen.
        Defaults::shared().setValue(QStringLiteral("startSection"), QStringLiteral("cleanup"));
        Defaults::shared().setValue(QStringLiteral("showsDashboard"), false);
        QQmlEngine engine;
        engine.rootContext()->setContextProperty(QStringLiteral("appLayout"), &m_layout);
        // The real main window from the resources this time, not the small host window above.
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt-project.org/imports/Quorvel/Shell/MainWindow.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *model = window->property("model").value<MainWindowModel *>();
        QCOMPARE(model->selectionName(), QStringLiteral("cleanup"));

        const QString wanted = m_apps.at(3).url;
        // The request comes first, while the uninstall view is not shown: the library keeps it
        // until the view's model takes it up and empties it.
        m_library->setRequestedApp(wanted);
        UpdateCenterLink::shared().setRequestedSection(SidebarItem::uninstall);
        QTRY_COMPARE(model->selectionName(), QStringLiteral("uninstall"));
        // The view can appear some time after the section name has changed, so it is waited for
        // before it is used.
        QTRY_VERIFY(uninstallItem(window->contentItem(), QStringLiteral("uninstallView")));
        auto *screen = uninstallItem(window->contentItem(), QStringLiteral("uninstallView"));
        auto *vm = screen->property("model").value<UninstallViewModel *>();
        QTRY_COMPARE(vm->selection(), wanted);
        QCOMPARE(vm->displayedURL(), wanted);
        QCOMPARE(m_library->requestedApp(), QString());
        QTRY_VERIFY(uninstallItem(window->contentItem(), QStringLiteral("appDetail")));
        // The search field sits in the header bar.
        QVERIFY(uninstallItem(window->contentItem()->parentItem() ? window->contentItem()->parentItem() : window->contentItem(),
                      QStringLiteral("appSearchField")));

        // Once more while the section is shown, with a search that hides it.
        vm->setSearchText(QStringLiteral("Café"));
        // Now the request reaches a model that is already on screen, so no section request is
        // needed; the search has to be cleared for the row to show.
        m_library->setRequestedApp(m_apps.at(4).url);
        QTRY_COMPARE(vm->selection(), m_apps.at(4).url);
        QCOMPARE(vm->searchText(), QString());
        // Takes both stored values out again, so they do not decide where a later window starts.
        Defaults::shared().remove(QStringLiteral("startSection"));
        Defaults::shared().remove(QStringLiteral("showsDashboard"));
    }
};

// Supplies main() with a GUI application. The class is declared in a .cpp file, so its moc output
// has to be included after it.
QTEST_MAIN(TestUninstallRender)
#include "tst_uninstall_render.moc"
