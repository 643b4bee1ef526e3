// The tray item on a bus of the test's own, as the desktop's panel sees it:
// it registers with the panel's watcher, and a click's Activate(x, y) opens
// the menu-bar panel at that point, kept within the screen.
#include "Defaults.h"
#include "MacTree.h"
#include "PrivateBus.h"
#include "TrayIcon.h"
#include "ui-kit/KitTestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusPendingCall>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QMutex>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

namespace tst_trayactivate {

// The panel's watcher: a host is there, and items register by bus name. It
// answers from a thread of its own, as the panel does from its process: the
// tray asks it with a blocking call at start.
class FakeWatcher : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const
    {
        QMutexLocker lock(&m_mutex);
        return m_registered;
    }

public slots:
    void RegisterStatusNotifierItem(const QString &service)
    {
        QMutexLocker lock(&m_mutex);
        if (refuses) {
            m_refused << message().service();
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not here"));
            return;
        }
        m_registered << service;
    }
public:
    QStringList refused() const
    {
        QMutexLocker lock(&m_mutex);
        return m_refused;
    }
    bool refuses = false;
public slots:
    void RegisterStatusNotifierHost(const QString &) {}

signals:
    void StatusNotifierItemRegistered(const QString &service);
    void StatusNotifierHostRegistered();

private:
    mutable QMutex m_mutex;
    QStringList m_registered;
    QStringList m_refused; // the callers' unique names
};

class TestTrayActivate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        m_tree.activate();
        Defaults::resetShared();
    }

    // A watcher that refuses the item: it leaves the bus, and Qt's own icon
    // takes over.
    void refusedItemLeavesTheBus()
    {
        PrivateBus bus;
        if (bus.isMissing())
            QSKIP(qPrintable(bus.why()));
        QVERIFY2(!bus.address().isEmpty(), qPrintable(bus.why()));
        QDBusConnection panelSide = bus.connect();
        FakeWatcher watcher;
        watcher.refuses = true;
        QThread answering;
        watcher.moveToThread(&answering);
        answering.start();
        auto stop = qScopeGuard([&answering] {
            answering.quit();
            answering.wait();
        });
        QVERIFY(panelSide.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                                         QDBusConnection::ExportAllContents));
        QVERIFY(panelSide.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));

        QQmlEngine engine;
        const QDBusConnection trayBus = bus.connect();
        TrayIcon tray(engine, trayBus);
        tray.setVisibleFromSettings();
        QTRY_VERIFY_WITH_TIMEOUT(!watcher.refused().isEmpty(), 30000);
        const auto itemOnBus = [&panelSide] {
            const QStringList names = panelSide.interface()->registeredServiceNames().value();
            return std::any_of(names.begin(), names.end(),
                               [](const QString &n) { return n.startsWith(QLatin1String("org.kde.StatusNotifierItem")); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(!itemOnBus(), 30000);
    }

    // Where the panel's click was: below it, centred, or pushed back inside
    // the screen at its edges.
    void opensAtTheClick_data()
    {
        QTest::addColumn<QPoint>("click"); // share of the screen, in per mille
        QTest::newRow("top, middle") << QPoint(500, 0);
        QTest::newRow("top, left edge") << QPoint(0, 0);
        QTest::newRow("bottom, right edge") << QPoint(1000, 1000);
        QTest::newRow("a third in") << QPoint(333, 400);
    }
    void opensAtTheClick()
    {
        QFETCH(QPoint, click);
        PrivateBus bus;
        if (bus.isMissing())
            QSKIP(qPrintable(bus.why()));
        QVERIFY2(!bus.address().isEmpty(), qPrintable(bus.why()));
        QDBusConnection panelSide = bus.connect();
        FakeWatcher watcher;
        QThread answering;
        watcher.moveToThread(&answering);
        answering.start();
        auto stop = qScopeGuard([&answering] {
            answering.quit();
            answering.wait();
        });
        QVERIFY(panelSide.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                                         QDBusConnection::ExportAllContents));
        QVERIFY(panelSide.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));

        QQmlEngine engine;
        TrayIcon tray(engine, bus.connect());
        tray.setVisibleFromSettings();
        QTRY_VERIFY_WITH_TIMEOUT(!watcher.items().isEmpty(), 30000);
        QVERIFY(tray.isShown());

        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint at(area.left() + area.width() * click.x() / 1000, area.top() + area.height() * click.y() / 1000);
        QDBusMessage activate = QDBusMessage::createMethodCall(watcher.items().last(),
                                                               QStringLiteral("/StatusNotifierItem"),
                                                               QStringLiteral("org.kde.StatusNotifierItem"),
                                                               QStringLiteral("Activate"));
        activate << at.x() << at.y();
        QDBusPendingCall answer = panelSide.asyncCall(activate, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(answer.isFinished(), 30000);
        QVERIFY2(!answer.isError(), qPrintable(answer.error().message()));
        QTRY_VERIFY_WITH_TIMEOUT(tray.panel() && tray.panel()->isVisible(), 30000);

        // Where it stands once it has its size: a panel that grows after it
        // opened (its tiles arrive) is placed again, inside the screen.
        QQuickWindow *panel = tray.panel();
        const auto expected = [&] {
            const int x = std::clamp(at.x() - panel->width() / 2, area.left(), area.right() + 1 - panel->width());
            const int y = std::clamp(at.y() + 4, area.top(), area.bottom() + 1 - panel->height());
            return QPoint(x, y);
        };
        QTRY_COMPARE_WITH_TIMEOUT(panel->position(), expected(), 30000);
        const QRect placed(panel->position(), panel->size());
        QVERIFY2(area.contains(placed), qPrintable(QStringLiteral("%1,%2 %3×%4")
                                                      .arg(placed.x()).arg(placed.y())
                                                      .arg(placed.width()).arg(placed.height())));
        // Grown further while open, it stays inside the screen.
        panel->setHeight(panel->height() + 40);
        QTRY_COMPARE_WITH_TIMEOUT(panel->position(), expected(), 30000);
        QVERIFY(area.contains(QRect(panel->position(), panel->size())));
        panel->hide();
    }

private:
    MacTree m_tree;
};

} // namespace tst_trayactivate

QTEST_MAIN(tst_trayactivate::TestTrayActivate)
#include "tst_trayactivate.moc"
