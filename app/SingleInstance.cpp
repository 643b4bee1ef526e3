#include "SingleInstance.h"

#include "Paths.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <cstdio>

SingleInstance::SingleInstance(std::function<void()> reopen, QObject *parent)
    : QObject(parent)
    , m_reopen(std::move(reopen))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::homeInUseText(qint64 holder)
{
    const QString who = holder > 0 ? QString::number(holder) : QStringLiteral("?");
    return QCoreApplication::translate("SingleInstance", "Quorvel läuft schon auf diesem Benutzerordner (Prozess %1) – "
                                                         "dieser zweite Start endet.")
        .arg(who);
}

SingleInstance::Outcome SingleInstance::claim(const QString &service)
{
    return claimOn(QDBusConnection::sessionBus(), service);
}

SingleInstance::Outcome SingleInstance::claimOn(QDBusConnection bus, const QString &service, const QString &home)
{
    const QString folder = home.isEmpty() ? Paths::home() : home;
    if (!bus.isConnected())
        return holdHome(bus, service, folder, Outcome::noBus);
    // The object first, so a caller that sees the name finds the method.
    bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots);
    const auto reply = bus.interface()->registerService(service, QDBusConnectionInterface::DontQueueService,
                                                        QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return holdHome(bus, service, folder, Outcome::owner);
    bus.unregisterObject(objectPath);
    const QDBusMessage call = QDBusMessage::createMethodCall(service, objectPath, serviceName,
                                                             QStringLiteral("Reopen"));
    const QDBusMessage answer = bus.call(call, QDBus::Block, 5000);
    // An owner that does not answer still owns the name; this start ends.
    Q_UNUSED(answer);
    return Outcome::reopenedOther;
}

// The name alone is one per bus: a second bus (a second session, a demo run
// with a bus of its own) would let a second app work on the same home.
SingleInstance::Outcome SingleInstance::holdHome(QDBusConnection bus, const QString &service, const QString &home,
                                                 Outcome owned)
{
    auto held = std::make_unique<SingleInstanceHome>(home);
    if (held->lock()) {
        m_home = std::move(held);
        return owned;
    }
    if (owned == Outcome::owner) {
        bus.unregisterService(service);
        bus.unregisterObject(objectPath);
    }
    const QByteArray text = homeInUseText(held->holder()).toLocal8Bit();
    std::fprintf(stderr, "%s\n", text.constData());
    return Outcome::homeInUse;
}

void SingleInstance::Reopen()
{
    if (m_reopen)
        m_reopen();
}

#include "moc_SingleInstance.cpp"
