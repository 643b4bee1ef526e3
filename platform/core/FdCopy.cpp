// The copy walk: a tree is copied folder by folder in a loop; every item is
// judged on its opened descriptor before it is read.

#include "FdWalk.h"

#include "FdWalkDetail.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace FdWalk {

using namespace Detail;

namespace {

// Owner before mode: changing the owner clears set-id bits. Only root can
// give an item to another owner: anyone else keeps the copy as their own (as
// ditto and cp -p do), and then without set-id bits.
Error copyAttributes(int fd, const struct stat &st, const QString &display)
{
    timespec times[2];
    timesOf(st, times);
    mode_t mode = st.st_mode & 07777;
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
        if (errno != EPERM || ::geteuid() == 0)
            return failErrno(display);
        mode &= ~mode_t(S_ISUID | S_ISGID);
    }
    if (::fchmod(fd, mode) != 0 || ::futimens(fd, times) != 0)
        return failErrno(display);
    return {};
}

class Copier
{
public:
    Copier(const CopyOptions &options, const QString &display)
        : m_options(options), m_display(display), m_data(options.keepFreeBytes)
    {
    }

    Error copy(int srcBase, const QByteArray &top, int dstBase, const QByteArray &dstTop, bool *created);

private:
    Error enterSource(DirStack &src, const QByteArray &name, const struct stat *expected, bool isTop, bool *skip);
    Error makeFolder(DirStack &dst, const QByteArray &name, const DirStack &src);
    Error copyItem(const Item &item, int dstDir, const QByteArray &dstName, bool isTop, bool *created);
    Error copyFile(const Item &item, int dstDir, const QByteArray &dstName, bool isTop, bool *created);
    Error copyLink(const Item &item, int dstDir, const QByteArray &dstName, bool *created);
    Error checkTop(const struct stat &st, const QString &display) const;

    const CopyOptions &m_options;
    const QString &m_display;
    DataCopier m_data;
    bool m_haveTop = false;
    struct stat m_top {};
    dev_t m_device = 0; // of the source's top
};

Error Copier::copy(int srcBase, const QByteArray &top, int dstBase, const QByteArray &dstTop, bool *created)
{
    DirStack src(srcBase, m_display);
    DirStack dst(dstBase, m_display);
    struct stat st;
    if (::fstatat(srcBase, top.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Error{} : failErrno(m_display);
    if (Error e = checkTop(st, m_display))
        return e;
    if (!S_ISDIR(st.st_mode))
        return copyItem(Item{srcBase, top, static_cast<unsigned char>(IFTODT(st.st_mode)), src}, dstBase, dstTop, true, created);

    bool skip = false;
    if (Error e = enterSource(src, top, &st, true, &skip); e || skip)
        return e;
    if (Error e = makeFolder(dst, dstTop, src))
        return e;
    *created = true;
    m_top = dst.status();
    m_haveTop = true;

    Entry entry;
    while (src.depth() > 0) {
        if (!src.next(&entry)) {
            // Mode last: a read-only source folder must still be fillable.
            if (Error e = copyAttributes(dst.fd(), src.status(), src.display()))
                return e;
            if (Error e = src.leave())
                return e;
            if (Error e = dst.leave())
                return e;
            continue;
        }
        Error error;
        const unsigned char type = kindOf(src, entry, &error);
        if (error)
            return error;
        if (type == DT_DIR) {
            if (Error e = enterSource(src, entry.name, nullptr, false, &skip))
                return e;
            if (skip)
                continue;
            if (Error e = makeFolder(dst, entry.name, src))
                return e;
        } else if (type != DT_UNKNOWN) {
            bool made = false;
            if (Error e = copyItem(Item{src.fd(), entry.name, type, src}, dst.fd(), entry.name, false, &made))
                return e;
        }
    }
    return {};
}

Error Copier::checkTop(const struct stat &st, const QString &display) const
{
    if (m_options.expectedOwner >= 0 && (st.st_uid != uid_t(m_options.expectedOwner) || S_ISLNK(st.st_mode)))
        return changed(display);
    return {};
}

// *skip: gone, or the new copy itself when the target lies inside the source.
Error Copier::enterSource(DirStack &src, const QByteArray &name, const struct stat *expected, bool isTop, bool *skip)
{
    Fd dir;
    struct stat now;
    if (Error e = src.open(name, &dir, &now, skip, expected); e || *skip)
        return e;
    if (m_haveTop && same(now, m_top)) {
        *skip = true;
        return {};
    }
    if (isTop) {
        if (Error e = checkTop(now, src.display(name)))
            return e;
        if (m_options.oneVolume) {
            if (Error e = keptTop(src.fd(), name, now, src.display(name)))
                return e;
        }
        m_device = now.st_dev;
    } else if (m_options.oneVolume && onOtherVolume(dir.get(), now, m_device, src.fd())) {
        *skip = true;
        return {};
    }
    if (m_options.reader && !m_options.reader->mayRead(now))
        return unreadable(src.display(name));
    return src.enter(name, std::move(dir), now, true);
}

// Messages name the source folder that was entered just before.
Error Copier::makeFolder(DirStack &dst, const QByteArray &name, const DirStack &src)
{
    if (::mkdirat(dst.fd(), name.constData(), 0700) != 0)
        return failErrno(src.display());
    Fd dir(retryOpenat(dst.fd(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.valid())
        return failErrno(src.display());
    struct stat st;
    if (::fstat(dir.get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return changed(src.display());
    return dst.enter(name, std::move(dir), st, false);
}

Error Copier::copyItem(const Item &item, int dstDir, const QByteArray &dstName, bool isTop, bool *created)
{
    if (item.type == DT_REG)
        return copyFile(item, dstDir, dstName, isTop, created);
    if (item.type == DT_LNK)
        return copyLink(item, dstDir, dstName, created);
    // Devices, sockets and pipes have no place in what the app copies.
    return {};
}

Error Copier::copyFile(const Item &item, int dstDir, const QByteArray &dstName, bool isTop, bool *created)
{
    // Non-blocking: a pipe swapped in meanwhile must not stall the copy.
    Fd in(retryOpenat(item.dirFd, item.name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!in.valid())
        return errno == ENOENT ? Error{} : (errno == ELOOP ? changed(item.display()) : failErrno(item.display()));
    struct stat now;
    if (::fstat(in.get(), &now) != 0)
        return failErrno(item.display());
    if (!S_ISREG(now.st_mode))
        return changed(item.display());
    if (isTop) {
        if (Error e = checkTop(now, item.display()))
            return e;
    }
    if (m_options.reader && !m_options.reader->mayRead(now))
        return unreadable(item.display());
    if (Error e = m_data.reserve(dstDir, now, item))
        return e;

    Fd out(retryOpenat(dstDir, dstName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.valid())
        return failErrno(item.display());
    *created = true;
    if (Error e = m_data.copy(in.get(), out.get(), now, item))
        return e;
    return copyAttributes(out.get(), now, item.display());
}

Error Copier::copyLink(const Item &item, int dstDir, const QByteArray &dstName, bool *created)
{
    struct stat st;
    if (::fstatat(item.dirFd, item.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Error{} : failErrno(item.display());
    QByteArray target(qMax<qsizetype>(st.st_size, 0) + 1, '\0');
    ssize_t n;
    for (;;) {
        n = ::readlinkat(item.dirFd, item.name.constData(), target.data(), size_t(target.size()));
        if (n < 0)
            return errno == EINVAL ? changed(item.display()) : failErrno(item.display());
        if (n < target.size())
            break;
        target.resize(target.size() * 2);
    }
    target.truncate(n);
    if (::symlinkat(target.constData(), dstDir, dstName.constData()) != 0)
        return failErrno(item.display());
    *created = true;
    // The new link is changed through a descriptor of its own: in a folder
    // the user can write, its name might meanwhile stand for another file.
    Fd link(openItem(dstDir, dstName));
    struct stat linkSt;
    if (!link.valid() || ::fstat(link.get(), &linkSt) != 0)
        return failErrno(item.display());
    if (!S_ISLNK(linkSt.st_mode) || linkSt.st_uid != ::geteuid())
        return changed(item.display());
    timespec times[2];
    timesOf(st, times);
    if (changeOwner(link.get(), st.st_uid, st.st_gid) != 0
        || ::utimensat(dstDir, dstName.constData(), times, AT_SYMLINK_NOFOLLOW) != 0)
        return failErrno(item.display());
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

Error copyTree(int srcDirFd, const QString &name, int dstDirFd, const QString &dstName, const QString &displayPath,
               long long expectedOwner)
{
    CopyOptions options;
    options.expectedOwner = expectedOwner;
    return copyTree(srcDirFd, name, dstDirFd, dstName, displayPath, options);
}

Error checkReadable(int dirFd, const QString &name, const Reader &reader, const QString &displayPath)
{
    const auto folder = [&](const DirStack &stack) -> Error {
        return reader.mayRead(stack.status()) ? Error{} : unreadable(stack.display());
    };
    const auto item = [&](const Item &item) -> Error {
        if (item.type != DT_REG)
            return {};
        struct stat st;
        if (::fstatat(item.dirFd, item.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT ? Error{} : failErrno(item.display());
        return !S_ISREG(st.st_mode) || reader.mayRead(st) ? Error{} : unreadable(item.display());
    };
    return walkTree(dirFd, encode(name), displayPath, folder, item, nothing);
}

} // namespace FdWalk
