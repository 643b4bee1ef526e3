// The copy walk: a tree is copied folder by folder in a loop, files keep their
// holes, and the target volume keeps a margin free.

#include "FdWalk.h"

#include "FdWalkDetail.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace FdWalk {

using namespace Detail;

namespace {

// One buffer per copy, on the heap: only for file systems that cannot copy
// ranges themselves.
constexpr size_t kBufferSize = size_t(1) << 20;
// Free space is read again after this many bytes, in case others fill the volume too.
constexpr quint64 kRecheckBytes = quint64(64) << 20;

bool rangeCopyUnsupported(int e)
{
    return e == EXDEV || e == EINVAL || e == ENOSYS || e == EOPNOTSUPP || e == ENOTSUP || e == EBADF
        || e == EPERM;
}

// Owner before mode: changing the owner clears set-id bits.
Error copyAttributes(int fd, const struct stat &st, const QString &display)
{
    timespec times[2];
    timesOf(st, times);
    if (::fchown(fd, st.st_uid, st.st_gid) != 0 || ::fchmod(fd, st.st_mode & 07777) != 0
        || ::futimens(fd, times) != 0)
        return failErrno(display);
    return {};
}

class Copier
{
public:
    Copier(const CopyOptions &options, const QString &display) : m_options(options), m_display(display) {}

    Error copy(int srcBase, const QByteArray &top, int dstBase, const QByteArray &dstTop, bool *created);

private:
    Error enterSource(DirStack &src, const QByteArray &name, const struct stat &expected, bool isTop);
    Error makeFolder(DirStack &dst, const QByteArray &name);
    Error copyItem(int srcDir, const QByteArray &name, const struct stat &st, int dstDir, const QByteArray &dstName,
                   const QString &display, bool isTop, bool *created);
    Error copyFile(int srcDir, const QByteArray &name, const struct stat &st, int dstDir, const QByteArray &dstName,
                   const QString &display, bool isTop, bool *created);
    Error copyLink(int srcDir, const QByteArray &name, const struct stat &st, int dstDir, const QByteArray &dstName,
                   const QString &display, bool *created);
    Error copyData(int in, int out, const struct stat &st, const QString &display, quint64 *written);
    Error copyRange(int in, int out, off_t offset, off_t length, const QString &display, quint64 *written);
    Error reserve(int dstDir, quint64 need, const QString &display);
    Error checkTop(const struct stat &st, const QString &display) const;

    const CopyOptions &m_options;
    const QString &m_display;
    bool m_haveTop = false;
    struct stat m_top {};
    bool m_rangeCopy = true;
    std::vector<char> m_buffer;
    bool m_haveBudget = false;
    quint64 m_budget = 0;
    quint64 m_sinceCheck = 0;
};

Error Copier::copy(int srcBase, const QByteArray &top, int dstBase, const QByteArray &dstTop, bool *created)
{
    struct stat st;
    if (::fstatat(srcBase, top.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Error{} : failErrno(m_display);
    if (Error e = checkTop(st, m_display))
        return e;
    if (!S_ISDIR(st.st_mode))
        return copyItem(srcBase, top, st, dstBase, dstTop, m_display, true, created);

    DirStack src(srcBase, m_display);
    DirStack dst(dstBase, m_display);
    if (Error e = enterSource(src, top, st, true))
        return e;
    if (Error e = makeFolder(dst, dstTop))
        return e;
    *created = true;
    m_top = dst.status();
    m_haveTop = true;

    while (src.depth() > 0) {
        QByteArray name;
        if (!src.nextName(&name)) {
            // Mode last: a read-only source folder must still be fillable.
            if (Error e = copyAttributes(dst.fd(), src.status(), dst.display()))
                return e;
            if (Error e = src.leave())
                return e;
            if (Error e = dst.leave())
                return e;
            continue;
        }
        const QString display = src.display(name);
        if (::fstatat(src.fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                continue;
            return failErrno(display);
        }
        // Never copy the new copy into itself when the target lies inside the source.
        if (same(st, m_top))
            continue;
        if (S_ISDIR(st.st_mode)) {
            if (Error e = enterSource(src, name, st, false))
                return e;
            if (Error e = makeFolder(dst, name))
                return e;
            continue;
        }
        bool made = false;
        if (Error e = copyItem(src.fd(), name, st, dst.fd(), name, display, false, &made))
            return e;
    }
    return {};
}

Error Copier::checkTop(const struct stat &st, const QString &display) const
{
    if (m_options.expectedOwner >= 0 && (st.st_uid != uid_t(m_options.expectedOwner) || S_ISLNK(st.st_mode)))
        return changed(display);
    return {};
}

Error Copier::enterSource(DirStack &src, const QByteArray &name, const struct stat &expected, bool isTop)
{
    const QString display = src.display(name);
    Fd dir;
    if (Error e = openSameDirectory(src.fd(), name, expected, &dir, display))
        return e;
    struct stat now;
    if (::fstat(dir.get(), &now) != 0)
        return failErrno(display);
    if (isTop) {
        if (Error e = checkTop(now, display))
            return e;
    }
    if (m_options.reader && !m_options.reader->mayRead(now))
        return unreadable(display);
    return src.enterOpened(name, std::move(dir), now, true);
}

Error Copier::makeFolder(DirStack &dst, const QByteArray &name)
{
    const QString display = dst.display(name);
    if (::mkdirat(dst.fd(), name.constData(), 0700) != 0)
        return failErrno(display);
    Fd dir(retryOpenat(dst.fd(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.valid())
        return failErrno(display);
    struct stat st;
    if (::fstat(dir.get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return changed(display);
    return dst.enterOpened(name, std::move(dir), st, false);
}

Error Copier::copyItem(int srcDir, const QByteArray &name, const struct stat &st, int dstDir,
                       const QByteArray &dstName, const QString &display, bool isTop, bool *created)
{
    if (S_ISREG(st.st_mode))
        return copyFile(srcDir, name, st, dstDir, dstName, display, isTop, created);
    if (S_ISLNK(st.st_mode))
        return copyLink(srcDir, name, st, dstDir, dstName, display, created);
    // Devices, sockets and pipes have no place in what the app copies.
    return {};
}

Error Copier::copyFile(int srcDir, const QByteArray &name, const struct stat &st, int dstDir,
                       const QByteArray &dstName, const QString &display, bool isTop, bool *created)
{
    // Non-blocking: a pipe swapped in meanwhile must not stall the copy.
    Fd in(retryOpenat(srcDir, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!in.valid())
        return errno == ENOENT ? Error{} : (errno == ELOOP ? changed(display) : failErrno(display));
    struct stat now;
    if (::fstat(in.get(), &now) != 0)
        return failErrno(display);
    if (!S_ISREG(now.st_mode) || !same(now, st))
        return changed(display);
    if (isTop) {
        if (Error e = checkTop(now, display))
            return e;
    }
    if (m_options.reader && !m_options.reader->mayRead(now))
        return unreadable(display);
    const quint64 need = quint64(qMax<blkcnt_t>(now.st_blocks, 0)) * 512;
    if (Error e = reserve(dstDir, need, display))
        return e;

    Fd out(retryOpenat(dstDir, dstName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.valid())
        return failErrno(display);
    *created = true;
    quint64 written = 0;
    if (Error e = copyData(in.get(), out.get(), now, display, &written))
        return e;
    if (written > need) {
        const quint64 more = written - need;
        m_budget -= qMin(m_budget, more);
        m_sinceCheck += more;
    }
    return copyAttributes(out.get(), now, display);
}

Error Copier::copyLink(int srcDir, const QByteArray &name, const struct stat &st, int dstDir,
                       const QByteArray &dstName, const QString &display, bool *created)
{
    QByteArray target(qMax<qsizetype>(st.st_size, 0) + 1, '\0');
    ssize_t n;
    for (;;) {
        n = ::readlinkat(srcDir, name.constData(), target.data(), size_t(target.size()));
        if (n < 0)
            return errno == EINVAL ? changed(display) : failErrno(display);
        if (n < target.size())
            break;
        target.resize(target.size() * 2);
    }
    target.truncate(n);
    if (::symlinkat(target.constData(), dstDir, dstName.constData()) != 0)
        return failErrno(display);
    *created = true;
    // The new link is changed through a descriptor of its own: in a folder
    // the user can write, its name might meanwhile stand for another file.
    Fd link(openItem(dstDir, dstName));
    struct stat linkSt;
    if (!link.valid() || ::fstat(link.get(), &linkSt) != 0)
        return failErrno(display);
    if (!S_ISLNK(linkSt.st_mode) || linkSt.st_uid != ::geteuid())
        return changed(display);
    timespec times[2];
    timesOf(st, times);
    if (changeOwner(link.get(), st.st_uid, st.st_gid) != 0
        || ::utimensat(dstDir, dstName.constData(), times, AT_SYMLINK_NOFOLLOW) != 0)
        return failErrno(display);
    return {};
}

// Only the data of a sparse file is copied; its holes stay holes, so a file
// that costs its owner little costs the target no more.
Error Copier::copyData(int in, int out, const struct stat &st, const QString &display, quint64 *written)
{
    const off_t size = st.st_size;
    if (quint64(qMax<blkcnt_t>(st.st_blocks, 0)) * 512 >= quint64(size))
        return copyRange(in, out, 0, size, display, written);
    off_t pos = 0;
    while (pos < size) {
        const off_t data = ::lseek(in, pos, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO)
                break; // only a hole is left
            if (errno != EINVAL && errno != ENOTSUP && errno != EOPNOTSUPP)
                return failErrno(display);
            // No hole finding here: zero blocks of a file are still data to the reader.
            if (Error e = copyRange(in, out, pos, size - pos, display, written))
                return e;
            break;
        }
        if (data >= size)
            break;
        const off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0)
            return failErrno(display);
        const off_t end = std::min(hole, size);
        if (Error e = copyRange(in, out, data, end - data, display, written))
            return e;
        pos = end;
    }
    if (::ftruncate(out, size) != 0)
        return failErrno(display);
    return {};
}

Error Copier::copyRange(int in, int out, off_t offset, off_t length, const QString &display, quint64 *written)
{
    while (length > 0) {
#ifdef __linux__
        if (m_rangeCopy) {
            loff_t inOffset = offset;
            loff_t outOffset = offset;
            const size_t chunk = size_t(std::min<off_t>(length, off_t(1) << 30));
            const ssize_t n = ::copy_file_range(in, &inOffset, out, &outOffset, chunk, 0);
            if (n > 0) {
                offset += n;
                length -= n;
                *written += quint64(n);
                continue;
            }
            if (n == 0)
                return {}; // the source is shorter than it was
            if (errno == EINTR)
                continue;
            if (!rangeCopyUnsupported(errno))
                return failErrno(display);
            m_rangeCopy = false;
        }
#endif
        if (m_buffer.empty())
            m_buffer.resize(kBufferSize);
        const ssize_t n = ::pread(in, m_buffer.data(), size_t(std::min<off_t>(length, off_t(m_buffer.size()))), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failErrno(display);
        if (n == 0)
            return {};
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::pwrite(out, m_buffer.data() + done, size_t(n - done), offset + done);
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                return failErrno(display);
            done += w;
        }
        offset += n;
        length -= n;
        *written += quint64(n);
    }
    return {};
}

Error Copier::reserve(int dstDir, quint64 need, const QString &display)
{
    if (m_options.keepFreeBytes == 0)
        return {};
    if (!m_haveBudget || need > m_budget || m_sinceCheck >= kRecheckBytes) {
        struct statvfs volume;
        if (::fstatvfs(dstDir, &volume) != 0)
            return failErrno(display);
        // What ordinary users may still use: root's reserve is not ours to fill.
        const quint64 available = quint64(volume.f_bavail) * quint64(volume.f_frsize);
        m_budget = available > m_options.keepFreeBytes ? available - m_options.keepFreeBytes : 0;
        m_sinceCheck = 0;
        m_haveBudget = true;
        if (need > m_budget)
            return refused(ENOSPC, display,
                           QCoreApplication::translate("FdWalk", "Zu wenig freier Speicher auf dem Ziellaufwerk"));
    }
    m_budget -= need;
    m_sinceCheck += need;
    return {};
}

} // namespace

Error copyTree(int srcDirFd, const QString &name, int dstDirFd, const QString &dstName, const QString &displayPath,
               const CopyOptions &options)
{
    Copier copier(options, displayPath);
    bool created = false;
    Error e = copier.copy(srcDirFd, encode(name), dstDirFd, encode(dstName), &created);
    if (e && created)
        removeTree(dstDirFd, dstName, displayPath); // what this copy made, and only that
    return e;
}

Error checkReadable(int dirFd, const QString &name, const Reader &reader, const QString &displayPath)
{
    const auto folder = [&](int fd, const QString &display) -> Error {
        struct stat st;
        if (::fstat(fd, &st) != 0)
            return failErrno(display);
        return reader.mayRead(st) ? Error{} : unreadable(display);
    };
    const auto item = [&](int, const QByteArray &, const struct stat &st, const QString &display) -> Error {
        return !S_ISREG(st.st_mode) || reader.mayRead(st) ? Error{} : unreadable(display);
    };
    return walkTree(dirFd, encode(name), displayPath, folder, item);
}

Error copyTree(int srcDirFd, const QString &name, int dstDirFd, const QString &dstName, const QString &displayPath,
               long long expectedOwner)
{
    CopyOptions options;
    options.expectedOwner = expectedOwner;
    return copyTree(srcDirFd, name, dstDirFd, dstName, displayPath, options);
}

} // namespace FdWalk
