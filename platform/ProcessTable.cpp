/*
 * Answers questions about processes by reading /proc afresh on each call, with no cache or shared
 * state. Most single-process queries go through two small parsers, one for the positional fields
 * of "stat" and one for the keyed lines of "status". A process can end between any two reads, so a
 * missing file or a short field list becomes an empty result, not an error. The group listing
 * combines the pid list with the "stat" parser.
 */
#include "ProcessTable.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <unistd.h>

namespace {

// A file that cannot be opened and an empty one both give an empty array; the callers treat them
// alike.
QByteArray readProc(qint64 pid, const char *name)
{
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The fields after the command name; the name itself may hold spaces and ")".
QList<QByteArray> statFields(qint64 pid)
{
    const QByteArray stat = readProc(pid, "stat");
    // Searching from the end copes with a name that holds brackets: "42 (a) b) S 1 42" is cut
    // after the last ")", and the +2 skips the bracket and the space, so the list starts with "S".
    const int close = stat.lastIndexOf(')');
    if (close < 0)
        return {};
    return stat.mid(close + 2).simplified().split(' ');
}

std::optional<QList<QByteArray>> statusLine(qint64 pid, const QByteArray &key)
{
    for (const QByteArray &line : readProc(pid, "status").split('\n')) {
        // The colon is part of the match, so a longer key with the same beginning is not taken.
        // "Uid:" followed by four tab-separated numbers becomes a list of four.
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).simplified().split(' ');
    }
    return std::nullopt;
}

// The line lists the real user at index 0 and the effective user at index 1.
std::optional<uint> uidField(qint64 pid, int index)
{
    const auto fields = statusLine(pid, "Uid");
    if (!fields || fields->size() <= index)
        return std::nullopt;
    bool ok = false;
    const uint uid = fields->at(index).toUInt(&ok);
    return ok ? std::optional<uint>(uid) : std::nullopt;
}

} // namespace

namespace ProcessTable {

std::optional<qint64> startTicks(qint64 pid)
{
    const QList<QByteArray> fields = statFields(pid);
    // Field 22 overall; the list starts at field 3 (state).
    if (fields.size() < 20)
        return std::nullopt;
    bool ok = false;
    // The list starts at field 3, so field 22 sits at index 22 - 3 = 19.
    const qint64 ticks = fields.at(19).toLongLong(&ok);
    return ok ? std::optional<qint64>(ticks) : std::nullopt;
}

std::optional<uint> realUid(qint64 pid) { return uidField(pid, 0); }
std::optional<uint> effectiveUid(qint64 pid) { return uidField(pid, 1); }

std::optional<qint64> residentBytes(qint64 pid)
{
    const auto fields = statusLine(pid, "VmRSS");
    if (!fields || fields->isEmpty())
        return std::nullopt;
    bool ok = false;
    // The kernel gives the value in kB: "2048 kB" yields 2048, returned as 2097152 bytes.
    const qint64 kib = fields->first().toLongLong(&ok);
    return ok ? std::optional<qint64>(kib * 1024) : std::nullopt;
}

QStringList arguments(qint64 pid)
{
    QByteArray raw = readProc(pid, "cmdline");
    // Each argument ends with a NUL byte. Only the last one is removed, so an empty final argument
    // survives the split.
    if (raw.endsWith('\0'))
        raw.chop(1);
    QStringList out;
    if (raw.isEmpty())
        return out;
    for (const QByteArray &a : raw.split('\0'))
        out << QString::fromUtf8(a);
    return out;
}

std::optional<QString> executable(qint64 pid)
{
    const QByteArray link = QByteArray("/proc/") + QByteArray::number(pid) + "/exe";
    char target[4096];
    const ssize_t n = ::readlink(link.constData(), target, sizeof target);
    // readlink() does not report truncation, so a completely filled buffer counts as a failure.
    if (n <= 0 || n == ssize_t(sizeof target))
        return std::nullopt;
    // A program replaced on disk while it runs (an upgrade) keeps its name.
    QByteArray path(target, n);
    if (path.endsWith(" (deleted)"))
        path.chop(10);
    return QFile::decodeName(path);
}

std::optional<double> ageSeconds(qint64 pid)
{
    const auto ticks = startTicks(pid);
    QFile f(QStringLiteral("/proc/uptime"));
    if (!ticks || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    const double uptime = f.readAll().split(' ').value(0).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    // With an uptime of 5000 s, a start at tick 499000 and 100 ticks per second, the age is 5000 -
    // 4990 = 10 s. The lower bound keeps rounding from giving a negative age.
    return std::max(0.0, uptime - double(*ticks) / double(sysconf(_SC_CLK_TCK)));
}

QList<qint64> pids()
{
    QList<qint64> out;
    const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &n : names) {
        // Names such as "self" or "sys" do not parse as numbers and drop out here.
        bool ok = false;
        const qint64 pid = n.toLongLong(&ok);
        if (ok && pid > 0)
            out << pid;
    }
    // The directory listing is ordered by name, which puts "10" before "9"; this sorts by number.
    std::sort(out.begin(), out.end());
    return out;
}

QList<qint64> groupMembers(qint64 pgid)
{
    QList<qint64> out;
    for (qint64 pid : pids()) {
        // Fields from 3 on: state, parent, group.
        const QList<QByteArray> fields = statFields(pid);
        // A process that ended after pids() listed it has no fields left and is skipped.
        if (fields.size() < 3 || fields.at(2).toLongLong() != pgid)
            continue;
        const QByteArray &state = fields.at(0);
        if (state != "Z" && state != "X" && state != "x")
            out << pid;
    }
    return out;
}

} // namespace ProcessTable
