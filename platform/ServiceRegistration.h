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

    // Where the platform has no such place: the administrator's step that
    // approves a registration waiting for it, as the user would type it and
    // as a line for sh with the tool's full path. Empty where there is none.
    struct ApprovalStep
    {
        QString shown;
        QString commandLine;
        bool isEmpty() const { return commandLine.isEmpty(); }
        bool operator==(const ApprovalStep &) const = default;
    };
    virtual ApprovalStep approvalStep() const { return {}; }

    // Why registering would have root run or read something that someone
    // besides root could change (German, one sentence), or nullopt.
    // registerService() refuses for that reason and changes nothing.
    virtual std::optional<QString> refusal() const { return std::nullopt; }
};

// On a system root of its own (the demo Mac, a test) the registration is a
// status record under that root: one file holding "requiresApproval" or
// "enabled", as the service manager would report it. Registering writes
// "requiresApproval" (approval stays the administrator's step, who writes
// "enabled"), unregistering removes the file. No tool runs, and nothing
// outside the root changes.
class StatusRecordRegistration : public ServiceRegistration
{
public:
    explicit StatusRecordRegistration(QString recordPath);

    // The record of the service `label` under `systemRoot`.
    static QString recordPath(const QString &systemRoot, const QString &label);

    Status status() const override;
    std::optional<QString> registerService() override;
    std::optional<QString> unregisterService() override;
    bool openApprovalSettings() override;
    // Writing "enabled" into the record.
    ApprovalStep approvalStep() const override;

private:
    QString m_path;
};

// Linux: systemd units. Registered = every unit file is known to systemd
// (linked), approved = the unit that starts the service is enabled (for a
// socket-activated service the socket: the service itself stays "linked").
// Without systemctl the status is unavailable.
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

    // Whom the units' programs run as. `root`: the service manager runs them
    // as root, so every unit file and every program their ExecStart lines
    // name must be root's alone, folders above included (RootTrust).
    // `app`: a stand-in service manager on a system root of its own runs
    // nothing, and the app starts the helper itself as its own user (the
    // demo Mac): nothing is judged.
    enum class RunsAs { root, app };

    // `unitName` e.g. "com.pelkam.Quorvel.Helper.service"; `unitFile` the unit
    // file shipped with the app, linked on registration. Without a runner
    // systemctl is found through the tool table and run directly.
    SystemdServiceRegistration(const QString &unitName, const QString &unitFile, Runner runner = {},
                               RunsAs runsAs = RunsAs::root);
    // Units that work together, e.g. a service and the socket that starts it:
    // all of `unitFiles` are linked on registration and disabled on
    // unregistration; approval is the enabled state of `activationUnit`.
    SystemdServiceRegistration(const QStringList &unitFiles, const QString &activationUnit, Runner runner = {},
                               RunsAs runsAs = RunsAs::root);

    Status status() const override;
    std::optional<QString> registerService() override;
    std::optional<QString> unregisterService() override;
    bool openApprovalSettings() override;
    // "systemctl enable --now <activation unit>": enabled now and at every start.
    ApprovalStep approvalStep() const override;
    // A unit file, or a program its ExecStart names, that someone besides
    // root could change, or one whose program cannot be told.
    std::optional<QString> refusal() const override;

    // The status for the output of "systemctl is-enabled".
    static Status statusFor(const ToolResult &isEnabled);
    // The same for "systemctl is-enabled <units…>", one line per unit in
    // order; `activation` is the index of the unit whose state is approval.
    static Status statusFor(const ToolResult &isEnabled, qsizetype unitCount, qsizetype activation);

private:
    ToolResult systemctl(const QStringList &args) const;

    QStringList m_unitNames;
    QStringList m_unitFiles;
    qsizetype m_activation = 0;
    Runner m_runner;
    RunsAs m_runsAs = RunsAs::root;
};
