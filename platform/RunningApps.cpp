/*
 * Lists this user's processes from /proc, works out which of them are applications, and reports
 * launches and quits by comparing successive lists. processes() does the main work: it reads each
 * process, matches its program, its script or a known desktop program, fills in the bundle's
 * facts, and finally strips helpers of their application identity. The filtered lists build on it.
 * The first observer causes a baseline list to be taken and a timer started; each tick compares a
 * new list with the last. A process is identified by pid and start time together, because pids are
 * reused. The facts cache and the desktop table share one mutex.
 */
#include "RunningApps.h"

#include "Clock.h"
#include "Paths.h"
#include "Pidfd.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Plain reads: the list is read once a second while observed, mostly from /proc.
QByteArray readSmall(const QByteArray &path, qint64 max = 1 << 16)
{
    // O_CLOEXEC keeps the descriptor out of programs that another thread may start meanwhile.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray out;
    char buffer[4096];
    // Files in /proc report no useful size, so this reads until the end or the limit; the last
    // read is shortened so that the result never exceeds `max`.
    while (out.size() < max) {
        const ssize_t n = ::read(fd, buffer, size_t(std::min<qint64>(sizeof buffer, max - out.size())));
        if (n <= 0)
            break;
        out.append(buffer, n);
    }
    ::close(fd);
    return out;
}

QString readLink(const QByteArray &path)
{
    QByteArray buffer(4096, '\0');
    const ssize_t n = ::readlink(path.constData(), buffer.data(), size_t(buffer.size()));
    // A full buffer may mean a cut-off path, so it counts as unreadable.
    if (n <= 0 || n >= buffer.size())
        return {};
    buffer.truncate(n);
    // The kernel marks a replaced or removed executable.
    if (buffer.endsWith(" (deleted)"))
        buffer.chop(10);
    return QFile::decodeName(buffer);
}

// The defaults stand for a process that could not be read. A startTicks of -1 makes processes()
// skip it and matches no listed instance in isTerminated().
struct Stat
{
    char state = '?';
    qint64 parent = 0;
    qint64 startTicks = -1;
};

// The command name may hold spaces and ")"; the fields follow the last ")".
Stat statOf(const QByteArray &procDir)
{
    Stat s;
    const QByteArray raw = readSmall(procDir + "/stat", 4096);
    const int close = raw.lastIndexOf(')');
    if (close < 0)
        return s;
    const QList<QByteArray> f = raw.mid(close + 2).simplified().split(' ');
    // The start time is field 22 of the line and the list begins at field 3, so index 19 must
    // exist.
    if (f.size() < 20)
        return s;
    s.state = f.at(0).isEmpty() ? '?' : f.at(0).at(0);
    s.parent = f.at(1).toLongLong();
    bool ok = false;
    const qint64 ticks = f.at(19).toLongLong(&ok);
    if (ok)
        s.startTicks = ticks;
    return s;
}

QStringList argumentsOf(const QByteArray &procDir)
{
    QByteArray raw = readSmall(procDir + "/cmdline");
    if (raw.endsWith('\0'))
        raw.chop(1);
    QStringList out;
    if (!raw.isEmpty())
        for (const QByteArray &a : raw.split('\0'))
            out << QFile::decodeName(a);
    return out;
}

// Seconds since the epoch at boot ("btime" of /proc/stat); fixed while the system runs.
qint64 bootTime()
{
    // Read once on first use; the initialisation of a local static is thread-safe, which matters
    // because lists may be built on any thread.
    static const qint64 btime = [] {
        // The larger limit leaves room for the per-CPU and interrupt lines that come before
        // "btime" and can be long on big machines.
        for (const QByteArray &line : readSmall("/proc/stat", 1 << 20).split('\n'))
            if (line.startsWith("btime "))
                return line.mid(6).trimmed().toLongLong();
        return qint64(0);
    }();
    return btime;
}

QDateTime launchDateOf(qint64 startTicks)
{
    static const long hz = ::sysconf(_SC_CLK_TCK);
    // Multiplying before dividing keeps the milliseconds: 12345 ticks at 100 per second give
    // 123450 ms, where dividing first would give 123000. The lower bound of 1 avoids a division by
    // zero or by the -1 of a failed sysconf().
    return QDateTime::fromMSecsSinceEpoch(bootTime() * 1000 + startTicks * 1000 / std::max(1L, hz), Qt::UTC);
}

QString canonical(const QString &path)
{
    // The canonical path is empty for a file that does not exist; the given path is then kept, so
    // comparisons still have something to work with.
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? path : c;
}

} // namespace

// ---- RunningApps

QList<RunningApp> RunningApps::applications() const
{
    QList<RunningApp> out;
    for (const RunningApp &p : processes())
        if (p.isApplication())
            out << p;
    return out;
}

QList<RunningApp> RunningApps::withBundleIdentifier(const QString &bundleID) const
{
    QList<RunningApp> out;
    // Applications without an identifier carry an empty one, and an empty search must not match
    // them all.
    if (bundleID.isEmpty())
        return out;
    for (const RunningApp &p : processes())
        if (p.isApplication() && p.bundleID == bundleID)
            out << p;
    return out;
}

void RunningApps::beginObserving()
{
    // Only the step from 0 to 1 starts the observation; further observers share it. The counter
    // has no lock, so calls belong on the object's own thread.
    if (++m_observers == 1)
        observingChanged(true);
}

void RunningApps::endObserving()
{
    // An end without a matching begin is ignored, so the count cannot fall below zero.
    if (m_observers == 0)
        return;
    if (--m_observers == 0)
        observingChanged(false);
}

void RunningApps::reportChanges(const QList<RunningApp> &before, const QList<RunningApp> &after)
{
    // If pid 5 is reused between two lists, (5, 100) becomes (5, 900), which is reported as one
    // quit and one launch. Quits go out first, so a restart arrives in its natural order. Other
    // changed fields of the same process are not reported.
    auto key = [](const RunningApp &a) { return qMakePair(a.pid, a.startTicks); };
    QSet<QPair<qint64, qint64>> old;
    QSet<QPair<qint64, qint64>> now;
    for (const RunningApp &a : before)
        old.insert(key(a));
    for (const RunningApp &a : after)
        now.insert(key(a));
    for (const RunningApp &a : before)
        if (!now.contains(key(a)))
            emit terminated(a);
    for (const RunningApp &a : after)
        if (!old.contains(key(a)))
            emit launched(a);
}

// ---- ProcRunningApps

ProcRunningApps::ProcRunningApps(BundleReader reader, const Clock &clock)
    : m_reader(std::move(reader))
    , m_clock(clock)
{
    // A shared instance may first be asked for on a worker thread; its
    // observation belongs to the GUI thread.
    if (QCoreApplication *app = QCoreApplication::instance(); app && thread() != app->thread())
        moveToThread(app->thread());
}

ProcRunningApps::~ProcRunningApps() = default;

QString ProcRunningApps::bundleOf(const QString &programPath)
{
    static const QLatin1StringView marker(".app/Contents/MacOS/");
    const qsizetype at = programPath.lastIndexOf(marker);
    // Requires a file name after the marker and no further slash, so
    // "X.app/Contents/MacOS/sub/tool" does not count. Searching from the end picks the innermost
    // of nested bundles.
    if (at <= 0 || at + marker.size() >= programPath.size()
        || programPath.indexOf(QLatin1Char('/'), at + marker.size()) >= 0)
        return {};
    // The 4 is the length of ".app": "/Applications/X.app/Contents/MacOS/X" gives
    // "/Applications/X.app".
    return programPath.left(at + 4);
}

QString ProcRunningApps::scriptOf(qint64 pid, const QString &executable, const QStringList &arguments)
{
    // "#!/bin/sh -e" runs as [sh, -e, script, …]; "#!/usr/bin/env python3" as [python3, script, …].
    QString script;
    // Looks at the first two arguments only, which allows for one option before the script.
    for (qsizetype i = 1; i < std::min<qsizetype>(arguments.size(), 3) && script.isEmpty(); ++i)
        if (!arguments.at(i).startsWith(QLatin1Char('-')))
            script = arguments.at(i);
    // A cheap text test that ends the search for ordinary processes before any file is touched.
    if (script.isEmpty() || !script.contains(QLatin1String(".app/Contents/MacOS/")))
        return {};
    // A relative script path counts from the working directory of that process, not of this one.
    if (QDir::isRelativePath(script))
        script = readLink("/proc/" + QByteArray::number(pid) + "/cwd") + QLatin1Char('/') + script;
    script = canonical(script);
    // Tested again after links are resolved, because the real file may lie outside a bundle.
    if (bundleOf(script).isEmpty())
        return {};
    // Only the interpreter that the script names runs it; an editor that has
    // the script open is not the application.
    QFile f(script);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Only the first 256 bytes are read, since the argument could be a file of any size.
    const QByteArray first = f.read(256).split('\n').value(0);
    if (!first.startsWith("#!"))
        return {};
    const QList<QByteArray> words = first.mid(2).simplified().split(' ');
    QString interpreter = QFile::decodeName(words.value(0));
    if (QFileInfo(interpreter).fileName() == QLatin1String("env")) {
        interpreter.clear();
        // Passes over options and assignments: "#!/usr/bin/env -S A=1 python3" looks up python3. A
        // word that is not found in PATH leaves the result empty, and the next word is tried.
        for (qsizetype i = 1; i < words.size() && interpreter.isEmpty(); ++i)
            if (!words.at(i).startsWith('-') && !words.at(i).contains('='))
                interpreter = QStandardPaths::findExecutable(QFile::decodeName(words.at(i)));
    }
    // Both sides are resolved because /proc gives the physical file, while a script usually names
    // a link: "/bin/sh" may really be "/usr/bin/dash".
    if (interpreter.isEmpty() || canonical(interpreter) != canonical(executable))
        return {};
    return script;
}

BundleFacts ProcRunningApps::facts(const QString &bundlePath) const
{
    // Re-read when the Info.plist changed (an update replaces it in place).
    struct stat st{};
    const QByteArray plist = QFile::encodeName(bundlePath + QStringLiteral("/Contents/Info.plist"));
    // The time is kept in nanoseconds, so two changes within one second can still differ. A
    // missing Info.plist gets the stamp -1, and that result is cached too until the file appears.
    const qint64 stamp = ::stat(plist.constData(), &st) == 0 ? qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec
                                                             : -1;
    {
        // Held only for the lookup, not while the reader parses the file. Two threads may then
        // read the same bundle at once, and the later result replaces the earlier.
        QMutexLocker lock(&m_lock);
        const auto it = m_facts.constFind(bundlePath);
        if (it != m_facts.constEnd() && it->first == stamp)
            return it->second;
    }
    BundleFacts f = m_reader ? m_reader(bundlePath) : BundleFacts{};
    // The fallback keeps the promise that a bundle has a name: "My.Tool.app" becomes "My.Tool".
    if (f.name.isEmpty())
        f.name = QFileInfo(bundlePath).completeBaseName();
    QMutexLocker lock(&m_lock);
    m_facts.insert(bundlePath, {stamp, f});
    return f;
}

void ProcRunningApps::addDesktopApplication(const QString &desktopId)
{
    const auto entry = DesktopEntries::find(desktopId);
    if (!entry)
        return;
    QMutexLocker lock(&m_lock);
    // Keyed by program, so a second desktop id with the same program replaces the first.
    m_desktop.insert(entry->program, {desktopId, *entry});
}

QList<RunningApp> ProcRunningApps::processes() const
{
    QList<RunningApp> out;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return out;
    decltype(m_desktop) desktop;
    {
        QMutexLocker lock(&m_lock);
        // Works on a copy, because facts() takes the same non-recursive mutex further down and
        // would deadlock if it were still held.
        desktop = m_desktop;
    }
    const uid_t me = ::getuid();
    // Only bundles of this Mac are its applications: one under another
    // system root (a second Mac tree on the same machine) is a plain process.
    const QStringList macRoots{canonical(Paths::systemRoot()), canonical(Paths::home())};
    auto onThisMac = [&macRoots](const QString &bundle) {
        // An empty root is skipped rather than tested.
        return std::any_of(macRoots.begin(), macRoots.end(),
                           [&bundle](const QString &root) { return !root.isEmpty() && Paths::isWithin(bundle, root); });
    };
    // Filled during the walk and used after it, since a parent can have a higher pid than its
    // child once the numbers have wrapped around.
    QHash<qint64, qint64> parents;
    while (const dirent *entry = ::readdir(proc)) {
        bool numeric = false;
        const qint64 pid = QByteArray(entry->d_name).toLongLong(&numeric);
        if (!numeric || pid <= 0)
            continue;
        const QByteArray dir = "/proc/" + QByteArray(entry->d_name);
        struct stat st{};
        // Drops other users' processes, and those that ended after readdir() returned their name.
        if (::stat(dir.constData(), &st) != 0 || st.st_uid != me)
            continue;
        const QString exe = readLink(dir + "/exe");
        const Stat s = statOf(dir);
        // The process can also end between these reads, so it is listed only when both its program
        // and its start time were obtained.
        if (exe.isEmpty() || s.startTicks < 0 || s.state == 'Z' || s.state == 'X')
            continue;
        RunningApp p;
        p.pid = pid;
        p.startTicks = s.startTicks;
        p.executablePath = exe;
        p.launchDate = launchDateOf(s.startTicks);
        QString bundle = bundleOf(exe);
        if (bundle.isEmpty()) {
            // The arguments are read only when the program itself is not in a bundle, which saves
            // a read for each process that is.
            const QStringList args = argumentsOf(dir);
            if (const QString script = scriptOf(pid, exe, args); !script.isEmpty()) {
                p.executablePath = script;
                bundle = bundleOf(script);
            } else if (!desktop.isEmpty()) {
                auto it = desktop.constFind(exe);
                // A desktop program run by an interpreter shows the interpreter as its executable,
                // so the first argument is tried next. It is resolved because the table's keys are
                // resolved paths.
                if (it == desktop.constEnd() && args.size() > 1)
                    it = desktop.constFind(canonical(args.at(1)));
                if (it != desktop.constEnd()) {
                    p.bundlePath = it->second.file;
                    p.bundleID = it->first;
                    p.name = it->second.name;
                }
            }
        }
        // A bundle outside both roots leaves the application fields empty, so the process stays in
        // the list but isApplication() is false.
        if (!bundle.isEmpty() && onThisMac(bundle)) {
            const BundleFacts f = facts(bundle);
            p.bundlePath = bundle;
            p.bundleID = f.bundleID;
            p.name = f.name;
        }
        parents.insert(pid, s.parent);
        out << p;
    }
    ::closedir(proc);
    // readdir() promises no order, while callers expect ascending pids.
    std::sort(out.begin(), out.end(), [](const RunningApp &a, const RunningApp &b) { return a.pid < b.pid; });
    // A process started by an instance of the same application is one of its
    // helpers (a browser's tab processes), not another instance: only the
    // first of the tree gets the quit request.
    QHash<qint64, QString> bundles;
    // The paths are saved before any are cleared. In a chain A, B, C of one application, B is
    // cleared first, and C is still recognised as a helper by B's saved path.
    for (const RunningApp &p : std::as_const(out))
        bundles.insert(p.pid, p.bundlePath);
    for (RunningApp &p : out) {
        // A parent that is not in the list gives an empty path, which cannot equal the non-empty
        // path of an application.
        if (p.isApplication() && bundles.value(parents.value(p.pid)) == p.bundlePath) {
            p.bundlePath.clear();
            p.bundleID.clear();
            p.name.clear();
        }
    }
    return out;
}

bool ProcRunningApps::terminate(const RunningApp &app)
{
    // Opening compares the start time, so if the pid was reused nothing is sent and the result is
    // false. The call does not wait for the end; isTerminated() answers that.
    Pidfd process(app.pid, app.startTicks);
    return process.signal(SIGTERM);
}

bool ProcRunningApps::isTerminated(const RunningApp &app) const
{
    const Stat s = statOf("/proc/" + QByteArray::number(app.pid));
    // A vanished process reads as -1 and a reused pid has another start time, so both differ. A
    // zombie keeps its start time, which is why the state is tested as well.
    return s.startTicks != app.startTicks || s.state == 'Z' || s.state == 'X';
}

void ProcRunningApps::observingChanged(bool on)
{
    if (!on) {
        delete m_timer;
        m_timer = nullptr;
        m_last.clear();
        return;
    }
    // The baseline is taken before the timer starts, so applications already running are not
    // reported as launched. What changes while nobody observes is never reported.
    m_last = applications();
    m_timer = new ClockTimer(m_clock, this);
    m_timer->setInterval(1000);
    connect(m_timer, &ClockTimer::timeout, this, &ProcRunningApps::tick);
    m_timer->start();
}

void ProcRunningApps::tick()
{
    const QList<RunningApp> now = applications();
    // The new list is stored before any signal goes out. A slot that ends and restarts the
    // observation sets its own baseline, and nothing here overwrites it afterwards.
    const QList<RunningApp> before = std::exchange(m_last, now);
    reportChanges(before, now);
}

#include "moc_RunningApps.cpp"
