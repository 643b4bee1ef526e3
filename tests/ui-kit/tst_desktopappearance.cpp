// The desktop's light/dark and contrast preference, read from a desktop
// portal on a private session bus and followed when it changes, and from a
// portal that starts later.
#include "DesktopAppearance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

// Stands in for xdg-desktop-portal's Settings interface.
class FakePortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    uint colorScheme = 1;
    uint contrast = 1;

public slots:
    QDBusVariant Read(const QString &nameSpace, const QString &key)
    {
        uint value = 0;
        if (nameSpace == QLatin1String("org.freedesktop.appearance"))
            value = key == QLatin1String("contrast") ? contrast : colorScheme;
        // The portal nests the value in a second variant.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(value)));
    }
    void change(const QString &key, uint value)
    {
        emit SettingChanged(QStringLiteral("org.freedesktop.appearance"), key, QDBusVariant(value));
    }
    void changeOther()
    {
        emit SettingChanged(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"),
                            QDBusVariant(uint(1)));
    }

signals:
    void SettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);
};

// The portal back on the test's thread (only its own thread may move it),
// and its thread ended.
void bringHome(FakePortal &portal, QThread &thread)
{
    QThread *home = QThread::currentThread();
    QMetaObject::invokeMethod(&portal, [&portal, home] { portal.moveToThread(home); }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
}

class TestDesktopAppearance : public QObject
{
    Q_OBJECT

public:
    QString busAddress;

private slots:
    void readsAndFollowsThePortal()
    {
        if (busAddress.isEmpty())
            QSKIP("no dbus-daemon");

        // The portal answers from its own thread while the app blocks on Read.
        QThread portalThread;
        FakePortal portal;
        QDBusConnection portalBus = QDBusConnection::connectToBus(busAddress, QStringLiteral("portal"));
        QVERIFY(portalBus.isConnected());
        QVERIFY(portalBus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                         QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        QVERIFY(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        portal.moveToThread(&portalThread);
        portalThread.start();

        DesktopAppearance &desktop = DesktopAppearance::shared();
        QVERIFY(desktop.prefersDark());
        QVERIFY(desktop.highContrast());

        QSignalSpy spy(&desktop, &DesktopAppearance::changed);
        QMetaObject::invokeMethod(&portal, "change", Q_ARG(QString, QStringLiteral("color-scheme")), Q_ARG(uint, 2));
        QTRY_VERIFY(!desktop.prefersDark());
        QMetaObject::invokeMethod(&portal, "change", Q_ARG(QString, QStringLiteral("contrast")), Q_ARG(uint, 0));
        QTRY_VERIFY(!desktop.highContrast());
        QCOMPARE(spy.count(), 2);

        // Other namespaces are not ours.
        QMetaObject::invokeMethod(&portal, "changeOther");
        QMetaObject::invokeMethod(&portal, "change", Q_ARG(QString, QStringLiteral("color-scheme")), Q_ARG(uint, 1));
        QTRY_VERIFY(desktop.prefersDark());
        QCOMPARE(spy.count(), 3);

        portalBus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
        bringHome(portal, portalThread);
    }

    // A portal that starts after the app (here: after the first one went)
    // is read when its name appears, and followed from then on.
    void followsAPortalThatStartsLater()
    {
        if (busAddress.isEmpty())
            QSKIP("no dbus-daemon");
        DesktopAppearance &desktop = DesktopAppearance::shared();
        QDBusConnection watch = QDBusConnection::connectToBus(busAddress, QStringLiteral("watch"));
        QTRY_VERIFY(!watch.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop")));
        QVERIFY(desktop.prefersDark());
        QVERIFY(!desktop.highContrast());

        QThread portalThread;
        FakePortal portal;
        portal.colorScheme = 2;
        portal.contrast = 1;
        QDBusConnection portalBus = QDBusConnection::connectToBus(busAddress, QStringLiteral("later"));
        QVERIFY(portalBus.isConnected());
        QVERIFY(portalBus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                         QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        portal.moveToThread(&portalThread);
        portalThread.start();
        // The portal goes however the test ends.
        auto end = qScopeGuard([&] {
            portalBus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
            QDBusConnection::disconnectFromBus(QStringLiteral("later"));
            QDBusConnection::disconnectFromBus(QStringLiteral("watch"));
            bringHome(portal, portalThread);
        });
        QVERIFY(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        QTRY_VERIFY(!desktop.prefersDark());
        QTRY_VERIFY(desktop.highContrast());

        QMetaObject::invokeMethod(&portal, "change", Q_ARG(QString, QStringLiteral("color-scheme")), Q_ARG(uint, 1));
        QTRY_VERIFY(desktop.prefersDark());
    }
};

int main(int argc, char **argv)
{
    // A private session bus, so the test never talks to the real desktop.
    QProcess daemon;
    QString address;
    // Its socket in the test's own temporary folder, not the system's /tmp.
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                  QStringLiteral("--address=unix:tmpdir=") + QDir::tempPath()});
    if (daemon.waitForStarted(5000) && daemon.waitForReadyRead(5000))
        address = QString::fromUtf8(daemon.readLine()).trimmed();
    if (!address.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());

    int status = 0;
    {
        QGuiApplication app(argc, argv);
        TestDesktopAppearance test;
        test.busAddress = address;
        status = QTest::qExec(&test, argc, argv);
    }
    // Asked to end, the bus removes its socket.
    daemon.terminate();
    if (!daemon.waitForFinished(5000))
        daemon.kill();
    daemon.waitForFinished(5000);
    return status;
}

#include "tst_desktopappearance.moc"
