/*
 * Finds development helpers that have been running for a while and asks for one to be ended. Two
 * collectors build the same kind of list, parsePs from the text of ps and fromProcessTable from
 * /proc. Both leave out programs inside an .app bundle, names that isHelperName does not know and
 * processes younger than the given age, then sort by memory. helpers() runs the /proc collector
 * with the age from minutes(), and quit passes the identity noted at that time on to
 * ProcessEnding.
 */
#include "DevProcesses.h"

#include "Defaults.h"
#include "ProcessEnding.h"
#include "ProcessTable.h"

#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace DevProcesses {

namespace {

QString lastComponent(const QString &path) { return path.section(u'/', -1); }

void sortLargestFirst(QList<Helper> &list)
{
    // Stable, so helpers of equal size keep the order in which they were found.
    std::stable_sort(list.begin(), list.end(),
                     [](const Helper &a, const Helper &b) { return a.bytes > b.bytes; });
}

// The whole file in one pass of plain reads; empty when the process is gone.
QByteArray readWhole(const char *path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    QByteArray out;
    if (fd < 0)
        return out;
    char buffer[4096];
    for (;;) {
        // Files in /proc do not report a usable size, so it reads on until 0 bytes arrive. An
        // interrupted read is repeated; any other error ends the loop with what was read so far.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            out.append(buffer, n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(fd);
    return out;
}

std::optional<double> uptimeSeconds()
{
    bool ok = false;
    // The first of the two numbers in the file is the time since boot. An unreadable file gives an
    // empty piece, the conversion fails and the caller gets nothing.
    const double seconds = readWhole("/proc/uptime").split(' ').value(0).toDouble(&ok);
    return ok ? std::optional<double>(seconds) : std::nullopt;
}

} // namespace

bool isHelperName(const QString &name)
{
    // Whole names only: "Python3" matches after lower-casing, "python3.11" does not.
    static const QSet<QString> names{
        QStringLiteral("node"), QStringLiteral("node.js"), QStringLiteral("deno"), QStringLiteral("bun"),
        QStringLiteral("python"), QStringLiteral("python3"), QStringLiteral("ruby"), QStringLiteral("esbuild"),
        QStringLiteral("tsserver"), QStringLiteral("rust-analyzer"), QStringLiteral("pyright"),
        QStringLiteral("gopls"), QStringLiteral("ollama"), QStringLiteral("chromium"),
        QStringLiteral("headless_shell")};
    return names.contains(name.toLower());
}

int minutes()
{
    const QVariant v = Defaults::shared().value(QStringLiteral("devHelperMinutes"));
    const bool isNumber = v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int;
    const qint64 m = isNumber ? v.toLongLong() : 0;
    // Bounded while still 64 bits wide, so a stored 5000000000 becomes 1440 instead of being cut
    // off by the conversion to int.
    return m <= 0 ? 10 : int(std::min<qint64>(m, 1440));
}

double seconds(const QString &elapsed)
{
    double days = 0;
    QString rest = elapsed;
    const int dash = elapsed.indexOf(u'-');
    if (dash >= 0) {
        days = elapsed.left(dash).toDouble();
        rest = elapsed.mid(dash + 1);
    }
    // Each piece shifts the earlier ones up by a factor of 60, so mm:ss and hh:mm:ss need no
    // separate cases. "2-03:04:05" folds to 3, 184, 11045 and with two days gives 183845; "05:30"
    // gives 330.
    double folded = 0;
    for (const QString &piece : rest.split(u':', Qt::SkipEmptyParts)) {
        bool ok = false;
        const double n = piece.toDouble(&ok);
        if (ok)
            folded = folded * 60 + n;
    }
    return days * 86400 + folded;
}

QString kurz(const QString &commandLine)
{
    const QStringList pieces = commandLine.split(u' ', Qt::SkipEmptyParts);
    QString candidate;
    if (pieces.size() == 1)
        candidate = pieces.first();
    if (pieces.size() > 1) {
        // "node --inspect /srv/app/server.js" gives "server.js". When every argument is an option
        // the program itself is used, and a path ending in a slash, which has no last component,
        // gives the whole command line.
        const auto it = std::find_if(pieces.begin() + 1, pieces.end(),
                                     [](const QString &p) { return !p.startsWith(u'-'); });
        candidate = it != pieces.end() ? *it : pieces.first();
    }
    const QString last = lastComponent(candidate);
    return last.isEmpty() ? commandLine : last;
}

QList<Helper> parsePs(const QString &output, double minAgeSeconds)
{
    QList<Helper> found;
    for (const QString &line : output.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList pieces = line.split(u' ', Qt::SkipEmptyParts);
        // The columns are pid, resident KiB, elapsed time, program and arguments. "812 20480
        // 01:00:00 node node server.js" becomes pid 812, 20971520 bytes, age 3600 and detail
        // "server.js".
        if (pieces.size() < 5)
            continue;
        bool pidOk = false, rssOk = false;
        const qint32 pid = pieces.at(0).toInt(&pidOk);
        const qint64 kib = pieces.at(1).toLongLong(&rssOk);
        const QString executable = pieces.at(3);
        if (!pidOk || !rssOk || executable.contains(QLatin1String(".app/")))
            continue;
        const QString name = lastComponent(executable);
        const double age = seconds(pieces.at(2));
        if (!isHelperName(name) || age < minAgeSeconds)
            continue;
        found << Helper{pid, name, kurz(pieces.mid(4).join(u' ')), kib * 1024, age};
    }
    sortLargestFirst(found);
    return found;
}

QList<Helper> fromProcessTable(double minAgeSeconds)
{
    QList<Helper> found;
    const uint me = ::getuid();
    const std::optional<double> uptime = uptimeSeconds();
    // Start times count from boot, so without the uptime no age can be worked out and the list
    // stays empty.
    if (!uptime)
        return found;
    const double ticksPerSecond = double(::sysconf(_SC_CLK_TCK));
    // The command line and the program's path rule out nearly every
    // process, so only helpers cost the further reads.
    for (qint64 pid : ProcessTable::pids()) {
        char path[48];
        std::snprintf(path, sizeof path, "/proc/%lld/cmdline", static_cast<long long>(pid));
        QByteArray line = readWhole(path);
        // argv[0] as started: "python3", not the "python3.11" it resolves to.
        const QByteArray started(line.constData()); // up to the first NUL
        if (started.contains(".app/"))
            continue;
        QString name = QString::fromUtf8(started.mid(started.lastIndexOf('/') + 1));
        if (!isHelperName(name)) {
            // A helper that renamed its title (Node's process.title rewrites
            // argv[0] and the kernel's name) still runs its own program.
            const std::optional<QString> program = ProcessTable::executable(pid);
            if (!program || program->contains(QLatin1String(".app/")))
                continue;
            name = program->section(u'/', -1);
        }
        // The name is tested again because the fallback above may have replaced it with that of an
        // ordinary program.
        if (!isHelperName(name) || ProcessTable::realUid(pid) != me)
            continue;
        const auto bytes = ProcessTable::residentBytes(pid);
        const auto start = ProcessTable::startTicks(pid);
        // A process can end between two reads; one with incomplete facts is dropped.
        if (!bytes || !start)
            continue;
        // With an uptime of 10000 s and 100 ticks per second, a start at tick 250000 gives an age
        // of 7500 s. The uptime is read once before the loop, so a process started since then
        // would come out negative without the bound.
        const double age = std::max(0.0, *uptime - double(*start) / ticksPerSecond);
        if (age < minAgeSeconds)
            continue;
        // Arguments in cmdline are separated and ended by NUL. The last one goes first, then the
        // others become the spaces at which kurz splits.
        if (line.endsWith('\0'))
            line.chop(1);
        line.replace('\0', ' ');
        found << Helper{qint32(pid), name, kurz(QString::fromUtf8(line)), *bytes, age, *start, ProcessTable::executable(pid)};
    }
    sortLargestFirst(found);
    return found;
}

QList<Helper> helpers()
{
    return fromProcessTable(minutes() * 60.0);
}

QFuture<bool> quit(const Helper &helper, QObject *context, const Clock &clock)
{
    return ProcessEnding::end(helper.pid, helper.startTicks, helper.program, context, clock);
}

} // namespace DevProcesses
