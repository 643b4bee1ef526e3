#include "PeerCheck.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PeerCheck {

namespace {

// /proc/<pid> opened once: every file read through it belongs to that very
// process, or the read fails once it has gone (a reused pid gets a new folder).
class ProcFolder
{
public:
    explicit ProcFolder(qint64 pid)
        : m_fd(::open(("/proc/" + QByteArray::number(pid)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
    }
    ~ProcFolder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ProcFolder(const ProcFolder &) = delete;
    ProcFolder &operator=(const ProcFolder &) = delete;

    bool valid() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

    // The whole file, or nullopt. Capped: the files read here are small, and a
    // peer must not make us read without end.
    std::optional<QByteArray> read(const char *name) const { return readAt(m_fd, name); }

    static std::optional<QByteArray> readAt(int dirFd, const char *name)
    {
        constexpr qsizetype cap = 16 * 1024 * 1024;
        const int fd = ::openat(dirFd, name, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return std::nullopt;
        QByteArray data;
        char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof(buffer));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0 || data.size() + n > cap) {
                ::close(fd);
                if (n == 0)
                    return data;
                return std::nullopt;
            }
            data.append(buffer, n);
        }
    }

private:
    int m_fd;
};

std::optional<QString> tracedViolation(const ProcFolder &proc)
{
    // A tracer may sit on any one thread.
    const int tasksFd = ::openat(proc.fd(), "task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *tasks = tasksFd >= 0 ? ::fdopendir(tasksFd) : nullptr;
    if (!tasks) {
        if (tasksFd >= 0)
            ::close(tasksFd);
        return QStringLiteral("peer threads unknown");
    }
    std::optional<QString> result;
    int seen = 0;
    while (const dirent *entry = ::readdir(tasks)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        const QByteArray status = QByteArray(entry->d_name) + "/status";
        const auto text = ProcFolder::readAt(::dirfd(tasks), status.constData());
        if (!text)
            continue; // the thread ended meanwhile
        ++seen;
        const qsizetype at = text->indexOf("\nTracerPid:");
        const qsizetype end = at < 0 ? -1 : text->indexOf('\n', at + 1);
        bool ok = false;
        const qint64 tracer = at < 0 ? -1 : text->mid(at + 11, end < 0 ? -1 : end - at - 11).trimmed().toLongLong(&ok);
        if (!ok || tracer != 0) {
            result = QStringLiteral("peer is traced (thread %1)").arg(QString::fromLatin1(entry->d_name));
            break;
        }
    }
    ::closedir(tasks);
    if (!result && seen == 0)
        result = QStringLiteral("peer threads unknown");
    return result;
}

std::optional<QString> dumpableViolation(const ProcFolder &proc)
{
    // The kernel gives the files of a process that is not dumpable to root.
    struct stat st{};
    if (::fstatat(proc.fd(), "status", &st, 0) != 0)
        return QStringLiteral("peer status unknown");
    if (st.st_uid != 0)
        return QStringLiteral("peer is dumpable");
    return std::nullopt;
}

std::optional<QString> environmentViolation(const ProcFolder &proc)
{
    const auto environ = proc.read("environ");
    if (!environ)
        return QStringLiteral("peer environment unknown");
    for (const QByteArray &entry : environ->split('\0')) {
        const qsizetype eq = entry.indexOf('=');
        const QString name = QString::fromLatin1(eq < 0 ? entry : entry.left(eq));
        if (injectingVariables().contains(name))
            return QStringLiteral("peer environment holds %1").arg(name);
    }
    return std::nullopt;
}

// The name of a mapping under map_files: its range as the kernel prints it
// there, in hex without leading zeros ("00401000-00452000" in maps is
// "401000-452000" there, as in a program linked without PIE).
std::optional<QByteArray> mapFilesName(const QByteArray &range)
{
    const qsizetype dash = range.indexOf('-');
    if (dash <= 0)
        return std::nullopt;
    bool okStart = false;
    bool okEnd = false;
    const qulonglong start = range.left(dash).toULongLong(&okStart, 16);
    const qulonglong end = range.mid(dash + 1).toULongLong(&okEnd, 16);
    if (!okStart || !okEnd)
        return std::nullopt;
    return QByteArray::number(start, 16) + '-' + QByteArray::number(end, 16);
}

std::optional<QString> mappingViolation(const ProcFolder &proc)
{
    const auto maps = proc.read("maps");
    if (!maps)
        return QStringLiteral("peer mappings unknown");
    QSet<QByteArray> seen;
    for (const QByteArray &line : maps->split('\n')) {
        // "start-end perms offset dev inode   path"
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields.at(1).size() < 3 || fields.at(1).at(2) != 'x')
            continue;
        const QByteArray path = line.mid(line.indexOf(" /") + 1);
        if (!fields.at(5).startsWith('/'))
            continue; // anonymous code ([vdso], a JIT) is made by the code checked here
        // One look per file (device and inode), however many pieces it maps.
        const QByteArray file = fields.at(3) + ' ' + fields.at(4);
        if (seen.contains(file))
            continue;
        seen.insert(file);
        // map_files reaches the mapped file itself, also one deleted or
        // replaced since; its path could name another.
        struct stat st{};
        const std::optional<QByteArray> name = mapFilesName(fields.at(0));
        const QByteArray link = "map_files/" + name.value_or(QByteArray());
        if (!name || ::fstatat(proc.fd(), link.constData(), &st, 0) != 0)
            return QStringLiteral("peer mapping unknown: %1").arg(QString::fromLocal8Bit(path));
        if (st.st_uid != 0)
            return QStringLiteral("peer runs code of a file not owned by root: %1").arg(QString::fromLocal8Bit(path));
        if (st.st_mode & (S_IWGRP | S_IWOTH))
            return QStringLiteral("peer runs code of a file writable by others: %1").arg(QString::fromLocal8Bit(path));
    }
    return std::nullopt;
}

std::optional<QString> injectionViolation(const ProcFolder &proc)
{
    // Dumpable first: of a dumpable process every later answer could be
    // changed by its user meanwhile.
    if (auto r = dumpableViolation(proc))
        return r;
    if (auto r = tracedViolation(proc))
        return r;
    if (auto r = environmentViolation(proc))
        return r;
    return mappingViolation(proc);
}

} // namespace

std::optional<PeerCredentials> credentials(int socketFd)
{
    ucred cred{};
    socklen_t len = sizeof(cred);
    if (::getsockopt(socketFd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof(cred))
        return std::nullopt;
    if (cred.pid <= 0)
        return std::nullopt;
    return PeerCredentials{qint64(cred.pid), quint32(cred.uid), quint32(cred.gid)};
}

const QStringList &injectingVariables()
{
    static const QStringList names = {
        QStringLiteral("LD_PRELOAD"),     QStringLiteral("LD_LIBRARY_PATH"),  QStringLiteral("QT_PLUGIN_PATH"),
        QStringLiteral("QML_IMPORT_PATH"), QStringLiteral("QML2_IMPORT_PATH"), QStringLiteral("QT_QPA_PLATFORM_PLUGIN_PATH"),
    };
    return names;
}

std::optional<QString> executableViolation(const QString &path)
{
    struct stat st{};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("client executable missing: %1").arg(path);
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("client executable is not a file: %1").arg(path);
    if (st.st_uid != 0)
        return QStringLiteral("client executable not owned by root: %1").arg(path);
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("client executable writable by others: %1").arg(path);
    return std::nullopt;
}

std::optional<QString> processViolation(qint64 pid)
{
    const ProcFolder proc(pid);
    if (!proc.valid())
        return QStringLiteral("peer process unknown");
    return injectionViolation(proc);
}

std::optional<QString> violation(const PeerCredentials &peer, const QString &clientExecutable)
{
    if (peer.uid == 0)
        return QStringLiteral("peer runs as root");
    if (const auto bad = executableViolation(clientExecutable))
        return bad;
    const ProcFolder proc(peer.pid);
    if (!proc.valid())
        return QStringLiteral("peer process unknown");

    // "exe" reaches the file the process really executes, even if the path
    // was renamed or replaced since.
    struct stat running{};
    if (::fstatat(proc.fd(), "exe", &running, 0) != 0)
        return QStringLiteral("peer executable unknown: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat expected{};
    if (::stat(QFile::encodeName(clientExecutable).constData(), &expected) != 0)
        return QStringLiteral("client executable missing");
    if (running.st_dev != expected.st_dev || running.st_ino != expected.st_ino)
        return QStringLiteral("peer is not the client executable");
    return injectionViolation(proc);
}

Check forExecutable(const QString &clientExecutable)
{
    return [clientExecutable](const PeerCredentials &peer) { return violation(peer, clientExecutable); };
}

std::optional<QString> starterViolation(const PeerCredentials &peer, quint32 helperUid, qint64 starterPid)
{
    if (peer.uid != helperUid)
        return QStringLiteral("peer runs as another user than the helper");
    if (starterPid <= 1 || peer.pid != starterPid)
        return QStringLiteral("peer is not the process that started the helper");
    return std::nullopt;
}

Check forHelper(quint32 helperUid, const QString &systemRoot, const QString &clientExecutable, qint64 starterPid,
                bool startedByApp)
{
    const QString root = QDir::cleanPath(systemRoot.isEmpty() ? QStringLiteral("/") : systemRoot);
    if (root == QLatin1String("/") || (helperUid == 0 && !startedByApp))
        return forExecutable(clientExecutable);
    return [helperUid, starterPid](const PeerCredentials &peer) {
        return starterViolation(peer, helperUid, starterPid);
    };
}

} // namespace PeerCheck
