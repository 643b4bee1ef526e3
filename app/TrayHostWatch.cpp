/*
 * Follows whether the tray's watcher service has a host registered. The constructor subscribes to
 * changes and asks once, blocking; after that, a new owner of the service or a newly registered
 * host starts an asynchronous question. The answers and the loss of the owner end in setPresent(),
 * which turns them into signals. m_owner is the service's current owner, m_presentOwner the one
 * that last confirmed a host.
 */
#include "TrayHostWatch.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace {
const QString kService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kPath = QStringLiteral("/StatusNotifierWatcher");
// A watcher that never answers must not hold up the start for long.
constexpr int kStartTimeoutMs = 3000;

// Addressed to the owner's unique bus name, not the service name, so the answer comes from the
// very process asked about.
QDBusMessage hostQuestion(const QString &owner)
{
    QDBusMessage get = QDBusMessage::createMethodCall(owner, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << kService << QStringLiteral("IsStatusNotifierHostRegistered");
    return get;
}

bool isYes(const QDBusMessage &reply)
{
    // An error, a timeout or an empty reply counts as no. Get wraps the property in a variant,
    // hence the unwrapping.
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
           && reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}
} // namespace

TrayHostWatch::TrayHostWatch(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
    if (!m_bus.isConnected() || !m_bus.interface())
        return;
    // Subscribed before the first question, so that a change in between is not missed.
    m_watch = new QDBusServiceWatcher(kService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watch, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) { ownerChanged(newOwner); });
    // A host that registers after its watcher (the panel starting up).
    m_bus.connect(kService, kPath, kService, QStringLiteral("StatusNotifierHostRegistered"), this,
                  SLOT(hostRegistered()));

    // The state at start is known before the tray is set up.
    const QDBusReply<QString> owner = m_bus.interface()->serviceOwner(kService);
    if (!owner.isValid() || owner.value().isEmpty())
        return;
    m_owner = owner.value();
    if (isYes(m_bus.call(hostQuestion(m_owner), QDBus::Block, kStartTimeoutMs))) {
        // Set without a signal, as nobody can be connected during construction.
        m_present = true;
        m_presentOwner = m_owner;
    }
}

void TrayHostWatch::ownerChanged(const QString &newOwner)
{
    // Set before asking, since askHost() compares its answer with it. If :1.20 is asked and :1.35
    // takes over, the late answer of :1.20 is dropped.
    m_owner = newOwner;
    if (newOwner.isEmpty()) {
        setPresent(false, QString());
        return;
    }
    // Until the new owner answers, the previous state stands.
    askHost(newOwner);
}

void TrayHostWatch::hostRegistered()
{
    // Without a known owner there is nobody to ask; ownerChanged() asks once one appears.
    if (!m_owner.isEmpty())
        askHost(m_owner);
}

void TrayHostWatch::askHost(const QString &owner)
{
    auto *call = new QDBusPendingCallWatcher(m_bus.asyncCall(hostQuestion(owner)), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, owner](QDBusPendingCallWatcher *done) {
        done->deleteLater();
        // An answer of an owner that has gone since counts for nothing.
        if (owner != m_owner)
            return;
        setPresent(isYes(done->reply()), owner);
    });
}

// Signals only real changes: repeated losses give one hostGone, a repeated yes from the same owner
// gives nothing. A yes from a different owner gives hostChanged even without a hostGone before it.
// The members are set before the signal, so slots see the new state.
void TrayHostWatch::setPresent(bool present, const QString &owner)
{
    if (!present) {
        const bool was = m_present;
        m_present = false;
        m_presentOwner.clear();
        if (was)
            emit hostGone();
        return;
    }
    if (m_present && m_presentOwner == owner)
        return;
    m_present = true;
    m_presentOwner = owner;
    emit hostChanged();
}

#include "moc_TrayHostWatch.cpp"
