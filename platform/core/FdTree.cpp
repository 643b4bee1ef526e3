// The walks that change a tree in place: remove, change owner, unlock.

#include "FdWalk.h"

#include "FdWalkDetail.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace FdWalk {

using namespace Detail;

namespace {

Error removeEntry(int dirFd, const QByteArray &name, int flags, const QString &display)
{
    if (::unlinkat(dirFd, name.constData(), flags) != 0 && errno != ENOENT)
        return failErrno(display);
    return {};
}

// The item `name` as it is now, opened, when it may be changed for `client`:
// invalid (and no error) when it is gone or another name of someone else's file.
Error openChangeable(int dirFd, const QByteArray &name, uid_t client, const QString &display, Fd *out,
                     struct stat *now)
{
    Fd item(openItem(dirFd, name));
    if (!item.valid())
        return errno == ENOENT ? Error{} : (errno == ELOOP ? changed(display) : failErrno(display));
    if (::fstat(item.get(), now) != 0)
        return failErrno(display);
    if (S_ISLNK(now->st_mode) || S_ISDIR(now->st_mode))
        return changed(display);
    // Another name of someone else's file: changing it here would change it there.
    if (now->st_nlink > 1 && now->st_uid != client)
        return {};
    *out = std::move(item);
    return {};
}

} // namespace

Error removeTree(int dirFd, const QString &name, const QString &displayPath)
{
    const QByteArray top = encode(name);
    struct stat st;
    if (::fstatat(dirFd, top.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Error{} : failErrno(displayPath);
    if (!S_ISDIR(st.st_mode))
        return removeEntry(dirFd, top, 0, displayPath);

    DirStack stack(dirFd, displayPath);
    if (Error e = stack.enter(top, st, true))
        return e;
    while (stack.depth() > 0) {
        QByteArray entry;
        if (!stack.nextName(&entry)) {
            // Emptied: remove it from the folder above.
            const QByteArray done = stack.name();
            const QString display = stack.display();
            if (Error e = stack.leave())
                return e;
            if (Error e = removeEntry(stack.fd(), done, AT_REMOVEDIR, display))
                return e;
            continue;
        }
        if (::fstatat(stack.fd(), entry.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                continue;
            return failErrno(stack.display(entry));
        }
        if (S_ISDIR(st.st_mode)) {
            if (Error e = stack.enter(entry, st, true))
                return e;
        } else if (Error e = removeEntry(stack.fd(), entry, 0, stack.display(entry))) {
            return e;
        }
    }
    return {};
}

Error chownTree(int dirFd, const QString &name, uid_t uid, gid_t gid, uid_t client, const QString &displayPath)
{
    const auto folder = [&](int fd, const QString &display) -> Error {
        if (::fchown(fd, uid, gid) != 0)
            return failErrno(display);
        return {};
    };
    const auto item = [&](int parent, const QByteArray &entry, const struct stat &st, const QString &display) -> Error {
#ifndef O_PATH
        if (!S_ISREG(st.st_mode))
            return {};
#else
        Q_UNUSED(st);
#endif
        Fd fd;
        struct stat now;
        if (Error e = openChangeable(parent, entry, client, display, &fd, &now); e || !fd.valid())
            return e;
        if (changeOwner(fd.get(), uid, gid) != 0)
            return failErrno(display);
        return {};
    };
    return walkTree(dirFd, encode(name), displayPath, folder, item);
}

Error unlockTree(int dirFd, const QString &name, uid_t client, const QString &displayPath)
{
    const auto folder = [&](int fd, const QString &display) -> Error {
        if (const int e = clearImmutable(fd))
            return fail(e, display);
        return {};
    };
    const auto item = [&](int parent, const QByteArray &entry, const struct stat &st, const QString &display) -> Error {
        // Devices are never opened.
        if (!S_ISREG(st.st_mode))
            return {};
        Fd fd;
        struct stat now;
        if (Error e = openChangeable(parent, entry, client, display, &fd, &now); e || !fd.valid())
            return e;
        if (!S_ISREG(now.st_mode))
            return changed(display);
        Fd file(reopenForRead(fd.get()));
        if (!file.valid())
            return failErrno(display);
        struct stat opened;
        if (::fstat(file.get(), &opened) != 0 || !same(opened, now))
            return changed(display);
        if (const int e = clearImmutable(file.get()))
            return fail(e, display);
        return {};
    };
    return walkTree(dirFd, encode(name), displayPath, folder, item);
}

} // namespace FdWalk
