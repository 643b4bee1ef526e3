#include "ServiceRegistration.h"

#include "ToolTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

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
        r.error = QCoreApplication::translate("ServiceRegistration", "systemctl hat nicht rechtzeitig geantwortet.");
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromUtf8(p.readAllStandardOutput());
    r.error = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// 'text' with every ' written as '\'' : one word for sh, whatever it holds.
QString quoted(const QString &text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString systemctlPath()
{
    const QString program = ToolTable::resolve(QStringLiteral("/usr/bin/systemctl"));
    return program.isEmpty() ? ToolTable::resolve(QStringLiteral("/bin/systemctl")) : program;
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
    : m_unitNames{unitName}, m_unitFiles{unitFile}, m_runner(std::move(runner))
{
}

SystemdServiceRegistration::SystemdServiceRegistration(const QStringList &unitFiles, const QString &activationUnit,
                                                       Runner runner)
    : m_unitFiles(unitFiles), m_runner(std::move(runner))
{
    for (const QString &file : unitFiles)
        m_unitNames << file.section(QLatin1Char('/'), -1);
    m_activation = qMax<qsizetype>(0, m_unitNames.indexOf(activationUnit));
}

SystemdServiceRegistration::ToolResult SystemdServiceRegistration::systemctl(const QStringList &args) const
{
    const QString program = systemctlPath();
    if (program.isEmpty()) {
        ToolResult missing;
        missing.error = QCoreApplication::translate("ServiceRegistration", "systemctl wurde nicht gefunden.");
        return missing;
    }
    return m_runner ? m_runner(program, args) : runDirectly(program, args);
}

namespace {

ServiceRegistration::Status stateStatus(const QString &state)
{
    using Status = ServiceRegistration::Status;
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

} // namespace

ServiceRegistration::Status SystemdServiceRegistration::statusFor(const ToolResult &r)
{
    return statusFor(r, 1, 0);
}

ServiceRegistration::Status SystemdServiceRegistration::statusFor(const ToolResult &r, qsizetype unitCount,
                                                                  qsizetype activation)
{
    if (r.status == -1)
        return Status::unavailable;
    // systemctl stops at the first unit it does not know, so a missing line
    // is a unit that is not registered.
    QStringList states = r.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString &state : states)
        state = state.trimmed();
    if (unitCount < 1 || states.size() < unitCount || activation < 0 || activation >= unitCount)
        return Status::notRegistered;
    for (qsizetype i = 0; i < unitCount; ++i) {
        if (stateStatus(states.at(i)) == Status::notRegistered)
            return Status::notRegistered;
    }
    return stateStatus(states.at(activation));
}

ServiceRegistration::Status SystemdServiceRegistration::status() const
{
    return statusFor(systemctl(QStringList{QStringLiteral("is-enabled")} + m_unitNames), m_unitNames.size(),
                     m_activation);
}

std::optional<QString> SystemdServiceRegistration::registerService()
{
    const ToolResult r = systemctl(QStringList{QStringLiteral("link")} + m_unitFiles);
    if (r.status == 0)
        return std::nullopt;
    return failureText(r);
}

std::optional<QString> SystemdServiceRegistration::unregisterService()
{
    // "disable" also removes the link made on registration.
    const ToolResult r = systemctl(QStringList{QStringLiteral("disable")} + m_unitNames);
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

ServiceRegistration::ApprovalStep SystemdServiceRegistration::approvalStep() const
{
    const QString unit = m_unitNames.value(m_activation);
    const QString program = systemctlPath();
    if (unit.isEmpty() || program.isEmpty())
        return {};
    const QString args = QStringLiteral(" enable --now ");
    return {QStringLiteral("systemctl") + args + unit, quoted(program) + args + quoted(unit)};
}

StatusRecordRegistration::StatusRecordRegistration(QString recordPath) : m_path(std::move(recordPath)) {}

QString StatusRecordRegistration::recordPath(const QString &systemRoot, const QString &label)
{
    const QString root = QDir::cleanPath(systemRoot.isEmpty() ? QStringLiteral("/") : systemRoot);
    return (root == QLatin1String("/") ? QString() : root) + QStringLiteral("/private/var/db/ServiceManagement/") + label;
}

ServiceRegistration::Status StatusRecordRegistration::status() const
{
    QFile record(m_path);
    if (!record.open(QIODevice::ReadOnly))
        return Status::notRegistered;
    const QByteArray word = record.read(64).trimmed();
    if (word == "enabled")
        return Status::enabled;
    if (word == "requiresApproval")
        return Status::requiresApproval;
    return Status::notRegistered;
}

std::optional<QString> StatusRecordRegistration::registerService()
{
    // An approved registration stays approved.
    if (status() == Status::enabled)
        return std::nullopt;
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return QCoreApplication::translate("ServiceRegistration", "Der Ordner für die Anmeldung ließ sich nicht anlegen.");
    QSaveFile record(m_path);
    if (!record.open(QIODevice::WriteOnly) || record.write("requiresApproval\n") < 0 || !record.commit())
        return record.errorString();
    return std::nullopt;
}

std::optional<QString> StatusRecordRegistration::unregisterService()
{
    QFile record(m_path);
    if (!record.exists() && !QFileInfo(m_path).isSymLink())
        return std::nullopt;
    if (!record.remove())
        return record.errorString();
    return std::nullopt;
}

bool StatusRecordRegistration::openApprovalSettings()
{
    // The administrator approves by writing the record; there is no place to show.
    return false;
}

ServiceRegistration::ApprovalStep StatusRecordRegistration::approvalStep() const
{
    const QString line = QStringLiteral("echo enabled > ") + quoted(m_path);
    return {line, line};
}
