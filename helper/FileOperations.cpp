#include "FileOperations.h"

#include "CopySource.h"
#include "FdWalk.h"
#include "FileTarget.h"
#include "PathResolver.h"
#include "TreeOwner.h"
#include "VolumeBounds.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using Action = HelperFailure::Action;
using FdWalk::Fd;
using FileTarget::Target;

namespace FileOperations {

namespace {

QString tr(const char *text) { return QCoreApplication::translate("PrivilegedOperations", text); }
QString fileInTheWay() { return tr("Dort liegt eine Datei"); }
QString targetExists() { return tr("Ziel existiert bereits"); }
QString sourceMissing() { return tr("Quelle fehlt"); }
QString notEmpty() { return tr("Ordner ist nicht leer"); }
QString sourceSwapped() { return tr("Quelle wurde ausgetauscht"); }

// The identity of the item itself, read on a descriptor of its own (a final
// link is the link).
std::optional<PrivilegedOp::Identity> identityAt(int dirFd, const QString &name)
{
    struct stat st;
#ifdef O_PATH
    Fd item(::openat(dirFd, FdWalk::encode(name).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!item.valid() || ::fstat(item.get(), &st) != 0)
        return std::nullopt;
#else
    if (::fstatat(dirFd, FdWalk::encode(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
#endif
    return PrivilegedOp::Identity{quint64(st.st_dev), quint64(st.st_ino)};
}

QString failed(Action action, int code, const QString &path) { return HelperFailure::text(action, path, code); }
QString failed(Action action, const FdWalk::Error &e, const QString &path)
{
    return FileTarget::failureText(action, e, path);
}

std::optional<QString> copyFailure(const FdWalk::Error &e, const QString &path)
{
    if (e.code == EEXIST)
        return targetExists();
    return failed(Action::copy, e, path);
}

// The item a walk would start at, judged against its folder: a mount of its
// own (a volume, or a folder or file bound there) is another's and stays.
std::optional<QString> keptTop(const Target &t, const struct stat &st, bool *kept)
{
    const QByteArray name = FdWalk::encode(t.name);
    const VolumeBounds::Verdict verdict = VolumeBounds::judgeTop(t.parent.get(), name.constData(), st);
    if (VolumeBounds::mayEnter(verdict))
        return std::nullopt;
    if (kept)
        *kept = true;
    return VolumeBounds::keptText(verdict, t.path, st.st_mode);
}

// A folder holding a mount stays where it is: a rename takes every mount
// below it along. Asked of the mount table right before the rename, as the
// password way's program asks it, for the folder where it really is now.
std::optional<QString> keptBelow(const Target &t, const struct stat &st, bool *kept)
{
    if (!S_ISDIR(st.st_mode))
        return std::nullopt;
    const QString folder = FdWalk::pathOf(t.parent.get());
    const QString item = folder.isEmpty() ? QString() : FileTarget::childPath(folder, t.name);
    const QStringList mounts = item.isEmpty() ? QStringList{QString()} : VolumeBounds::mountsAtOrBelow(item);
    if (mounts.isEmpty())
        return std::nullopt;
    if (kept)
        *kept = true;
    if (item.isEmpty())
        return VolumeBounds::keptText(VolumeBounds::Verdict::cannotTell, t.path, st.st_mode);
    const QString mount = QDir::cleanPath(mounts.first());
    return VolumeBounds::keptForMountText(t.path, mount == QDir::cleanPath(item) ? t.path : mount);
}

// A walk's failure; one that left a mount where it is counts as kept.
QString walkFailed(Action action, const FdWalk::Error &e, const QString &path, bool *kept)
{
    if (kept && e.otherVolume)
        *kept = true;
    return failed(action, e, path);
}

// Opens the target's folder; when part of it is missing, opens it again
// making the missing folders, each one checked where it is made.
std::optional<QString> openMaking(const QString &path, const HelperPolicy &policy, Target *t)
{
    if (auto failure = FileTarget::open(path, t); !failure || !FileTarget::parentMissing(*t))
        return failure;
    return FileTarget::open(path, t, &policy);
}

// Opens the folder of an item to remove. *gone when there is nothing to
// remove: the item or its folder is missing, or a link on the way was met.
std::optional<QString> openForRemoval(const QString &path, Target *t, struct stat *st, bool *gone)
{
    *gone = false;
    if (auto failure = FileTarget::open(path, t)) {
        *gone = FileTarget::parentMissing(*t) || t->openError.code == ELOOP;
        return *gone ? std::nullopt : failure;
    }
    *gone = !FdWalk::statAt(t->parent.get(), t->name, st);
    return std::nullopt;
}

template<typename Walk>
std::optional<QString> walkTree(Action action, const PrivilegedOp &op, const HelperPolicy &policy, bool *kept, Walk walk)
{
    Target t;
    if (auto failure = FileTarget::open(op.path(), &t))
        return failure;
    struct stat st;
    if (!FdWalk::statAt(t.parent.get(), t.name, &st))
        return failed(action, ENOENT, op.path());
    if (auto r = FileTarget::recheck(policy, t))
        return r;
    if (FdWalk::Error e = walk(t))
        return walkFailed(action, e, op.path(), kept);
    return std::nullopt;
}

} // namespace

quint64 keepFreeBytes(int dirFd)
{
    constexpr quint64 margin = quint64(1) << 30;
    struct statvfs volume;
    if (::fstatvfs(dirFd, &volume) != 0)
        return margin;
    return qMin(margin, quint64(volume.f_blocks) * quint64(volume.f_frsize) / 20);
}

std::optional<QString> pathLimitViolation(const PrivilegedOp &op)
{
    for (const QString *path : {&op.path(), &op.from(), &op.to(), &op.plist()}) {
        if (!PathResolver::withinLimits(*path))
            return QCoreApplication::translate("PrivilegedOperations", "Pfad zu lang");
    }
    return std::nullopt;
}

std::optional<QString> makeDirectory(const PrivilegedOp &op, const HelperPolicy &policy)
{
    Target t;
    struct stat st;
    if (auto failure = openMaking(op.path(), policy, &t))
        return failure;
    if (t.made.empty() && FdWalk::statAt(t.parent.get(), t.name, &st, true))
        return S_ISDIR(st.st_mode) ? std::nullopt : std::optional(fileInTheWay());
    if (auto r = FileTarget::recheck(policy, t))
        return r;

    const QByteArray name = FdWalk::encode(t.name);
    if (::mkdirat(t.parent.get(), name.constData(), 0755) != 0) {
        const int e = errno;
        if (e == EEXIST && FdWalk::statAt(t.parent.get(), t.name, &st, true))
            return S_ISDIR(st.st_mode) ? std::nullopt : std::optional(fileInTheWay());
        return failed(Action::create, e, op.path());
    }
    if (!op.owner() && !op.permissions())
        return std::nullopt;

    Fd dir(::openat(t.parent.get(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.valid())
        return failed(Action::create, errno, op.path());
    if (::fstat(dir.get(), &st) != 0 || st.st_uid != ::geteuid())
        return FdWalk::changedText(op.path());
    if (op.owner() && ::fchown(dir.get(), uid_t(*op.owner()), gid_t(-1)) != 0)
        return failed(Action::create, errno, op.path());
    if (op.permissions() && ::fchmod(dir.get(), mode_t(*op.permissions()) & 07777) != 0)
        return failed(Action::create, errno, op.path());
    return std::nullopt;
}

std::optional<QString> copy(const PrivilegedOp &op, const HelperPolicy &policy)
{
    Target to;
    struct stat st;
    const std::optional<QString> toFailure = FileTarget::open(op.to(), &to);
    const bool needParents = toFailure && FileTarget::parentMissing(to);
    if (toFailure && !needParents)
        return toFailure;
    if (!needParents && FdWalk::statAt(to.parent.get(), to.name, &st, true))
        return targetExists();

    FdWalk::CopyOptions options;
    options.expectedOwner = policy.uid();
    options.reader = CopySource::readerFor(policy);
    CopySource::Source from;
    if (auto refusal = CopySource::open(op.from(), policy, *options.reader, &from))
        return refusal;
    // Judged before anything is made; the copy judges each item again as it reads it.
    if (FdWalk::Error e = FdWalk::checkReadable(from.parent.get(), from.name, *options.reader, op.from()))
        return failed(Action::copy, e, op.from());

    if (needParents) {
        if (auto failure = FileTarget::open(op.to(), &to, &policy))
            return failure;
    }
    if (auto r = FileTarget::recheck(policy, to))
        return r;
    options.keepFreeBytes = keepFreeBytes(to.parent.get());
    if (FdWalk::Error e = FdWalk::copyTree(from.parent.get(), from.name, to.parent.get(), to.name, op.from(), options)) {
        // A refused copy leaves nothing behind, not even the folders made for it.
        FdWalk::removeMade(&to.made);
        return copyFailure(e, op.from());
    }
    return std::nullopt;
}

std::optional<QString> move(const PrivilegedOp &op, const HelperPolicy &policy, bool *kept)
{
    Target from;
    if (auto failure = FileTarget::open(op.from(), &from))
        return FileTarget::parentMissing(from) ? sourceMissing() : failure;
    struct stat st, source;
    if (!FdWalk::statAt(from.parent.get(), from.name, &source))
        return sourceMissing();
    Target to;
    if (auto failure = FileTarget::open(op.to(), &to))
        return failure;
    if (FdWalk::statAt(to.parent.get(), to.name, &st))
        return targetExists();
    if (auto r = FileTarget::recheck(policy, from))
        return r;
    if (auto r = FileTarget::recheck(policy, to))
        return r;
    if (op.expected() && identityAt(from.parent.get(), from.name) != op.expected())
        return sourceSwapped();
    // A mount is not moved away from where it was mounted.
    if (auto reason = keptTop(from, source, kept))
        return reason;
    if (auto reason = keptBelow(from, source, kept))
        return reason;

    const QByteArray fromName = FdWalk::encode(from.name);
    const QByteArray toName = FdWalk::encode(to.name);
#ifdef RENAME_NOREPLACE
    int rc = ::renameat2(from.parent.get(), fromName.constData(), to.parent.get(), toName.constData(),
                         RENAME_NOREPLACE);
    if (rc != 0 && errno == EINVAL && !FdWalk::statAt(to.parent.get(), to.name, &st))
        rc = ::renameat(from.parent.get(), fromName.constData(), to.parent.get(), toName.constData());
#elif defined(__APPLE__)
    int rc = ::renameatx_np(from.parent.get(), fromName.constData(), to.parent.get(), toName.constData(),
                            RENAME_EXCL);
#else
    int rc = ::renameat(from.parent.get(), fromName.constData(), to.parent.get(), toName.constData());
#endif
    if (rc == 0) {
        // Swapped between the check and the rename: put it back unmoved.
        if (op.expected() && identityAt(to.parent.get(), to.name) != op.expected()) {
#ifdef RENAME_NOREPLACE
            ::renameat2(to.parent.get(), toName.constData(), from.parent.get(), fromName.constData(), RENAME_NOREPLACE);
#else
            ::renameat(to.parent.get(), toName.constData(), from.parent.get(), fromName.constData());
#endif
            return sourceSwapped();
        }
        return std::nullopt;
    }
    const int e = errno;
    if (e == EEXIST)
        return targetExists();
    if (e != EXDEV)
        return failed(Action::move, e, op.from());
    // Another volume: copy, then remove the original once the copy is whole
    // and has its name; a volume mounted inside meanwhile is neither copied
    // nor removed. A copy cut off before (a kill, a logout) leaves only its
    // hidden name, the client's to remove, which this try clears first.
    if (const QStringList left = FdWalk::clearUnfinishedCopies(to.parent.get(), QFileInfo(op.to()).path());
        !left.isEmpty())
        std::fprintf(stderr, "QuorvelHelper: left unfinished copies: %s\n", qUtf8Printable(left.join(QStringLiteral(", "))));
    FdWalk::CopyOptions options;
    options.keepFreeBytes = keepFreeBytes(to.parent.get());
    options.oneVolume = true;
    options.fillingOwner = std::pair(uid_t(policy.uid()), gid_t(policy.gid()));
    if (FdWalk::Error err = FdWalk::copyWhole(from.parent.get(), from.name, to.parent.get(), to.name, op.from(),
                                              options))
        return copyFailure(err, op.from());
    if (FdWalk::Error err = FdWalk::removeTree(from.parent.get(), from.name, op.from()))
        return walkFailed(Action::remove, err, op.from(), kept);
    return std::nullopt;
}

std::optional<QString> remove(const PrivilegedOp &op, const HelperPolicy &policy, bool *kept)
{
    Target t;
    struct stat st;
    bool gone = false;
    if (auto failure = openForRemoval(op.path(), &t, &st, &gone); failure || gone)
        return failure;
    if (auto r = FileTarget::recheck(policy, t))
        return r;
    if (FdWalk::Error e = FdWalk::removeTree(t.parent.get(), t.name, op.path()))
        return walkFailed(Action::remove, e, op.path(), kept);
    return std::nullopt;
}

std::optional<QString> removeIfEmpty(const PrivilegedOp &op, const HelperPolicy &policy, bool *kept)
{
    Target t;
    struct stat st;
    bool gone = false;
    if (auto failure = openForRemoval(op.path(), &t, &st, &gone); failure || gone)
        return failure;
    // A link or a file is no empty folder, and it stays: say so rather than "done".
    if (!S_ISDIR(st.st_mode))
        return notEmpty();
    // An empty mount stays a mount: neither its ".DS_Store" nor the folder goes.
    if (auto reason = keptTop(t, st, kept))
        return reason;
    const QByteArray name = FdWalk::encode(t.name);
    Fd dir(::openat(t.parent.get(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.valid())
        return errno == ENOENT ? std::nullopt : std::optional(FdWalk::changedText(op.path()));
    QList<QByteArray> entries;
    if (FdWalk::Error e = FdWalk::listNames(dir.get(), &entries, op.path()))
        return failed(Action::open, e, op.path());
    for (const QByteArray &entry : entries) {
        if (entry != ".DS_Store")
            return notEmpty();
    }
    if (auto r = FileTarget::recheck(policy, t))
        return r;
    ::unlinkat(dir.get(), ".DS_Store", 0);
    struct stat byName, byFd;
    if (!FdWalk::statAt(t.parent.get(), t.name, &byName) || ::fstat(dir.get(), &byFd) != 0
        || byName.st_dev != byFd.st_dev || byName.st_ino != byFd.st_ino)
        return FdWalk::changedText(op.path());
    dir = Fd();
    if (::unlinkat(t.parent.get(), name.constData(), AT_REMOVEDIR) != 0)
        return failed(Action::remove, errno, op.path());
    return std::nullopt;
}

std::optional<QString> unlock(const PrivilegedOp &op, const HelperPolicy &policy, bool *kept)
{
    return walkTree(Action::unlock, op, policy, kept, [&](const Target &t) {
        return FdWalk::unlockTree(t.parent.get(), t.name, policy.uid(), op.path());
    });
}

std::optional<QString> setOwner(const PrivilegedOp &op, const HelperPolicy &policy, bool *kept)
{
    return walkTree(Action::setOwner, op, policy, kept, [&](const Target &t) {
        return TreeOwner::change(t.parent.get(), t.name, op.uid(), op.gid(), policy.uid(), op.path());
    });
}

} // namespace FileOperations
