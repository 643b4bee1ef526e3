/*
 * Turns /proc text, the output of df, tmutil and mdutil, and a statvfs call into small value
 * types. Each reading has two stages: one fetches the raw text or figures, and another that
 * touches neither files nor tools interprets them, so it can be fed fixed input. A reading that
 * cannot be made comes back as nullopt, or as an empty list for snapshots, and not as an error.
 * The one state kept between calls is the /proc root, which a mutex guards.
 */
#include "Readings.h"

#include "Paths.h"
#include "Shell.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <sys/statvfs.h>

#include <algorithm>
#include <limits>

namespace {

// Guards the string behind procRootValue(). That function hands out a bare reference and takes no
// lock, so its callers hold this one for as long as they use the reference.
QMutex procRootLock;
QString &procRootValue()
{
    static QString root;
    return root;
}

std::optional<QByteArray> readSmallFile(const QString &path)
{
    // Only a failed open gives nullopt. A file that opens but yields nothing gives an empty array,
    // which the parsers then treat as text without any fields.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // /proc files report size 0; read what they give, bounded.
    QByteArray data = f.read(1 << 20);
    return data;
}

// "Key:   1234 kB" lines into bytes.
QHash<QByteArray, qint64> meminfoFields(const QByteArray &text)
{
    QHash<QByteArray, qint64> fields;
    for (const QByteArray &line : text.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // Drops lines without a colon and lines with an empty key.
        if (colon <= 0)
            continue;
        // Collapsing the padding first puts the number at index 0 and the unit at index 1: "   16
        // kB" becomes "16" and "kB" and is stored as 16384. A missing number reads as empty text,
        // fails the conversion and skips the line.
        const QList<QByteArray> parts = line.mid(colon + 1).simplified().split(' ');
        bool ok = false;
        const qint64 value = parts.value(0).toLongLong(&ok);
        if (!ok || value < 0)
            continue;
        // Fields without a unit are plain counts and stay unscaled.
        const bool kiB = parts.value(1) == "kB";
        fields.insert(line.left(colon), kiB ? value * 1024 : value);
    }
    return fields;
}

// avg10 of the "some" or "full" line; nullopt when missing.
std::optional<double> avg10(const QByteArray &text, const QByteArray &kind)
{
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.value(0) != kind)
            continue;
        for (const QByteArray &p : parts) {
            // From "some avg10=12.50 avg60=3.00" this takes the text after the six characters of
            // "avg10=", giving 12.5. A value that does not parse lets the search go on.
            if (p.startsWith("avg10=")) {
                bool ok = false;
                const double v = p.mid(6).toDouble(&ok);
                if (ok)
                    return v;
            }
        }
    }
    return std::nullopt;
}

} // namespace

QString MemoryStats::label(Pressure pressure)
{
    switch (pressure) {
    case Pressure::warning:
        return QCoreApplication::translate("Readings", "erhöht");
    case Pressure::critical:
        return QCoreApplication::translate("Readings", "kritisch");
    case Pressure::normal:
        break;
    }
    // Placed after the switch so that every path returns a text.
    return QCoreApplication::translate("Readings", "normal");
}

void MemoryStats::setProcRoot(const QString &root)
{
    QMutexLocker lock(&procRootLock);
    procRootValue() = root;
}

QString MemoryStats::procRoot()
{
    QMutexLocker lock(&procRootLock);
    // The result is a copy made while the lock is still held, so a later setProcRoot() cannot
    // change it under the caller.
    return procRootValue().isEmpty() ? QStringLiteral("/proc") : procRootValue();
}

std::optional<MemoryStats> MemoryStats::current() { return read(procRoot()); }

std::optional<MemoryStats> MemoryStats::read(const QString &root)
{
    const std::optional<QByteArray> meminfo = readSmallFile(root + QStringLiteral("/meminfo"));
    if (!meminfo)
        return std::nullopt;
    // A missing pressure file does not fail the reading: it gives level 0, which pressureFor()
    // maps to normal.
    return parse(*meminfo, readSmallFile(root + QStringLiteral("/pressure/memory")));
}

std::optional<MemoryStats> MemoryStats::parse(const QByteArray &meminfo, const std::optional<QByteArray> &pressureFile)
{
    const QHash<QByteArray, qint64> f = meminfoFields(meminfo);
    // The total is the one required field; any other missing field counts as 0 below.
    if (!f.contains("MemTotal"))
        return std::nullopt;
    MemoryStats m;
    m.total = f.value("MemTotal");
    m.app = f.value("AnonPages");
    m.wired = f.value("Unevictable") + f.value("SUnreclaim") + f.value("KernelStack") + f.value("PageTables");
    m.compressed = f.value("Zswap");
    // Either of the two file lists is enough to leave "Cached" out, since adding both would count
    // the same file pages twice.
    const qint64 filePages = f.contains("Active(file)") || f.contains("Inactive(file)")
        ? f.value("Active(file)") + f.value("Inactive(file)")
        : f.value("Cached");
    m.cached = filePages + f.value("SReclaimable");
    // The rest after the other shares: 1000 in total with 400, 100, 50 and 300 used leaves 150.
    // The counters can add up to more than the total, and then this stays at 0.
    m.free = std::max<qint64>(0, m.total - m.app - m.wired - m.compressed - m.cached);
    m.pressure = pressureFor(pressureLevel(pressureFile));
    return m;
}

int MemoryStats::pressureLevel(const std::optional<QByteArray> &pressureFile)
{
    if (!pressureFile)
        return 0;
    const std::optional<double> full = avg10(*pressureFile, "full");
    const std::optional<double> some = avg10(*pressureFile, "some");
    if (!full && !some)
        return 0;
    // Tested before "some" so the graver level wins: full 12 with some 40 gives 4, full 3 with
    // some 15 gives 2.
    if (full && *full >= 10.0)
        return 4;
    if (some && *some >= 10.0)
        return 2;
    return 1;
}

MemoryStats::Pressure MemoryStats::pressureFor(int level)
{
    if (level == 2)
        return Pressure::warning;
    if (level >= 4)
        return Pressure::critical;
    return Pressure::normal;
}

std::optional<DiskStats> DiskStats::fromDf(const QString &output)
{
    const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.size() < 2)
        return std::nullopt;
    // Fields 1 and 3 of the volume's line are the blocks and the available space; field 2, the
    // used space, is not read.
    const QStringList fields = lines.last().simplified().split(QLatin1Char(' '));
    if (fields.size() < 4)
        return std::nullopt;
    bool totalOk = false, availableOk = false;
    const qint64 blocks = fields.at(1).toLongLong(&totalOk);
    const qint64 free = fields.at(3).toLongLong(&availableOk);
    constexpr qint64 kib = 1024;
    // With blocks bounded here, and free and purgeable together never above blocks, none of the
    // products by 1024 below can overflow.
    if (!totalOk || !availableOk || blocks < 0 || free < 0 || free > blocks
        || blocks > std::numeric_limits<qint64>::max() / kib)
        return std::nullopt;
    // A stand-in volume (the demo's) tells what its system would release on
    // demand in a column of its own; the real tool has none, so there the
    // capacity for important usage is the available space.
    qint64 purgeable = 0;
    const qsizetype column = lines.first().simplified().split(QLatin1Char(' ')).indexOf(QLatin1String("Purgeable"));
    // -1 means the header has no such column, and index 0 is the volume's name. Where the column
    // exists, a missing or impossible value voids the whole reading: with 1000 blocks and 400
    // free, at most 600 can be purgeable.
    if (column > 0) {
        bool purgeableOk = false;
        purgeable = fields.value(column).toLongLong(&purgeableOk);
        if (!purgeableOk || purgeable < 0 || purgeable > blocks - free)
            return std::nullopt;
    }
    return from(blocks * kib, free * kib, (free + purgeable) * kib);
}

std::optional<DiskStats> DiskStats::current()
{
    if (Paths::systemRoot() != QLatin1String("/") && QFileInfo(Paths::system(QStringLiteral("/bin/df"))).isExecutable()) {
        const Shell::Result r = Shell::run(QStringLiteral("/bin/df"), {QStringLiteral("-k"), QStringLiteral("/")}, 10);
        // A failing df does not fall back to statvfs, which would report the disk beneath this
        // root instead of its volume.
        return r.status == 0 ? fromDf(r.output) : std::nullopt;
    }
    struct statvfs s{};
    if (::statvfs(QFile::encodeName(Paths::systemRoot()).constData(), &s) != 0)
        return std::nullopt;
    // Block counts are in units of f_frsize; f_bsize steps in where that is 0. f_bavail leaves out
    // the blocks reserved for privileged users.
    const qint64 unit = qint64(s.f_frsize ? s.f_frsize : s.f_bsize);
    const qint64 available = qint64(s.f_bavail) * unit;
    return from(qint64(s.f_blocks) * unit, available, available);
}

std::optional<DiskStats> DiskStats::from(std::optional<qint64> total, std::optional<qint64> available,
                                         std::optional<qint64> importantUsage)
{
    if (!total || !available || !importantUsage)
        return std::nullopt;
    // Keeps the second figure from falling below the first: 500 available with 450 for important
    // usage gives 500 for both.
    return DiskStats{*total, *available, std::max(*available, *importantUsage)};
}

QList<LocalSnapshot> LocalSnapshot::list()
{
    const Shell::Result r =
        Shell::run(QStringLiteral("/usr/bin/tmutil"), {QStringLiteral("listlocalsnapshots"), QStringLiteral("/")}, 30);
    if (r.status != 0)
        return {};
    return parse(r.output);
}

QList<LocalSnapshot> LocalSnapshot::parse(const QString &output, const QTimeZone &zone)
{
    static const QString prefix = QStringLiteral("com.apple.TimeMachine.");
    QList<LocalSnapshot> result;
    for (const QString &raw : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Spaces and tabs only: a stray carriage return stays part of the line.
        qsizetype begin = 0, end = raw.size();
        while (begin < end && (raw.at(begin) == QLatin1Char(' ') || raw.at(begin) == QLatin1Char('\t')
                               || raw.at(begin).category() == QChar::Separator_Space))
            ++begin;
        while (end > begin && (raw.at(end - 1) == QLatin1Char(' ') || raw.at(end - 1) == QLatin1Char('\t')
                               || raw.at(end - 1).category() == QChar::Separator_Space))
            --end;
        const QString line = raw.mid(begin, end - begin);
        if (!line.startsWith(prefix))
            continue;
        // Anything after the first space is cut off; the name keeps its ".local" ending, which
        // only the stamp loses.
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        const QString name = space < 0 ? line : line.left(space);
        QString stamp = name;
        stamp.remove(prefix).remove(QStringLiteral(".local"));
        std::optional<QDateTime> date;
        const QDateTime parsed = QDateTime::fromString(stamp, QStringLiteral("yyyy-MM-dd-HHmmss"));
        // Keeps the clock time as written and places it in the given zone, without converting it.
        // A stamp that does not parse leaves the date empty, but the snapshot is still listed.
        if (parsed.isValid())
            date = QDateTime(parsed.date(), parsed.time(), zone);
        result.append(LocalSnapshot{name, date});
    }
    return result;
}

namespace Spotlight {

std::optional<QString> status()
{
    const Shell::Result r = Shell::run(QStringLiteral("/usr/bin/mdutil"), {QStringLiteral("-s"), QStringLiteral("/")}, 15);
    return statusFrom(r.status, r.output);
}

std::optional<QString> statusFrom(int exitStatus, const QString &output)
{
    // The text counts only after exit status 0. The match ignores case, and "enabled" is looked
    // for first, so it wins if both phrases occur.
    if (exitStatus != 0)
        return std::nullopt;
    const QString lower = output.toLower();
    if (lower.contains(QLatin1String("indexing enabled")))
        return QCoreApplication::translate("Readings", "Indizierung aktiviert");
    if (lower.contains(QLatin1String("indexing disabled")))
        return QCoreApplication::translate("Readings", "Indizierung ausgeschaltet");
    return std::nullopt;
}

} // namespace Spotlight

#include "moc_Readings.cpp"
