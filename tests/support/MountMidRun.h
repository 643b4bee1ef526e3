#pragma once

// A mount made while a removal runs: every folder of a tree is watched
// (inotify), and at the first deletion in it the remover's process group is
// stopped, a mount is made on the last of the given places that the removal
// has not reached yet (its "Platzhalter" file is still there), and the group
// goes on. Stopping the group first makes the mount land inside the run
// whatever the machine's load: the places the removal passed meanwhile are
// seen as gone and left out. With `insidePlace` only the places are watched,
// and the mount is made on the place the removal is emptying right then.
//
// The mount is a bind of "<base>/Dokumente außen/Steuer 2025" (the user's
// "Belege.pdf" in it) or a tmpfs standing for a user's own FUSE mount, with
// "Fotos/Belege.pdf" written into it while the group is stopped. Mounting
// needs root (CI runs the tests as root); without it skipReason() says why.
// Every mount at or below `base` is undone when the object goes.
//
//   MountMidRun m(MountMidRun::bind, target, places, fixtureRoot);
//   QUORVEL_SKIP_WITHOUT(m);
//   QProcess p; MountMidRun::ownGroup(p); p.start(...); m.hold(p.processId());
//   ...wait for the end...; QVERIFY(m.made()); QVERIFY(m.untouched());

#include "MidRunSteps.h"
#include "VolumeBounds.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <unistd.h>

class MountMidRun
{
public:
    enum Kind { bind, tmpfs };
    enum Trigger { firstInTree, insidePlace };

    // Each place is a folder holding a file "Platzhalter" (made here).
    MountMidRun(Kind kind, const QString &tree, const QStringList &places, const QString &base,
                Trigger trigger = firstInTree)
        : m_kind(kind)
        , m_trigger(trigger)
        , m_places(places)
        , m_base(base)
    {
        for (const QString &place : places) {
            QFile marker(place + QStringLiteral("/Platzhalter"));
            if (!QDir().mkpath(place) || !marker.open(QIODevice::WriteOnly)) {
                m_reason = QStringLiteral("cannot make %1").arg(place);
                return;
            }
        }
        if (kind == bind) {
            m_source = base + QStringLiteral("/Dokumente außen/Steuer 2025");
            if (!QDir().mkpath(m_source) || !write(m_source + QStringLiteral("/Belege.pdf"))) {
                m_reason = QStringLiteral("cannot make %1").arg(m_source);
                return;
            }
        }
        // Whether this machine lets the test mount at all, tried once beside the tree.
        m_reason = MidRunSteps::mountingRefused(base + QStringLiteral("/Probe der Einhängung"));
        if (!m_reason.isEmpty())
            return;

        m_inotify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (m_inotify < 0) {
            m_reason = QStringLiteral("inotify is not available (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        QStringList folders{tree};
        QDirIterator it(tree, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            folders << it.next();
        if (trigger == insidePlace)
            folders = places;
        for (const QString &folder : folders) {
            const int wd = ::inotify_add_watch(m_inotify, QFile::encodeName(folder).constData(), IN_DELETE | IN_ONLYDIR);
            if (wd < 0) {
                m_reason = QStringLiteral("cannot watch %1").arg(folder);
                return;
            }
            m_watched.insert(wd, folder);
        }
        m_ready = true;
        m_thread = std::thread([this] { watch(); });
    }

    ~MountMidRun()
    {
        m_stop = true;
        release(0);
        if (m_thread.joinable())
            m_thread.join();
        if (m_inotify >= 0)
            ::close(m_inotify);
        MidRunSteps::unmountAll(VolumeBounds::mountsAtOrBelow(m_base));
    }
    MountMidRun(const MountMidRun &) = delete;
    MountMidRun &operator=(const MountMidRun &) = delete;

    // Makes the process start in a process group of its own, the one that is held.
    static void ownGroup(QProcess &process)
    {
        process.setChildProcessModifier([] { ::setpgid(0, 0); });
    }

    // The group to stop while mounting: the started process's. Until it is
    // given, a deletion waits for it.
    void hold(qint64 pid) { release(pid_t(pid)); }

    bool mounted() const { return m_ready; } // ready to mount: the skip macro's question
    QString skipReason() const { return m_reason; }
    // The mount was made inside the run, and where.
    bool made() const { return m_made; }
    QString mountPoint() const
    {
        std::lock_guard lock(m_mutex);
        return m_point;
    }
    // Why no mount was made, when none was.
    QString trouble() const
    {
        std::lock_guard lock(m_mutex);
        return m_trouble;
    }

    // The user's file is still there with all of its content, where the
    // mount shows it and, for a bind, at its own place.
    bool untouched() const
    {
        if (!m_made)
            return false;
        const QString point = mountPoint();
        if (m_kind == bind)
            return intact(point + QStringLiteral("/Belege.pdf")) && intact(m_source + QStringLiteral("/Belege.pdf"));
        return intact(point + QStringLiteral("/Fotos/Belege.pdf"));
    }

    static QByteArray content() { return QByteArray("%PDF-1.4 Steuerbelege 2025\n").repeated(4096); }

private:
    void release(pid_t group)
    {
        {
            std::lock_guard lock(m_mutex);
            m_group = group;
            m_given = true;
        }
        m_cv.notify_all();
    }

    void watch()
    {
        alignas(struct inotify_event) char buffer[8192];
        pollfd p{m_inotify, POLLIN, 0};
        while (!m_stop) {
            if (::poll(&p, 1, 100) <= 0)
                continue;
            if (::read(m_inotify, buffer, sizeof buffer) < qsizetype(sizeof(inotify_event)))
                continue;
            const QString where = m_watched.value(reinterpret_cast<const inotify_event *>(buffer)->wd);
            pid_t group;
            {
                std::unique_lock lock(m_mutex);
                m_cv.wait(lock, [this] { return m_given; });
                group = m_group;
            }
            if (m_stop || group <= 0)
                return;
            ::kill(-group, SIGSTOP);
            MidRunSteps::waitStopped(group);
            mountOnce(where);
            ::kill(-group, SIGCONT);
            return;
        }
    }

    void mountOnce(const QString &where)
    {
        QString chosen = m_trigger == insidePlace ? where : QString();
        for (qsizetype i = m_places.size() - 1; i >= 0 && chosen.isEmpty(); --i) {
            if (QFileInfo::exists(m_places.at(i) + QStringLiteral("/Platzhalter"))) {
                chosen = m_places.at(i);
                break;
            }
        }
        std::lock_guard lock(m_mutex);
        if (chosen.isEmpty()) {
            m_trouble = QStringLiteral("the removal had passed every place when it was stopped");
            return;
        }
        const QByteArray at = QFile::encodeName(chosen);
        const int result = m_kind == bind
            ? ::mount(QFile::encodeName(m_source).constData(), at.constData(), nullptr, MS_BIND, nullptr)
            : ::mount("quorvel-test-mitten", at.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=8m,mode=0755");
        if (result != 0) {
            m_trouble = QStringLiteral("mounting on %1 failed (%2)").arg(chosen, QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        if (m_kind == tmpfs && (!QDir().mkpath(chosen + QStringLiteral("/Fotos"))
                                || !write(chosen + QStringLiteral("/Fotos/Belege.pdf")))) {
            m_trouble = QStringLiteral("cannot write into the tmpfs on %1").arg(chosen);
            return;
        }
        m_point = chosen;
        m_made = true;
    }

    static bool write(const QString &path) { return MidRunSteps::write(path, content()); }
    static bool intact(const QString &path) { return MidRunSteps::intact(path, content()); }

    Kind m_kind;
    Trigger m_trigger;
    QStringList m_places;
    QHash<int, QString> m_watched;
    QString m_base;
    QString m_source;
    QString m_reason;
    bool m_ready = false;
    int m_inotify = -1;
    std::thread m_thread;
    std::atomic_bool m_stop{false};
    std::atomic_bool m_made{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    pid_t m_group = 0;
    bool m_given = false;
    QString m_point;
    QString m_trouble;
};
