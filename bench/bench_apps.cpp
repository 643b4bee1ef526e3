// App listing: AppLibrary::refresh until every size is in, against `du -sk`
// over the same bundles, on a generated Mac-like tree (1,000 bundles, about
// 500,000 mostly small files). Interleaved rounds; the second counts.

#include "AppLibrary.h"
#include "BenchFigures.h"
#include "Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextStream>
#include <QThread>

#include <cmath>
#include <cstdio>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Times the app library's listing and measuring of a generated bundle tree against du and checks
// the two agree on every size. main reuses the tree when a marker for the same bundle count
// exists, otherwise generate writes it; then Paths is pointed at the tree, which has to happen
// before runOurs creates a library. Each round calls runOurs and runDu in turn and overwrites the
// figures of the one before. A separate, untimed du run in bytes supplies the sizes for the
// comparison, and that alone decides the exit code.
QByteArray infoPlist(const QString &id, const QString &name)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleIdentifier</key><string>" + id.toUtf8() + "</string>"
           "<key>CFBundleShortVersionString</key><string>1.0</string>"
           "<key>CFBundleExecutable</key><string>" + name.toUtf8() + "</string></dict></plist>\n";
}

// Files per bundle: log-normal around 300, a few up to 20,000.
int fileCount(QRandomGenerator &rng)
{
    // Box–Muller turns two uniform draws into a normal one; the lower bound on u1 keeps the
    // logarithm finite when the generator returns 0. A normal value of 0 gives 300 files, 1 gives
    // 737 and -1 gives 121, before the limits of 20 and 20,000.
    const double u1 = std::max(rng.generateDouble(), 1e-9), u2 = rng.generateDouble();
    const double normal = std::sqrt(-2 * std::log(u1)) * std::cos(2 * M_PI * u2);
    return std::clamp(int(300 * std::exp(0.9 * normal)), 20, 20000);
}

// The fixed seed makes the sequence of counts and sizes repeatable. Returns the number of files
// written, each bundle's Info.plist included.
qint64 generate(const QString &apps, int bundles)
{
    QRandomGenerator rng(42);
    qint64 files = 0;
    const QByteArray chunk(64 * 1024, 'q');
    for (int b = 0; b < bundles; ++b) {
        const QString name = QStringLiteral("Bench App %1").arg(b);
        const QString bundle = apps + QLatin1Char('/') + name + QStringLiteral(".app");
        // The first bundle is always at the upper limit, so a very large one is there whatever the
        // draws give.
        const int count = b == 0 ? 20000 : fileCount(rng);
        QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS"));
        QFile info(bundle + QStringLiteral("/Contents/Info.plist"));
        info.open(QIODevice::WriteOnly);
        info.write(infoPlist(QStringLiteral("com.bench.app%1").arg(b), name));
        for (int f = 0; f < count; ++f) {
            const QString dir = bundle + QStringLiteral("/Contents/Resources/%1/%2").arg(f % 7).arg(f % 31);
            // 7 and 31 share no factor, so the first 217 files fall into 217 different folders and
            // file 217 is back in 0/0. Any later file finds its folder already made.
            if (f < 7 * 31)
                QDir().mkpath(dir);
            QFile file(dir + QStringLiteral("/res%1.dat").arg(f));
            file.open(QIODevice::WriteOnly);
            // About one file in twenty is large, 40,000 to 239,999 bytes; the others have 50 to
            // 6,049.
            const int size = rng.bounded(20) == 0 ? 40000 + rng.bounded(200000) : 50 + rng.bounded(6000);
            // Written in pieces of at most 64 KiB: 200,000 bytes become three full chunks and one
            // of 3,392.
            for (int left = size; left > 0; left -= chunk.size())
                file.write(chunk.constData(), std::min<int>(left, chunk.size()));
        }
        files += count + 1;
    }
    return files;
}

using BenchFigures::peakMb;

// One refresh split in two: the time until the list was there, and the further time until the
// sizes were. sizes maps a bundle path to its bytes, -1 where none was measured.
struct OurRound
{
    double listingMs = 0;
    double sizesMs = 0;
    QHash<QString, qint64> sizes;
};

OurRound runOurs()
{
    AppLibrary library;
    OurRound round;
    QElapsedTimer timer;
    QEventLoop loop;
    QObject::connect(&library, &AppLibrary::refreshed, &loop, [&] { round.listingMs = timer.nsecsElapsed() / 1e6; });
    QObject::connect(&library, &AppLibrary::sizesLoaded, &loop, &QEventLoop::quit);
    timer.start();
    library.refresh(false);
    // sizesLoaded has to arrive through this loop: a quit() before exec() would have no effect and
    // the wait would not end.
    loop.exec();
    // The clock runs through both parts, so the listing is taken off: 900 ms in all with 250 ms of
    // listing leaves 650.
    round.sizesMs = timer.nsecsElapsed() / 1e6 - round.listingMs;
    for (const InstalledApp &a : library.apps())
        round.sizes.insert(a.url, a.size.value_or(-1));
    return round;
}

// Hands all bundles to a single du and waits without a limit. The time covers starting the process
// as well as its walk.
double runDu(const QStringList &bundles, const QStringList &options, QByteArray *out = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    QProcess du;
    du.start(QStringLiteral("du"), options + bundles);
    du.waitForFinished(-1);
    if (out)
        *out = du.readAllStandardOutput();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int bundles = args.size() > 2 ? args.at(2).toInt() : 1000;
    const QString data = args.size() > 1 ? args.at(1) : QDir::currentPath() + QStringLiteral("/bench-data/apps");
    const QString root = data + QStringLiteral("/root");
    const QString apps = root + QStringLiteral("/Applications");
    const QString marker = data + QStringLiteral("/generated-%1").arg(bundles);
    QTextStream cout(stdout);

    if (!QFile::exists(marker)) {
        // Clears the whole data folder, other bundle counts' trees and markers included, so the
        // folder given must hold nothing else.
        QDir(data).removeRecursively();
        QDir().mkpath(root + QStringLiteral("/Users/bench/Applications"));
        cout << "generating " << bundles << " bundles under " << data << " …" << Qt::endl;
        const qint64 files = generate(apps, bundles);
        // The marker is written last: a run broken off while generating leaves none, and the next
        // one starts over.
        QFile m(marker);
        m.open(QIODevice::WriteOnly);
        m.write(QByteArray::number(files));
        cout << "generated " << files << " files" << Qt::endl;
    }
    Paths::setSystemRoot(root);
    Paths::setHome(root + QStringLiteral("/Users/bench"));

    QStringList bundlePaths;
    for (const QString &name : QDir(apps).entryList({QStringLiteral("*.app")}, QDir::Dirs))
        bundlePaths << apps + QLatin1Char('/') + name;

    OurRound ours;
    double duMs = 0;
    for (int round = 0; round < 2; ++round) { // warm the cache; the second round counts
        ours = runOurs();
        duMs = runDu(bundlePaths, {QStringLiteral("-sk")});
    }

    // Every size must equal du's without the bundle folder's own blocks.
    QByteArray duOut;
    runDu(bundlePaths, {QStringLiteral("-s"), QStringLiteral("-B1")}, &duOut);
    int equal = 0, differ = 0;
    for (const QByteArray &line : duOut.split('\n')) {
        // du separates size and path with a tab; the empty piece after the last newline has none
        // and is skipped.
        const int tab = line.indexOf('\t');
        if (tab < 0)
            continue;
        const QString path = QString::fromUtf8(line.mid(tab + 1));
        struct stat st{};
        ::lstat(QFile::encodeName(path).constData(), &st);
        // st_blocks counts units of 512 bytes. If du gives 12,288 and the folder itself has 8
        // blocks, 4,096 go off and 8,192 is expected. A bundle our listing lacks reads as -2 below
        // and so counts as differing.
        const qint64 expected = line.left(tab).toLongLong() - qint64(st.st_blocks) * 512;
        (ours.sizes.value(path, -2) == expected ? equal : differ)++;
    }

    const double oursTotal = ours.listingMs + ours.sizesMs;
    const double sizesRatio = ours.sizesMs / duMs;
    const double wholeRatio = oursTotal / duMs;
    // RUSAGE_SELF is this process alone; du's memory is asked for separately through
    // RUSAGE_CHILDREN, which covers child processes already waited for.
    const double ourPeak = peakMb(RUSAGE_SELF);
    cout << "cores: " << QThread::idealThreadCount() << "\n"
         << "bundles: " << ours.sizes.size() << " listed, sizes equal to du: " << equal << ", differing: " << differ << "\n"
         << QStringLiteral("ours: listing %1 ms + sizes %2 ms = %3 ms\n").arg(ours.listingMs, 0, 'f', 1)
                .arg(ours.sizesMs, 0, 'f', 1).arg(oursTotal, 0, 'f', 1)
         << QStringLiteral("du -sk: %1 ms\n").arg(duMs, 0, 'f', 1)
         << QStringLiteral("sizes/du: %1 (goal ≤ 1.2), whole listing/du: %2 (goal ≤ 1.5)\n")
                .arg(sizesRatio, 0, 'f', 2).arg(wholeRatio, 0, 'f', 2)
         << QStringLiteral("peak RSS: ours %1 MB (goal < 150), du %2 MB\n").arg(ourPeak, 0, 'f', 1)
                .arg(peakMb(RUSAGE_CHILDREN), 0, 'f', 1)
         << QStringLiteral("ratio=%1 peak_rss_mb=%2\n").arg(wholeRatio, 0, 'f', 2).arg(qRound(ourPeak));
    // Only a size that differs from du's fails the run; missed time or memory goals are just
    // printed.
    return differ == 0 ? 0 : 1;
}
