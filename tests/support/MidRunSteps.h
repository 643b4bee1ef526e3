#pragma once

// The steps both mid-run mount fixtures take: whether this machine lets a
// test mount at all, waiting until a stopped process group has stopped, the
// user's file they write and check, and undoing mounts deepest first.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/mount.h>
#include <unistd.h>

namespace MidRunSteps {

// Why mounting is refused here (it needs root), tried once on `probe`;
// empty where it works.
inline QString mountingRefused(const QString &probe)
{
    QDir().mkpath(probe);
    if (::mount("quorvel-test-probe", QFile::encodeName(probe).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m")
        != 0) {
        const QString reason = QStringLiteral("mounting on %1 is refused here (%2); it needs root")
                                   .arg(probe, QString::fromLocal8Bit(std::strerror(errno)));
        QDir().rmdir(probe);
        return reason;
    }
    ::umount2(QFile::encodeName(probe).constData(), MNT_DETACH);
    QDir().rmdir(probe);
    return {};
}

// The processes of `group` right now.
inline QList<pid_t> processesOf(pid_t group)
{
    QList<pid_t> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : entries) {
        bool ok = false;
        const pid_t p = pid.toInt(&ok);
        if (ok && ::getpgid(p) == group)
            found << p;
    }
    return found;
}

// Until every process of `group` has stopped (or ended).
inline void waitStopped(pid_t group)
{
    for (bool running = true; running;) {
        running = false;
        for (const pid_t p : processesOf(group)) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(p));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            // "pid (comm) state …": the name may hold blanks and parentheses.
            const QByteArray line = stat.readAll();
            const qsizetype close = line.lastIndexOf(')');
            const char state = close > 0 && close + 2 < line.size() ? line.at(close + 2) : 'X';
            running = running || !(state == 'T' || state == 't' || state == 'Z' || state == 'X');
        }
        if (running)
            ::usleep(200);
    }
}

inline bool write(const QString &path, const QByteArray &content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

inline bool intact(const QString &path, const QByteArray &content)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.readAll() == content;
}

// Deepest first, so that no mount hides another one still to undo.
inline void unmountAll(QStringList points)
{
    points.removeDuplicates();
    std::sort(points.begin(), points.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &at : points)
        ::umount2(QFile::encodeName(at).constData(), MNT_DETACH);
}

} // namespace MidRunSteps
