// Project folder scan: DevProjects::scan over 200 generated projects (about
// 60,000 files) against find, pruned at the same folder names within the
// same depth, piped into du -sk. Interleaved rounds, medians.

#include "BenchFigures.h"
#include "DevProjects.h"
#include "Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Makes the parent folders first, so callers can name deep paths in any order. The path needs a
// slash, and an existing file is overwritten.
void write(const QString &path, int bytes = 200)
{
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray(bytes, 'p'));
}

void files(const QString &folder, int count, const QString &ext)
{
    for (int i = 0; i < count; ++i)
        write(QStringLiteral("%1/f%2.%3").arg(folder).arg(i).arg(ext));
}

// Four kinds of project in turn, each with sources, generated folders, a
// hidden folder that is none of the kinds, and a nested package.
qint64 generate(const QString &projects, int count)
{
    // Every project gets 50 common files; the four kinds add 272, 241, 241 and 242. Four projects
    // thus hold 1,196 files and the default 200 hold 59,800.
    for (int i = 0; i < count; ++i) {
        const QString p = projects + QStringLiteral("/project-%1").arg(i);
        files(p + QStringLiteral("/src"), 30, QStringLiteral("txt"));
        files(p + QStringLiteral("/.cache/store"), 20, QStringLiteral("bin"));
        switch (i % 4) {
        case 0:
            write(p + QStringLiteral("/package.json"));
            for (int k = 0; k < 25; ++k) {
                const QString pkg = p + QStringLiteral("/node_modules/pkg%1").arg(k);
                write(pkg + QStringLiteral("/package.json"));
                files(pkg + QStringLiteral("/lib"), 8, QStringLiteral("js"));
            }
            files(p + QStringLiteral("/dist"), 10, QStringLiteral("js"));
            write(p + QStringLiteral("/packages/ui/package.json"));
            // The nested node_modules lies three levels below its project, so a scan of the top
            // level alone would miss it.
            files(p + QStringLiteral("/packages/ui/node_modules/dep"), 20, QStringLiteral("js"));
            files(p + QStringLiteral("/.next/cache"), 15, QStringLiteral("js"));
            break;
        case 1:
            write(p + QStringLiteral("/Cargo.toml"));
            files(p + QStringLiteral("/target/debug/deps"), 200, QStringLiteral("rlib"));
            files(p + QStringLiteral("/target/debug/build"), 40, QStringLiteral("o"));
            break;
        case 2:
            write(p + QStringLiteral("/pyproject.toml"));
            files(p + QStringLiteral("/pkg/__pycache__"), 30, QStringLiteral("pyc"));
            // The inner __pycache__ lies four levels below its project and five below the projects
            // folder, just where find's -maxdepth 5 still reaches.
            files(p + QStringLiteral("/pkg/sub/inner/__pycache__"), 30, QStringLiteral("pyc"));
            files(p + QStringLiteral("/.pytest_cache/v/cache"), 20, QStringLiteral("json"));
            files(p + QStringLiteral("/.mypy_cache/3.11"), 160, QStringLiteral("json"));
            break;
        case 3:
            write(p + QStringLiteral("/build.gradle"));
            files(p + QStringLiteral("/build/outputs"), 180, QStringLiteral("class"));
            files(p + QStringLiteral("/.gradle/caches"), 40, QStringLiteral("lock"));
            write(p + QStringLiteral("/ios/Podfile"));
            files(p + QStringLiteral("/ios/Pods/Lib"), 20, QStringLiteral("m"));
            break;
        }
    }
    qint64 n = 0;
    QProcess find;
    // Counts what is on disk rather than what the loop meant to write; the single quotes keep a
    // path with spaces in one word.
    find.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("find '%1' -type f | wc -l").arg(projects)});
    find.waitForFinished(-1);
    n = find.readAllStandardOutput().trimmed().toLongLong();
    return n;
}

using BenchFigures::median;
using BenchFigures::peakMb;

// find prunes at the kinds' names (and at other hidden folders, which the
// scan does not list) within four levels of each project.
QString findCommand(const QString &projects, const QString &duOptions)
{
    QStringList names;
    // Names a and b become -name 'a' -o -name 'b'. Taking them from kinds() keeps both sides
    // looking for the same folders when a kind is added.
    for (const DevProjects::Kind &k : DevProjects::kinds())
        names << QStringLiteral("-name '%1'").arg(k.name);
    // -mindepth 2 leaves the project folders themselves untested. The kinds come before the hidden
    // folders, so a hidden kind is printed and not just pruned; pruning keeps a match inside
    // another match from being listed on its own. Null-terminated names let du take any path, and
    // arg() with several strings does not look for placeholders in inserted text.
    return QStringLiteral("find '%1' -mindepth 2 -maxdepth 5 \\( -type d \\( %2 \\) -prune -print0 \\) -o "
                          "\\( -name '.*' -prune \\) | du %3 --files0-from=-")
        .arg(projects, names.join(QStringLiteral(" -o ")), duOptions);
}

// The time covers the shell and the whole command until it ends; the output is taken after the
// clock is read.
QByteArray runReference(const QString &command, double *ms)
{
    QElapsedTimer timer;
    timer.start();
    QProcess sh;
    sh.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
    sh.waitForFinished(-1);
    *ms = timer.nsecsElapsed() / 1e6;
    return sh.readAllStandardOutput();
}

} // namespace

// Generates the tree once, times scan and pipe in turn, then checks folder by folder that they
// agree. The exit code follows that agreement; the ratio is only printed.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int count = args.size() > 2 ? args.at(2).toInt() : 200;
    const QString data = args.size() > 1 ? args.at(1) : QDir::currentPath() + QStringLiteral("/bench-data/projects");
    const QString home = data + QStringLiteral("/Users/bench");
    const QString projects = home + QStringLiteral("/code");
    const QString marker = data + QStringLiteral("/generated-%1").arg(count);
    QTextStream cout(stdout);

    // The marker is written last and names the count, so an interrupted run or another count
    // starts over. The whole data folder is then removed first, also one given on the command
    // line.
    if (!QFile::exists(marker)) {
        QDir(data).removeRecursively();
        cout << "generating " << count << " projects under " << projects << " …" << Qt::endl;
        const qint64 n = generate(projects, count);
        QFile m(marker);
        m.open(QIODevice::WriteOnly);
        m.write(QByteArray::number(n));
    }
    QFile m(marker);
    m.open(QIODevice::ReadOnly);
    const qint64 fileCount = m.readAll().toLongLong();
    Paths::setSystemRoot(data);
    Paths::setHome(home);

    QStringList roots;
    for (const QString &name : QDir(projects).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        roots << projects + QLatin1Char('/') + name;

    const double baseline = peakMb();
    QList<double> ourMs, refMs;
    QHash<QString, qint64> ours;
    // Six rounds, of which the first is thrown away, leave five for the medians.
    for (int round = 0; round < 6; ++round) {
        QElapsedTimer timer;
        timer.start();
        QHash<QString, qint64> found;
        for (const QString &root : roots) {
            for (const DevProjects::Fund &f : DevProjects::scan(root))
                found.insert(f.url, f.bytes);
        }
        const double ms = timer.nsecsElapsed() / 1e6;
        double reference = 0;
        runReference(findCommand(projects, QStringLiteral("-sk")), &reference);
        if (round == 0)
            continue; // warms the cache for both
        ourMs << ms;
        refMs << reference;
        ours = found;
    }

    // The same folders; du's bytes hold the folder's own blocks, the scan's do not.
    double ignored = 0;
    // A run outside the timing, since du has to count bytes here and not KiB.
    const QByteArray duOut = runReference(findCommand(projects, QStringLiteral("-s -B1")), &ignored);
    int same = 0, differ = 0, missing = 0;
    qint64 duTotal = 0, ourTotal = 0;
    for (const QByteArray &line : duOut.split('\n')) {
        const int tab = line.indexOf('\t');
        if (tab < 0)
            continue;
        const QString path = QString::fromUtf8(line.mid(tab + 1));
        const qint64 du = line.left(tab).toLongLong();
        // st_blocks counts units of 512 bytes. Twenty files of 4,096 bytes in a folder of 4,096
        // give du 86,016; taking off 8 × 512 leaves the 81,920 the scan must report. Blocks of
        // folders further inside stay in du's figure. If lstat fails, the zeroed struct takes
        // nothing off.
        struct stat st{};
        ::lstat(QFile::encodeName(path).constData(), &st);
        // Added before the lookup, so du's total also holds folders the scan missed, while the
        // scan's total holds matched ones only.
        duTotal += du;
        if (!ours.contains(path)) {
            ++missing;
            continue;
        }
        ourTotal += ours.value(path);
        (ours.value(path) == du - qint64(st.st_blocks) * 512 ? same : differ)++;
    }
    // Each folder of the scan that find also printed was counted once as same or differing; what
    // remains was found by the scan alone.
    const int extra = int(ours.size()) - same - differ;

    const double ratio = median(ourMs) / median(refMs);
    const double peak = peakMb();
    cout << "cores: " << QThread::idealThreadCount() << "\n"
         << "projects: " << roots.size() << ", files: " << fileCount << "\n"
         << "folders: scan " << ours.size() << ", find " << (same + differ + missing) << "; sizes equal: " << same
         << ", differing: " << differ << ", only find: " << missing << ", only scan: " << extra << "\n"
         << QStringLiteral("sizes: scan %1 KiB, du %2 KiB (du adds each folder's own blocks)\n")
                .arg(ourTotal / 1024)
                .arg(duTotal / 1024)
         << QStringLiteral("scan: %1 ms, find | du -sk: %2 ms (medians of %3)\n")
                .arg(median(ourMs), 0, 'f', 1)
                .arg(median(refMs), 0, 'f', 1)
                .arg(ourMs.size())
         << QStringLiteral("ratio %1 (goal ≤ 1.5), peak RSS %2 MB, %3 MB above the baseline (goal ≤ 64)\n")
                .arg(ratio, 0, 'f', 2)
                .arg(peak, 0, 'f', 1)
                .arg(peak - baseline, 0, 'f', 1)
         << QStringLiteral("ratio=%1 peak_rss_mb=%2\n").arg(ratio, 0, 'f', 2).arg(qRound(peak));
    return differ == 0 && missing == 0 && extra == 0 ? 0 : 1;
}
