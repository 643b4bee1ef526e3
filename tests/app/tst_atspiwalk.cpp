// The screen reader's walk that the app's own tests trust (AtSpi.h), against
// a stand-in app on a private bus: a walk that calls "complete" has every
// showing object, however many calls of a level wait for the app at once,
// and a call that the bus refuses or nobody answers makes it incomplete,
// while an object that answers it is gone is simply not there.
#include "AtSpi.h"
#include "PrivateBus.h"

#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QTest>

namespace {

struct Ref
{
    QString service;
    QDBusObjectPath path;
};

QDBusArgument &operator<<(QDBusArgument &arg, const Ref &r)
{
    arg.beginStructure();
    arg << r.service << r.path;
    arg.endStructure();
    return arg;
}
const QDBusArgument &operator>>(const QDBusArgument &arg, Ref &r)
{
    arg.beginStructure();
    arg >> r.service >> r.path;
    arg.endStructure();
    return arg;
}

} // namespace

Q_DECLARE_METATYPE(Ref)

namespace {

const QString kBase = QStringLiteral("/org/a11y/atspi/accessible");

// An app whose tree is its root, one window and `items` objects in it, all
// showing. It holds its items' answers until `holdUntil` of their calls
// wait (a busy app: the whole level is in flight at once). It answers the
// `refusedMethod` call of `refusedPath` with the error `refusal`.
class StandInApp : public QDBusVirtualObject
{
public:
    int items = 0;
    int holdUntil = 0;
    QString refusedPath;
    QString refusedMethod;
    QString refusal;
    int mostHeld = 0;

    explicit StandInApp(QDBusConnection bus)
        : m_bus(bus)
    {
    }

    QString item(int i) const { return kBase + QStringLiteral("/%1").arg(i); }
    QString window() const { return kBase + QStringLiteral("/window"); }

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        // Taken on the test's thread, whichever thread the bus calls from.
        QMetaObject::invokeMethod(this, [this, message] { hold(message); }, Qt::QueuedConnection);
        return true;
    }

private:
    void hold(const QDBusMessage &message)
    {
        if (message.path() == AtSpi::rootPath() || message.path() == window()) {
            m_bus.send(answer(message));
            return;
        }
        m_held << message;
        mostHeld = std::max(mostHeld, int(m_held.size()));
        if (int(m_held.size()) >= holdUntil)
            for (const QDBusMessage &m : std::exchange(m_held, {}))
                m_bus.send(answer(m));
    }

    QDBusMessage answer(const QDBusMessage &m) const
    {
        if (m.path() == refusedPath && m.member() == refusedMethod)
            return m.createErrorReply(refusal, QStringLiteral("refused by the stand-in"));
        const bool root = m.path() == AtSpi::rootPath();
        if (m.member() == QLatin1String("GetState"))
            return m.createReply(QVariant::fromValue(QList<uint>{root ? 0u : (1u << AtSpi::stateShowing), 0u}));
        if (m.member() == QLatin1String("Get")) {
            const QString name = root ? QStringLiteral("Stand-in")
                               : m.path() == window() ? QStringLiteral("Fenster")
                                                      : QStringLiteral("Objekt %1").arg(m.path().section(QLatin1Char('/'), -1));
            return m.createReply(QVariant::fromValue(QDBusVariant(name)));
        }
        if (m.member() == QLatin1String("GetChildren")) {
            QList<Ref> kids;
            if (root)
                kids << Ref{m_bus.baseService(), QDBusObjectPath(window())};
            else if (m.path() == window())
                for (int i = 0; i < items; ++i)
                    kids << Ref{m_bus.baseService(), QDBusObjectPath(item(i))};
            return m.createReply(QVariant::fromValue(kids));
        }
        return m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), m.member());
    }

    QDBusConnection m_bus;
    QList<QDBusMessage> m_held;
};

} // namespace

class TestAtSpiWalk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (m_bus.isMissing())
            QSKIP("dbus-daemon is not installed");
        QVERIFY2(!m_bus.address().isEmpty(), qPrintable(m_bus.why()));
        qDBusRegisterMetaType<Ref>();
        qDBusRegisterMetaType<QList<Ref>>();
    }

    // 300 objects in one window, every call of their level waiting at once
    // (900, as from an app that answers late): the walk sees them all. With
    // dbus-daemon's own limit of 128 pending calls a connection, the bus
    // refused the rest, and the walk passed for complete without them.
    void aBusyAppsLevelArrivesWhole()
    {
        QDBusConnection appBus = m_bus.connect();
        QDBusConnection reader = m_bus.connect();
        QVERIFY(appBus.isConnected() && reader.isConnected());
        StandInApp app(appBus);
        app.items = 300;
        app.holdUntil = 3 * app.items;
        QVERIFY(appBus.registerVirtualObject(kBase, &app, QDBusConnection::SubPath));

        const AtSpi::Snapshot shot = AtSpi::snapshot(reader, appBus.baseService());
        QVERIFY2(shot.complete, qPrintable(shot.problem));
        QCOMPARE(shot.named(QStringLiteral("Objekt 299")).size(), 1);
        QCOMPARE(shot.items.size(), 1 + app.items);
        QCOMPARE(app.mostHeld, app.holdUntil);
        appBus.unregisterObject(kBase);
    }

    // One object's answer is an error: a gone object is left out of a
    // complete walk; a call the bus would not carry or nobody answered
    // makes the walk incomplete, whatever else it saw.
    void refusedCallsMakeTheWalkIncomplete_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("complete");
        QTest::newRow("object gone") << "GetState" << "org.freedesktop.DBus.Error.UnknownObject" << true;
        QTest::newRow("bus limit, state") << "GetState" << "org.freedesktop.DBus.Error.LimitsExceeded" << false;
        QTest::newRow("bus limit, name") << "Get" << "org.freedesktop.DBus.Error.LimitsExceeded" << false;
        QTest::newRow("bus limit, children") << "GetChildren" << "org.freedesktop.DBus.Error.LimitsExceeded" << false;
        QTest::newRow("bus out of memory") << "GetState" << "org.freedesktop.DBus.Error.NoMemory" << false;
        QTest::newRow("no reply") << "GetState" << "org.freedesktop.DBus.Error.NoReply" << false;
    }
    void refusedCallsMakeTheWalkIncomplete()
    {
        QFETCH(QString, method);
        QFETCH(QString, error);
        QFETCH(bool, complete);
        QDBusConnection appBus = m_bus.connect();
        QDBusConnection reader = m_bus.connect();
        QVERIFY(appBus.isConnected() && reader.isConnected());
        StandInApp app(appBus);
        app.items = 5;
        app.holdUntil = 1;
        app.refusedPath = app.item(2);
        app.refusedMethod = method;
        app.refusal = error;
        QVERIFY(appBus.registerVirtualObject(kBase, &app, QDBusConnection::SubPath));

        const AtSpi::Snapshot shot = AtSpi::snapshot(reader, appBus.baseService());
        QCOMPARE(shot.complete, complete);
        if (complete) {
            QVERIFY(shot.named(QStringLiteral("Objekt 2")).isEmpty());
            QCOMPARE(shot.named(QStringLiteral("Objekt 4")).size(), 1);
        } else {
            QVERIFY2(shot.problem.contains(app.item(2)), qPrintable(shot.problem));
        }
        appBus.unregisterObject(kBase);
    }

private:
    PrivateBus m_bus;
};

QTEST_GUILESS_MAIN(TestAtSpiWalk)
#include "tst_atspiwalk.moc"
