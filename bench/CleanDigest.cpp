/*
 * Reduces one cleanup to four text lines, each a part name, a summary and a SHA-256 over sorted
 * entries, and checks them against a golden file with one block per file count. sizesOf has to run
 * before the clean, while the targets still stand; allocated and lines take its result afterwards,
 * together with the report. The tree walks hand their state to the nftw callbacks through globals,
 * as nftw passes no user pointer, so only one walk may run at a time.
 */
#include "CleanDigest.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QSaveFile>

#include <algorithm>
#include <ftw.h>

namespace CleanDigest {

namespace {

// Keeps the digest the same wherever the root lies: with root "/tmp/x", "/tmp/x/a" becomes
// "<root>/a".
QString relative(const QString &root, const QString &path)
{
    return path.startsWith(root) ? QStringLiteral("<root>") + path.mid(root.size()) : path;
}

QString part(const QString &name, const QString &summary, QList<QByteArray> entries)
{
    // Neither the walk nor the report has to deliver entries in a fixed order; sorting makes the
    // hash independent of it. The newline after each entry keeps "ab", "c" apart from "a", "bc".
    std::sort(entries.begin(), entries.end());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QByteArray &e : std::as_const(entries)) {
        hash.addData(e);
        hash.addData(QByteArrayView("\n"));
    }
    return name + QLatin1Char(' ') + summary + QLatin1Char(' ') + QString::fromLatin1(hash.result().toHex());
}

// Every item below the root by name and kind (contents and times vary with
// the run: the log, the defaults).
QList<QByteArray> *g_walkEntries = nullptr;
qsizetype g_walkRootSize = 0;

int visit(const char *path, const struct stat *st, int type, struct FTW *)
{
    const QByteArray p(path);
    // nftw also reports the root itself; its path is no longer than the root's, so it is left out
    // of the entries.
    if (p.size() <= g_walkRootSize)
        return 0;
    // FTW_PHYS reports a link as itself, so a link to a folder is 'l', and a folder that cannot be
    // read is still 'd'. Sockets and FIFOs come out as 'o'.
    const char kind = type == FTW_SL || type == FTW_SLN ? 'l'
        : type == FTW_D || type == FTW_DNR || type == FTW_DP ? 'd'
        : S_ISREG(st->st_mode) ? 'f'
                               : 'o';
    *g_walkEntries << p.mid(g_walkRootSize) + '\t' + kind;
    // Any other value would end the walk early.
    return 0;
}

QList<QByteArray> remaining(const QString &root)
{
    QList<QByteArray> entries;
    const QByteArray r = QFile::encodeName(root);
    g_walkEntries = &entries;
    g_walkRootSize = r.size();
    ::nftw(r.constData(), visit, 64, FTW_PHYS);
    g_walkEntries = nullptr;
    return entries;
}

QString header(int files) { return QStringLiteral("[%1 files]").arg(files); }

// The (device, inode) pairs of files with several links, shared by the walks of all paths in one
// sizesOf call.
QSet<QPair<quint64, quint64>> *g_seen = nullptr;
const QSet<QString> *g_unsized = nullptr;
qint64 g_logical = 0;

int addLogical(const char *path, const struct stat *st, int type, struct FTW *)
{
    if (type != FTW_F || !S_ISREG(st->st_mode))
        return 0;
    // Leaves the file out of the logical sum only; du still counts it in the allocated one.
    if (!g_unsized->isEmpty() && g_unsized->contains(QFile::decodeName(path)))
        return 0;
    // Two links to one 4096-byte file add 4096, not 8192. Files with a single link skip the set,
    // which keeps it small.
    if (st->st_nlink > 1) {
        const QPair<quint64, quint64> key{quint64(st->st_dev), quint64(st->st_ino)};
        if (g_seen->contains(key))
            return 0;
        g_seen->insert(key);
    }
    g_logical += st->st_size;
    return 0;
}

QStringList readGolden(const QString &goldenFile)
{
    QFile f(goldenFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // A missing file gives an empty list, which compare reports as not known and write starts
    // afresh.
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
}

// The lines of the block of `files` and where it starts (-1: none).
QStringList block(const QStringList &all, int files, qsizetype *start, qsizetype *end)
{
    *start = all.indexOf(header(files));
    *end = *start;
    if (*start < 0)
        return {};
    // `*end` stops one past the block, at the next header, an empty line or the end of the list. A
    // header at 1 with four lines gives start 1 and end 6, so `end - start` covers the header too.
    QStringList out;
    for (*end = *start + 1; *end < all.size() && !all.at(*end).startsWith(QLatin1Char('['))
         && !all.at(*end).isEmpty();
         ++*end)
        out << all.at(*end);
    return out;
}

} // namespace

Sizes sizesOf(const QStringList &paths, const QSet<QString> &unsized)
{
    Sizes sizes;
    QSet<QPair<quint64, quint64>> seen;
    g_seen = &seen;
    g_unsized = &unsized;
    g_logical = 0;
    QStringList present;
    qint64 ownBlocks = 0;
    for (const QString &path : paths) {
        struct stat st{};
        const QByteArray p = QFile::encodeName(path);
        // A missing target is dropped here, since du would exit with an error on it and spoil the
        // measurement.
        if (::lstat(p.constData(), &st) != 0)
            continue;
        present << path;
        // du also counts the blocks of folders. Those of each target folder itself are taken off
        // later: 16384 from du less 8 blocks of 512 leaves 12288. Folders further down stay in the
        // total.
        if (S_ISDIR(st.st_mode))
            ownBlocks += qint64(st.st_blocks) * 512;
        ::nftw(p.constData(), addLogical, 64, FTW_PHYS);
    }
    g_seen = nullptr;
    g_unsized = nullptr;
    sizes.logical = g_logical;
    sizes.present = !present.isEmpty();
    if (!sizes.present)
        return sizes;
    // du counts each file once over all its arguments, as the scan counts
    // hard links once per finding.
    // The paths go in on standard input: a clean's thousands of targets do
    // not fit on one command line.
    QByteArray names;
    // NUL ends each name because it is the one byte no path can hold; a newline could be part of a
    // name.
    for (const QString &path : std::as_const(present))
        names += QFile::encodeName(path) + '\0';
    QProcess du;
    du.start(QStringLiteral("du"), {QStringLiteral("-s"), QStringLiteral("-c"), QStringLiteral("-B1"),
                                    QStringLiteral("--files0-from=-")});
    du.write(names);
    // du reads names until end of input, so the wait below, which has no time limit, would not
    // return without this.
    du.closeWriteChannel();
    du.waitForFinished(-1);
    const QList<QByteArray> out = du.readAllStandardOutput().trimmed().split('\n');
    bool ok = false;
    // With -c the last line is the grand total, such as "16384\ttotal", of which the first field
    // is taken.
    const qint64 total = out.isEmpty() ? 0 : out.last().split('\t').value(0).toLongLong(&ok);
    sizes.measured = ok && du.exitStatus() == QProcess::NormalExit && du.exitCode() == 0;
    sizes.allocated = total - ownBlocks;
    return sizes;
}

QString allocated(const CleanupRunner::Report &report, const Sizes &before)
{
    if (!before.measured)
        return QStringLiteral("du did not measure the targets");
    // An empty result means both figures agree to the byte.
    if (report.freed != before.allocated)
        return QStringLiteral("the report freed %1 bytes, du gave %2 for the targets before the clean")
            .arg(report.freed).arg(before.allocated);
    return {};
}

QStringList lines(const QString &root, const QStringList &targets, const Sizes &before,
                  const CleanupRunner::Report &report, const QStringList &trashed)
{
    QStringList out;

    QList<QByteArray> given;
    for (const QString &t : targets)
        given << relative(root, t).toUtf8();
    out << part(QStringLiteral("targets"), QStringLiteral("%1 bytes=%2").arg(given.size()).arg(before.logical), given);

    // The bytes the report gives are allocated ones: compared with du apart.
    QList<QByteArray> counted;
    for (const CleanupRunner::TrashEntry &e : report.emptiedTrash)
        counted << "emptied " + relative(root, e.path).toUtf8();
    // A reason may name a path in mid-sentence, so the root is replaced wherever it occurs, not
    // just at the start.
    for (const CleanupRunner::Skipped &s : report.skipped)
        counted << "skipped " + s.title.toUtf8() + ": " + QString(s.reason).replace(root, QStringLiteral("<root>")).toUtf8();
    out << part(QStringLiteral("report"),
                QStringLiteral("permanent=%1 trashed=%2 emptied=%3 skipped=%4")
                    .arg(report.permanent).arg(report.trashed).arg(report.emptiedTrash.size()).arg(report.skipped.size()),
                counted);

    // Walks the root as it is now, so this belongs after the clean.
    const QList<QByteArray> left = remaining(root);
    out << part(QStringLiteral("remains"), QString::number(left.size()), left);

    QList<QByteArray> moved;
    for (const QString &t : trashed)
        moved << relative(root, t).toUtf8();
    out << part(QStringLiteral("trash"), QString::number(moved.size()), moved);
    return out;
}

Check compare(const QString &goldenFile, int files, const QStringList &lines)
{
    Check check;
    qsizetype start = 0, end = 0;
    const QStringList golden = block(readGolden(goldenFile), files, &start, &end);
    check.known = start >= 0;
    if (!check.known)
        return check;
    for (const QString &line : lines) {
        const QString name = line.section(QLatin1Char(' '), 0, 0);
        // The whole line must match, summary and hash alike; only its first word is reported.
        if (!golden.contains(line))
            check.differingParts << name;
    }
    // Catches a golden block with a line more than this run, when each line of the run was found
    // in it.
    if (golden.size() != lines.size() && check.differingParts.isEmpty())
        check.differingParts << QStringLiteral("parts");
    return check;
}

bool write(const QString &goldenFile, int files, const QStringList &lines)
{
    QStringList all = readGolden(goldenFile);
    // Splitting at the final newline leaves an empty last entry; without trimming, each write
    // would add a blank line.
    while (!all.isEmpty() && all.last().isEmpty())
        all.removeLast();
    if (all.isEmpty())
        all << QStringLiteral("# The clean of bench_cleanup (seed 1, deleted for good) per home size: written by "
                              "bench_cleanup --write-golden from the code before a change, compared by every run.");
    qsizetype start = 0, end = 0;
    block(all, files, &start, &end);
    // A known size is replaced where it stands and a new one goes to the end, so the blocks of
    // other sizes stay as they are.
    if (start >= 0)
        all.remove(start, end - start);
    else
        start = all.size();
    all.insert(start, header(files));
    for (qsizetype i = 0; i < lines.size(); ++i)
        all.insert(start + 1 + i, lines.at(i));
    // QSaveFile puts the new text in place only on commit, so a failed write leaves the old golden
    // file intact.
    QSaveFile f(goldenFile);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write((all.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    return f.commit();
}

} // namespace CleanDigest
