// The announcements of new updates end to end: the center's check, the
// desktop notifications over a private session bus with a notification
// server on it, and the click that leads back to the updates section.
#include "CenterFakes.h"
#include "UserNotifications.h"
#include "fixtures/PrivateBus.h"

#include <QtTest>

namespace {

using Kind = UpdateInfo::StatusKind;

class TestCenterNotify : public QObject
{
    Q_OBJECT

private slots:
    void announcesNewUpdatesOnceAndAClickShowsThem()
    {
        PrivateBus bus;
        if (bus.isMissing())
            QSKIP(qPrintable(bus.why()));
        QVERIFY2(!bus.address().isEmpty(), qPrintable(bus.why()));

        CenterRig rig;
        QHash<QString, InstalledApp> apps;
        for (const char *name : {"A", "B", "C", "D", "E", "F", "G", "H"}) {
            const QString n = QString::fromLatin1(name);
            apps.insert(n, rig.app(n, "com." + n.toLower(), "1.0"));
            rig.fakes.installed << apps.value(n);
        }
        const auto offer = [&](const QString &name, const QString &version) {
            rig.fakes.answers.insert(apps.value(name).bundleID, CenterRig::info(apps.value(name), Kind::available, version));
        };

        DesktopNotifications desktop(bus.connect());
        UserNotifications::setCurrent(&desktop);
        auto restore = qScopeGuard([] { UserNotifications::setCurrent(nullptr); });
        UpdateCenterEnvironment env = rig.fakes.environment(rig.clock, *rig.defaults);
        env.notifications = UpdateCenterEnvironment::system().notifications;
        UpdateCenter center(env);
        NotificationHandler handler(desktop, [&] { center.showUpdates(); });
        const auto notified = [&] { return rig.defaults->value("notifiedUpdates").toStringList(); };

        // No notification service on the bus: nothing shown, nothing marked,
        // so the update is announced once notifications are possible.
        offer("A", "2.0");
        CenterRig::check(center);
        QVERIFY(notified().isEmpty());

        FakeNotifications server;
        QDBusConnection serving = bus.connect();
        QVERIFY(server.publish(serving));
        CenterRig::check(center);
        QTRY_COMPARE(server.calls.size(), 1);
        const FakeNotifications::Call &one = server.calls.first();
        QCOMPARE(one.app, "Quorvel");
        QCOMPARE(one.summary, "1 Updates verfügbar");
        QCOMPARE(one.body, "A 2.0");
        QCOMPARE(one.replaces, 0u);
        QVERIFY(one.actions.contains("default"));
        QVERIFY(one.hints.contains("sound-name"));
        QCOMPARE(notified(), QStringList{"com.a@2.0"});

        // Only the fresh ones are named; the same notification is replaced.
        for (const char *name : {"B", "C", "D"})
            offer(QString::fromLatin1(name), "3.0");
        CenterRig::check(center);
        QTRY_COMPARE(server.calls.size(), 2);
        QCOMPARE(server.calls.at(1).summary, "3 Updates verfügbar");
        QCOMPARE(server.calls.at(1).body, "B 3.0, C 3.0, D 3.0");
        QCOMPARE(server.calls.at(1).replaces, 1u);

        offer("E", "1.1");
        offer("F", "");
        offer("G", "7");
        offer("H", "8");
        offer("A", "2.1"); // a newer version is news again
        CenterRig::check(center);
        QCOMPARE(server.calls.size(), 3);
        QCOMPARE(server.calls.at(2).summary, "5 Updates verfügbar");
        QCOMPARE(server.calls.at(2).body, "A 2.1, E 1.1, F  und weitere");
        QCOMPARE(server.calls.at(2).replaces, 1u);

        rig.fakes.answers.remove("com.h");
        offer("G", "7");
        CenterRig::check(center);
        QCOMPARE(server.calls.size(), 3);
        QCOMPARE(notified(), (QStringList{"com.a@2.0", "com.a@2.1", "com.b@3.0", "com.c@3.0", "com.d@3.0", "com.e@1.1",
                                          "com.f@", "com.g@7", "com.h@8"}));

        // Four fresh at once: three named, the rest summed up.
        for (const char *name : {"B", "C", "D", "E"})
            offer(QString::fromLatin1(name), "4.0");
        CenterRig::check(center);
        QTRY_COMPARE(server.calls.size(), 4);
        QCOMPARE(server.calls.at(3).summary, "4 Updates verfügbar");
        QCOMPARE(server.calls.at(3).body, "B 4.0, C 4.0, D 4.0 und weitere");

        // The user's click on the notification brings the updates forward.
        QVERIFY(!center.requestedSection());
        QVERIFY(FakeNotifications::invoke(serving, 1, "default"));
        QTRY_COMPARE(center.requestedSection(), std::optional(SidebarItem::updates));
        QCOMPARE(rig.fakes.mainWindowShown, 1);
    }
};

} // namespace

QTEST_MAIN(TestCenterNotify)
#include "tst_centernotify.moc"
