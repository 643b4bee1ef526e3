#include "UserNotifications.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <atomic>

namespace {

std::atomic<UserNotifications *> g_currentUserNotifications{nullptr};

// Serves as the interface name too, in the signal connection and in the Notify call.
const QString kNotificationService = QStringLiteral("org.freedesktop.Notifications");
const QString kNotificationPath = QStringLiteral("/org/freedesktop/Notifications");

// Calls `handle` with the finished reply on `context`'s thread.
template<typename Handler>
void whenAnswered(const QDBusPendingCall &call, QObject *context, Handler handle)
{
    // The context is both parent and receiver: if it is destroyed first, the watcher goes with it
    // and handle is not called, so a captured this cannot dangle.
    auto *watcher = new QDBusPendingCallWatcher(call, context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, handle] {
        // Deletion waits for the event loop, so *watcher is still valid in the next line.
        watcher->deleteLater();
        handle(*watcher);
    });
}

QDBusMessage busCall(const QString &method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                          QStringLiteral("org.freedesktop.DBus"), method);
}

} // namespace

UserNotifications &UserNotifications::current()
{
    if (UserNotifications *n = g_currentUserNotifications.load())
        return *n;
    static DesktopNotifications desktop;
    return desktop;
}

// Stores the bare pointer without taking ownership, so the object must outlive its use here;
// nullptr brings the desktop's notifications back.
void UserNotifications::setCurrent(UserNotifications *notifications) { g_currentUserNotifications.store(notifications); }

DesktopNotifications::DesktopNotifications(const QDBusConnection &bus, const QString &appName, QObject *parent)
    : m_bus(bus)
    , m_appName(appName)
{
    setParent(parent);
    // The slot's parameter types must match the signal's arguments, an unsigned id and a string,
    // or it is not called.
    m_bus.connect(kNotificationService, kNotificationPath, kNotificationService, QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
}

void DesktopNotifications::checkAuthorized(std::function<void(bool)> done)
{
    QDBusMessage hasOwner = busCall(QStringLiteral("NameHasOwner"));
    hasOwner << kNotificationService;
    whenAnswered(m_bus.asyncCall(hasOwner), this, [this, done](const QDBusPendingCall &call) {
        const QDBusPendingReply<bool> running = call;
        // A failed query is treated like a service that is not running and goes on to the second
        // question, so done is called once on either path.
        if (!running.isError() && running.value()) {
            done(true);
            return;
        }
        // A service the bus starts on the first call counts as there.
        whenAnswered(m_bus.asyncCall(busCall(QStringLiteral("ListActivatableNames"))), this,
                     [done](const QDBusPendingCall &listCall) {
                         const QDBusPendingReply<QStringList> names = listCall;
                         done(!names.isError() && names.value().contains(kNotificationService));
                     });
    });
}

void DesktopNotifications::add(const QString &identifier, const Content &content, std::function<void(bool)> done)
{
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("com.pelkam.Quorvel"));
    if (content.sound)
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    else
        hints.insert(QStringLiteral("suppress-sound"), true);
    QDBusMessage notify = QDBusMessage::createMethodCall(kNotificationService, kNotificationPath, kNotificationService, QStringLiteral("Notify"));
    // An id of 0 asks for a new banner. If the reply to the first add() is 17, a later add() with
    // the same identifier sends 17 and replaces it. The final -1 leaves the display time to the
    // server.
    notify << m_appName << m_ids.value(identifier, 0u) << QString() << content.title << content.body
           << QStringList{QStringLiteral("default"), QCoreApplication::translate("UserNotifications", "Anzeigen")}
           << hints << int(-1);
    whenAnswered(m_bus.asyncCall(notify), this, [this, identifier, done](const QDBusPendingCall &call) {
        const QDBusPendingReply<uint> reply = call;
        const bool ok = !reply.isError();
        if (ok)
            m_ids.insert(identifier, reply.value());
        if (done)
            done(ok);
    });
}

void DesktopNotifications::onActionInvoked(uint id, const QString &action)
{
    if (action != QLatin1String("default"))
        return;
    // The signal may concern another program's notification, so an id not found here is ignored.
    // The loop returns right after emitting and does not use the iterator again.
    for (auto it = m_ids.cbegin(); it != m_ids.cend(); ++it) {
        if (it.value() == id) {
            emit activated(it.key());
            return;
        }
    }
}

void RecordingNotifications::checkAuthorized(std::function<void(bool)> done)
{
    ++checks;
    done(authorized);
}

void RecordingNotifications::add(const QString &identifier, const Content &content, std::function<void(bool)> done)
{
    // Content is recorded even when accepts is false: with authorized true and accepts false,
    // shown grows and done receives false.
    if (authorized)
        shown << Shown{identifier, content};
    if (done)
        done(authorized && accepts);
}

#include "moc_UserNotifications.cpp"
