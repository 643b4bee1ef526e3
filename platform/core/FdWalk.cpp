#include "FdWalk.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/fs.h>
#endif

namespace FdWalk {

namespace {

constexpr int kChanged = -1;

Error fail(int code, const QString &path) { return Error{code, path, {}}; }
Error failErrno(const QString &path) { return fail(errno, path); }
Error changed(const QString &path)
{
    return Error{kChanged, path,
                 QCoreApplication::translate("FdWalk", "%1: wurde während der Arbeit verändert").arg(path)};
}

QString child(const QString &display, const QByteArray &name)
{
    return display.endsWith(QLatin1Char('/')) ? display + QFile::decodeName(name)
                                              : display + QLatin1Char('/') + QFile::decodeName(name);
}

bool same(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

int retryOpenat(int dirFd, const char *name, int flags, mode_t mode = 0)
{
    int fd;
    do {
        fd = ::openat(dirFd, name, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// The item itself, whatever its kind, for looking at and changing attributes.
int openItem(int dirFd, const QByteArray &name)
{
#ifdef O_PATH
    return retryOpenat(dirFd, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
#elif defined(O_SYMLINK)
    // A link opens as itself.
    return retryOpenat(dirFd, name.constData(), O_RDONLY | O_SYMLINK | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
#else
    return retryOpenat(dirFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
#endif
}

// A readable descriptor of a regular file opened with openItem(), without
// opening the name again (which might name something else by now).
int reopenForRead(int itemFd)
{
#ifdef O_PATH
    const QByteArray proc = "/proc/self/fd/" + QByteArray::number(itemFd);
    return retryOpenat(AT_FDCWD, proc.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
#else
    return ::fcntl(itemFd, F_DUPFD_CLOEXEC, 0);
#endif
}

int changeOwner(int itemFd, uid_t uid, gid_t gid)
{
#ifdef O_PATH
    return ::fchownat(itemFd, "", uid, gid, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW);
#else
    return ::fchown(itemFd, uid, gid);
#endif
}

Error listNames(int dirFd, QList<QByteArray> *names, const QString &display)
{
    const int copy = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return failErrno(display);
    DIR *dir = ::fdopendir(copy);
    if (!dir) {
        const int e = errno;
        ::close(copy);
        return fail(e, display);
    }
    ::rewinddir(dir);
    errno = 0;
    while (dirent *entry = ::readdir(dir)) {
        const char *n = entry->d_name;
        if (std::strcmp(n, ".") != 0 && std::strcmp(n, "..") != 0)
            names->append(QByteArray(n));
        errno = 0;
    }
    const int e = errno;
    ::closedir(dir);
    return e ? fail(e, display) : Error{};
}

bool flagsUnsupported(int e)
{
    return e == ENOTTY || e == EOPNOTSUPP || e == ENOTSUP || e == EINVAL || e == ENOSYS;
}

int clearImmutable(int fd)
{
#if defined(__linux__)
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0)
        return flagsUnsupported(errno) ? 0 : errno;
    if (!(flags & FS_IMMUTABLE_FL))
        return 0;
    flags &= ~FS_IMMUTABLE_FL;
    if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0)
        return errno;
    return 0;
#elif defined(__APPLE__)
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return errno;
    if (!(st.st_flags & UF_IMMUTABLE))
        return 0;
    return ::fchflags(fd, st.st_flags & ~UF_IMMUTABLE) == 0 ? 0 : errno;
#else
    Q_UNUSED(fd);
    return 0;
#endif
}

void timesOf(const struct stat &st, timespec out[2])
{
#ifdef __APPLE__
    out[0] = st.st_atimespec;
    out[1] = st.st_mtimespec;
#else
    out[0] = st.st_atim;
    out[1] = st.st_mtim;
#endif
}

// Opens the folder `name` in `dirFd` and makes sure it is the one `expected` describes.
Error openSameDirectory(int dirFd, const QByteArray &name, const struct stat &expected, Fd *out,
                        const QString &display)
{
    Fd d(retryOpenat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!d.valid())
        return errno == ELOOP || errno == ENOTDIR ? changed(display) : failErrno(display);
    struct stat st;
    if (::fstat(d.get(), &st) != 0)
        return failErrno(display);
    if (!same(st, expected))
        return changed(display);
    *out = std::move(d);
    return {};
}

Error removeItem(int dirFd, const QByteArray &name, const QString &display)
{
    struct stat st;
    if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Error{} : failErrno(display);
    if (S_ISDIR(st.st_mode)) {
        Fd d;
        if (Error e = openSameDirectory(dirFd, name, st, &d, display))
            return e;
        QList<QByteArray> names;
        if (Error e = listNames(d.get(), &names, display))
            return e;
        for (const QByteArray &n : names) {
            if (Error e = removeItem(d.get(), n, child(display, n)))
                return e;
        }
        d = Fd();
        if (::unlinkat(dirFd, name.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT)
            return failErrno(display);
        return {};
    }
    if (::unlinkat(dirFd, name.constData(), 0) != 0 && errno != ENOENT)
        return failErrno(display);
    return {};
}

struct CopyContext
{
    dev_t topDev = 0;
    ino_t topIno = 0;
    bool haveTop = false;
};

// Owner before mode: changing the owner clears set-id bits.
Error copyAttributes(int fd, const struct stat &st, const timespec times[2], const QString &display)
{
    if (::fchown(fd, st.st_uid, st.st_gid) != 0 || ::fchmod(fd, st.st_mode & 07777) != 0
        || ::futimens(fd, times) != 0)
        return failErrno(display);
    return {};
}

Error writeAll(int fd, const char *data, ssize_t size, const QString &display)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failErrno(display);
        }
        data += n;
        size -= n;
    }
    return {};
}

Error copyItem(int srcDirFd, const QByteArray &name, int dstDirFd, const QByteArray &dstName,
               const QString &display, long long expectedOwner, CopyContext *ctx, bool *created)
{
    *created = false;
    Fd item(openItem(srcDirFd, name));
    if (!item.valid())
        return errno == ENOENT ? Error{} : failErrno(display);
    struct stat st;
    if (::fstat(item.get(), &st) != 0)
        return failErrno(display);
    if (expectedOwner >= 0 && (st.st_uid != uid_t(expectedOwner) || S_ISLNK(st.st_mode)))
        return changed(display);
    // Never copy the new copy into itself when the target lies inside the source.
    if (ctx->haveTop && st.st_dev == ctx->topDev && st.st_ino == ctx->topIno)
        return {};
    timespec times[2];
    timesOf(st, times);

    if (S_ISDIR(st.st_mode)) {
        Fd src;
        if (Error e = openSameDirectory(srcDirFd, name, st, &src, display))
            return e;
        if (::mkdirat(dstDirFd, dstName.constData(), 0700) != 0)
            return failErrno(display);
        *created = true;
        Fd dst(retryOpenat(dstDirFd, dstName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!dst.valid())
            return failErrno(display);
        struct stat dstSt;
        if (::fstat(dst.get(), &dstSt) != 0 || !S_ISDIR(dstSt.st_mode) || dstSt.st_uid != ::geteuid())
            return changed(display);
        if (!ctx->haveTop) {
            ctx->haveTop = true;
            ctx->topDev = dstSt.st_dev;
            ctx->topIno = dstSt.st_ino;
        }
        QList<QByteArray> names;
        if (Error e = listNames(src.get(), &names, display))
            return e;
        for (const QByteArray &n : names) {
            bool made = false;
            if (Error e = copyItem(src.get(), n, dst.get(), n, child(display, n), -1, ctx, &made))
                return e;
        }
        // Mode last: a read-only source folder must still be fillable.
        return copyAttributes(dst.get(), st, times, display);
    }

    if (S_ISREG(st.st_mode)) {
        Fd in(reopenForRead(item.get()));
        if (!in.valid())
            return failErrno(display);
        struct stat inSt;
        if (::fstat(in.get(), &inSt) != 0 || !same(inSt, st))
            return changed(display);
        Fd out(retryOpenat(dstDirFd, dstName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           0600));
        if (!out.valid())
            return failErrno(display);
        *created = true;
        if (!ctx->haveTop) {
            struct stat outSt;
            if (::fstat(out.get(), &outSt) == 0) {
                ctx->haveTop = true;
                ctx->topDev = outSt.st_dev;
                ctx->topIno = outSt.st_ino;
            }
        }
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(in.get(), buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return failErrno(display);
            if (n == 0)
                break;
            if (Error e = writeAll(out.get(), buffer, n, display))
                return e;
        }
        return copyAttributes(out.get(), st, times, display);
    }

    if (S_ISLNK(st.st_mode)) {
        QByteArray target(qMax<qsizetype>(st.st_size, 0) + 1, '\0');
        ssize_t n;
        for (;;) {
            n = ::readlinkat(srcDirFd, name.constData(), target.data(), size_t(target.size()));
            if (n < 0)
                return errno == EINVAL ? changed(display) : failErrno(display);
            if (n < target.size())
                break;
            target.resize(target.size() * 2);
        }
        target.truncate(n);
        if (::symlinkat(target.constData(), dstDirFd, dstName.constData()) != 0)
            return failErrno(display);
        *created = true;
        // The new link is changed through a descriptor of its own: in a folder
        // the user can write, its name might meanwhile stand for another file.
        Fd link(openItem(dstDirFd, dstName));
        struct stat linkSt;
        if (!link.valid() || ::fstat(link.get(), &linkSt) != 0)
            return failErrno(display);
        if (!S_ISLNK(linkSt.st_mode) || linkSt.st_uid != ::geteuid())
            return changed(display);
        if (changeOwner(link.get(), st.st_uid, st.st_gid) != 0
            || ::utimensat(dstDirFd, dstName.constData(), times, AT_SYMLINK_NOFOLLOW) != 0)
            return failErrno(display);
        return {};
    }

    // Devices, sockets and pipes have no place in what the app copies.
    return {};
}

Error chownItem(int dirFd, const QByteArray &name, uid_t uid, gid_t gid, uid_t client, const QString &display)
{
    struct stat st;
    if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Error{} : failErrno(display);
    if (S_ISLNK(st.st_mode))
        return {};
    if (S_ISDIR(st.st_mode)) {
        Fd d;
        if (Error e = openSameDirectory(dirFd, name, st, &d, display))
            return e;
        if (::fchown(d.get(), uid, gid) != 0)
            return failErrno(display);
        QList<QByteArray> names;
        if (Error e = listNames(d.get(), &names, display))
            return e;
        for (const QByteArray &n : names) {
            if (Error e = chownItem(d.get(), n, uid, gid, client, child(display, n)))
                return e;
        }
        return {};
    }
#ifndef O_PATH
    if (!S_ISREG(st.st_mode))
        return {};
#endif
    Fd item(openItem(dirFd, name));
    if (!item.valid())
        return errno == ENOENT ? Error{} : (errno == ELOOP ? changed(display) : failErrno(display));
    struct stat now;
    if (::fstat(item.get(), &now) != 0)
        return failErrno(display);
    if (S_ISLNK(now.st_mode) || S_ISDIR(now.st_mode))
        return changed(display);
    // Another name of someone else's file: changing it here would change it there.
    if (now.st_nlink > 1 && now.st_uid != client)
        return {};
    if (changeOwner(item.get(), uid, gid) != 0)
        return failErrno(display);
    return {};
}

Error unlockItem(int dirFd, const QByteArray &name, uid_t client, const QString &display)
{
    struct stat st;
    if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Error{} : failErrno(display);
    if (S_ISDIR(st.st_mode)) {
        Fd d;
        if (Error e = openSameDirectory(dirFd, name, st, &d, display))
            return e;
        if (const int e = clearImmutable(d.get()))
            return fail(e, display);
        QList<QByteArray> names;
        if (Error e = listNames(d.get(), &names, display))
            return e;
        for (const QByteArray &n : names) {
            if (Error e = unlockItem(d.get(), n, client, child(display, n)))
                return e;
        }
        return {};
    }
    // Links have no flags of their own here; devices are never opened.
    if (!S_ISREG(st.st_mode))
        return {};
    Fd item(openItem(dirFd, name));
    if (!item.valid())
        return errno == ENOENT ? Error{} : (errno == ELOOP ? changed(display) : failErrno(display));
    struct stat now;
    if (::fstat(item.get(), &now) != 0)
        return failErrno(display);
    if (!S_ISREG(now.st_mode))
        return changed(display);
    if (now.st_nlink > 1 && now.st_uid != client)
        return {};
    Fd file(reopenForRead(item.get()));
    if (!file.valid())
        return failErrno(display);
    struct stat opened;
    if (::fstat(file.get(), &opened) != 0 || !same(opened, now))
        return changed(display);
    if (const int e = clearImmutable(file.get()))
        return fail(e, display);
    return {};
}

} // namespace

Fd::~Fd()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

Fd &Fd::operator=(Fd &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.release();
    }
    return *this;
}

int Fd::release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

QString Error::text() const
{
    if (!message.isEmpty())
        return message;
    const QString system = QString::fromLocal8Bit(std::strerror(code));
    return path.isEmpty() ? system : path + QStringLiteral(": ") + system;
}

QByteArray encode(const QString &name) { return QFile::encodeName(name); }

Fd openDirectory(const QString &path, bool create, Error *error)
{
    *error = {};
    Fd current(retryOpenat(AT_FDCWD, "/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!current.valid()) {
        *error = failErrno(QStringLiteral("/"));
        return {};
    }
    QString walked;
    for (const QString &component : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        walked += QLatin1Char('/') + component;
        const QByteArray name = encode(component);
        const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int next = retryOpenat(current.get(), name.constData(), flags);
        if (next < 0 && errno == ENOENT && create) {
            if (::mkdirat(current.get(), name.constData(), 0755) != 0 && errno != EEXIST) {
                *error = failErrno(walked);
                return {};
            }
            next = retryOpenat(current.get(), name.constData(), flags);
        }
        if (next < 0) {
            *error = failErrno(walked);
            return {};
        }
        current = Fd(next);
    }
    return current;
}

QString pathOf(int fd)
{
    QByteArray buffer(PATH_MAX + 1, '\0');
#ifdef __APPLE__
    if (::fcntl(fd, F_GETPATH, buffer.data()) != 0)
        return {};
    buffer.truncate(qstrlen(buffer.constData()));
#else
    const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(proc.constData(), buffer.data(), size_t(buffer.size()));
    if (n <= 0 || n >= buffer.size())
        return {};
    buffer.truncate(n);
#endif
    if (!buffer.startsWith('/'))
        return {};
    // The name must still lead to this very item (not a deleted or moved one).
    struct stat byPath, byFd;
    if (::lstat(buffer.constData(), &byPath) != 0 || ::fstat(fd, &byFd) != 0 || !same(byPath, byFd))
        return {};
    return QFile::decodeName(buffer);
}

bool statAt(int dirFd, const QString &name, struct stat *st, bool followLink)
{
    return ::fstatat(dirFd, encode(name).constData(), st, followLink ? 0 : AT_SYMLINK_NOFOLLOW) == 0;
}

Error removeTree(int dirFd, const QString &name, const QString &displayPath)
{
    return removeItem(dirFd, encode(name), displayPath);
}

Error copyTree(int srcDirFd, const QString &name, int dstDirFd, const QString &dstName, const QString &displayPath,
               long long expectedOwner)
{
    CopyContext ctx;
    bool created = false;
    const QByteArray target = encode(dstName);
    Error e = copyItem(srcDirFd, encode(name), dstDirFd, target, displayPath, expectedOwner, &ctx, &created);
    if (e && created)
        removeItem(dstDirFd, target, displayPath); // what this copy made, and only that
    return e;
}

Error chownTree(int dirFd, const QString &name, uid_t uid, gid_t gid, uid_t client, const QString &displayPath)
{
    return chownItem(dirFd, encode(name), uid, gid, client, displayPath);
}

Error unlockTree(int dirFd, const QString &name, uid_t client, const QString &displayPath)
{
    return unlockItem(dirFd, encode(name), client, displayPath);
}

} // namespace FdWalk
