#include "PrivilegedOperations.h"

#include "FdWalk.h"
#include "ToolRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "ToolTable.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using FdWalk::Fd;

namespace PrivilegedOperations {

namespace {

QString fileInTheWay() { return QCoreApplication::translate("PrivilegedOperations", "Dort liegt eine Datei"); }
QString targetExists() { return QCoreApplication::translate("PrivilegedOperations", "Ziel existiert bereits"); }
QString sourceMissing() { return QCoreApplication::translate("PrivilegedOperations", "Quelle fehlt"); }
QString notEmpty() { return QCoreApplication::translate("PrivilegedOperations", "Ordner ist nicht leer"); }

QString systemText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }
QString systemText(int code, const QString &path) { return path + QStringLiteral(": ") + systemText(code); }

QString changedMeanwhile(const QString &path)
{
    return QCoreApplication::translate("FdWalk", "%1: wurde während der Arbeit verändert").arg(path);
}

// The folder that holds a checked path, open, and the name in it.
struct Target
{
    Fd parent;
    QString name;
    QString path;      // as the client gave it, for messages
    FdWalk::Error openError;
};

// Opens the parent of `path` along its resolved form without following any
// link: a folder swapped for a link after the check ends the walk.
std::optional<QString> openTarget(const QString &path, bool create, Target *target)
{
    target->path = path;
    const QString resolved = HelperPolicy::resolvedPath(path);
    const int slash = resolved.lastIndexOf(QLatin1Char('/'));
    if (resolved.isEmpty() || slash < 0 || slash == resolved.size() - 1)
        return QCoreApplication::translate("HelperPolicy", "Ungültiger Pfad");
    target->name = resolved.mid(slash + 1);
    target->parent = FdWalk::openDirectory(slash == 0 ? QStringLiteral("/") : resolved.left(slash), create,
                                           &target->openError);
    if (!target->parent.valid())
        return target->openError.text();
    return std::nullopt;
}

// Judges the place once more by where the open folder really is, right
// before the change.
std::optional<QString> recheck(const HelperPolicy &policy, const Target &target)
{
    const QString where = FdWalk::pathOf(target.parent.get());
    if (where.isEmpty())
        return changedMeanwhile(target.path);
    const QString now = where == QLatin1String("/") ? QLatin1Char('/') + target.name
                                                   : where + QLatin1Char('/') + target.name;
    return policy.writeViolation(now);
}

bool parentMissing(const Target &t)
{
    const int e = t.openError.code;
    return e == ENOENT || e == ENOTDIR;
}

std::optional<QString> tool(const HelperPolicy &policy, const char *macTool, const QStringList &args)
{
    return ToolRunner::run(policy.systemRoot(), QString::fromLatin1(macTool), args);
}

// Like tool(), for jobs whose outcome does not matter (the service was not
// loaded, the receipt is already gone); a tool that cannot start still fails.
std::optional<QString> toolIgnoringStatus(const HelperPolicy &policy, const char *macTool, const QStringList &args)
{
    const QString mac = QString::fromLatin1(macTool);
    const QString executable = ToolTable::resolveIn(policy.systemRoot(), mac);
    const std::optional<QString> result =
        ToolRunner::runExecutable(executable, mac.section(QLatin1Char('/'), -1), args);
    if (executable.isEmpty())
        return result;
    return std::nullopt;
}

std::optional<QString> makeDirectory(const PrivilegedOp &op, const HelperPolicy &policy)
{
    Target t;
    if (openTarget(op.path(), false, &t)) {
        if (!parentMissing(t))
            return t.openError.text();
        if (auto failure = openTarget(op.path(), true, &t))
            return failure;
    } else {
        struct stat st;
        if (FdWalk::statAt(t.parent.get(), t.name, &st, true))
            return S_ISDIR(st.st_mode) ? std::nullopt : std::optional(fileInTheWay());
    }
    if (auto r = recheck(policy, t))
        return r;

    const QByteArray name = FdWalk::encode(t.name);
    if (::mkdirat(t.parent.get(), name.constData(), 0755) != 0) {
        const int e = errno;
        struct stat st;
        if (e == EEXIST && FdWalk::statAt(t.parent.get(), t.name, &st, true))
            return S_ISDIR(st.st_mode) ? std::nullopt : std::optional(fileInTheWay());
        return systemText(e, op.path());
    }
    if (!op.owner() && !op.permissions())
        return std::nullopt;

    Fd dir(::openat(t.parent.get(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.valid())
        return systemText(errno, op.path());
    struct stat st;
    if (::fstat(dir.get(), &st) != 0 || st.st_uid != ::geteuid())
        return changedMeanwhile(op.path());
    if (op.owner() && ::fchown(dir.get(), uid_t(*op.owner()), gid_t(-1)) != 0)
        return systemText(errno, op.path());
    if (op.permissions() && ::fchmod(dir.get(), mode_t(*op.permissions()) & 07777) != 0)
        return systemText(errno, op.path());
    return std::nullopt;
}

std::optional<QString> copy(const PrivilegedOp &op, const HelperPolicy &policy)
{
    Target to;
    bool needParents = false;
    if (openTarget(op.to(), false, &to)) {
        if (!parentMissing(to))
            return to.openError.text();
        needParents = true;
    } else {
        struct stat st;
        if (FdWalk::statAt(to.parent.get(), to.name, &st, true))
            return targetExists();
    }

    // The source is the user's own item; links above it are the user's business.
    const QString from = QDir::cleanPath(op.from());
    const int slash = from.lastIndexOf(QLatin1Char('/'));
    const QString fromName = from.mid(slash + 1);
    Fd fromParent(::open(QFile::encodeName(slash == 0 ? QStringLiteral("/") : from.left(slash)).constData(),
                         O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st;
    if (!fromParent.valid() || fromName.isEmpty() || !FdWalk::statAt(fromParent.get(), fromName, &st))
        return sourceMissing();
    if (st.st_uid != policy.uid())
        return QCoreApplication::translate("HelperPolicy", "Quelle gehört nicht dem Benutzer");
    if (S_ISLNK(st.st_mode))
        return QCoreApplication::translate("HelperPolicy", "Quelle ist eine Verknüpfung");

    if (needParents) {
        if (auto failure = openTarget(op.to(), true, &to))
            return failure;
    }
    if (auto r = recheck(policy, to))
        return r;
    if (FdWalk::Error e = FdWalk::copyTree(fromParent.get(), fromName, to.parent.get(), to.name, op.from(),
                                           policy.uid())) {
        if (e.code == EEXIST)
            return targetExists();
        return e.text();
    }
    return std::nullopt;
}

std::optional<QString> move(const PrivilegedOp &op, const HelperPolicy &policy)
{
    Target from;
    if (openTarget(op.from(), false, &from))
        return parentMissing(from) ? sourceMissing() : from.openError.text();
    struct stat st;
    if (!FdWalk::statAt(from.parent.get(), from.name, &st))
        return sourceMissing();
    Target to;
    if (auto failure = openTarget(op.to(), false, &to))
        return failure;
    if (FdWalk::statAt(to.parent.get(), to.name, &st))
        return targetExists();
    if (auto r = recheck(policy, from))
        return r;
    if (auto r = recheck(policy, to))
        return r;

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
    if (rc == 0)
        return std::nullopt;
    const int e = errno;
    if (e == EEXIST)
        return targetExists();
    if (e != EXDEV)
        return systemText(e, op.from());
    // Another volume: copy, then remove the original once the copy is whole.
    if (FdWalk::Error err = FdWalk::copyTree(from.parent.get(), from.name, to.parent.get(), to.name, op.from()))
        return err.code == EEXIST ? targetExists() : err.text();
    if (FdWalk::Error err = FdWalk::removeTree(from.parent.get(), from.name, op.from()))
        return err.text();
    return std::nullopt;
}

std::optional<QString> remove(const PrivilegedOp &op, const HelperPolicy &policy)
{
    Target t;
    if (openTarget(op.path(), false, &t))
        return parentMissing(t) || t.openError.code == ELOOP ? std::nullopt : std::optional(t.openError.text());
    struct stat st;
    if (!FdWalk::statAt(t.parent.get(), t.name, &st))
        return std::nullopt;
    if (auto r = recheck(policy, t))
        return r;
    if (FdWalk::Error e = FdWalk::removeTree(t.parent.get(), t.name, op.path()))
        return e.text();
    return std::nullopt;
}

std::optional<QString> removeIfEmpty(const PrivilegedOp &op, const HelperPolicy &policy)
{
    Target t;
    if (openTarget(op.path(), false, &t))
        return parentMissing(t) || t.openError.code == ELOOP ? std::nullopt : std::optional(t.openError.text());
    const QByteArray name = FdWalk::encode(t.name);
    // Never the folder behind a link: a link is not a folder that can be listed.
    Fd dir(::openat(t.parent.get(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.valid())
        return std::nullopt;
    QStringList entries;
    {
        const int copyFd = ::fcntl(dir.get(), F_DUPFD_CLOEXEC, 0);
        DIR *d = copyFd >= 0 ? ::fdopendir(copyFd) : nullptr;
        if (!d) {
            if (copyFd >= 0)
                ::close(copyFd);
            return std::nullopt;
        }
        while (dirent *entry = ::readdir(d)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                entries << QFile::decodeName(entry->d_name);
        }
        ::closedir(d);
    }
    for (const QString &entry : entries) {
        if (entry != QLatin1String(".DS_Store"))
            return notEmpty();
    }
    if (auto r = recheck(policy, t))
        return r;
    ::unlinkat(dir.get(), ".DS_Store", 0);
    struct stat byName, byFd;
    if (!FdWalk::statAt(t.parent.get(), t.name, &byName) || ::fstat(dir.get(), &byFd) != 0
        || byName.st_dev != byFd.st_dev || byName.st_ino != byFd.st_ino)
        return changedMeanwhile(op.path());
    dir = Fd();
    if (::unlinkat(t.parent.get(), name.constData(), AT_REMOVEDIR) != 0)
        return systemText(errno);
    return std::nullopt;
}

template<typename Walk>
std::optional<QString> walkTree(const PrivilegedOp &op, const HelperPolicy &policy, Walk walk)
{
    Target t;
    if (auto failure = openTarget(op.path(), false, &t))
        return failure;
    struct stat st;
    if (!FdWalk::statAt(t.parent.get(), t.name, &st))
        return systemText(ENOENT, op.path());
    if (auto r = recheck(policy, t))
        return r;
    if (FdWalk::Error e = walk(t))
        return e.text();
    return std::nullopt;
}

// launchctl reads the property list by its path: it gets the path the policy
// resolved just now (no link anywhere on it), never the client's text.
std::optional<QString> bootout(const PrivilegedOp &op, const HelperPolicy &policy)
{
    QString plist;
    if (auto reason = policy.launchPlistViolation(op.plist(), op.domain(), &plist))
        return reason;
    const QString target = op.domain() == QLatin1String("system")
        ? QStringLiteral("system")
        : QStringLiteral("gui/") + QString::number(policy.uid());
    return toolIgnoringStatus(policy, "/bin/launchctl", {QStringLiteral("bootout"), target, plist});
}

} // namespace

QString startupDataVolume(const QString &systemRoot)
{
    const QString mac = QStringLiteral("/System/Volumes/Data");
    const QString root = systemRoot.isEmpty() ? QStringLiteral("/") : QDir::cleanPath(systemRoot);
    const QString physical = root == QLatin1String("/") ? mac : root + mac;
    struct stat st;
    return ::lstat(QFile::encodeName(physical).constData(), &st) == 0 ? mac : QStringLiteral("/");
}

std::optional<QString> perform(const PrivilegedOp &op, const HelperPolicy &policy)
{
    if (auto reason = policy.violation(op))
        return reason;

    using K = PrivilegedOp::Kind;
    switch (op.kind()) {
    case K::makeDirectory:
        return makeDirectory(op, policy);
    case K::copy:
        return copy(op, policy);
    case K::move:
        return move(op, policy);
    case K::remove:
        return remove(op, policy);
    case K::removeIfEmpty:
        return removeIfEmpty(op, policy);
    case K::unlock:
        return walkTree(op, policy, [&](const Target &t) {
            return FdWalk::unlockTree(t.parent.get(), t.name, policy.uid(), op.path());
        });
    case K::setOwner:
        return walkTree(op, policy, [&](const Target &t) {
            return FdWalk::chownTree(t.parent.get(), t.name, op.uid(), op.gid(), policy.uid(), op.path());
        });
    case K::bootout:
        return bootout(op, policy);
    case K::forgetPackage:
        return toolIgnoringStatus(policy, "/usr/sbin/pkgutil", {QStringLiteral("--forget"), op.id()});
    case K::purgeMemory:
        return tool(policy, "/usr/sbin/purge", {});
    case K::deleteLocalSnapshots:
        return tool(policy, "/usr/bin/tmutil", {QStringLiteral("deletelocalsnapshots"), QStringLiteral("/")});
    case K::flushDNS:
        if (auto failure = tool(policy, "/usr/bin/dscacheutil", {QStringLiteral("-flushcache")}))
            return failure;
        return tool(policy, "/usr/bin/killall", {QStringLiteral("-HUP"), QStringLiteral("mDNSResponder")});
    case K::reindexSpotlight:
        return tool(policy, "/usr/bin/mdutil", {QStringLiteral("-E"), QStringLiteral("/")});
    case K::verifyStartupDisk:
        return tool(policy, "/usr/sbin/diskutil",
                    {QStringLiteral("verifyVolume"), startupDataVolume(policy.systemRoot())});
    }
    return std::nullopt;
}

} // namespace PrivilegedOperations
