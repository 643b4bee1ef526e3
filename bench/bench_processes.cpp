// Hanging helpers: DevProcesses::helpers() with 300 extra processes of the
// user running, against ps -U <uid> -o pid,ppid,rss,etimes,args over the
// same processes. Interleaved rounds, medians.

#include "BenchFigures.h"
#include "DevProcesses.h"
#include "Paths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using BenchFigures::median;
using BenchFigures::peakMb;

namespace {

// /bin/sleep started under another argv[0], as `exec -a node sleep` does.
pid_t spawnAs(const QByteArray &argv0)
{
    // argv takes writable char pointers, so these byte arrays must outlast the spawn call. The
    // program is /bin/sleep whatever argv0 says; only the name in the process table changes.
    QByteArray name = argv0, seconds("3600");
    char *args[] = {name.data(), seconds.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, "/bin/sleep", nullptr, nullptr, args, environ) != 0)
        return -1;
    return pid;
}

// The reference: ps started and read to its end, as a caller would.
QByteArray runPs(const QByteArray &uid)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // The = after each field name leaves its header empty, so ps prints no header line; one would
    // add to the line count in main.
    QByteArray ps("ps"), u("-U"), id(uid), o("-o"), fields("pid=,ppid=,rss=,etimes=,args=");
    char *args[] = {ps.data(), u.data(), id.data(), o.data(), fields.data(), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, "ps", &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // The parent's write end is closed by now; left open, the loop below would never see the end
    // of the output.
    QByteArray out;
    char buffer[65536];
    // Zero from read is the end of output. A read broken off by a signal is tried again, another
    // error keeps what came so far, and a failed spawn skips the loop.
    for (ssize_t n; rc == 0 && (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            out.append(buffer, n);
        else if (errno != EINTR)
            break;
    }
    ::close(fds[0]);
    // Reaped only after the pipe is drained: waiting first could hang, with ps blocked on a full
    // pipe. The wait counts into the measured time.
    if (rc == 0)
        ::waitpid(pid, nullptr, 0);
    return out;
}

template<typename F>
double timed(F &&f)
{
    QElapsedTimer timer;
    timer.start();
    f();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

// Starts the children, waits until ps lists them, times the three readings in turn and compares
// the last round's lists. Exit code 0 depends on the lists agreeing, not on the ratio.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int count = args.size() > 1 ? args.at(1).toInt() : 300;
    const int rounds = args.size() > 2 ? args.at(2).toInt() : 9;
    QTextStream cout(stdout);

    // helpers() reads its setting from a preferences file of its own.
    QTemporaryDir home;
    Paths::setHome(home.path());

    // A third node, a sixth python3, some node inside an app bundle (never
    // listed), the rest plain sleep.
    QList<pid_t> children;
    QSet<qint64> listed;
    for (int i = 0; i < count; ++i) {
        // The tests run in order, so each index gets one name. With 300: 100 node, 50 python3 (1,
        // 7, 13 …), 25 in the bundle (5, 17, 29 …) and 125 sleep, which makes 150 expected in the
        // list.
        const QByteArray argv0 = i % 3 == 0   ? QByteArrayLiteral("node")
                                 : i % 6 == 1 ? QByteArrayLiteral("python3")
                                 : i % 12 == 5 ? QByteArrayLiteral("/Applications/Code.app/Contents/MacOS/node")
                                               : QByteArrayLiteral("sleep");
        const pid_t pid = spawnAs(argv0);
        if (pid <= 0)
            continue;
        children << pid;
        if (argv0 == "node" || argv0 == "python3")
            listed.insert(pid);
    }
    // Until every child runs sleep (its exec done), so both sides see the same.
    const QByteArray uid = QByteArray::number(::getuid());
    // At most 200 tries with 10 ms between them; after that the measurement goes ahead with
    // whatever has started.
    for (int tries = 0; tries < 200; ++tries) {
        const QByteArray out = runPs(uid);
        int started = 0;
        for (const QByteArray &line : out.split('\n')) {
            // ps pads its columns, so runs of spaces are folded first: field 0 is the pid, 2 the
            // size in KiB, 4 the first word of the command. An empty line gives one field.
            const QList<QByteArray> f = line.simplified().split(' ');
            if (f.size() >= 5 && f.at(4) != "ps" && children.contains(pid_t(f.at(0).toLongLong())))
                ++started;
        }
        if (started == children.size())
            break;
        QThread::msleep(10);
    }

    const double baseline = peakMb();
    QList<double> helpersMs, allMs, psMs;
    QByteArray psOut;
    QList<DevProcesses::Helper> all;
    int helperCount = 0;
    for (int round = 0; round <= rounds; ++round) {
        QList<DevProcesses::Helper> now;
        const double h = timed([&] { helperCount = int(DevProcesses::helpers().size()); });
        // An age bound of 0, because the children are seconds old and helpers() may leave them
        // out; the comparison below therefore uses this list.
        const double a = timed([&] { now = DevProcesses::fromProcessTable(0); });
        QByteArray out;
        const double p = timed([&] { out = runPs(uid); });
        if (round == 0)
            continue; // warms the caches for both
        helpersMs << h;
        allMs << a;
        psMs << p;
        all = now;
        psOut = out;
    }

    // The same processes: every listed child in both, with the same size.
    QHash<qint64, qint64> psKib;
    int psLines = 0;
    for (const QByteArray &line : psOut.split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 5)
            continue;
        ++psLines;
        if (listed.contains(f.at(0).toLongLong()))
            psKib.insert(f.at(0).toLongLong(), f.at(2).toLongLong());
    }
    int found = 0, sameSize = 0, stray = 0;
    for (const DevProcesses::Helper &h : all) {
        if (!children.contains(h.pid))
            continue;
        // A child outside the expected set, such as the node in the app bundle, must not appear;
        // processes that are not children are ignored above.
        if (!listed.contains(h.pid)) {
            ++stray;
            continue;
        }
        ++found;
        // ps gives KiB and the helper bytes: 1,800 KiB must equal 1,843,200. A pid absent from ps
        // yields 0 and does not match a real size.
        if (psKib.value(h.pid) * 1024 == h.bytes)
            ++sameSize;
    }

    const double peak = peakMb();
    // All are killed before the first wait, since each would sleep on for an hour. None has been
    // reaped until then, so no pid can have passed to another process.
    for (pid_t pid : children)
        ::kill(pid, SIGKILL);
    for (pid_t pid : children)
        ::waitpid(pid, nullptr, 0);

    const double ratioHelpers = median(helpersMs) / median(psMs);
    const double ratioAll = median(allMs) / median(psMs);
    const double ratio = std::max(ratioHelpers, ratioAll);
    cout << "cores: " << QThread::idealThreadCount() << "\n"
         << "processes: " << children.size() << " started (" << listed.size() << " node/python3), "
         << psLines << " of uid " << uid << " in ps\n"
         << "helpers listed: " << found << " of " << listed.size() << ", sizes equal to ps: " << sameSize
         << ", wrongly listed: " << stray << "\n"
         << QStringLiteral("helpers() (%1 min bound, %2 found): %3 ms\n")
                .arg(DevProcesses::minutes())
                .arg(helperCount)
                .arg(median(helpersMs), 0, 'f', 2)
         << QStringLiteral("every helper regardless of age: %1 ms\n").arg(median(allMs), 0, 'f', 2)
         << QStringLiteral("ps -U %1 -o pid,ppid,rss,etimes,args: %2 ms (medians of %3)\n")
                .arg(QString::fromLatin1(uid))
                .arg(median(psMs), 0, 'f', 2)
                .arg(psMs.size())
         << QStringLiteral("ratio helpers() %1, unbounded %2 (goal ≤ 1.0), peak RSS %3 MB, %4 MB above the baseline\n")
                .arg(ratioHelpers, 0, 'f', 2)
                .arg(ratioAll, 0, 'f', 2)
                .arg(peak, 0, 'f', 1)
                .arg(peak - baseline, 0, 'f', 1)
         << QStringLiteral("ratio=%1 peak_rss_mb=%2\n").arg(ratio, 0, 'f', 2).arg(qRound(peak));
    return found == listed.size() && sameSize == found && stray == 0 ? 0 : 1;
}
