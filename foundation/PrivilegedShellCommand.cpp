#include "PrivilegedShellCommand.h"

#include "HelperPolicy.h"
#include "Paths.h"
#include "ToolTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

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

// `path` as the mount table writes a mount point: its folders resolved (the
// table names real places), blanks, tabs, line ends and backslashes in octal.
QString mountTableForm(const QString &path)
{
    QString clean = QDir::cleanPath(path);
    const QFileInfo item(clean);
    const QString folder = QFileInfo(item.path()).canonicalFilePath();
    if (!folder.isEmpty() && clean != QLatin1String("/"))
        clean = (folder == QLatin1String("/") ? QString() : folder) + QLatin1Char('/') + item.fileName();
    QByteArray out;
    for (const char c : QFile::encodeName(clean)) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\\')
            out += '\\' + QByteArray::number(uchar(c), 8).rightJustified(3, '0');
        else
            out += c;
    }
    return QFile::decodeName(out);
}

// Runs `line` only when no mount point lies at or below `path` as the mount
// table lists it right then; else ends with keptForMountStatus. A table that
// cannot be read keeps the target too.
QString unlessMounted(const QString &path, const QString &line)
{
#ifdef __APPLE__
    Q_UNUSED(path);
    return line;
#else
    return QLatin1String("{ quorvel_p=") + Q(mountTableForm(path))
        + QLatin1String("; quorvel_k=2; { quorvel_k=0; while read -r quorvel_f quorvel_f quorvel_f quorvel_f quorvel_t "
                        "quorvel_f; do case \"$quorvel_t\" in \"$quorvel_p\"|\"$quorvel_p\"/*) quorvel_k=1;; esac; done; } "
                        "</proc/self/mountinfo; [ \"$quorvel_k\" = 0 ] || (exit ")
        + QString::number(Privileged::keptForMountStatus) + QLatin1String("); } && ") + line;
#endif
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
    case K::move: {
        // A link at the target counts as something there, also a dangling one.
        QString line = QLatin1String("{ [ ! -e ") + Q(op.to()) + QLatin1String(" ] && [ ! -L ") + Q(op.to())
            + QLatin1String(" ] && ");
        // The expected source, by its inode in its own folder: find(1) looks
        // at the item itself (a link is not followed) and names it only when
        // the number matches, with the same options on macOS and Linux.
        if (op.expected())
            line += QLatin1String("[ -n \"$(") + tool(QStringLiteral("/usr/bin/find")) + QLatin1Char(' ') + Q(op.from())
                + QLatin1String(" -prune -inum ") + number(op.expected()->inode) + QLatin1String(")\" ] && ");
        // A mount inside goes along with a rename and is walked by a copy
        // to another volume.
        return unlessMounted(op.from(), line + tool(QStringLiteral("/bin/mv")) + QLatin1String(" -- ") + Q(op.from())
                                            + QLatin1Char(' ') + Q(op.to()) + QLatin1String("; }"));
    }
    case K::remove:
        // Never into a volume mounted inside: what lies there stays, and so do
        // the folders above it (the step then fails).
#ifdef __APPLE__
        return tool(QStringLiteral("/bin/rm")) + QLatin1String(" -rfx -- ") + Q(op.path());
#else
        return unlessMounted(op.path(), tool(QStringLiteral("/bin/rm")) + QLatin1String(" -rf --one-file-system -- ")
                                            + Q(op.path()));
#endif
    case K::removeIfEmpty:
        return unlessMounted(op.path(), QLatin1String("{ if [ -z \"$(") + tool(QStringLiteral("/bin/ls")) + QLatin1String(" -A -- ")
            + Q(op.path()) + QLatin1String(" 2>/dev/null | ") + tool(QStringLiteral("/usr/bin/grep"))
            + QLatin1String(" -v '^\\.DS_Store$')\" ]; then ") + tool(QStringLiteral("/bin/rm"))
            + QLatin1String(" -f -- ") + Q(op.path() + QLatin1String("/.DS_Store")) + QLatin1String("; ")
            + tool(QStringLiteral("/bin/rmdir")) + QLatin1String(" -- ") + Q(op.path())
            + QLatin1String(" 2>/dev/null; fi; true; }"));
    case K::unlock:
        return unlessMounted(op.path(), QLatin1String("{ ") + tool(QStringLiteral("/usr/bin/chflags"))
                                            + QLatin1String(" -R nouchg -- ") + Q(op.path())
                                            + QLatin1String(" 2>/dev/null; true; }"));
    case K::setOwner:
        // chown -R crosses every mount.
        return unlessMounted(op.path(), tool(QStringLiteral("/usr/sbin/chown")) + QLatin1String(" -R ")
                                            + number(op.uid()) + QLatin1Char(':') + number(op.gid())
                                            + QLatin1String(" -- ") + Q(op.path()));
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

QString walkedPath(const PrivilegedOp &op)
{
    using K = PrivilegedOp::Kind;
    switch (op.kind()) {
    case K::remove:
    case K::removeIfEmpty:
    case K::unlock:
    case K::setOwner:
        return op.path();
    case K::move:
        return op.from();
    default:
        return {};
    }
}

QString joinedCommand(const QList<PrivilegedOp> &ops, bool stopOnError)
{
    QStringList parts;
    if (stopOnError)
        parts << QStringLiteral("quorvel_s=0");
    for (qsizetype i = 0; i < ops.size(); ++i) {
        const QString step = QLatin1String("{ ") + shellCommand(ops.at(i)) + QLatin1String(" ; } >&2; quorvel_s=$?; echo \"")
            + stepTag + QLatin1Char(' ') + QString::number(i) + QLatin1String(" $quorvel_s\"");
        if (stopOnError && i > 0)
            parts << QLatin1String("[ \"$quorvel_s\" -eq 0 ] && { ") + step + QLatin1String("; }");
        else
            parts << step;
    }
    parts << QStringLiteral("exit 0");
    return parts.join(QLatin1String("; "));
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

} // namespace Privileged
