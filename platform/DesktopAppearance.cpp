#include "DesktopAppearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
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
    while (v.canConvert<QDBusVariant>() && v.metaType() == QMetaType::fromType<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    return v;
}

std::optional<uint> readUInt(const QString &key)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(kService), QString::fromLatin1(kPath),
        QString::fromLatin1(kInterface), QStringLiteral("Read"));
    call << QString::fromLatin1(kNamespace) << key;
    // Short time-out: start-up must not wait on a missing portal.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 500);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    bool ok = false;
    const uint value = unwrap(reply.arguments().constFirst()).toUInt(&ok);
    return ok ? std::optional<uint>(value) : std::nullopt;
}

} // namespace

DesktopAppearance &DesktopAppearance::shared()
{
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
    if (!bus.isConnected())
        return;
    if (const auto scheme = readUInt(QStringLiteral("color-scheme")))
        m_dark = isDarkScheme(*scheme);
    if (const auto contrast = readUInt(QStringLiteral("contrast")))
        m_highContrast = isHighContrast(*contrast);
    bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                QString::fromLatin1(kInterface), QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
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
    if (dark == m_dark && highContrast == m_highContrast)
        return;
    m_dark = dark;
    m_highContrast = highContrast;
    emit changed();
}

#include "moc_DesktopAppearance.cpp"
