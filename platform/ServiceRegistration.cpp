/*
 * Registers a helper service in one of two ways: by running systemctl on unit files, or by keeping
 * a one-word status record on disk. On the systemd side each run of the tool goes through
 * systemctl() and yields a ToolResult, which statusFor() maps to a status and failureText() to a
 * message. registerService() asks refusal() first, which reads the unit files, picks out the
 * programs they start and has RootTrust judge each path. Both ways leave approval to the
 * administrator and only describe that step in approvalStep().
 */
#include "ServiceRegistration.h"

#include "RootTrust.h"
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
    // A tool that reads its input gets end of file at once instead of waiting for someone to type.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    // r.status keeps its default of -1 here, which statusFor() reads as unavailable.
    if (!p.waitForStarted(10000)) {
        r.error = p.errorString();
        return r;
    }
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(2000);
        // Differs from -1 because the tool did start; with no output, statusFor() then reports
        // notRegistered rather than unavailable.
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
    // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
    s.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString systemctlPath()
{
    // An empty result from the first path leads to a try of the second; if both are empty, callers
    // take systemctl as missing.
    const QString program = ToolTable::resolve(QStringLiteral("/usr/bin/systemctl"));
    return program.isEmpty() ? ToolTable::resolve(QStringLiteral("/bin/systemctl")) : program;
}

QString failureText(const SystemdServiceRegistration::ToolResult &r)
{
    const QString text = r.error.trimmed();
    if (!text.isEmpty())
        return text;
    // The tool may fail without writing to its error stream; the status then stands in, as in
    // "systemctl (1)".
    return QStringLiteral("systemctl (%1)").arg(r.status);
}

// The program a command line of a unit starts (its first word, with the
// prefixes, quotes and escapes systemd reads), or nullopt when it cannot be
// told without systemd: a specifier, a variable, a name it would search for,
// a line continued on the next.
std::optional<QString> commandProgram(QString value)
{
    value = value.trimmed();
    // Several prefixes may be combined, so all leading ones go: -"/opt/My App/helper" --quiet is
    // read on from the quote, and the result is /opt/My App/helper.
    while (!value.isEmpty() && QStringLiteral("@-:+!").contains(value.front()))
        value.remove(0, 1);
    if (value.endsWith(QLatin1Char('\\')))
        return std::nullopt;
    QString word;
    qsizetype i = 0;
    const QChar quote = value.isEmpty() ? QChar() : value.front();
    if (quote == QLatin1Char('"') || quote == QLatin1Char('\'')) {
        for (i = 1; i < value.size() && value.at(i) != quote; ++i) {
            if (value.at(i) == QLatin1Char('\\')) {
                // Only the escapes our units write; others systemd reads its own way.
                if (++i >= value.size() || !QStringLiteral("\\\"'").contains(value.at(i)))
                    return std::nullopt;
            }
            word += value.at(i);
        }
        // The closing quote was not found on this line, so where the word ends is unknown.
        if (i >= value.size())
            return std::nullopt;
    } else {
        for (; i < value.size() && !value.at(i).isSpace(); ++i) {
            if (value.at(i) == QLatin1Char('\\'))
                return std::nullopt;
            word += value.at(i);
        }
    }
    // "%%" and "$$" stand for the sign itself; any other use is systemd's.
    QString program;
    for (qsizetype k = 0; k < word.size(); ++k) {
        const QChar c = word.at(k);
        if (c == QLatin1Char('%') || c == QLatin1Char('$')) {
            // A doubled sign is reduced to one, so /opt/100%%/run gives /opt/100%/run, while
            // %h/run gives nullopt because the sign is followed by something else.
            if (k + 1 >= word.size() || word.at(k + 1) != c)
                return std::nullopt;
            ++k;
        }
        program += c;
    }
    word = program;
    // Also catches an empty word, for instance from a line that holds nothing but prefixes.
    if (!word.startsWith(QLatin1Char('/')))
        return std::nullopt;
    return word;
}

// Every program the unit file's Exec lines start; nullopt when one of them
// cannot be told, or the file cannot be read. A missing file names none (and
// cannot be linked either).
std::optional<QStringList> unitPrograms(const QString &unitFile)
{
    QFile file(unitFile);
    QStringList programs;
    // exists() follows links and is false for a dangling one, hence the extra link test: a
    // dangling link counts as unreadable, not as missing.
    if (!file.open(QIODevice::ReadOnly))
        return QFileInfo::exists(unitFile) || QFileInfo(unitFile).isSymLink() ? std::nullopt
                                                                             : std::optional<QStringList>(programs);
    // Unit files are small; a huge one is not ours.
    const QByteArray data = file.read(1024 * 1024 + 1);
    if (data.size() > 1024 * 1024)
        return std::nullopt;
    for (const QString &raw : QString::fromUtf8(data).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // The bare prefix takes in ExecStartPre= and ExecStop= as well as ExecStart=, since those
        // commands are run too.
        if (eq < 0 || !line.startsWith(QLatin1String("Exec")))
            continue;
        const QString value = line.mid(eq + 1).trimmed();
        if (value.isEmpty())
            continue; // resets the list
        const std::optional<QString> program = commandProgram(value);
        // One unclear line makes the whole answer nullopt; a partial list would let refusal() pass
        // a unit whose other program was never judged.
        if (!program)
            return std::nullopt;
        programs << *program;
    }
    return programs;
}

} // namespace

SystemdServiceRegistration::SystemdServiceRegistration(const QString &unitName, const QString &unitFile,
                                                       Runner runner, RunsAs runsAs)
    : m_unitNames{unitName}, m_unitFiles{unitFile}, m_runner(std::move(runner)), m_runsAs(runsAs)
{
}

SystemdServiceRegistration::SystemdServiceRegistration(const QStringList &unitFiles, const QString &activationUnit,
                                                       Runner runner, RunsAs runsAs)
    : m_unitFiles(unitFiles), m_runner(std::move(runner)), m_runsAs(runsAs)
{
    for (const QString &file : unitFiles)
        m_unitNames << file.section(QLatin1Char('/'), -1);
    // indexOf() gives -1 for a name not in the list; the first unit then decides about approval.
    m_activation = qMax<qsizetype>(0, m_unitNames.indexOf(activationUnit));
}

SystemdServiceRegistration::ToolResult SystemdServiceRegistration::systemctl(const QStringList &args) const
{
    const QString program = systemctlPath();
    // Checked before the runner is considered, so a custom runner is called only when a systemctl
    // path was resolved. The default status of -1 makes the result unavailable.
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
    // Takes in an empty text and any state outside both lists, so an unfamiliar word is not
    // mistaken for a registration.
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
    // Other exit codes are not examined, because is-enabled also exits with an error for units
    // that are merely disabled; the printed states decide.
    if (r.status == -1)
        return Status::unavailable;
    // systemctl stops at the first unit it does not know, so a missing line
    // is a unit that is not registered.
    QStringList states = r.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString &state : states)
        state = state.trimmed();
    if (unitCount < 1 || states.size() < unitCount || activation < 0 || activation >= unitCount)
        return Status::notRegistered;
    // Each unit must be known before the activation unit's state counts. With two units and
    // activation 1, "linked" and "enabled" give enabled, "linked" twice gives requiresApproval,
    // and a single line gives notRegistered.
    for (qsizetype i = 0; i < unitCount; ++i) {
        if (stateStatus(states.at(i)) == Status::notRegistered)
            return Status::notRegistered;
    }
    return stateStatus(states.at(activation));
}

ServiceRegistration::Status SystemdServiceRegistration::status() const
{
    // The names go out in stored order, so line i of the output belongs to unit i and m_activation
    // fits as an index.
    return statusFor(systemctl(QStringList{QStringLiteral("is-enabled")} + m_unitNames), m_unitNames.size(),
                     m_activation);
}

std::optional<QString> SystemdServiceRegistration::refusal() const
{
    if (m_runsAs == RunsAs::app)
        return std::nullopt;
    for (const QString &unit : m_unitFiles) {
        const std::optional<QStringList> programs = unitPrograms(unit);
        if (!programs)
            return QCoreApplication::translate("ServiceRegistration", "Der Hilfsdienst lässt sich von hier aus nicht einrichten: Welches "
                                                                      "Programm „%1“ startet, ist nicht eindeutig.")
                .arg(unit);
        // The unit file is judged along with its programs, since whoever can change it can name
        // another program. A missing unit adds no programs but its path is still judged.
        for (const QString &file : QStringList{unit} + *programs) {
            if (const std::optional<QString> open = RootTrust::changeableByOthers(file))
                return QCoreApplication::translate("ServiceRegistration", "Der Hilfsdienst lässt sich von hier aus nicht einrichten: „%1“ "
                                                                          "kann von anderen Benutzern als root verändert werden – dafür muss "
                                                                          "Quorvel an einem Ort liegen, den nur ein Administrator ändern kann.")
                    .arg(*open);
        }
    }
    return std::nullopt;
}

std::optional<QString> SystemdServiceRegistration::registerService()
{
    // systemd would read these units and run their programs as root.
    if (const std::optional<QString> why = refusal())
        return why;
    // Linking takes the paths of the unit files, while disabling takes the unit names. All units
    // go into one call, and only exit code 0 counts as success.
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
    // value() returns an empty string when there are no units, which leads to the empty step
    // below.
    const QString unit = m_unitNames.value(m_activation);
    const QString program = systemctlPath();
    if (unit.isEmpty() || program.isEmpty())
        return {};
    const QString args = QStringLiteral(" enable --now ");
    // The first text is for reading, the second for sh: for helper.socket they are systemctl
    // enable --now helper.socket and '/usr/bin/systemctl' enable --now 'helper.socket'.
    return {QStringLiteral("systemctl") + args + unit, quoted(program) + args + quoted(unit)};
}

StatusRecordRegistration::StatusRecordRegistration(QString recordPath) : m_path(std::move(recordPath)) {}

QString StatusRecordRegistration::recordPath(const QString &systemRoot, const QString &label)
{
    const QString root = QDir::cleanPath(systemRoot.isEmpty() ? QStringLiteral("/") : systemRoot);
    // A root of / is dropped so that the path does not begin with two slashes; cleanPath() has
    // already removed a trailing one, so /demo/ and /demo give the same record.
    return (root == QLatin1String("/") ? QString() : root) + QStringLiteral("/private/var/db/ServiceManagement/") + label;
}

ServiceRegistration::Status StatusRecordRegistration::status() const
{
    QFile record(m_path);
    if (!record.open(QIODevice::ReadOnly))
        return Status::notRegistered;
    // Trimming removes the newline that both registerService() and the echo of approvalStep() put
    // after the word.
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
    // QSaveFile writes to a temporary file and replaces the record on commit(), so status() does
    // not see a half-written word and a failed write leaves the old record in place.
    QSaveFile record(m_path);
    if (!record.open(QIODevice::WriteOnly) || record.write("requiresApproval\n") < 0 || !record.commit())
        return record.errorString();
    return std::nullopt;
}

std::optional<QString> StatusRecordRegistration::unregisterService()
{
    QFile record(m_path);
    // A missing record counts as success, so unregistering twice is fine. The link test keeps a
    // dangling link from passing as missing; remove() then deletes the link itself.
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
    // echo is built into sh and needs no full path, so one line serves for both reading and
    // running. Only the path needs quoting.
    const QString line = QStringLiteral("echo enabled > ") + quoted(m_path);
    return {line, line};
}
