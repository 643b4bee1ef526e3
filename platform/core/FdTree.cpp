// The walks that change a tree in place: remove, change owner, unlock.

#include "FdWalk.h"

#include "FdWalkDetail.h"
#include "VolumeBounds.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <vector>

namespace FdWalk {

using namespace Detail;

namespace {

// The item as it is now, opened, when it may be changed for `client`: left
// invalid (and no error) when it is gone or is another name of someone else's
// file, for changing it here would change it there.
Error openChangeable(const Item &item, uid_t client, Fd *out, struct stat *now)
{
    Fd fd(openItem(item.dirFd, item.name));
    if (!fd.valid())
        return errno == ENOENT ? Error{} : (errno == ELOOP ? changed(item.display()) : failErrno(item.display()));
    if (::fstat(fd.get(), now) != 0)
        return failErrno(item.display());
    if (S_ISLNK(now->st_mode) || S_ISDIR(now->st_mode))
        return changed(item.display());
    if (now->st_nlink > 1 && now->st_uid != client)
        return {};
    if (item.onOtherVolume(fd.get(), *now))
        return {};
    *out = std::move(fd);
    return {};
}

} // namespace

Error removeTree(int dirFd, const QString &name, const QString &displayPath)
{
    const QByteArray top = encode(name);
    struct stat st;
    if (::fstatat(dirFd, top.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Error{} : failErrno(displayPath);
    // A target that is a mount of its own (a volume, or a folder or file
    // bound there from elsewhere) stays whole.
    if (Error e = keptTop(dirFd, top, st, displayPath))
        return e;
    if (!S_ISDIR(st.st_mode)) {
        if (::unlinkat(dirFd, top.constData(), 0) != 0 && errno != ENOENT)
            return failErrno(displayPath);
        return {};
    }

    // The file system of the target is the only one the walk works on: what
    // another volume holds inside it stays, and so do the folders above that.
    const dev_t device = st.st_dev;
    DirStack stack(dirFd, displayPath);
    bool gone = false;
    if (Error e = stack.enter(top, true, &gone, &st); e || gone)
        return e;
    QString kept; // the first item kept, for the report, with why and what it is
    VolumeBounds::Verdict keptFor = VolumeBounds::Verdict::otherDevice;
    mode_t keptKind = S_IFDIR;
    std::vector<bool> holdsKept{false}; // one for each folder entered
    const auto keep = [&](const QByteArray &child, VolumeBounds::Verdict verdict, mode_t kind) {
        if (kept.isEmpty()) {
            kept = stack.display(child);
            keptFor = verdict;
            keptKind = kind;
        }
        holdsKept.back() = true;
    };
    Entry entry;
    while (stack.depth() > 0) {
        if (!stack.next(&entry)) {
            // Emptied: remove it from the folder above, unless it holds what stays.
            const QByteArray done = stack.name();
            const bool stays = holdsKept.back();
            holdsKept.pop_back();
            if (Error e = stack.leave())
                return e;
            if (stays) {
                if (!holdsKept.empty())
                    holdsKept.back() = true;
                continue;
            }
            if (::unlinkat(stack.fd(), done.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT)
                return failErrno(stack.display(done));
            continue;
        }
        Error error;
        const unsigned char type = kindOf(stack, entry, &error);
        if (error)
            return error;
        if (type == DT_UNKNOWN)
            continue;
        // A folder where the listing saw something else is entered all the same.
        if (type != DT_DIR && (::unlinkat(stack.fd(), entry.name.constData(), 0) == 0 || errno == ENOENT))
            continue;
        if (type != DT_DIR && errno == EBUSY) {
            // A file mounted over this name: it stays if it is another volume's.
            Fd item(openItem(stack.fd(), entry.name));
            struct stat now;
            if (item.valid() && ::fstat(item.get(), &now) == 0) {
                if (const VolumeBounds::Verdict verdict = verdictOf(item.get(), now, device, stack.fd());
                    !VolumeBounds::mayEnter(verdict)) {
                    keep(entry.name, verdict, now.st_mode);
                    continue;
                }
            }
            errno = EBUSY;
        }
        if (type != DT_DIR && errno != EISDIR)
            return failErrno(stack.display(entry.name));
        Fd dir;
        if (Error e = stack.open(entry.name, &dir, &st, &gone); e || gone) {
            if (e)
                return e;
            continue;
        }
        if (const VolumeBounds::Verdict verdict = verdictOf(dir.get(), st, device, stack.fd());
            !VolumeBounds::mayEnter(verdict)) {
            keep(entry.name, verdict, st.st_mode);
            continue;
        }
        if (Error e = stack.enter(entry.name, std::move(dir), st, true))
            return e;
        holdsKept.push_back(false);
    }
    if (!kept.isEmpty())
        return keptOnOtherVolume(kept, keptFor, keptKind);
    return {};
}

QString otherVolumeInside(int dirFd, const QString &name, const QString &displayPath)
{
    const QByteArray top = encode(name);
    struct stat st;
    if (::fstatat(dirFd, top.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    if (keptTop(dirFd, top, st, displayPath))
        return displayPath;
    if (!S_ISDIR(st.st_mode))
        return {};
    const dev_t device = st.st_dev;
    DirStack stack(dirFd, displayPath);
    bool gone = false;
    if (Error e = stack.enter(top, true, &gone, &st); e || gone)
        return {};
    Entry entry;
    while (stack.depth() > 0) {
        if (!stack.next(&entry)) {
            if (stack.leave())
                return {};
            continue;
        }
        Error error;
        if (kindOf(stack, entry, &error) != DT_DIR)
            continue;
        Fd dir;
        if (Error e = stack.open(entry.name, &dir, &st, &gone); e || gone)
            continue;
        if (onOtherVolume(dir.get(), st, device, stack.fd()))
            return stack.display(entry.name);
        if (stack.enter(entry.name, std::move(dir), st, true))
            return {};
    }
    return {};
}

// Folders change hands last, after all they hold: while the walk works in a
// folder it still has the owner it had, so a folder only root could change
// stays so while its names are handled.
Error chownTree(int dirFd, const QString &name, uid_t uid, gid_t gid, uid_t client, const QString &displayPath)
{
    const auto leave = [&](const DirStack &stack) -> Error {
        if (::fchown(stack.fd(), uid, gid) != 0)
            return failErrno(stack.display());
        return {};
    };
    const auto item = [&](const Item &item) -> Error {
#ifndef O_PATH
        if (item.type != DT_REG)
            return {};
#endif
        if (item.stack.depth() > 0 && namesHeldByRoot(item.stack.status())) {
            // The name cannot be swapped under us: judge it and change it by name.
            struct stat st;
            if (::fstatat(item.dirFd, item.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                return errno == ENOENT ? Error{} : failErrno(item.display());
            if (S_ISLNK(st.st_mode) || S_ISDIR(st.st_mode) || (st.st_nlink > 1 && st.st_uid != client))
                return {};
            if (item.device != 0
                && !VolumeBounds::mayEnter(VolumeBounds::judgeAt(item.dirFd, item.name.constData(), st, item.device)))
                return {};
            if (::fchownat(item.dirFd, item.name.constData(), uid, gid, AT_SYMLINK_NOFOLLOW) != 0)
                return failErrno(item.display());
            return {};
        }
        Fd fd;
        struct stat now;
        if (Error e = openChangeable(item, client, &fd, &now); e || !fd.valid())
            return e;
        if (changeOwner(fd.get(), uid, gid) != 0)
            return failErrno(item.display());
        return {};
    };
    return walkTree(dirFd, encode(name), displayPath, nothing, item, leave);
}

Error unlockTree(int dirFd, const QString &name, uid_t client, const QString &displayPath)
{
    const auto folder = [&](const DirStack &stack) -> Error {
        if (const int e = clearImmutable(stack.fd()))
            return fail(e, stack.display());
        return {};
    };
    const auto item = [&](const Item &item) -> Error {
        // Devices are never opened.
        if (item.type != DT_REG)
            return {};
        Fd fd;
        struct stat now;
        if (Error e = openChangeable(item, client, &fd, &now); e || !fd.valid())
            return e;
        if (!S_ISREG(now.st_mode))
            return changed(item.display());
        Fd file(reopenForRead(fd.get()));
        if (!file.valid())
            return failErrno(item.display());
        struct stat opened;
        if (::fstat(file.get(), &opened) != 0 || !same(opened, now))
            return changed(item.display());
        if (const int e = clearImmutable(file.get()))
            return fail(e, item.display());
        return {};
    };
    return walkTree(dirFd, encode(name), displayPath, folder, item, nothing);
}

} // namespace FdWalk
