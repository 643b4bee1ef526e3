/*
 * Checks sleep inhibition and desktop notifications over a private bus, with fake services in this
 * process standing in for the desktop's own. A test registers a fake on one connection, drives the
 * class under test over another, and waits with the QTRY macros, since answers arrive only while
 * the event loop runs. Locks are followed through pipes and leftover objects through Qt's hooks.
 * Tests share the bus, so each one that takes a service name gives it up at its end; later tests
 * count on the name being free.
 */
#include "ActivityInhibitor.h"
#include "UserNotifications.h"
#include "fixtures/PrivateBus.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QMutex>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// logind's manager as far as inhibitor locks go: each lock is the write end of
// a pipe, so the test sees on the read end when every holder has closed it.
class FakeLogind : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    QList<QStringList> calls;
    // Kept open until the destructor, so a test can still poll a pipe after its lock is gone.
    QList<int> readEnds;

    ~FakeLogind() override
    {
        for (int fd : std::as_const(readEnds))
            ::close(fd);
    }

public slots:
    // Called over the bus as an exported slot, so its name and parameter types are the D-Bus
    // method's signature.
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why, const QString &mode)
    {
        calls << QStringList{what, who, why, mode};
        int fds[2];
        // Without a pipe the answer holds an invalid descriptor, and no read end is recorded.
        if (::pipe(fds) != 0)
            return {};
        readEnds << fds[0];
        // The constructor duplicates the descriptor. The original must be closed as well, or this
        // process would hold a write end for good and the pipe would never hang up.
        QDBusUnixFileDescriptor lock(fds[1]); // a copy travels
        ::close(fds[1]);
        return lock;
    }
};

// Qt's object hooks, the ones debugging tools use: every QObject made and
// destroyed passes through them.
} // namespace
// Declared outside the unnamed namespace, because inside it the name would have internal linkage
// and not refer to QtCore's array.
extern Q_CORE_EXPORT quintptr qtHookData[];
namespace {

namespace {

// The objects made while it exists that are still alive. The hooks run on
// every thread (the bus has one of its own) and may still be running when
// the census goes, so they find it only under a lock of their own.
class ObjectCensus
{
public:
    // Saves the hooks it replaces for the destructor to put back. There is one s_census pointer,
    // so only one census may exist at a time.
    ObjectCensus()
    {
        QMutexLocker locker(&s_mutex);
        s_census = this;
        m_added = std::exchange(qtHookData[3], reinterpret_cast<quintptr>(&added));
        m_removed = std::exchange(qtHookData[4], reinterpret_cast<quintptr>(&removed));
    }
    // A hook that was already entered waits for the mutex, then finds s_census null and leaves the
    // dead census alone.
    ~ObjectCensus()
    {
        QMutexLocker locker(&s_mutex);
        qtHookData[3] = m_added;
        qtHookData[4] = m_removed;
        s_census = nullptr;
    }
    int alive()
    {
        QMutexLocker locker(&s_mutex);
        return int(m_alive.size());
    }

private:
    // Runs while the object is still being constructed, so the pointer serves only as a key and is
    // not dereferenced.
    static void added(QObject *o)
    {
        QMutexLocker locker(&s_mutex);
        if (s_census)
            s_census->m_alive.insert(o);
    }
    // An object older than the census is not in the set, and removing it changes nothing.
    static void removed(QObject *o)
    {
        QMutexLocker locker(&s_mutex);
        if (s_census)
            s_census->m_alive.remove(o);
    }

    static inline QBasicMutex s_mutex;
    static inline ObjectCensus *s_census = nullptr;
    QSet<QObject *> m_alive;
    quintptr m_added = 0;
    quintptr m_removed = 0;
};

// Polls with a timeout of 0, so it answers at once. Nothing is ever written to these pipes: while
// a write end is open poll returns 0, and once the last one closes it reports POLLHUP, which needs
// no asking for in events.
bool hungUp(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLHUP);
}

} // namespace

class TestDBusServices : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PrivateBus> m_bus;

    // Hides QObject::connect within this class; a plain connect() here opens a bus connection.
    QDBusConnection connect() { return m_bus->connect(); }

private slots:
    // A missing bus skips the whole test class, since QSKIP here applies to every test function. A
    // bus that is there but has no address is a failure.
    void initTestCase()
    {
        m_bus = std::make_unique<PrivateBus>();
        if (m_bus->isMissing())
            QSKIP(qPrintable(m_bus->why()));
        QVERIFY2(!m_bus->address().isEmpty(), qPrintable(m_bus->why()));
    }

    void cleanupTestCase() { m_bus.reset(); }

    void inhibitorHoldsTheLockUntilTheActivityEnds()
    {
        QDBusConnection service = connect();
        FakeLogind logind;
        // The object is registered before the name, so whoever finds the service finds the object
        // too.
        QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/login1"), &logind, QDBusConnection::ExportAllSlots));
        QVERIFY(service.registerService(QStringLiteral("org.freedesktop.login1")));
        LogindInhibitor inhibitor(connect(), QStringLiteral("Quorvel"));

        auto activity = inhibitor.begin(QStringLiteral("Update wird beobachtet"));
        QTRY_COMPARE(logind.calls.size(), 1);
        QCOMPARE(logind.calls.first(), (QStringList{QStringLiteral("sleep:idle"), QStringLiteral("Quorvel"),
                                                    QStringLiteral("Update wird beobachtet"), QStringLiteral("block")}));
        const int lock = logind.readEnds.first();
        struct stat st{};
        QVERIFY(::fstat(lock, &st) == 0);
        // The lock reaches this process: a descriptor of the pipe besides the read end.
        auto pipeDescriptors = [&] {
            int n = 0;
            // Linux shows a pipe in /proc/self/fd as a link to "pipe:[inode]". Both ends share the
            // inode, so the number taken from the read end finds the write ends as well.
            const QByteArray name = "pipe:[" + QByteArray::number(qulonglong(st.st_ino)) + "]";
            // Pipes are not regular files, so QDir lists them only with the System filter.
            for (const QString &fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::Files)) {
                // readlink adds no terminator; the zeroed buffer and the size less one provide it.
                char target[64] = {};
                const QByteArray link = "/proc/self/fd/" + fd.toLatin1();
                if (::readlink(link.constData(), target, sizeof target - 1) > 0 && name == target)
                    ++n;
            }
            return n;
        };
        QTRY_VERIFY(pipeDescriptors() >= 2);
        QVERIFY(!hungUp(lock));
        activity.reset();
        QTRY_VERIFY(hungUp(lock));

        // Ended before logind answered: the lock is let go as it arrives.
        inhibitor.begin(QStringLiteral("kurz")).reset();
        // The second call made a second pipe, so its read end is at index 1.
        QTRY_COMPARE(logind.readEnds.size(), 2);
        QTRY_VERIFY(hungUp(logind.readEnds.at(1)));
        service.unregisterService(QStringLiteral("org.freedesktop.login1"));
    }

    void inhibitorWithoutLogindDoesNothing()
    {
        // Two ways to be without logind: a working bus where nobody owns the name, and a
        // connection that never came about. Both still hand out a non-null activity, so callers
        // need no special case.
        LogindInhibitor onPrivateBus(connect());
        auto a = onPrivateBus.begin(QStringLiteral("x"));
        LogindInhibitor noBus(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"), QStringLiteral("none")));
        auto b = noBus.begin(QStringLiteral("x"));
        QVERIFY(a && b);
        RecordingInhibitor recording;
        {
            auto one = recording.begin(QStringLiteral("eins"));
            auto two = recording.begin(QStringLiteral("zwei"));
            QCOMPARE(recording.active(), 2);
        }
        QCOMPARE(recording.active(), 0);
        // The reasons stay on record after their activities have ended.
        QCOMPARE(recording.reasons(), (QStringList{QStringLiteral("eins"), QStringLiteral("zwei")}));
    }

    // Whatever waits for logind's answer goes with the activity, also when
    // no event loop runs again to deliver an answer.
    void anEndedActivityLeavesNothingBehind()
    {
        LogindInhibitor noBus(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"), QStringLiteral("gone")));
        // Starts after the connection and the inhibitor exist, so only what begin() makes is
        // counted.
        ObjectCensus census;
        // No event loop runs before the count, so an object left to deleteLater would still be
        // counted as alive.
        noBus.begin(QStringLiteral("x")).reset();
        QCOMPARE(census.alive(), 0);
    }

    void notificationsThroughTheSessionBus()
    {
        DesktopNotifications notifications(connect());
        auto authorized = [&] {
            std::optional<bool> answer;
            notifications.checkAuthorized([&](bool ok) { answer = ok; });
            // QTRY_VERIFY leaves its function with a bare return, which a lambda returning bool
            // cannot have, so it gets a void lambda of its own. After a timeout the failure is
            // recorded and false is returned.
            [&] { QTRY_VERIFY(answer.has_value()); }();
            return answer.value_or(false);
        };
        // Nobody owns the notification service's name yet, so the answer is no, and add() below
        // reports failure through its callback.
        QVERIFY(!authorized());
        std::optional<bool> delivered;
        notifications.add(QStringLiteral("updates"), {QStringLiteral("1 Updates verfügbar"), QStringLiteral("A 2.0"), true},
                          [&](bool ok) { delivered = ok; });
        QTRY_VERIFY(delivered.has_value());
        QVERIFY(!*delivered);

        QDBusConnection service = connect();
        FakeNotifications server;
        QVERIFY(server.publish(service));
        QVERIFY(authorized());

        auto add = [&](const QString &id, const UserNotifications::Content &content) {
            std::optional<bool> ok;
            notifications.add(id, content, [&](bool accepted) { ok = accepted; });
            [&] { QTRY_VERIFY(ok.has_value()); }();
            return ok.value_or(false);
        };
        QVERIFY(add(QStringLiteral("updates"), {QStringLiteral("3 Updates verfügbar"), QStringLiteral("A 2.0, B , C 1.1"), true}));
        QVERIFY(add(QStringLiteral("updated-A"), {QStringLiteral("„A“ aktualisiert"), QStringLiteral("Jetzt auf Version 2.0."), false}));
        QVERIFY(add(QStringLiteral("updates"), {QStringLiteral("4 Updates verfügbar"), QStringLiteral("x"), true}));
        QCOMPARE(server.calls.size(), 3);
        const FakeNotifications::Call &first = server.calls.at(0);
        QCOMPARE(first.app, QStringLiteral("Quorvel"));
        // 0 asks the server for a new notification instead of replacing one.
        QCOMPARE(first.replaces, 0u);
        QCOMPARE(first.summary, QStringLiteral("3 Updates verfügbar"));
        QCOMPARE(first.body, QStringLiteral("A 2.0, B , C 1.1"));
        QCOMPARE(first.actions.value(0), QStringLiteral("default"));
        // The last content field decides about sound: true sends a sound name, false sends
        // suppress-sound.
        QVERIFY(first.hints.contains(QStringLiteral("sound-name")));
        QVERIFY(server.calls.at(1).hints.value(QStringLiteral("suppress-sound")).toBool());
        QCOMPARE(server.calls.at(1).replaces, 0u);
        // The same identifier takes the place of the earlier notification.
        QCOMPARE(server.calls.at(2).replaces, 1u);

        // A click on a notification of ours, by its current id; other actions and ids change nothing.
        QSignalSpy activated(&notifications, &UserNotifications::activated);
        auto invoke = [&](uint id, const QString &action) { QVERIFY(FakeNotifications::invoke(service, id, action)); };
        // Signals from one connection arrive in order. Once the third has come through, the first
        // two have been handled, and a count of exactly 1 shows that they activated nothing.
        invoke(2, QStringLiteral("other"));
        invoke(99, QStringLiteral("default"));
        invoke(2, QStringLiteral("default"));
        QTRY_COMPARE(activated.size(), 1);
        QCOMPARE(activated.first().first().toString(), QStringLiteral("updated-A"));
        invoke(1, QStringLiteral("default"));
        QTRY_COMPARE(activated.size(), 2);
        QCOMPARE(activated.at(1).first().toString(), QStringLiteral("updates"));

        service.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        // The same object said yes before, so the answer has to follow the service's presence and
        // not be remembered.
        QVERIFY(!authorized());
    }

    void recordingNotifications()
    {
        RecordingNotifications n;
        QSignalSpy activated(&n, &UserNotifications::activated);
        bool ok = false;
        n.add(QStringLiteral("updates"), {QStringLiteral("t"), QStringLiteral("b"), true}, [&](bool a) { ok = a; });
        // Checked without waiting: the recording version calls back within add().
        QVERIFY(ok);
        n.authorized = false;
        n.add(QStringLiteral("updated-X"), {QStringLiteral("t"), QStringLiteral("b"), false}, [&](bool a) { ok = a; });
        QVERIFY(!ok);
        // The refused notification was not recorded as shown.
        QCOMPARE(n.shown.size(), 1);
        n.click(QStringLiteral("updates"));
        QCOMPARE(activated.size(), 1);
    }
};

} // namespace

QTEST_GUILESS_MAIN(TestDBusServices)
#include "tst_dbusservices.moc"
