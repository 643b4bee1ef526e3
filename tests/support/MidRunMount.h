#pragma once

// A mount made while a walk runs: a watcher waits (inotify) for the first
// change the walk makes in the target (an entry deleted, moved away, re-owned
// or opened), stops the walking processes (their process group), mounts on
// each of the given folders that is still there and that no walking process
// holds open, and lets them go on. So the walk has begun and still has the
// mounts ahead of it, whatever the machine's load. Either a folder of the same
// volume from outside the target is bound there ("Steuer 2025" with the
// user's "Belege.pdf"), or a tmpfs holding "Fotos/Belege.pdf".
//
// Mounting needs root (CI runs the tests as root); elsewhere skipReason()
// says why. Every mount at or below `base` is undone when the object goes.
//
//   MidRunMount m(MidRunMount::bind, target, points, base);
//   QUORVEL_SKIP_WITHOUT(m);
//   env.promptRunner = [&](auto, const QStringList &args, double) { return m.runWalkers(args); };
//   ... run the route ...; QVERIFY(m.acted()); QVERIFY(m.untouched());

#include "AdminPrompt.h"
#include "MidRunSteps.h"
#include "VolumeBounds.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

class MidRunMount
{
public:
    enum Kind { bind, tmpfs };

    // Watches `target`; mounts on `points` (folders in it, or the target
    // itself) once the walk has changed something there. `base` holds the
    // bound folder's source and is where mounts are undone.
    MidRunMount(Kind kind, const QString &target, const QStringList &points, const QString &base,
                bool skipHeldOpen = true)
        : m_kind(kind)
        , m_target(target)
        , m_points(points)
        , m_base(base)
        , m_skipHeldOpen(skipHeldOpen)
    {
        m_source = base + QStringLiteral("/Dokumente außen/Steuer 2025");
        if (!QDir().mkpath(m_source) || !write(m_source + QStringLiteral("/Belege.pdf"))) {
            m_reason = QStringLiteral("cannot make %1").arg(m_source);
            return;
        }
        // Mounting must be allowed here at all.
        m_reason = MidRunSteps::mountingRefused(base + QStringLiteral("/.mount-probe"));
        if (!m_reason.isEmpty())
            return;
        m_inotify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        m_stop = ::eventfd(0, EFD_CLOEXEC);
        if (m_inotify < 0 || m_stop < 0
            || ::inotify_add_watch(m_inotify, QFile::encodeName(target).constData(),
                                   IN_DELETE | IN_ATTRIB | IN_MOVED_FROM | IN_OPEN | IN_ONLYDIR) < 0) {
            m_reason = QStringLiteral("cannot watch %1").arg(target);
            return;
        }
        m_armed = true;
        m_thread = std::thread([this] { watch(); });
    }
    ~MidRunMount()
    {
        if (m_thread.joinable()) {
            const quint64 one = 1;
            (void)::write(m_stop, &one, sizeof one);
            m_thread.join();
        }
        if (m_inotify >= 0)
            ::close(m_inotify);
        if (m_stop >= 0)
            ::close(m_stop);
        unmountAll();
    }
    MidRunMount(const MidRunMount &) = delete;
    MidRunMount &operator=(const MidRunMount &) = delete;

    // QUORVEL_SKIP_WITHOUT
    bool mounted() const { return m_armed; }
    QString skipReason() const { return m_reason; }

    // Acts only when the walk opens one of the points, and mounts on that
    // one too although the walk holds it: the mount comes between the
    // opening and what the walk judges next. Set before the walk starts; on
    // one CPU the watcher is sure to come first.
    void actOnOpening() { m_onOpening.store(true); }

    // The process group of the walk; 0 until it has started.
    std::atomic<pid_t> walkers{0};

    // Stands in for the prompt: the line to the real sh as root, in a
    // process group of its own, which becomes `walkers`.
    AdminPrompt::ToolResult runWalkers(const QStringList &args) { return runInGroup(args, &walkers); }
    // `caller`: the user the prompt names (pkexec: the one who asked).
    static AdminPrompt::ToolResult runInGroup(const QStringList &args, std::atomic<pid_t> *group,
                                              uid_t caller = ::getuid())
    {
        QProcess p;
        p.setChildProcessModifier([] { ::setpgid(0, 0); });
        // As pkexec runs the command: with the caller named.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PKEXEC_UID"), QString::number(caller));
        p.setProcessEnvironment(env);
        p.start(args.at(0), args.mid(1));
        // Known from the fork on: on a loaded machine the walk may make its
        // first change before this thread runs again, and that change is the
        // one the watcher waits for.
        if (group && p.processId() > 0)
            group->store(pid_t(p.processId()));
        if (!p.waitForStarted(-1))
            return {-1, {}, p.errorString()};
        p.waitForFinished(-1);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    // The watcher saw the walk's first change and made its mounts.
    bool acted() const { return m_acted.load(); }
    // The folders it mounted on.
    QStringList mountedPoints() const
    {
        std::lock_guard lock(m_mutex);
        return m_mounted;
    }
    // The user's file as each mount shows it.
    QString shownFile(const QString &point) const
    {
        return point + (m_kind == bind ? QStringLiteral("/Belege.pdf") : QStringLiteral("/Fotos/Belege.pdf"));
    }
    QString source() const { return m_source; }

    // Every mount made still shows the user's file whole, and a bound
    // folder's own file is whole at its place.
    bool untouched() const
    {
        for (const QString &point : mountedPoints()) {
            if (!intact(shownFile(point)))
                return false;
        }
        return m_kind != bind || intact(m_source + QStringLiteral("/Belege.pdf"));
    }

    // Every mount at or below the base or the target, deepest first.
    void unmountAll()
    {
        MidRunSteps::unmountAll(VolumeBounds::mountsAtOrBelow(m_base) + VolumeBounds::mountsAtOrBelow(m_target));
    }

    static QByteArray content() { return QByteArray("%PDF-1.4 Steuerbelege 2025\n").repeated(512); }

private:
    static bool write(const QString &path) { return MidRunSteps::write(path, content()); }
    static bool intact(const QString &path) { return MidRunSteps::intact(path, content()); }

    // The folders the processes of group `group` hold open right now.
    static QStringList heldOpen(pid_t group)
    {
        QStringList held;
        for (const pid_t p : MidRunSteps::processesOf(group)) {
            QDir fds(QStringLiteral("/proc/%1/fd").arg(p));
            for (const QString &fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
                held << QFileInfo(fds.filePath(fd)).symLinkTarget();
        }
        return held;
    }

    void watch()
    {
        // Ahead of a loaded machine's other work: the walk has gone on only a
        // step or two when it is stopped.
        sched_param param{};
        param.sched_priority = 10;
        ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &param);
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            pollfd fds[2] = {{m_inotify, POLLIN, 0}, {m_stop, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 && errno != EINTR)
                return;
            if (fds[1].revents)
                return;
            const ssize_t n = ::read(m_inotify, buffer, sizeof buffer);
            if (n <= 0)
                continue;
            bool changed = false;
            for (ssize_t at = 0; at < n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(buffer + at);
                if (!m_onOpening.load())
                    changed = changed || e->len > 0; // something in the target, not the target itself
                else if ((e->mask & IN_OPEN) && e->len > 0)
                    changed = changed || m_points.contains(m_target + QLatin1Char('/') + QFile::decodeName(e->name));
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
            const pid_t group = walkers.load();
            if (changed && group > 0)
                break;
        }
        const pid_t group = walkers.load();
        ::kill(-group, SIGSTOP);
        MidRunSteps::waitStopped(group);
        const QStringList held = m_skipHeldOpen && !m_onOpening.load() ? heldOpen(group) : QStringList();
        for (const QString &point : m_points) {
            struct stat st{};
            if (::lstat(QFile::encodeName(point).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || held.contains(point))
                continue;
            int rc;
            if (m_kind == bind)
                rc = ::mount(QFile::encodeName(m_source).constData(), QFile::encodeName(point).constData(), nullptr, MS_BIND, nullptr);
            else
                rc = ::mount("quorvel-midrun", QFile::encodeName(point).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=2m,mode=0755");
            if (rc != 0)
                continue;
            if (m_kind == tmpfs && (!QDir().mkpath(point + QStringLiteral("/Fotos")) || !write(shownFile(point))))
                continue;
            std::lock_guard lock(m_mutex);
            m_mounted << point;
        }
        m_acted.store(true);
        ::kill(-group, SIGCONT);
    }

    Kind m_kind;
    QString m_target;
    QStringList m_points;
    QString m_base;
    QString m_source;
    QString m_reason;
    bool m_skipHeldOpen = true;
    bool m_armed = false;
    int m_inotify = -1;
    int m_stop = -1;
    std::thread m_thread;
    std::atomic<bool> m_acted{false};
    std::atomic<bool> m_onOpening{false};
    mutable std::mutex m_mutex;
    QStringList m_mounted;
};

#ifndef QUORVEL_SKIP_WITHOUT
#define QUORVEL_SKIP_WITHOUT(mount)                                                                                    \
    do {                                                                                                               \
        if (!(mount).mounted())                                                                                        \
            QSKIP(qPrintable((mount).skipReason()));                                                                   \
    } while (false)
#endif
