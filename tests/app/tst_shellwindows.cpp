// The shell's windows come back on the next request, whatever took them:
// the settings window that could not be prepared, was deleted or lost its
// platform window while hidden, or was asked for while it was being made
// ahead; the main window closed a moment before, minimised, off every
// screen, stepped aside or taken away by the platform. Each failure is told
// in the log; a window the user closed is not one.
#include "AppShell.h"
#include "MacTree.h"
#include "WindowOrder.h"
#include "ui-kit/KitTestSupport.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A settings window of the test's own: enough for the shell's slot.
const QByteArray kGoodWindow = R"(import QtQuick
Window {
    title: "Einstellungen"
    width: 820; height: 740
    property var layout
    Rectangle { objectName: "drawnPage"; anchors.fill: parent; color: "#E8ECF1" }
}
)";
const QByteArray kBrokenWindow = R"(import QtQuick
Window {
    title: "Einstellungen"
    property var layout
    Rectangle { colour: "red" }
}
)";

int visibleSettingsWindows()
{
    int n = 0;
    for (QWindow *w : QGuiApplication::topLevelWindows())
        n += w->title() == QLatin1String("Einstellungen") && w->isVisible();
    return n;
}

bool hasLine(const KitTestSupport::WarningCollector &log, const QString &part)
{
    for (const QString &line : log.messages())
        if (line.contains(part))
            return true;
    return false;
}

bool onSomeScreen(const QWindow *window)
{
    for (const QScreen *screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(window->frameGeometry()))
            return true;
    return false;
}

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class TestShellWindows : public QObject
{
    Q_OBJECT

    MacTree m_tree;
    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/Fenster Ä XXXXXX")};

    QUrl writeSource(const QString &name, const QByteArray &content)
    {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
            return {};
        return QUrl::fromLocalFile(file.fileName());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_tree.activate();
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }

    // The preparation meets a source that does not load: it says so and
    // leaves nothing that counts as prepared; once the source loads, the
    // next request opens the window, and a new preparation makes it.
    void settingsSourceThatFails_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<bool>("askedWhileBroken");
        QTest::addColumn<bool>("openNext");
        QTest::newRow("error in the QML, then opened") << kBrokenWindow << false << true;
        QTest::newRow("error, asked again, then opened") << kBrokenWindow << true << true;
        QTest::newRow("error in the QML, then prepared") << kBrokenWindow << false << false;
        QTest::newRow("file missing, asked again, then prepared") << QByteArray() << true << false;
        QTest::newRow("file missing, then opened") << QByteArray() << false << true;
    }
    void settingsSourceThatFails()
    {
        QFETCH(QByteArray, first);
        QFETCH(bool, askedWhileBroken);
        QFETCH(bool, openNext);
        const QString name = QStringLiteral("Einstellungen %1.qml").arg(QString::fromLatin1(QTest::currentDataTag()));
        QFile::remove(m_dir.filePath(name));
        const QUrl source = first.isEmpty() ? QUrl::fromLocalFile(m_dir.filePath(name)) : writeSource(name, first);
        AppShell shell({false, source});
        {
            KitTestSupport::WarningCollector log;
            QSignalSpy prepared(&shell, &AppShell::settingsPrepared);
            shell.prepareSettings();
            QTRY_VERIFY_WITH_TIMEOUT(hasLine(log, name), 30000);
            QCOMPARE(prepared.count(), 0);
            QVERIFY(!shell.isSettingsPrepared());
            QVERIFY(!shell.settingsWindow());
            if (askedWhileBroken) {
                // A request while it still fails opens nothing, and says so again.
                const int lines = int(log.messages().size());
                shell.openSettings();
                QVERIFY(!shell.settingsWindow());
                QVERIFY(log.messages().size() > lines);
            }
        }

        QVERIFY(!writeSource(name, kGoodWindow).isEmpty());
        if (openNext) {
            shell.openSettings();
        } else {
            QSignalSpy prepared(&shell, &AppShell::settingsPrepared);
            shell.prepareSettings();
            QTRY_VERIFY_WITH_TIMEOUT(shell.isSettingsPrepared(), 30000);
            QCOMPARE(prepared.count(), 1);
            QVERIFY(!shell.settingsWindow()->isVisible());
            shell.openSettings();
        }
        QQuickWindow *window = shell.settingsWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(window->findChild<QQuickItem *>(QStringLiteral("drawnPage")));
        QCOMPARE(visibleSettingsWindows(), 1);
        window->close();
    }

    // The real settings window, made ahead and then taken while hidden: the
    // next request shows a settings window with its page drawn; what went
    // without the shell is logged.
    void settingsWindowTakenWhileHidden_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("logged");
        QTest::newRow("deleted") << "delete" << true;
        QTest::newRow("deleted later") << "deleteLater" << true;
        QTest::newRow("platform window gone") << "destroy" << false;
        QTest::newRow("closed") << "close" << false;
    }
    void settingsWindowTakenWhileHidden()
    {
        QFETCH(QString, how);
        QFETCH(bool, logged);
        AppShell shell({});
        shell.prepareSettings();
        QTRY_VERIFY_WITH_TIMEOUT(shell.isSettingsPrepared(), 60000);
        QPointer<QQuickWindow> ahead = shell.settingsWindow();
        QVERIFY(ahead && !ahead->isVisible());

        KitTestSupport::WarningCollector log;
        if (how == QLatin1String("delete"))
            delete ahead.data();
        else if (how == QLatin1String("deleteLater"))
            ahead->deleteLater();
        else if (how == QLatin1String("destroy"))
            ahead->destroy();
        else
            ahead->close();
        settle();
        QCOMPARE(hasLine(log, QStringLiteral("Einstellungsfenster")), logged);
        QCOMPARE(shell.isSettingsPrepared(), !logged);

        shell.openSettings();
        QQuickWindow *window = shell.settingsWindow();
        QVERIFY(window);
        QCOMPARE(window == ahead.data(), !logged);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(window->findChild<QObject *>(QStringLiteral("settingsPage")));
        QCOMPARE(visibleSettingsWindows(), 1);
        window->close();
    }

    // A request while the window is being made ahead opens it at once (in
    // the middle of its compiling or of its building); the preparation still
    // ends, with that one window, which stays open on the page asked for.
    void settingsAskedForWhileMadeAhead_data()
    {
        QTest::addColumn<bool>("whileBuilding");
        QTest::newRow("while compiling") << false;
        QTest::newRow("while building") << true;
    }
    void settingsAskedForWhileMadeAhead()
    {
        QFETCH(bool, whileBuilding);
        AppShell shell({});
        QSignalSpy prepared(&shell, &AppShell::settingsPrepared);
        shell.prepareSettings();
        if (whileBuilding)
            QTRY_VERIFY_WITH_TIMEOUT(shell.settingsWindow(), 60000);
        shell.prepareSettings(); // a second preparation joins the first
        shell.openSettings();
        QQuickWindow *window = shell.settingsWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY_WITH_TIMEOUT(shell.isSettingsPrepared(), 60000);
        QCOMPARE(prepared.count(), 1);
        QCOMPARE(shell.settingsWindow(), window);
        QVERIFY(window->isVisible());
        QCOMPARE(visibleSettingsWindows(), 1);
        QObject *page = nullptr;
        QTRY_VERIFY((page = window->findChild<QObject *>(QStringLiteral("settingsPage"))));
        QTRY_COMPARE(page->property("tab").toString(), QStringLiteral("general"));
        window->close();
    }

    // However the main window went, the next request for it (a second start,
    // the tray) brings one on screen, in front and able to load its sections.
    void mainWindowComesBack_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("sameWindow");
        QTest::newRow("closed a moment ago") << "close" << false;
        QTest::newRow("platform window gone") << "destroy" << false;
        QTest::newRow("minimised") << "minimise" << true;
        QTest::newRow("off every screen") << "offScreen" << true;
        QTest::newRow("stepped aside") << "orderOut" << true;
    }
    void mainWindowComesBack()
    {
        QFETCH(QString, how);
        QFETCH(bool, sameWindow);
        AppShell shell({});
        shell.openWindow(QStringLiteral("main"));
        QPointer<QQuickWindow> first = shell.mainWindow();
        QVERIFY(first);
        QVERIFY(QTest::qWaitForWindowExposed(first));

        KitTestSupport::WarningCollector log;
        if (how == QLatin1String("close"))
            first->close();
        else if (how == QLatin1String("destroy"))
            first->destroy();
        else if (how == QLatin1String("minimise"))
            first->showMinimized();
        else if (how == QLatin1String("offScreen"))
            first->setPosition(40000, 30000);
        else
            WindowOrder::orderOut(first);
        // In the same turn, before anything of the going is handled.
        shell.openWindow(QStringLiteral("main"));
        settle();

        QQuickWindow *window = shell.mainWindow();
        QVERIFY(window);
        QCOMPARE(window == first.data(), sameWindow);
        QTRY_VERIFY(window->isVisible());
        QVERIFY(!(window->windowStates() & Qt::WindowMinimized));
        QVERIFY(!WindowOrder::isOrderedOut(window));
        QVERIFY2(onSomeScreen(window), qPrintable(QStringLiteral("%1,%2").arg(window->x()).arg(window->y())));
        QCOMPARE(hasLine(log, QStringLiteral("lag auf keinem Bildschirm")), how == QLatin1String("offScreen"));
        // Taken away without a close, as when its screen goes: said in the log.
        QCOMPARE(hasLine(log, QStringLiteral("ohne geschlossen zu werden")), how == QLatin1String("destroy"));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The loaders of the window that stays have a controller.
        QVERIFY(shell.engine().incubationController());
        // Closed by the user now, it goes, and the next request makes another.
        QPointer<QQuickWindow> shown = window;
        window->close();
        settle();
        QVERIFY(!shown);
        shell.openWindow(QStringLiteral("main"));
        QVERIFY(shell.mainWindow() && shell.mainWindow()->isVisible());
    }
};

} // namespace

QTEST_MAIN(TestShellWindows)
#include "tst_shellwindows.moc"
