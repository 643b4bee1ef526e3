/*
 * Keeps two preference flags in step with the desktop portal. Creating the shared object reads
 * both values with blocking calls, then subscribes to changes and watches for the portal's name.
 * After that the event loop brings updates, either from the change signal or from a fresh
 * asynchronous read, and both paths end in set(). A reply that is missing or not a number leaves
 * its flag as it was.
 */
#include "DesktopAppearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <optional>

namespace {

const char *const kService = "org.freedesktop.portal.Desktop";
const char *const kPath = "/org/freedesktop/portal/desktop";
const char *const kInterface = "org.freedesktop.portal.Settings";
const char *const kNamespace = "org.freedesktop.appearance";

// Settings.Read answers a variant that holds the value's variant; unwrap
// however deep the portal nests it.
QVariant unwrap(QVariant v)
{
    // The exact type check stops the loop at the first value that is not a D-Bus variant. A
    // variant around a variant around uint 1 takes two rounds and gives uint 1.
    while (v.canConvert<QDBusVariant>() && v.metaType() == QMetaType::fromType<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    return v;
}

QDBusMessage readCall(const QString &key)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(kService), QString::fromLatin1(kPath),
        QString::fromLatin1(kInterface), QStringLiteral("Read"));
    call << QString::fromLatin1(kNamespace) << key;
    return call;
}

std::optional<uint> valueOf(const QDBusMessage &reply)
{
    // A time-out or an absent portal arrives as an error message, not as a reply, and so yields
    // nothing.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    bool ok = false;
    const uint value = unwrap(reply.arguments().constFirst()).toUInt(&ok);
    return ok ? std::optional<uint>(value) : std::nullopt;
}

std::optional<uint> readUInt(const QString &key)
{
    // Short time-out: start-up must not wait on a missing portal.
    return valueOf(QDBusConnection::sessionBus().call(readCall(key), QDBus::Block, 500));
}

} // namespace

DesktopAppearance &DesktopAppearance::shared()
{
    // Never deleted, so the reference stays valid until the process ends.
    static DesktopAppearance *instance = new DesktopAppearance;
    return *instance;
}

DesktopAppearance::DesktopAppearance()
{
    readPortal();
}

void DesktopAppearance::readPortal()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a bus nothing is subscribed either, so the defaults hold until set() is called from
    // elsewhere.
    if (!bus.isConnected())
        return;
    // The members are written directly, not through set(): during construction nobody can be
    // connected to changed() yet.
    if (const auto scheme = readUInt(QStringLiteral("color-scheme")))
        m_dark = isDarkScheme(*scheme);
    if (const auto contrast = readUInt(QStringLiteral("contrast")))
        m_highContrast = isHighContrast(*contrast);
    // The slot is looked up by its text at run time, so a changed name or parameter list must be
    // changed here as well; the compiler does not notice a mismatch.
    bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                QString::fromLatin1(kInterface), QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    // A portal started after the app (a session that brings it up late, or
    // a restarted one) is read when it comes; its changes reach the
    // connection above, which follows the name to its new owner.
    auto *watcher = new QDBusServiceWatcher(QString::fromLatin1(kService), bus,
                                            QDBusServiceWatcher::WatchForRegistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, &DesktopAppearance::askPortal);
}

void DesktopAppearance::askPortal()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    for (const QString &key : {QStringLiteral("color-scheme"), QStringLiteral("contrast")}) {
        auto *pending = new QDBusPendingCallWatcher(bus.asyncCall(readCall(key), 5000), this);
        connect(pending, &QDBusPendingCallWatcher::finished, this, [this, key](QDBusPendingCallWatcher *call) {
            // The watcher is the sender of the signal being handled, so it may only be deleted
            // once control is back in the event loop.
            call->deleteLater();
            const std::optional<uint> value = valueOf(call->reply());
            if (!value)
                return;
            // The other flag is read when the answer arrives, not when the question was sent, so
            // the two answers may come in either order without undoing each other.
            if (key == QLatin1String("color-scheme"))
                set(isDarkScheme(*value), m_highContrast);
            else
                set(m_dark, isHighContrast(*value));
        });
    }
}

void DesktopAppearance::onSettingChanged(const QString &nameSpace, const QString &key,
                                         const QDBusVariant &value)
{
    if (nameSpace != QLatin1String(kNamespace))
        return;
    bool ok = false;
    const uint v = unwrap(value.variant()).toUInt(&ok);
    if (!ok)
        return;
    if (key == QLatin1String("color-scheme"))
        set(isDarkScheme(v), m_highContrast);
    else if (key == QLatin1String("contrast"))
        set(m_dark, isHighContrast(v));
}

void DesktopAppearance::set(bool dark, bool highContrast)
{
    // A new portal value need not change a flag: "color-scheme" going from 0 to 2 is light both
    // times and emits nothing.
    if (dark == m_dark && highContrast == m_highContrast)
        return;
    m_dark = dark;
    m_highContrast = highContrast;
    // Emitted after both members are stored, so a slot that reads them sees the new state.
    emit changed();
}

#include "moc_DesktopAppearance.cpp"
