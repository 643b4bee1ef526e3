// Cleanup scan and clean on a generated Mac home (MacHome, 500,000 files, all
// 18 categories on, large files from 100 MB). After one untimed walk warms
// the cache, each round times du -sk, gdu -n and ncdu -o over the home and
// CleanupCenter::scan (interactive, context included, fake macOS tools);
// medians of the rounds. lsof, pgrep and the process list do their whole
// work over the machine's processes, but only the benchmark's own count
// (CleanupWorld.h): what else runs on the machine changes no finding. Then,
// on two fresh homes of the same seed: cleaning every proposed finding
// (deleted for good) against rm -rf of the same targets, whose list the
// benchmark writes. The clean must leave the home exactly as the golden
// digest of the code before any speed-up says
// (bench/golden/cleanup-clean.digest); a difference fails.
//
// Every round's findings must equal the golden digest of the scan in
// bench/golden/cleanup-scan.digest (recorded from earlier code on the same
// generated home): a faster scan that finds something else fails. The
// digests hold what does not depend on the file system (paths, counts,
// logical sizes); the allocated sizes the scan and the clean report are
// compared with du in the same run.
//
//   bench_cleanup <data folder> [files] [rounds] [--scan-only | --clean-only] [--record-golden]
//
// --clean-only skips the scan half; --record-golden records the digests of
// this size (scan and clean) instead of comparing with them. The last line
// carries the worse of the two ratios.

#include "BenchFigures.h"
#include "CleanDigest.h"
#include "CleanupCenter.h"
#include "CleanupPrefs.h"
#include "CleanupWorld.h"
#include "Defaults.h"
#include "MacHome.h"
#include "RunningApplications.h"
#include "TrashLedger.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QMutex>
#include <QCryptographicHash>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <tuple>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

using BenchFigures::median;
using BenchFigures::peakMb;

QString ms(double value) { return QString::number(value, 'f', 0) + QStringLiteral(" ms"); }

void wait(const QFuture<void> &future)
{
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
}

// Runs a tool to its end with its output thrown away; milliseconds, or -1
// when it could not run.
double timeTool(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    p.start(program, arguments);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    const double elapsed = timer.nsecsElapsed() / 1e6;
    return p.exitCode() == 0 ? elapsed : -1;
}

// Times of one scan: the context and each category, measured around the
// model's own services.
struct Timings
{
    QMutex mutex;
    double context = 0;
    QMap<QString, double> categories;
    QMap<QString, QList<CleanupItem>> found; // what each category's scan handed the model
    double run = 0;
};

CleanupCenter::Services timedServices(const std::shared_ptr<Timings> &timings)
{
    CleanupCenter::Services s = CleanupCenter::Services::standard();
    const auto context = s.context;
    s.context = [context, timings](bool known, bool allowProtected) {
        QElapsedTimer t;
        t.start();
        CleanupScanner::Context c = context(known, allowProtected);
        QMutexLocker lock(&timings->mutex);
        timings->context = t.nsecsElapsed() / 1e6;
        return c;
    };
    const auto scan = s.scan;
    s.scan = [scan, timings](CleanupCategory category, const CleanupScanner::Context &c) {
        QElapsedTimer t;
        t.start();
        QList<CleanupItem> found = scan(category, c);
        QMutexLocker lock(&timings->mutex);
        timings->categories[CleanupCategories::rawValue(category)] = t.nsecsElapsed() / 1e6;
        timings->found[CleanupCategories::rawValue(category)] = found;
        return found;
    };
    const auto run = s.run;
    s.run = [run, timings](const QList<CleanupItem> &items, bool emptiesOwnTrash, const CleanupRunner::Progress &progress) {
        QElapsedTimer t;
        t.start();
        CleanupRunner::Report report = run(items, emptiesOwnTrash, progress);
        QMutexLocker lock(&timings->mutex);
        timings->run = t.nsecsElapsed() / 1e6;
        return report;
    };
    s.fullDiskAccess = [] { return true; };
    return s;
}

// Points Paths, TMPDIR and the defaults at the home.
void useHome(MacHome &home, bool deletesPermanently)
{
    home.activate();
    Defaults::resetShared();
    const QVariantMap settings = MacHome::settings();
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        Defaults::shared().setValue(it.key(), it.value());
    Defaults::shared().setValue(QString(CleanupPrefs::deletesPermanentlyKey), deletesPermanently);
}

// Generates the home and, given its tree as `world`, puts the benchmark's
// own tools into it.
bool generate(MacHome &home, MacTree *world, const QString &label)
{
    QElapsedTimer t;
    t.start();
    if (!home.generate()) {
        out() << "bench-cleanup: generating the " << label << " failed: " << home.error() << Qt::endl;
        return false;
    }
    QString error;
    if (world && !CleanupWorld::installTools(*world, &error)) {
        out() << "bench-cleanup: " << error << Qt::endl;
        return false;
    }
    out() << QStringLiteral("generated the %1: %2 files in %3 s").arg(label).arg(home.fileCount())
                 .arg(t.elapsed() / 1000.0, 0, 'f', 1)
          << Qt::endl;
    return true;
}

// --- the golden digest of the scan's findings ---
//
// One line per category: its findings, their logical bytes and a SHA-256
// over the findings' lines sorted (so their order does not count). A line holds every
// field the scan reports and whether the model selected the finding; paths
// are taken relative to the tree, whose folder differs from run to run. What
// follows the clock is made comparable: the generator dates its files back
// from the moment it runs, so in details every number reads "#" and a month
// name "M", and a modification date that equals the item's own is written as
// such.

using Digest = QMap<QString, QString>; // category (or "all") -> "findings=… bytes=… sha256=…"

QString modificationText(const CleanupItem &item)
{
    if (!item.modified)
        return QStringLiteral("-");
    struct stat st{};
    if (::lstat(QFile::encodeName(item.url).constData(), &st) == 0) {
        const qint64 own = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
        if (own == item.modified->toMSecsSinceEpoch())
            return QStringLiteral("=own");
    }
    return QString::number(item.modified->toMSecsSinceEpoch());
}

// The paths whose sizes a finding gives.
QStringList measuredPaths(const CleanupItem &item)
{
    return item.isFileFinding() ? item.paths() : QStringList{item.url};
}

// The finding's size as the digest holds it: the logical bytes of its files,
// which every file system gives alike; a size that no file on disk stands
// for (a simulator runtime the developer tools report) as the scan gave it.
bool sizedOnDisk(const CleanupItem &item, const CleanDigest::Sizes &sizes)
{
    return sizes.present && item.action.kind != CleanupItem::Action::Kind::simulatorRuntime;
}

qint64 digestSize(const CleanupItem &item, const CleanDigest::Sizes &sizes)
{
    return sizedOnDisk(item, sizes) ? sizes.logical : item.size;
}

QString findingLine(const CleanupItem &item, const QString &root, bool selected, qint64 size)
{
    const auto rel = [&root](QString text) { return text.replace(root, QStringLiteral("<tree>")); };
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    static const QRegularExpression months(
        QStringLiteral("\\b(Jan|Feb|Mär|Apr|Mai|Jun|Jul|Aug|Sep|Okt|Nov|Dez)[a-zä]*\\.?"));
    QString detail = rel(item.detail);
    detail.replace(digits, QStringLiteral("#")).replace(months, QStringLiteral("M"));
    QStringList targets;
    for (const QString &t : item.targets)
        targets << rel(t);
    targets.sort();
    QStringList closed = item.requiresClosed;
    closed.sort();
    const QStringList fields{
        CleanupCategories::rawValue(item.category), rel(item.url), rel(item.title), detail,
        QString::number(size), QString::number(int(item.status.kind)), rel(item.status.reason),
        QString::number(item.preselected), targets.join(QChar(0x1f)), QString::number(int(item.action.kind)),
        item.action.identifier, closed.join(QLatin1Char(',')), modificationText(item), rel(item.reason),
        QString::number(selected)};
    return fields.join(QLatin1Char('\t'));
}

// With `allocated`, each finding's allocated size is also compared with du
// over its paths; the findings that differ are added to it. With `kept`,
// each category's sorted lines are kept there.
Digest digestOf(const QMap<QString, QList<CleanupItem>> &found, const QSet<QString> &selected, const QString &root,
                const QSet<QString> &unsized, QStringList *allocated = nullptr, int *compared = nullptr,
                QMap<QString, QStringList> *kept = nullptr)
{
    Digest digest;
    QStringList everything;
    qint64 allBytes = 0;
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        QStringList lines;
        qint64 bytes = 0;
        for (const CleanupItem &item : it.value()) {
            const CleanDigest::Sizes sizes = CleanDigest::sizesOf(measuredPaths(item), unsized);
            const qint64 size = digestSize(item, sizes);
            lines << findingLine(item, root, selected.contains(item.id()), size);
            bytes += size;
            if (allocated && sizedOnDisk(item, sizes)) {
                ++*compared;
                if (!sizes.measured || sizes.allocated != item.size)
                    *allocated << QStringLiteral("%1 %2: scan %3, du %4")
                                      .arg(it.key(), QString(item.url).replace(root, QStringLiteral("<tree>")))
                                      .arg(item.size).arg(sizes.measured ? QString::number(sizes.allocated) : QStringLiteral("-"));
            }
        }
        lines.sort();
        if (kept)
            (*kept)[it.key()] = lines;
        everything += lines;
        allBytes += bytes;
        digest[it.key()] = QStringLiteral("findings=%1 bytes=%2 sha256=%3")
                               .arg(lines.size())
                               .arg(bytes)
                               .arg(QString::fromLatin1(
                                   QCryptographicHash::hash(lines.join(QLatin1Char('\n')).toUtf8(),
                                                            QCryptographicHash::Sha256).toHex()));
    }
    everything.sort();
    digest[QStringLiteral("all")] = QStringLiteral("findings=%1 bytes=%2 sha256=%3")
                                        .arg(everything.size())
                                        .arg(allBytes)
                                        .arg(QString::fromLatin1(
                                            QCryptographicHash::hash(everything.join(QLatin1Char('\n')).toUtf8(),
                                                                     QCryptographicHash::Sha256).toHex()));
    return digest;
}

// The golden lines for this many files ("files=<n> <category> <figures>").
Digest readGolden(const QString &file, int files)
{
    Digest digest;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return digest;
    const QString prefix = QStringLiteral("files=%1 ").arg(files);
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        if (!line.startsWith(prefix))
            continue;
        const QString rest = line.mid(prefix.size());
        const qsizetype blank = rest.indexOf(QLatin1Char(' '));
        if (blank > 0)
            digest[rest.left(blank)] = rest.mid(blank + 1).trimmed();
    }
    return digest;
}

// Replaces the lines for this many files, keeping the others and the comments.
bool writeGolden(const QString &file, int files, const Digest &digest)
{
    QStringList kept;
    QFile in(file);
    if (in.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QString prefix = QStringLiteral("files=%1 ").arg(files);
        for (const QString &line : QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'))) {
            if (!line.isEmpty() && !line.startsWith(prefix))
                kept << line;
        }
        in.close();
    }
    for (auto it = digest.cbegin(); it != digest.cend(); ++it)
        kept << QStringLiteral("files=%1 %2 %3").arg(files).arg(it.key(), it.value());
    // Comments first, then by size and category: a new recording changes only its own lines.
    const auto order = [](const QString &line) {
        const bool comment = line.startsWith(QLatin1Char('#'));
        return std::make_tuple(!comment, comment ? 0 : line.section(QLatin1Char(' '), 0, 0).mid(6).toLongLong(),
                               comment ? QString() : line.section(QLatin1Char(' '), 1, 1));
    };
    std::stable_sort(kept.begin(), kept.end(), [&order](const QString &a, const QString &b) { return order(a) < order(b); });
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    return out.write((kept.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) > 0;
}

// The categories whose figures differ, "all" last.
QStringList differences(const Digest &golden, const Digest &now)
{
    QStringList keys = golden.keys();
    for (const QString &k : now.keys()) {
        if (!keys.contains(k))
            keys << k;
    }
    QStringList out;
    for (const QString &k : std::as_const(keys)) {
        if (k != QLatin1String("all") && golden.value(k) != now.value(k))
            out << k;
    }
    if (golden.value(QStringLiteral("all")) != now.value(QStringLiteral("all")))
        out << QStringLiteral("all");
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList all = app.arguments();
    QStringList args;
    for (const QString &a : all)
        if (!a.startsWith(QLatin1String("--")))
            args << a;
    const QString data = QDir(args.value(1, QStringLiteral("bench-data/cleanup"))).absolutePath();
    const int files = args.size() > 2 ? args.at(2).toInt() : 500000;
    const int rounds = args.size() > 3 ? std::max(1, args.at(3).toInt()) : 3;
    const bool scanOnly = all.contains(QStringLiteral("--scan-only"));
    const bool cleanOnly = all.contains(QStringLiteral("--clean-only"));
    const bool recordGolden = all.contains(QStringLiteral("--record-golden"));
    const QString goldenFile = QStringLiteral(QUORVEL_BENCH_GOLDEN_DIR "/cleanup-scan.digest");
    const QString cleanGolden = QStringLiteral(QUORVEL_BENCH_GOLDEN_DIR "/cleanup-clean.digest");
    for (const char *tool : {"du", "gdu", "ncdu", "lsof", "pgrep", "bsdtar"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
            out() << "bench-cleanup: " << tool << " is missing (scripts/setup installs it)" << Qt::endl;
            return 2;
        }
    }

    CleanupWorld::OwnProcesses processes;
    RunningApplications::setShared(&processes);
    const auto machineProcesses = qScopeGuard([] { RunningApplications::setShared(nullptr); });

    // The homes live below the data folder (MacTree makes its folder in TMPDIR
    // and removes it at the end).
    QDir(data).removeRecursively();
    QDir().mkpath(data);
    qputenv("TMPDIR", QFile::encodeName(data));
    MacTree scanTree, cleanTree, rmTree;
    const MacHome::Options options{.seed = 1, .files = files, .recordMade = false};
    double scanPeak = 0;
    double ratio = 0;
    if (!cleanOnly) {
        MacHome home(scanTree, options);
        if (!generate(home, &scanTree, QStringLiteral("home")))
            return 1;
        const QString homeFolder = scanTree.home();
        const double generatedPeak = peakMb(RUSAGE_SELF);

        // --- scan against du, gdu and ncdu ---
        useHome(home, false);
        timeTool(QStringLiteral("du"), {QStringLiteral("-sk"), homeFolder}); // warms the cache, untimed
        QList<double> du, gdu, ncdu, ours;
        QList<std::shared_ptr<Timings>> scanTimings;
        int found = 0;
        int categoriesFound = 0;
        const Digest golden = readGolden(goldenFile, home.fileCount());
        Digest firstDigest;
        QMap<QString, QStringList> firstLines;
        QStringList differing;
        const QSet<QString> unsized(home.toolWritten().cbegin(), home.toolWritten().cend());
        QStringList allocatedDiffers;
        int allocatedCompared = 0;
        for (int round = 0; round < rounds; ++round) {
            du << timeTool(QStringLiteral("du"), {QStringLiteral("-sk"), homeFolder});
            gdu << timeTool(QStringLiteral("gdu"), {QStringLiteral("-n"), QStringLiteral("-p"), QStringLiteral("-c"), homeFolder});
            ncdu << timeTool(QStringLiteral("ncdu"), {QStringLiteral("-q"), QStringLiteral("-o"), QStringLiteral("/dev/null"), homeFolder});

            const auto timings = std::make_shared<Timings>();
            CleanupCenter center(timedServices(timings), Clock::system());
            QElapsedTimer t;
            t.start();
            wait(center.scan(CleanupCenter::Priority::userInitiated, true));
            ours << t.nsecsElapsed() / 1e6;
            scanTimings << timings;
            found = int(center.allItems().size());
            QSet<CleanupCategory> seen;
            for (const CleanupItem &item : center.allItems())
                seen << item.category;
            categoriesFound = int(seen.size());

            const Digest digest = round == 0 ? digestOf(timings->found, center.selected(), scanTree.root(), unsized,
                                                        &allocatedDiffers, &allocatedCompared, &firstLines)
                                             : digestOf(timings->found, center.selected(), scanTree.root(), unsized);
            timings->found.clear(); // kept only for the digest: the rounds' peak memory is the scan's
            if (round == 0)
                firstDigest = digest;
            for (const QString &category : differences(recordGolden ? firstDigest : golden, digest)) {
                if (!differing.contains(category))
                    differing << category;
            }
        }
        scanPeak = peakMb(RUSAGE_SELF);

        // The per-category times of the round with the median total.
        const double ourMedian = median(ours);
        const std::shared_ptr<Timings> shown = scanTimings.at(int(ours.indexOf(ourMedian)));
        const double fastest = std::min({median(du), median(gdu), median(ncdu)});
        ratio = ourMedian / fastest;

        out() << "\ncores: " << QThread::idealThreadCount() << ", files: " << home.fileCount() << ", findings: " << found
              << " in " << categoriesFound << " categories\n";
        out() << QStringLiteral("du -sk       %1\ngdu -n       %2\nncdu -o      %3\nour scan     %4 (context %5)\n")
                     .arg(ms(median(du)), ms(median(gdu)), ms(median(ncdu)), ms(ourMedian), ms(shown->context));
        out() << QStringLiteral("scan/du %1, scan/gdu %2, scan/ncdu %3, scan/fastest %4 (goal ≤ 1.0)\n")
                     .arg(ourMedian / median(du), 0, 'f', 2).arg(ourMedian / median(gdu), 0, 'f', 2)
                     .arg(ourMedian / median(ncdu), 0, 'f', 2).arg(ratio, 0, 'f', 2);
        out() << "per category:";
        for (auto it = shown->categories.cbegin(); it != shown->categories.cend(); ++it)
            out() << ' ' << it.key() << ' ' << QString::number(it.value(), 'f', 0);
        out() << " (ms)\n";
        out() << QStringLiteral("peak RSS after the scans: %1 MB (goal < 64; %2 MB after generating the home); "
                                "reference tools %3 MB\n")
                     .arg(scanPeak, 0, 'f', 1).arg(generatedPeak, 0, 'f', 1).arg(peakMb(RUSAGE_CHILDREN), 0, 'f', 1);

        // The allocated sizes, which the golden digest leaves out, against du.
        if (!allocatedDiffers.isEmpty()) {
            out() << "bench-cleanup: " << allocatedDiffers.size() << " of " << allocatedCompared
                  << " findings' allocated sizes differ from du's:" << Qt::endl;
            for (const QString &line : std::as_const(allocatedDiffers))
                out() << "  " << line << Qt::endl;
            return 3;
        }
        out() << "allocated sizes: all " << allocatedCompared << " findings on disk as du measures them" << Qt::endl;

        // The findings against the golden digest: every round, every category.
        if (recordGolden) {
            if (!differing.isEmpty()) {
                out() << "bench-cleanup: the rounds found different things (" << differing.join(QStringLiteral(", "))
                      << "); no golden digest recorded" << Qt::endl;
                return 3;
            }
            if (!writeGolden(goldenFile, home.fileCount(), firstDigest)) {
                out() << "bench-cleanup: could not write " << goldenFile << Qt::endl;
                return 3;
            }
            out() << "golden digest recorded for " << home.fileCount() << " files in " << goldenFile << Qt::endl;
        } else if (golden.isEmpty()) {
            out() << "golden digest: none for " << home.fileCount() << " files in " << goldenFile
                  << " (--record-golden with the earlier code makes one); the findings were not compared" << Qt::endl;
        } else if (!differing.isEmpty()) {
            out() << "bench-cleanup: the scan's findings differ from the golden digest in "
                  << differing.join(QStringLiteral(", ")) << ":" << Qt::endl;
            for (const QString &category : std::as_const(differing)) {
                out() << "  " << category << " golden " << golden.value(category, QStringLiteral("(none)")) << Qt::endl;
                out() << "  " << QString(category.size(), QLatin1Char(' ')) << " now    "
                      << firstDigest.value(category, QStringLiteral("(none)")) << Qt::endl;
                // The lines behind the figures, to hold against a run that matches.
                QFile lines(data + QStringLiteral("/findings-") + category + QStringLiteral(".tsv"));
                if (category != QLatin1String("all") && lines.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    lines.write((firstLines.value(category).join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
            }
            out() << "  (the first round's findings of each category: " << data << "/findings-<category>.tsv)"
                  << Qt::endl;
            return 3;
        } else {
            out() << "golden digest: identical in every round (" << firstDigest.value(QStringLiteral("all")) << ")"
                  << Qt::endl;
        }
        out() << Qt::endl;

        if (scanOnly) {
            out() << QStringLiteral("ratio=%1 peak_rss_mb=%2").arg(ratio, 0, 'f', 2).arg(qRound(scanPeak)) << Qt::endl;
            return 0;
        }
    }

    // --- clean against rm -rf of the same targets, each on a fresh home ---
    MacHome cleanHome(cleanTree, options);
    MacHome rmHome(rmTree, options);
    if (!generate(cleanHome, &cleanTree, QStringLiteral("home to clean"))
        || !generate(rmHome, nullptr, QStringLiteral("home for rm -rf")))
        return 1;
    useHome(cleanHome, true);
    const auto timings = std::make_shared<Timings>();
    double cleanMs = 0;
    QByteArray targets;
    QStringList cleanTargets;
    CleanupRunner::Report report;
    CleanDigest::Sizes before;
    int proposed = 0;
    {
        CleanupCenter center(timedServices(timings), Clock::system());
        wait(center.scan(CleanupCenter::Priority::userInitiated, true));
        const QList<CleanupItem> chosen = center.selectedItems();
        proposed = int(chosen.size());
        const QString from = cleanTree.root();
        for (const CleanupItem &item : chosen) {
            for (const QString &path : item.isFileFinding() ? item.paths() : QStringList{item.url}) {
                targets += QFile::encodeName(rmTree.root() + path.mid(from.size())) + '\0';
                cleanTargets << path;
            }
        }
        before = CleanDigest::sizesOf(cleanTargets, QSet<QString>(cleanHome.toolWritten().cbegin(),
                                                                  cleanHome.toolWritten().cend()));
        timeTool(QStringLiteral("du"), {QStringLiteral("-sk"), cleanTree.home(), rmTree.home()}); // both warm alike
        // Both homes on the disk before either goes: otherwise the first
        // removal waits for the write-back of both generated homes.
        timeTool(QStringLiteral("sync"), {});
        QElapsedTimer t;
        t.start();
        wait(center.clean());
        cleanMs = t.nsecsElapsed() / 1e6;
        if (center.report())
            report = *center.report();
    }
    const QString list = data + QStringLiteral("/clean-targets.list");
    QFile listFile(list);
    if (!listFile.open(QIODevice::WriteOnly) || listFile.write(targets) != targets.size())
        return 1;
    listFile.close();
    const double rmMs = timeTool(QStringLiteral("sh"), {QStringLiteral("-c"),
                                                      QStringLiteral("xargs -0 rm -rf -- < \"$1\""), QStringLiteral("sh"), list});
    const double cleanPeak = peakMb(RUSAGE_SELF);
    out() << QStringLiteral("clean of %1 proposed findings (%2 targets, deleted for good): run %3, with its rescan %4\n")
                 .arg(proposed).arg(targets.count('\0')).arg(ms(timings->run), ms(cleanMs));
    const double cleanRatio = timings->run / rmMs;
    out() << QStringLiteral("rm -rf of the same targets (%1): %2; run/rm %3 (goal ≤ 1.1)\n")
                 .arg(list, ms(rmMs)).arg(cleanRatio, 0, 'f', 2);
    out() << QStringLiteral("peak RSS after the clean: %1 MB (goal < 200)\n").arg(cleanPeak, 0, 'f', 1);

    // What the clean did, against the golden digest of the code before.
    CleanupWorld::removeTools(cleanTree);
    const QSet<QString> recorded = TrashLedger().recentPaths();
    const QStringList trashed(recorded.cbegin(), recorded.cend());
    const QStringList digest = CleanDigest::lines(cleanTree.root(), cleanTargets, before, report, trashed);
    out() << "clean digest:\n  " << digest.join(QStringLiteral("\n  ")) << '\n';
    int status = 0;
    if (const QString why = CleanDigest::allocated(report, before); !why.isEmpty()) {
        out() << "bench-cleanup: FAILED: allocated bytes: " << why << '\n';
        status = 3;
    } else {
        out() << "allocated bytes: the report's " << report.freed << " freed are what du gave for the targets\n";
    }
    if (recordGolden) {
        if (!CleanDigest::write(cleanGolden, cleanHome.fileCount(), digest)) {
            out() << "bench-cleanup: cannot write " << cleanGolden << Qt::endl;
            return 1;
        }
        out() << "golden digest written to " << cleanGolden << '\n';
    } else {
        const CleanDigest::Check check = CleanDigest::compare(cleanGolden, cleanHome.fileCount(), digest);
        if (!check.known) {
            out() << "no golden digest for " << cleanHome.fileCount() << " files in " << cleanGolden
                  << " (record one with --record-golden from the code before a change)\n";
        } else if (!check.differingParts.isEmpty()) {
            out() << "bench-cleanup: FAILED: the clean differs from the golden digest (" << cleanGolden
                  << ") in: " << check.differingParts.join(QStringLiteral(", ")) << '\n';
            status = 3;
        } else {
            out() << "clean digest equals the golden one\n";
        }
    }
    out() << QStringLiteral("ratio=%1 peak_rss_mb=%2")
                 .arg(cleanOnly ? cleanRatio : std::max(ratio, cleanRatio), 0, 'f', 2)
                 .arg(qRound(std::max(scanPeak, cleanPeak)))
          << Qt::endl;
    Defaults::resetShared();
    return status;
}
