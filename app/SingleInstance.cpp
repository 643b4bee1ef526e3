#include "SingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

SingleInstance::SingleInstance(std::function<void()> reopen, QObject *parent)
    : QObject(parent)
    , m_reopen(std::move(reopen))
{
}

SingleInstance::Outcome SingleInstance::claim(const QString &service)
{
    return claimOn(QDBusConnection::sessionBus(), service);
}

SingleInstance::Outcome SingleInstance::claimOn(QDBusConnection bus, const QString &service)
{
    if (!bus.isConnected())
        return Outcome::noBus;
    // The object first, so a caller that sees the name finds the method.
    bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots);
    const auto reply = bus.interface()->registerService(service, QDBusConnectionInterface::DontQueueService,
                                                        QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return Outcome::owner;
    bus.unregisterObject(objectPath);
    const QDBusMessage call = QDBusMessage::createMethodCall(service, objectPath, serviceName,
                                                             QStringLiteral("Reopen"));
    const QDBusMessage answer = bus.call(call, QDBus::Block, 5000);
    // An owner that does not answer still owns the name; this start ends.
    Q_UNUSED(answer);
    return Outcome::reopenedOther;
}

void SingleInstance::Reopen()
{
    if (m_reopen)
        m_reopen();
}

#include "moc_SingleInstance.cpp"
