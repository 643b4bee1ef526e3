// The desktop's light/dark and contrast preference, read from a desktop
// portal on a private session bus and followed when it changes.
#include "DesktopAppearance.h"

#include <QDBusConnection>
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
        portalThread.quit();
        portalThread.wait();
        portal.moveToThread(QThread::currentThread());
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
