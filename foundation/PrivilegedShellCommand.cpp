#include "PrivilegedShellCommand.h"

#include "HelperPolicy.h"
#include "Paths.h"
#include "PrivilegedDetail.h"
#include "RootTrust.h"
#include "ToolTable.h"

#include <QCoreApplication>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString stepTag = QStringLiteral("quorvel-step");

// A tool's path as it goes into a line: resolved, and quoted only when it
// holds anything beyond plain path characters.
QString tool(const QString &macPath)
{
    QString path = ToolTable::resolve(macPath);
    if (path.isEmpty()) {
        // Missing: the line fails with "not found", as it should. A tool that
        // changes the whole system is then named under a root of its own,
        // never as the machine's tool of that name, which the prompt would
        // run as root.
        const QString root = Paths::systemRoot();
        const bool systemWide = ToolTable::changesWholeSystem(QFileInfo(macPath).fileName());
        path = systemWide && root != QLatin1String("/") ? root + macPath : macPath;
    }
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9/._+-]+$"));
    return plain.match(path).hasMatch() ? path : Privileged::shellQuoted(path);
}

QString Q(const QString &text) { return Privileged::shellQuoted(text); }

QString number(quint64 n) { return QString::number(n); }

// The caller as the prompt tool names it, handed on through env -i.
QString callerVariable()
{
#if defined(__APPLE__)
    // osascript names no caller; its shell runs for the user who asked.
    return QLatin1String("PKEXEC_UID=") + number(::getuid()) + QLatin1Char(' ');
#else
    return QStringLiteral("PKEXEC_UID=\"${PKEXEC_UID-}\" ");
#endif
}

// The helper program's line for one walking operation: the program by its
// real path, in an environment of nothing but the locale and the caller as
// the prompt tool names it (no loader or Qt variable, no HOME of the
// user's), the request in base64 and the system root as arguments; the home
// only on a root of its own (the program takes the caller's from the user
// database on "/"). With `report` it prints its reply for that step.
QString helperLine(const PrivilegedOp &op, qsizetype report)
{
    const Privileged::Environment env = Privileged::environment();
    const QString program = Privileged::helperProgram();
    const std::optional<HelperPolicy> policy = Privileged::detail::passwordPolicy(env);
    const std::optional<QString> refused = Privileged::helperProgramViolation(program);
    if (refused || !policy) {
        // Never run: the app refuses such a step before it builds the line.
        return QLatin1String("{ echo ") + Q(refused.value_or(QStringLiteral("no policy"))) + QLatin1String(" >&2; (exit 1); }");
    }
    const QByteArray request = PrivilegedRequest{{op}, true}.toJson().toBase64();
    QString line = QLatin1String("/usr/bin/env -i LC_ALL=C.UTF-8 ") + callerVariable()
        + Q(QFileInfo(program).canonicalFilePath()) + QLatin1String(" --run-once ") + Q(QString::fromLatin1(request))
        + QLatin1String(" --sysroot ") + Q(policy->systemRoot());
    if (policy->systemRoot() != QLatin1String("/"))
        line += QLatin1String(" --home ") + Q(policy->home());
    if (report >= 0)
        line += QLatin1String(" --report ") + QString::number(report);
    // These two lines always succeed, as the tools did; a mount that stays
    // is still told.
    const PrivilegedOp::Kind kind = op.kind();
    if (kind == PrivilegedOp::Kind::removeIfEmpty || kind == PrivilegedOp::Kind::unlock)
        return QLatin1String("{ ") + line + QLatin1String("; [ $? -ne ") + QString::number(Privileged::keptForMountStatus)
            + QLatin1String(" ] || (exit ") + QString::number(Privileged::keptForMountStatus) + QLatin1String("); }");
    return QLatin1String("{ ") + line + QLatin1String("; }");
}

} // namespace

namespace Privileged {

QString shellQuoted(const QString &text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString shellCommand(const PrivilegedOp &op)
{
    using K = PrivilegedOp::Kind;
    switch (op.kind()) {
    case K::makeDirectory: {
        const QString p = Q(op.path());
        QStringList steps{tool(QStringLiteral("/bin/mkdir")) + QLatin1String(" -p -- ") + p};
        if (op.owner())
            steps << tool(QStringLiteral("/usr/sbin/chown")) + QLatin1Char(' ') + number(*op.owner())
                    + QLatin1String(" -- ") + p;
        if (op.permissions())
            steps << tool(QStringLiteral("/bin/chmod")) + QLatin1Char(' ')
                    + QString::number(*op.permissions(), 8) + QLatin1String(" -- ") + p;
        // An existing folder keeps its owner and mode.
        return QLatin1String("{ [ -d ") + p + QLatin1String(" ] || { ") + steps.join(QLatin1String(" && "))
            + QLatin1String("; }; }");
    }
    case K::copy: {
        // As the helper: never copy onto something that exists (ditto would
        // merge into it). ditto takes no "--"; both paths are absolute. A
        // system without ditto copies with cp, keeping links, modes and times.
        const QString ditto = ToolTable::resolve(QStringLiteral("/usr/bin/ditto"));
        const QString copier = !ditto.isEmpty() ? tool(QStringLiteral("/usr/bin/ditto"))
                                                : tool(QStringLiteral("/bin/cp")) + QLatin1String(" -RPp --");
        return QLatin1String("{ [ ! -e ") + Q(op.to()) + QLatin1String(" ] && [ ! -L ") + Q(op.to())
            + QLatin1String(" ] && ") + copier + QLatin1Char(' ') + Q(op.from()) + QLatin1Char(' ') + Q(op.to())
            + QLatin1String("; }");
    }
    case K::move:
    case K::remove:
    case K::removeIfEmpty:
    case K::unlock:
    case K::setOwner:
        return helperLine(op, -1);
    case K::bootout: {
        const QString target = op.domain() == QLatin1String("system")
            ? QStringLiteral("system")
            : QLatin1String("gui/") + number(::getuid());
        return QLatin1String("{ ") + tool(QStringLiteral("/bin/launchctl")) + QLatin1String(" bootout ")
            + target + QLatin1Char(' ') + Q(op.plist()) + QLatin1String(" 2>/dev/null; true; }");
    }
    case K::forgetPackage:
        return QLatin1String("{ ") + tool(QStringLiteral("/usr/sbin/pkgutil")) + QLatin1String(" --forget ")
            + Q(op.id()) + QLatin1String(" >/dev/null 2>&1; true; }");
    case K::purgeMemory:
        return tool(QStringLiteral("/usr/sbin/purge"));
    case K::deleteLocalSnapshots:
        return tool(QStringLiteral("/usr/bin/tmutil")) + QLatin1String(" deletelocalsnapshots ")
            + Q(HelperPolicy::snapshotDate(op.name()).value_or(QString()));
    case K::flushDNS:
        return tool(QStringLiteral("/usr/bin/dscacheutil")) + QLatin1String(" -flushcache && ")
            + tool(QStringLiteral("/usr/bin/killall")) + QLatin1String(" -HUP mDNSResponder");
    case K::reindexSpotlight:
        return tool(QStringLiteral("/usr/bin/mdutil")) + QLatin1String(" -E /");
    case K::verifyStartupDisk: {
        const QString data = Paths::system(QStringLiteral("/System/Volumes/Data"));
        const QString volume = QFileInfo::exists(data) ? data : Paths::system(QStringLiteral("/"));
        return tool(QStringLiteral("/usr/sbin/diskutil")) + QLatin1String(" verifyVolume ") + Q(volume);
    }
    }
    return QStringLiteral("false");
}

QString joinedCommand(const QList<PrivilegedOp> &ops, bool stopOnError)
{
    QStringList parts;
    if (stopOnError)
        parts << QStringLiteral("quorvel_s=0");
    for (qsizetype i = 0; i < ops.size(); ++i) {
        // The helper program writes nothing but its reply line to standard
        // output; every other tool's output goes to standard error.
        const QString run = ops.at(i).walkedPath().isEmpty()
            ? QLatin1String("{ ") + shellCommand(ops.at(i)) + QLatin1String(" ; } >&2")
            : helperLine(ops.at(i), i);
        const QString step = run + QLatin1String("; quorvel_s=$?; echo \"")
            + stepTag + QLatin1Char(' ') + QString::number(i) + QLatin1String(" $quorvel_s\"");
        if (stopOnError && i > 0)
            parts << QLatin1String("[ \"$quorvel_s\" -eq 0 ] && { ") + step + QLatin1String("; }");
        else
            parts << step;
    }
    parts << QStringLiteral("exit 0");
    return parts.join(QLatin1String("; "));
}

QStringList shownSteps(const QList<PrivilegedOp> &ops)
{
    QStringList shown;
    shown.reserve(ops.size());
    for (const PrivilegedOp &op : ops)
        shown << op.description();
    return shown;
}

QList<std::optional<int>> stepStatuses(const QString &output, qsizetype count)
{
    QList<std::optional<int>> statuses(count);
    static const QRegularExpression line(QStringLiteral("^quorvel-step (\\d+) (\\d+)$"));
    // osascript hands back the output with carriage returns for line ends.
    static const QRegularExpression ends(QStringLiteral("[\\r\\n]+"));
    for (const QString &l : output.split(ends, Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = line.match(l);
        if (!m.hasMatch())
            continue;
        bool ok1 = false, ok2 = false;
        const qlonglong index = m.captured(1).toLongLong(&ok1);
        const int status = m.captured(2).toInt(&ok2);
        if (!ok1 || !ok2 || index < 0 || index >= count || statuses[index])
            continue;
        statuses[index] = status;
    }
    return statuses;
}

QList<std::optional<PrivilegedResponse>> stepReplies(const QString &output, qsizetype count)
{
    QList<std::optional<PrivilegedResponse>> replies(count);
    static const QRegularExpression line(QStringLiteral("^quorvel-reply (\\d+) ([A-Za-z0-9+/=]+)$"));
    static const QRegularExpression ends(QStringLiteral("[\\r\\n]+"));
    for (const QString &l : output.split(ends, Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = line.match(l);
        if (!m.hasMatch())
            continue;
        bool ok = false;
        const qlonglong index = m.captured(1).toLongLong(&ok);
        if (!ok || index < 0 || index >= count || replies[index])
            continue;
        const auto json = QByteArray::fromBase64Encoding(m.captured(2).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        const std::optional<PrivilegedResponse> response = json ? PrivilegedResponse::fromJson(*json) : std::nullopt;
        if (response && response->results.size() == 1)
            replies[index] = response;
    }
    return replies;
}

QString helperProgram()
{
    const QString own = environment().helperProgram;
    if (!own.isEmpty())
        return own;
    const QString bundle = bundlePath();
    return bundle.isEmpty() ? QString() : bundle + QStringLiteral("/Contents/MacOS/QuorvelHelper");
}

std::optional<QString> helperProgramViolation(const QString &program)
{
    const QString real = program.isEmpty() ? QString() : QFileInfo(program).canonicalFilePath();
    struct stat st{};
    if (real.isEmpty() || ::lstat(QFile::encodeName(real).constData(), &st) != 0 || !S_ISREG(st.st_mode)
        || !(st.st_mode & S_IXUSR))
        return QCoreApplication::translate("Privileged", "Das Hilfsprogramm von Quorvel fehlt – dieser Schritt wurde nicht ausgeführt.");
    // The file and every folder above it: a user who could change one could
    // put another program where root will run this one.
    if (RootTrust::changeableByOthers(real)) {
        return QCoreApplication::translate("Privileged", "Das Hilfsprogramm von Quorvel („%1“) kann von anderen Benutzern als root verändert "
                                                         "werden – dieser Schritt wurde nicht mit Administratorrechten ausgeführt.")
            .arg(real);
    }
    return std::nullopt;
}

} // namespace Privileged
