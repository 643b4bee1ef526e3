// Cleanup scan and clean on a generated Mac home (MacHome, 500,000 files, all
// 18 categories on, large files from 100 MB). After one untimed walk warms
// the cache, each round times du -sk, gdu -n and ncdu -o over the home and
// CleanupCenter::scan (interactive, context included, real lsof and pgrep,
// fake macOS tools); medians of the rounds. Then, on two fresh homes of the
// same seed: cleaning every proposed finding (deleted for good) against
// rm -rf of the same targets, whose list the benchmark writes. The clean
// must leave the home exactly as the golden digest of the code before any
// speed-up says (bench/golden/cleanup-clean.digest); a difference fails.
//
//   bench_cleanup <data folder> [files] [rounds] [--scan-only | --clean-only] [--write-golden]
//
// --clean-only skips the scan half (its last line is then the clean's
// ratio); --write-golden records the clean's digest for this size instead of
// comparing with it.

#include "BenchFigures.h"
#include "CleanDigest.h"
#include "CleanupCenter.h"
#include "CleanupPrefs.h"
#include "Defaults.h"
#include "MacHome.h"
#include "TrashLedger.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <memory>
#include <sys/resource.h>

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

bool generate(MacHome &home, const QString &label)
{
    QElapsedTimer t;
    t.start();
    if (!home.generate()) {
        out() << "bench-cleanup: generating the " << label << " failed: " << home.error() << Qt::endl;
        return false;
    }
    out() << QStringLiteral("generated the %1: %2 files in %3 s").arg(label).arg(home.fileCount())
                 .arg(t.elapsed() / 1000.0, 0, 'f', 1)
          << Qt::endl;
    return true;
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
    const bool writeGolden = all.contains(QStringLiteral("--write-golden"));
    const QString golden = QStringLiteral(QUORVEL_BENCH_GOLDEN_DIR "/cleanup-clean.digest");
    for (const char *tool : {"du", "gdu", "ncdu", "lsof", "pgrep", "bsdtar"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
            out() << "bench-cleanup: " << tool << " is missing (scripts/setup installs it)" << Qt::endl;
            return 2;
        }
    }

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
        if (!generate(home, QStringLiteral("home")))
            return 1;
        const QString homeFolder = scanTree.home();

        // --- scan against du, gdu and ncdu ---
        useHome(home, false);
        timeTool(QStringLiteral("du"), {QStringLiteral("-sk"), homeFolder}); // warms the cache, untimed
        QList<double> du, gdu, ncdu, ours;
        QList<std::shared_ptr<Timings>> scanTimings;
        int found = 0;
        int categoriesFound = 0;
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
        out() << QStringLiteral("scan/du %1, scan/gdu %2, scan/ncdu %3, scan/fastest %4 (goal ≤ 1.2)\n")
                     .arg(ourMedian / median(du), 0, 'f', 2).arg(ourMedian / median(gdu), 0, 'f', 2)
                     .arg(ourMedian / median(ncdu), 0, 'f', 2).arg(ratio, 0, 'f', 2);
        out() << "per category:";
        for (auto it = shown->categories.cbegin(); it != shown->categories.cend(); ++it)
            out() << ' ' << it.key() << ' ' << QString::number(it.value(), 'f', 0);
        out() << " (ms)\n";
        out() << QStringLiteral("peak RSS after the scans: %1 MB (goal < 200); reference tools %2 MB\n")
                     .arg(scanPeak, 0, 'f', 1).arg(peakMb(RUSAGE_CHILDREN), 0, 'f', 1)
              << Qt::endl;

        if (scanOnly) {
            out() << QStringLiteral("ratio=%1 peak_rss_mb=%2").arg(ratio, 0, 'f', 2).arg(qRound(scanPeak)) << Qt::endl;
            return 0;
        }
    }

    // --- clean against rm -rf of the same targets, each on a fresh home ---
    MacHome cleanHome(cleanTree, options);
    MacHome rmHome(rmTree, options);
    if (!generate(cleanHome, QStringLiteral("home to clean")) || !generate(rmHome, QStringLiteral("home for rm -rf")))
        return 1;
    useHome(cleanHome, true);
    const auto timings = std::make_shared<Timings>();
    double cleanMs = 0;
    QByteArray targets;
    QStringList cleanTargets;
    CleanupRunner::Report report;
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
    const QSet<QString> recorded = TrashLedger().recentPaths();
    const QStringList trashed(recorded.cbegin(), recorded.cend());
    const QStringList digest = CleanDigest::lines(cleanTree.root(), cleanTargets, report, trashed);
    out() << "clean digest:\n  " << digest.join(QStringLiteral("\n  ")) << '\n';
    int status = 0;
    if (writeGolden) {
        if (!CleanDigest::write(golden, cleanHome.fileCount(), digest)) {
            out() << "bench-cleanup: cannot write " << golden << Qt::endl;
            return 1;
        }
        out() << "golden digest written to " << golden << '\n';
    } else {
        const CleanDigest::Check check = CleanDigest::compare(golden, cleanHome.fileCount(), digest);
        if (!check.known) {
            out() << "no golden digest for " << cleanHome.fileCount() << " files in " << golden
                  << " (record one with --write-golden from the code before a change)\n";
        } else if (!check.differingParts.isEmpty()) {
            out() << "bench-cleanup: FAILED: the clean differs from the golden digest (" << golden
                  << ") in: " << check.differingParts.join(QStringLiteral(", ")) << '\n';
            status = 3;
        } else {
            out() << "clean digest equals the golden one\n";
        }
    }
    out() << QStringLiteral("ratio=%1 peak_rss_mb=%2")
                 .arg(cleanOnly ? cleanRatio : ratio, 0, 'f', 2)
                 .arg(qRound(std::max(scanPeak, cleanPeak)))
          << Qt::endl;
    Defaults::resetShared();
    return status;
}
