// The screens' cost beside bare Qt Quick lists, each variant in a process of
// its own (bench_screens_view) under a private Xvfb and session bus, with the
// software scene graph and the basic render loop; a warm-up round, then
// interleaved rounds (the order turns every round), medians of the rounds.
//
// - findings: 50,000 findings in the real CleanupCenter (canned scanner)
//   under CleanupView, scrolled 2,000 frames at 60 px from three starting
//   rows, then a jump to every category; against a bare ListView of Text
//   delegates with the same strings and heights.
// - apps: 2,000 generated bundles with their own .icns in the real
//   AppLibrary under UninstallView; against a bare ListView of the same
//   texts with an Image of the same icons.
// - selection: select all / deselect all from the header box and one row's
//   toggle until the box states and bar texts hold their new values (frames
//   held back); against a plain loop over a vector of the same findings, and
//   the toggle against a click in a bare list whose rows sum into two lines.
//
//   bench_screens <view program> <data folder> [rounds] [frames]
//
// BENCH_SCREENS_PARTS=selection (or findings, apps; comma-separated) runs only
// those parts, for quick turns on one of them; the final ratio then covers
// only what ran.

#include "BenchFigures.h"
#include "BenchServer.h"
#include "MacTree.h"
#include "ScreensWorld.h"

#include <QGuiApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <optional>

using BenchFigures::median;

namespace {

// The report's one stream, built on first use. Report lines end in Qt::endl, which flushes them,
// so progress shows while the rounds are still running.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

using Server = BenchServer;

// An absent key or a value that is no array gives an empty list, and an element that is no number
// counts as 0.
QList<double> numbers(const QJsonValue &value)
{
    QList<double> v;
    for (const QJsonValue &x : value.toArray())
        v << x.toDouble();
    return v;
}

// Nearest rank: the result is a value that was measured, with nothing interpolated. The list comes
// by value because it is sorted here; the caller's order stays.
double percentile(QList<double> values, double p)
{
    // Without this the clamp below would get an upper bound of -1, under its lower bound, which
    // std::clamp does not allow.
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    // With 30 values and p 0.95: 28.5 rounds up to 29, minus 1 is index 28, the second highest.
    // The clamp holds p of 0 at index 0.
    const int at = std::clamp(int(std::ceil(p * values.size())) - 1, 0, int(values.size()) - 1);
    return values.at(at);
}

// Printed at the start and the end, so a run disturbed by other work can be told from the report.
// Where the file cannot be opened it reads ?.
QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().trimmed()) : QStringLiteral("?");
}

// Starts the view program once per measurement and turns its output into one JSON object. Callers
// read ok first, and why when ok is false; a process that gives no result is put into the same
// form.
struct Runner
{
    QString program;
    QProcessEnvironment env;
    QStringList fixed; // root, home, data
    QString log;

    // Both variants of one round; the order turns every round. Without
    // `withOurs` only the reference runs.
    std::pair<QJsonObject, QJsonObject> pair(const QString &which, const QStringList &extra, int round, bool withOurs)
    {
        // Marked as failed from the start, so a round without ours cannot be taken for a measured
        // one. Rounds 1, 3 and 5 run bare first, 0, 2 and 4 ours first, which spreads a drift of
        // the machine over both.
        QJsonObject o{{QStringLiteral("ok"), false}}, b;
        if (round % 2 == 1)
            b = run(which, QStringLiteral("bare"), extra);
        if (withOurs)
            o = run(which, QStringLiteral("ours"), extra);
        if (round % 2 == 0)
            b = run(which, QStringLiteral("bare"), extra);
        return {o, b};
    }

    QJsonObject run(const QString &which, const QString &variant, const QStringList &extra)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setStandardErrorFile(log, QIODevice::Append);
        // Arguments go out as which, variant, root, home, data and then the extras, whose number
        // differs between the parts.
        p.start(program, QStringList{which, variant} + fixed + extra);
        // A child gets 30 minutes, then it is killed and waited for, so that no running process is
        // left when p is destroyed. The wait also fails when the program could not start; the
        // search below then finds nothing.
        if (!p.waitForFinished(30 * 60 * 1000)) {
            p.kill();
            p.waitForFinished();
        }
        for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
            // The first such line counts and other output is passed over; 7 is the length of the
            // prefix with its space. Broken JSON gives an empty object, whose missing ok reads as
            // false.
            if (line.startsWith("RESULT "))
                return QJsonDocument::fromJson(line.mid(7)).object();
        }
        return {{QStringLiteral("ok"), false},
                {QStringLiteral("why"), QStringLiteral("the process ended without a result (exit %1, see %2)")
                                            .arg(p.exitCode())
                                            .arg(log)}};
    }
};

// Rounds to two decimals, the final ratio included: 1.496 prints as 1.50.
QString f1(double v) { return QString::number(v, 'f', 2); }

// Medians over the rounds of one figure of each process.
struct Series
{
    QList<double> values;
    double med() const { return median(values); }
};

} // namespace

// Checks the arguments, builds the Mac tree, brings up display and bus, then runs the parts one
// after another and prints one closing line. Exit code 2 means the setup failed; 1 means a variant
// failed or nothing was measured; 0 says every requested part was measured, whatever its ratios.
int main(int argc, char **argv)
{
    // The icons are painted here, off any screen; the views get the display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin while this object is built, so the variable has to be set
    // before it.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        QTextStream(stderr) << "usage: bench_screens <bench_screens_view> <data folder> [rounds] [frames]\n";
        return 2;
    }
    const QString view = args.at(1);
    // Made absolute because it goes into the children's arguments and environment.
    const QString data = QDir(args.at(2)).absolutePath();
    // Text that is no number turns into 0 and is raised to the minimum of 1 round, as is a count
    // below it; frames likewise stop at 30.
    const int rounds = args.size() > 3 ? std::max(1, args.at(3).toInt()) : 5;
    const int frames = args.size() > 4 ? std::max(30, args.at(4).toInt()) : 2000;
    // An empty variable counts as unset. Empty entries are dropped, so findings,,apps gives two
    // parts, and a lone comma none, which ends in the nan line below.
    const QStringList parts = qEnvironmentVariableIsEmpty("BENCH_SCREENS_PARTS")
        ? QStringList{QStringLiteral("findings"), QStringLiteral("apps"), QStringLiteral("selection")}
        : qEnvironmentVariable("BENCH_SCREENS_PARTS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Names are checked before the data folder is touched, so a typing error costs no data.
    for (const QString &part : parts) {
        if (part != QLatin1String("findings") && part != QLatin1String("apps") && part != QLatin1String("selection")) {
            QTextStream(stderr) << "bench_screens: unknown part " << part << " in BENCH_SCREENS_PARTS\n";
            return 2;
        }
    }

    // The Mac tree lives below the data folder for the run and goes with it.
    QDir(data).removeRecursively();
    // The folder has just been emptied of everything it held, so the argument must name one that
    // can be lost.
    QDir().mkpath(data);
    // Qt takes its temporary folder from TMPDIR on Unix, so this comes before the tree is built.
    qputenv("TMPDIR", QFile::encodeName(data));
    MacTree tree(QStringLiteral("bench"));
    if (!tree.isValid())
        return 2;
    tree.activate();
    QElapsedTimer generation;
    generation.start();
    // The bundles only for the apps part: they take a while to make.
    const QList<ScreensWorld::App> apps = parts.contains(QLatin1String("apps")) ? ScreensWorld::makeApps(tree)
                                                                                : QList<ScreensWorld::App>();
    // With the part left out the list is empty, and that is no error. With it, a wrong count ends
    // the run, since the report below speaks of 2,000 applications in fixed text.
    if (parts.contains(QLatin1String("apps"))
        && (apps.size() != ScreensWorld::appCount
            || !ScreensWorld::writeManifest(data + QStringLiteral("/apps.tsv"), apps))) {
        out() << "bench-screens: generating the bundles failed (is Qt's icns plugin there?)" << Qt::endl;
        return 2;
    }
    out() << QStringLiteral("generated %1 bundles with their own .icns in %2 s under %3")
                 .arg(apps.size())
                 .arg(generation.elapsed() / 1000.0, 0, 'f', 1)
                 .arg(tree.root())
          << Qt::endl;

    Server xvfb, bus;
    // With -displayfd 1 Xvfb picks a free display number itself and prints it on stdout; line
    // holds it, so 99 becomes DISPLAY :99. A fixed number could clash with a server already
    // running.
    if (!xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"), QStringLiteral("-screen"),
                                             QStringLiteral("0"), QStringLiteral("1440x900x24"), QStringLiteral("-nolisten"),
                                             QStringLiteral("tcp")})) {
        out() << "bench-screens: Xvfb did not come up" << Qt::endl;
        return 2;
    }
    // --print-address has the daemon write its address to stdout, which the children get as
    // DBUS_SESSION_BUS_ADDRESS. With --nofork it stays the process started here and does not
    // detach.
    if (!bus.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")})) {
        out() << "bench-screens: dbus-daemon did not come up" << Qt::endl;
        return 2;
    }
    // Has to live as long as the children use it; the folder is removed when main returns.
    QTemporaryDir runtime(data + QStringLiteral("/runtime-XXXXXX"));
    // Starts from this process's own environment, which holds the offscreen platform set at the
    // top of main; unless xcb replaced it, the children would draw to no display. Other variables
    // of the caller pass through, BENCH_SCREENS_DENSITY among them.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // A backend set in the caller's shell could otherwise change what the variants draw with.
    env.remove(QStringLiteral("QT_QUICK_BACKEND"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(':' + xvfb.line));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(bus.line));
    env.insert(QStringLiteral("QSG_RENDER_LOOP"), QStringLiteral("basic"));
    // Takes out the idle time Qt may leave before it serves an update request, which could add to
    // a frame's time.
    env.insert(QStringLiteral("QT_QPA_UPDATE_IDLE_TIME"), QStringLiteral("0"));
    env.insert(QStringLiteral("HOME"), tree.home());
    env.insert(QStringLiteral("QUORVEL_ROOT"), tree.root());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("TMPDIR"), data);
    // BENCH_SCREENS_LOG keeps the children's stderr past the run.
    const QString log = qEnvironmentVariableIsSet("BENCH_SCREENS_LOG") ? qEnvironmentVariable("BENCH_SCREENS_LOG")
                                                                       : data + QStringLiteral("/children.log");
    // Filled by position, so the values must keep the order of Runner's members.
    Runner runner{view, env, {tree.root(), tree.home(), data}, log};

    const int cores = QThread::idealThreadCount();
    out() << "cores: " << cores << ", load at start: " << loadAverage() << ", rounds: " << rounds
          << " (+1 warm-up), frames per scroll: " << frames << ", display :" << xvfb.line << Qt::endl;

    QList<double> worst;    // the ratios of every measured goal
    // Only our variants feed this; the bare lists' peaks are printed but do not count.
    double ourPeak = 0;
    // Parts whose own screen failed. One entry is enough for exit code 1, though the other parts
    // still run.
    QStringList unmeasured;

    // ---- findings ----
    if (parts.contains(QLatin1String("findings"))) {
        // These hold for the warm-up round, and for all rounds if the screen reports no usable
        // heights there.
        double rowHeight = 50, headingHeight = 56;
        // One value per measured round, o for ours and b for bare. The summaries take the median
        // over these, so of round medians 4.0, 4.2 and 9.0 the result is 4.2 and one disturbed
        // round does not move it.
        QList<double> oMed, oP95, oJump, oJumpP95, oReveal, oHwm, bMed, bP95, bJump, bJumpP95, bHwm, oRows, bRows;
        // For the label in the report: whatever is not compact prints as regular.
        const QString density = qEnvironmentVariable("BENCH_SCREENS_DENSITY") == QLatin1String("compact")
            ? QStringLiteral("compact") : QStringLiteral("regular");
        // The first reason ours failed. Once it is set, pair() no longer starts ours, while the
        // bare list goes on so that its figures can be reported alone.
        QString why;
        for (int round = 0; round <= rounds; ++round) {
            const QStringList extra = {QString::number(frames), QString::number(rowHeight), QString::number(headingHeight)};
            const auto [o, b] = runner.pair(QStringLiteral("findings"), extra, round, why.isEmpty());
            // Without the reference there is nothing to divide by, so the whole run ends here,
            // later parts included.
            if (!b.value(QStringLiteral("ok")).toBool()) {
                out() << "findings: the bare list failed: " << b.value(QStringLiteral("why")).toString() << Qt::endl;
                return 1;
            }
            if (why.isEmpty() && !o.value(QStringLiteral("ok")).toBool())
                why = o.value(QStringLiteral("why")).toString();
            if (round == 0) {
                // The reference takes the heights the screen's rows have.
                const double row = o.value(QStringLiteral("rowHeight")).toDouble();
                const double heading = o.value(QStringLiteral("headingHeight")).toDouble();
                // A missing height reads as 0; below 10 the default stays. Reported 52 makes the
                // bare rows 52 high from round 1 on, reported 0 leaves 50.
                rowHeight = row >= 10 ? row : rowHeight;
                headingHeight = heading >= 10 ? heading : headingHeight;
                out() << "findings warm-up: rows " << o.value(QStringLiteral("count")).toInt() << " (ours) / "
                      << b.value(QStringLiteral("count")).toInt() << " (bare), row height " << rowHeight << Qt::endl;
                continue;
            }
            // After a failure of ours its lists still grow each round, but the summary below then
            // reads the bare ones only.
            const QList<double> of = numbers(o.value(QStringLiteral("frames"))), bf = numbers(b.value(QStringLiteral("frames")));
            oMed << median(of);
            oP95 << percentile(of, 0.95);
            oJump << median(numbers(o.value(QStringLiteral("jumps"))));
            oJumpP95 << percentile(numbers(o.value(QStringLiteral("jumps"))), 0.95);
            oReveal << median(numbers(o.value(QStringLiteral("reveals"))));
            oHwm << o.value(QStringLiteral("hwm")).toDouble();
            oRows << o.value(QStringLiteral("rowsMade")).toDouble();
            bRows << b.value(QStringLiteral("rowsMade")).toDouble();
            bMed << median(bf);
            bP95 << percentile(bf, 0.95);
            bJump << median(numbers(b.value(QStringLiteral("jumps"))));
            bJumpP95 << percentile(numbers(b.value(QStringLiteral("jumps"))), 0.95);
            bHwm << b.value(QStringLiteral("hwm")).toDouble();
            out() << QStringLiteral("findings round %1: frame median %2 / %3 ms, p95 %4 / %5 ms, jump %6 / %7 ms, "
                                    "VmHWM %8 / %9 MB, rows made at most %10 / %11 (ours / bare)")
                         .arg(round)
                         .arg(f1(oMed.last()), f1(bMed.last()), f1(oP95.last()), f1(bP95.last()), f1(oJump.last()),
                              f1(bJump.last()))
                         .arg(oHwm.last(), 0, 'f', 1)
                         .arg(bHwm.last(), 0, 'f', 1)
                         .arg(oRows.last())
                         .arg(bRows.last())
                  << Qt::endl;
        }
        if (!why.isEmpty()) {
            out() << "findings: ours not measured: " << why << Qt::endl;
            out() << QStringLiteral("findings, bare list alone: frame median %1 ms, p95 %2 ms, jump frames %3 ms, VmHWM %4 MB")
                         .arg(f1(median(bMed)), f1(median(bP95)), f1(median(bJump)))
                         .arg(median(bHwm), 0, 'f', 1)
                  << Qt::endl;
            unmeasured << QStringLiteral("findings");
        } else {
            // A ratio of the medians, not a median of each round's ratio.
            const double rMed = median(oMed) / median(bMed), rP95 = median(oP95) / median(bP95);
            out() << QStringLiteral("findings, 50,000: frame median %1 ms vs bare %2 ms, ratio %3 (goal ≤ 1.5); "
                                    "p95 %4 ms vs %5 ms, ratio %6 (goal ≤ 2); jump frames %7 ms vs %8 ms, ratio %9")
                         .arg(f1(median(oMed)), f1(median(bMed)), f1(rMed), f1(median(oP95)), f1(median(bP95)), f1(rP95),
                              f1(median(oJump)), f1(median(bJump)), f1(median(oJump) / median(bJump)))
                  << Qt::endl;
            out() << QStringLiteral("findings jumps to the 18 categories: p95 %1 ms vs %2 ms; the screen's own jump on a "
                                    "reveal request (its waits and animation), request to rest: median %3 ms")
                         .arg(f1(median(oJumpP95)), f1(median(bJumpP95)), f1(median(oReveal)))
                  << Qt::endl;
            out() << QStringLiteral("findings VmHWM: ours %1 MB, bare %2 MB, difference %3 MB (goal ≤ +60)")
                         .arg(median(oHwm), 0, 'f', 1)
                         .arg(median(bHwm), 0, 'f', 1)
                         .arg(median(oHwm) - median(bHwm), 0, 'f', 1)
                  << Qt::endl;
            // A row grown by a wrapping line, or a jump that lays out the
            // rows between, shows here first (each cost the memory and the
            // jumps above).
            out() << QStringLiteral("findings rows (%1 window): %2 px high; after a jump at most %3 made at once vs "
                                    "the bare list's %4 (goal: about a view's worth)")
                         .arg(density, QString::number(rowHeight))
                         .arg(median(oRows))
                         .arg(median(bRows))
                  << Qt::endl;
            // Both go into the final ratio; jumps, memory and row counts are printed only.
            worst << rMed << rP95;
            ourPeak = std::max(ourPeak, BenchFigures::highest(oHwm));
        }
    }

    // ---- apps ----
    if (parts.contains(QLatin1String("apps"))) {
        double rowHeight = 44;
        QList<double> oMed, oP95, oHwm, bMed, bP95, bHwm, oWaits, bWaits, oMost, bMost, oOpened, bOpened, oOpens, bOpens;
        QString why;
        for (int round = 0; round <= rounds; ++round) {
            const QStringList extra = {QString::number(frames), QString::number(rowHeight)};
            const auto [o, b] = runner.pair(QStringLiteral("apps"), extra, round, why.isEmpty());
            if (!b.value(QStringLiteral("ok")).toBool()) {
                out() << "apps: the bare list failed: " << b.value(QStringLiteral("why")).toString() << Qt::endl;
                return 1;
            }
            if (why.isEmpty() && !o.value(QStringLiteral("ok")).toBool())
                why = o.value(QStringLiteral("why")).toString();
            if (round == 0) {
                const double row = o.value(QStringLiteral("rowHeight")).toDouble();
                rowHeight = row >= 10 ? row : rowHeight;
                out() << "apps warm-up: row height " << rowHeight << Qt::endl;
                continue;
            }
            const QList<double> of = numbers(o.value(QStringLiteral("frames"))), bf = numbers(b.value(QStringLiteral("frames")));
            oMed << median(of);
            oP95 << percentile(of, 0.95);
            bMed << median(bf);
            bP95 << percentile(bf, 0.95);
            oHwm << o.value(QStringLiteral("hwm")).toDouble();
            bHwm << b.value(QStringLiteral("hwm")).toDouble();
            oWaits << o.value(QStringLiteral("decodeWaits")).toDouble();
            bWaits << b.value(QStringLiteral("decodeWaits")).toDouble();
            // The summary takes the highest round for these and for the waits, since a median
            // would hide a single round that missed its goal of 1 or 0; the totals of icons use
            // the median.
            oMost << o.value(QStringLiteral("iconOpensMost")).toDouble();
            bMost << b.value(QStringLiteral("iconOpensMost")).toDouble();
            oOpened << o.value(QStringLiteral("iconsOpened")).toDouble();
            bOpened << b.value(QStringLiteral("iconsOpened")).toDouble();
            oOpens << o.value(QStringLiteral("iconOpens")).toDouble();
            bOpens << b.value(QStringLiteral("iconOpens")).toDouble();
            out() << QStringLiteral("apps round %1: frame median %2 / %3 ms, p95 %4 / %5 ms, frames waiting on a "
                                    "decode %6 / %7, VmHWM %8 / %9 MB (ours / bare)")
                         .arg(round)
                         .arg(f1(oMed.last()), f1(bMed.last()), f1(oP95.last()), f1(bP95.last()))
                         .arg(oWaits.last())
                         .arg(bWaits.last())
                         .arg(oHwm.last(), 0, 'f', 1)
                         .arg(bHwm.last(), 0, 'f', 1)
                  << Qt::endl;
        }
        if (!why.isEmpty()) {
            out() << "apps: ours not measured: " << why << Qt::endl;
            out() << QStringLiteral("apps, bare list alone: frame median %1 ms, p95 %2 ms, frames waiting on a decode %3, "
                                    "icons opened %4 (opens %5, most of one icon %6), VmHWM %7 MB")
                         .arg(f1(median(bMed)), f1(median(bP95)))
                         .arg(BenchFigures::highest(bWaits))
                         .arg(median(bOpened))
                         .arg(median(bOpens))
                         .arg(BenchFigures::highest(bMost))
                         .arg(median(bHwm), 0, 'f', 1)
                  << Qt::endl;
            unmeasured << QStringLiteral("apps");
        } else {
            const double rMed = median(oMed) / median(bMed), rP95 = median(oP95) / median(bP95);
            out() << QStringLiteral("apps, 2,000: frame median %1 ms vs bare %2 ms, ratio %3 (goal ≤ 1.5); p95 %4 ms vs "
                                    "%5 ms, ratio %6")
                         .arg(f1(median(oMed)), f1(median(bMed)), f1(rMed), f1(median(oP95)), f1(median(bP95)), f1(rP95))
                  << Qt::endl;
            out() << QStringLiteral("apps icons: frames waiting on a decode %1 (goal 0) vs bare %2; icons opened %3 "
                                    "(opens %4, most opens of one icon %5, goal 1) vs bare %6 (opens %7, most %8)")
                         .arg(BenchFigures::highest(oWaits))
                         .arg(BenchFigures::highest(bWaits))
                         .arg(median(oOpened))
                         .arg(median(oOpens))
                         .arg(BenchFigures::highest(oMost))
                         .arg(median(bOpened))
                         .arg(median(bOpens))
                         .arg(BenchFigures::highest(bMost))
                  << Qt::endl;
            out() << QStringLiteral("apps VmHWM: ours %1 MB, bare %2 MB, difference %3 MB (goal ≤ +40)")
                         .arg(median(oHwm), 0, 'f', 1)
                         .arg(median(bHwm), 0, 'f', 1)
                         .arg(median(oHwm) - median(bHwm), 0, 'f', 1)
                  << Qt::endl;
            // The p95 ratio is printed without a goal, so only the median enters the final ratio.
            worst << rMed;
            ourPeak = std::max(ourPeak, BenchFigures::highest(oHwm));
        }
    }

    // ---- selection ----
    if (parts.contains(QLatin1String("selection"))) {
        QList<double> oSel, oDes, oTog, bSel, bDes, bTog, oHwm;
        QString why;
        // Overwritten in every round, the warm-up too. They are printed side by side to show
        // whether both sides worked on as many findings; a difference is not treated as an error.
        int selectedOurs = 0, selectedBare = 0;
        for (int round = 0; round <= rounds; ++round) {
            const auto [o, b] = runner.pair(QStringLiteral("selection"), {}, round, why.isEmpty());
            if (!b.value(QStringLiteral("ok")).toBool()) {
                out() << "selection: the plain loop failed: " << b.value(QStringLiteral("why")).toString() << Qt::endl;
                return 1;
            }
            if (why.isEmpty() && !o.value(QStringLiteral("ok")).toBool())
                why = o.value(QStringLiteral("why")).toString();
            selectedOurs = o.value(QStringLiteral("selected")).toInt();
            selectedBare = b.value(QStringLiteral("selected")).toInt();
            if (round == 0)
                continue;
            // Each key holds a list of times, reduced to its median here before the medians over
            // the rounds.
            oSel << median(numbers(o.value(QStringLiteral("selectAll"))));
            oDes << median(numbers(o.value(QStringLiteral("deselectAll"))));
            oTog << median(numbers(o.value(QStringLiteral("toggle"))));
            bSel << median(numbers(b.value(QStringLiteral("selectAll"))));
            bDes << median(numbers(b.value(QStringLiteral("deselectAll"))));
            bTog << median(numbers(b.value(QStringLiteral("toggle"))));
            oHwm << o.value(QStringLiteral("hwm")).toDouble();
            out() << QStringLiteral("selection round %1: select all %2 / %3 ms, deselect all %4 / %5 ms (ours / plain "
                                    "loop), row toggle %6 / %7 ms (ours / bare list)")
                         .arg(round)
                         .arg(f1(oSel.last()), f1(bSel.last()), f1(oDes.last()), f1(bDes.last()), f1(oTog.last()),
                              f1(bTog.last()))
                  << Qt::endl;
        }
        if (!why.isEmpty()) {
            out() << "selection: ours not measured: " << why << Qt::endl;
            out() << QStringLiteral("selection, plain loop alone over %1 selectable findings: select all %2 ms, deselect all %3 ms")
                         .arg(selectedBare)
                         .arg(f1(median(bSel)), f1(median(bDes)))
                  << Qt::endl;
            unmeasured << QStringLiteral("selection");
        } else {
            const double rSel = median(oSel) / median(bSel), rDes = median(oDes) / median(bDes);
            out() << QStringLiteral("selection of %1 selectable findings (plain loop: %2): select all %3 ms vs %4 ms, "
                                    "ratio %5; deselect all %6 ms vs %7 ms, ratio %8 (goal ≤ 1.5); row toggle %9 ms")
                         .arg(selectedOurs)
                         .arg(selectedBare)
                         .arg(f1(median(oSel)), f1(median(bSel)), f1(rSel), f1(median(oDes)), f1(median(bDes)), f1(rDes),
                              f1(median(oTog)))
                  << Qt::endl;
            // Sets the cost of one row against that of all: 0.6 ms beside 20 ms is 3.0 %, inside
            // the goal. A rise may point to a toggle whose cost grows with the number of findings.
            out() << QStringLiteral("row toggle / select all: %1 % (goal ≤ 5 %)")
                         .arg(100.0 * median(oTog) / median(oSel), 0, 'f', 1)
                  << Qt::endl;
            out() << QStringLiteral("row toggle: %1 ms vs %2 ms in a bare list whose rows flip on a tap and sum into "
                                    "two lines (a click after drawn frames), ratio %3")
                         .arg(f1(median(oTog)), f1(median(bTog)), f1(median(oTog) / median(bTog)))
                  << Qt::endl;
            // The toggle figures stay out of the final ratio.
            worst << rSel << rDes;
            ourPeak = std::max(ourPeak, BenchFigures::highest(oHwm));
        }
    }

    out() << "cores: " << cores << ", load at end: " << loadAverage() << Qt::endl;
    if (!unmeasured.isEmpty())
        out() << "not measured (the screen is not there yet): " << unmeasured.join(QStringLiteral(", ")) << Qt::endl;
    // Reached when no part had its own screen measured, for instance when every one failed. The
    // line keeps its form, so whoever reads ratio= finds nan.
    if (worst.isEmpty()) {
        out() << "ratio=nan peak_rss_mb=0" << Qt::endl;
        return 1;
    }
    // The highest of the collected ratios: 1.20, 1.60 and 1.10 give ratio=1.60. The goals differ
    // between the figures, so it is no verdict by itself.
    out() << QStringLiteral("ratio=%1 peak_rss_mb=%2").arg(f1(BenchFigures::highest(worst))).arg(qRound(ourPeak))
          << Qt::endl;
    return unmeasured.isEmpty() ? 0 : 1;
}
