#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The privileged helper's registration with the system's service manager:
// registered and approved, registered but waiting for the administrator's
// approval, not registered, or no service manager to ask.
class ServiceRegistration
{
public:
    enum class Status { enabled, requiresApproval, notRegistered, unavailable };

    virtual ~ServiceRegistration() = default;

    virtual Status status() const = 0;
    // nullopt on success, else the service manager's own error text.
    virtual std::optional<QString> registerService() = 0;
    virtual std::optional<QString> unregisterService() = 0;
    // Shows the place where the user approves background services; false
    // when the platform has none.
    virtual bool openApprovalSettings() = 0;
};

// Linux: a systemd unit. Registered = the unit file is known to systemd
// (linked), approved = enabled. Without systemctl the status is unavailable.
class SystemdServiceRegistration : public ServiceRegistration
{
public:
    struct ToolResult
    {
        int status = -1; // -1: could not start
        QString output;
        QString error;
    };
    using Runner = std::function<ToolResult(const QString &program, const QStringList &args)>;

    // `unitName` e.g. "com.pelkam.Quorvel.Helper.service"; `unitFile` the unit
    // file shipped with the app, linked on registration. Without a runner
    // systemctl is found through the tool table and run directly.
    SystemdServiceRegistration(const QString &unitName, const QString &unitFile, Runner runner = {});

    Status status() const override;
    std::optional<QString> registerService() override;
    std::optional<QString> unregisterService() override;
    bool openApprovalSettings() override;

    // The status for the output of "systemctl is-enabled".
    static Status statusFor(const ToolResult &isEnabled);

private:
    ToolResult systemctl(const QStringList &args) const;

    QString m_unitName;
    QString m_unitFile;
    Runner m_runner;
};
