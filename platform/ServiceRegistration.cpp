#include "ServiceRegistration.h"

#include "ToolTable.h"

#include <QProcess>

namespace {

SystemdServiceRegistration::ToolResult runDirectly(const QString &program, const QStringList &args)
{
    SystemdServiceRegistration::ToolResult r;
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForStarted(10000)) {
        r.error = p.errorString();
        return r;
    }
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(2000);
        r.status = -2;
        r.error = QStringLiteral("systemctl did not finish");
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromUtf8(p.readAllStandardOutput());
    r.error = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString failureText(const SystemdServiceRegistration::ToolResult &r)
{
    const QString text = r.error.trimmed();
    if (!text.isEmpty())
        return text;
    return QStringLiteral("systemctl (%1)").arg(r.status);
}

} // namespace

SystemdServiceRegistration::SystemdServiceRegistration(const QString &unitName, const QString &unitFile,
                                                       Runner runner)
    : m_unitName(unitName), m_unitFile(unitFile), m_runner(std::move(runner))
{
}

SystemdServiceRegistration::ToolResult SystemdServiceRegistration::systemctl(const QStringList &args) const
{
    QString program = ToolTable::resolve(QStringLiteral("/usr/bin/systemctl"));
    if (program.isEmpty())
        program = ToolTable::resolve(QStringLiteral("/bin/systemctl"));
    if (program.isEmpty()) {
        ToolResult missing;
        missing.error = QStringLiteral("systemctl not found");
        return missing;
    }
    return m_runner ? m_runner(program, args) : runDirectly(program, args);
}

ServiceRegistration::Status SystemdServiceRegistration::statusFor(const ToolResult &r)
{
    if (r.status == -1)
        return Status::unavailable;
    const QString state = r.output.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
    static const QStringList enabled = {
        QStringLiteral("enabled"), QStringLiteral("enabled-runtime"), QStringLiteral("static"),
        QStringLiteral("indirect"), QStringLiteral("alias"), QStringLiteral("generated"),
        QStringLiteral("transient"),
    };
    // Known to systemd but not switched on: the administrator still has to
    // approve (enable or unmask) it.
    static const QStringList waiting = {
        QStringLiteral("disabled"), QStringLiteral("linked"), QStringLiteral("linked-runtime"),
        QStringLiteral("masked"), QStringLiteral("masked-runtime"),
    };
    if (enabled.contains(state))
        return Status::enabled;
    if (waiting.contains(state))
        return Status::requiresApproval;
    return Status::notRegistered;
}

ServiceRegistration::Status SystemdServiceRegistration::status() const
{
    return statusFor(systemctl({QStringLiteral("is-enabled"), m_unitName}));
}

std::optional<QString> SystemdServiceRegistration::registerService()
{
    const ToolResult r = systemctl({QStringLiteral("link"), m_unitFile});
    if (r.status == 0)
        return std::nullopt;
    return failureText(r);
}

std::optional<QString> SystemdServiceRegistration::unregisterService()
{
    // "disable" also removes the link made on registration.
    const ToolResult r = systemctl({QStringLiteral("disable"), m_unitName});
    if (r.status == 0)
        return std::nullopt;
    return failureText(r);
}

bool SystemdServiceRegistration::openApprovalSettings()
{
    // systemd has no settings page for this; the administrator enables the
    // unit with systemctl.
    return false;
}
