/*
 * Supplies the parts that tree walks are built from: error values, descriptor opens, attribute
 * changes, folder listings and the DirStack that tracks the position. Entering a folder lists it
 * into a new level, next() hands out its entries one by one, and leave() drops the level and
 * climbs through "..". An Error with code 0 tests false, so callers chain steps and stop at the
 * first one that tests true. The stack keeps device and inode of each level, and the way back up
 * depends on them.
 */
#include "FdWalkDetail.h"

#include "VolumeBounds.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/fs.h>
#endif

namespace FdWalk::Detail {

Error fail(int code, const QString &path) { return Error{code, path, {}}; }
// Reads errno when it runs, so no call that could change errno belongs between the failure and
// this one.
Error failErrno(const QString &path) { return fail(errno, path); }
// No system error number fits, so the code is -1: non-zero, which makes the Error test true, while
// the message keeps text() from looking the number up.
Error changed(const QString &path) { return refused(-1, path, changedText(path)); }
Error refused(int code, const QString &path, const QString &reason) { return Error{code, path, reason}; }

Error tooDeep(const QString &display)
{
    return refused(ELOOP, display,
                   QCoreApplication::translate("FdWalk", "%1: zu tief verschachtelte Ordner").arg(display));
}

Error unreadable(const QString &display)
{
    return refused(EACCES, display, unreadableText(display));
}

bool same(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

VolumeBounds::Verdict verdictOf(int fd, const struct stat &st, dev_t device, int folderFd)
{
    return VolumeBounds::judgeOpen(fd, st, device, folderFd);
}

bool onOtherVolume(int fd, const struct stat &st, dev_t device, int folderFd)
{
    return !VolumeBounds::mayEnter(verdictOf(fd, st, device, folderFd));
}

Error keptOnOtherVolume(const QString &display, VolumeBounds::Verdict verdict, mode_t kind)
{
    Error e = refused(EXDEV, display, VolumeBounds::keptText(verdict, display, kind));
    e.otherVolume = true;
    e.keptFor = verdict;
    e.keptKind = kind;
    return e;
}

Error keptTop(int dirFd, const QByteArray &top, const struct stat &st, const QString &display)
{
    const VolumeBounds::Verdict verdict = VolumeBounds::judgeTop(dirFd, top.constData(), st);
    // The empty Error tests false, which tells the caller that the walk may start.
    if (VolumeBounds::mayEnter(verdict))
        return {};
    Error e = refused(EXDEV, display, VolumeBounds::keptText(verdict, display, st.st_mode));
    e.otherVolume = true;
    e.keptFor = verdict;
    e.keptKind = st.st_mode;
    return e;
}

int retryOpenat(int dirFd, const char *name, int flags, mode_t mode)
{
    int fd;
    // A signal can interrupt an open before it has done anything, so EINTR is tried again. Any
    // other failure leaves its errno for the caller.
    do {
        fd = ::openat(dirFd, name, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int openItem(int dirFd, const QByteArray &name)
{
#ifdef O_PATH
    // O_PATH gives a handle on the item, even on a link, without opening its content: no read
    // permission is needed and no device or pipe is woken. Such a handle cannot be read from,
    // hence reopenForRead().
    return retryOpenat(dirFd, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
#elif defined(O_SYMLINK)
    // A link opens as itself.
    return retryOpenat(dirFd, name.constData(), O_RDONLY | O_SYMLINK | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
#else
    // O_NONBLOCK keeps a pipe without a writer from blocking the open, and O_NOCTTY keeps a
    // terminal from becoming the controlling one. A link fails here with ELOOP.
    return retryOpenat(dirFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
#endif
}

int reopenForRead(int itemFd)
{
#ifdef O_PATH
    // The entry in /proc leads to the item the descriptor holds, even if its name has been given
    // to something else. It is itself a link, so O_NOFOLLOW would make this open fail.
    const QByteArray proc = "/proc/self/fd/" + QByteArray::number(itemFd);
    return retryOpenat(AT_FDCWD, proc.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
#else
    // Here openItem() already opened for reading, so a duplicate is enough. It shares its file
    // offset with `itemFd`.
    return ::fcntl(itemFd, F_DUPFD_CLOEXEC, 0);
#endif
}

int changeOwner(int itemFd, uid_t uid, gid_t gid)
{
#ifdef O_PATH
    // fchown() refuses an O_PATH descriptor. The empty name with AT_EMPTY_PATH applies the change
    // to the descriptor's own item.
    return ::fchownat(itemFd, "", uid, gid, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW);
#else
    return ::fchown(itemFd, uid, gid);
#endif
}

namespace {

bool flagsUnsupported(int e)
{
    // Compared one by one because EOPNOTSUPP and ENOTSUP are the same number on some systems,
    // which a switch would reject as duplicate cases.
    return e == ENOTTY || e == EOPNOTSUPP || e == ENOTSUP || e == EINVAL || e == ENOSYS;
}

} // namespace

int clearImmutable(int fd)
{
#if defined(__linux__)
    int flags = 0;
    // Needs a descriptor opened for reading; one from O_PATH fails with EBADF, which counts as a
    // real error.
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0)
        return flagsUnsupported(errno) ? 0 : errno;
    if (!(flags & FS_IMMUTABLE_FL))
        return 0;
    // The whole flag word is written back, so the other flags must be carried over from what was
    // just read.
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
    // Access time first, then modification time: the order futimens() and utimensat() expect.
    out[0] = st.st_atimespec;
    out[1] = st.st_mtimespec;
#else
    out[0] = st.st_atim;
    out[1] = st.st_mtim;
#endif
}

Error listEntries(int dirFd, QList<Entry> *entries, const QString &display)
{
    // closedir() also closes the descriptor it was given, so it gets a duplicate and `dirFd` stays
    // open for the caller. Both share one read position, which an earlier listing may have left at
    // the end; the rewind makes each listing complete.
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
    // readdir() returns null both at the end and on failure, and only errno tells them apart. It
    // is cleared again before each further call, since work in the loop may have set it.
    errno = 0;
    while (dirent *entry = ::readdir(dir)) {
        const char *n = entry->d_name;
        if (std::strcmp(n, ".") != 0 && std::strcmp(n, "..") != 0)
            entries->append(Entry{QByteArray(n), entry->d_type});
        errno = 0;
    }
    const int e = errno;
    ::closedir(dir);
    return e ? fail(e, display) : Error{};
}

unsigned char kindOf(const DirStack &stack, const Entry &entry, Error *error)
{
    if (entry.type != DT_UNKNOWN)
        return entry.type;
    struct stat st;
    if (::fstatat(stack.fd(), entry.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            *error = failErrno(stack.display(entry.name));
        return DT_UNKNOWN;
    }
    // Turns the type bits of the mode into a DT_ value: a folder of mode 0040755 gives 0040000
    // shifted right by 12, which is 4, DT_DIR.
    return IFTODT(st.st_mode);
}

DirStack::DirStack(int baseFd, QString topDisplay) : m_base(baseFd), m_topDisplay(std::move(topDisplay)) {}

Error DirStack::open(const QByteArray &name, Fd *dir, struct stat *st, bool *gone, const struct stat *expected) const
{
    *gone = false;
    Fd d(retryOpenat(fd(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!d.valid()) {
        // A vanished folder is no error, so the result tests false and `dir` stays untouched:
        // callers must look at *gone as well.
        if (errno == ENOENT) {
            *gone = true;
            return {};
        }
        // A link or a file where the listing saw a folder.
        return errno == ELOOP || errno == ENOTDIR ? changed(display(name)) : failErrno(display(name));
    }
    if (::fstat(d.get(), st) != 0)
        return failErrno(display(name));
    if (expected && !same(*st, *expected))
        return changed(display(name));
    *dir = std::move(d);
    return {};
}

Error DirStack::enter(const QByteArray &name, bool list, bool *gone, const struct stat *expected)
{
    Fd dir;
    struct stat st;
    if (Error e = open(name, &dir, &st, gone, expected); e || *gone)
        return e;
    return enter(name, std::move(dir), st, list);
}

Error DirStack::enter(const QByteArray &name, Fd dir, const struct stat &st, bool list)
{
    // The top item counts as a level too: with 512 on the stack the next folder is refused.
    if (m_levels.size() >= maxDepth)
        return tooDeep(display(name));
    Level level{name, st, {}, 0};
    // The listing comes before any change to the stack, so a failure leaves the walk in the folder
    // above. Replacing the current descriptor further down closes that folder.
    if (list) {
        if (Error e = listEntries(dir.get(), &level.entries, display(name)))
            return e;
    }
    m_levels.append(std::move(level));
    m_current = std::move(dir);
    return {};
}

Error DirStack::leave()
{
    // The level goes first, so that last() and display() mean the folder above. After a failure
    // below, the levels and the open folder no longer match, and the walk has to end.
    m_levels.removeLast();
    if (m_levels.isEmpty()) {
        m_current = Fd();
        return {};
    }
    // The folder above, found from the one we are in: it must be the folder
    // we came down from, else something moved meanwhile.
    Fd up(retryOpenat(m_current.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st;
    if (!up.valid() || ::fstat(up.get(), &st) != 0)
        return failErrno(display());
    if (!same(st, m_levels.last().st))
        return changed(display());
    m_current = std::move(up);
    return {};
}

bool DirStack::next(Entry *entry)
{
    Level &level = m_levels.last();
    // The used-up list is freed at once, while `next` keeps its value, so asking again still gives
    // false. The stack must not be empty here.
    if (level.next >= level.entries.size()) {
        level.entries = {};
        return false;
    }
    *entry = std::move(level.entries[level.next++]);
    return true;
}

QString DirStack::display(const QByteArray &child) const
{
    QString out = m_topDisplay;
    auto add = [&out](const QByteArray &n) {
        if (!out.endsWith(QLatin1Char('/')))
            out += QLatin1Char('/');
        out += QFile::decodeName(n);
    };
    // Starts at 1 because the top display path already stands for level 0. With "/x/a" as that
    // path, levels a and b and child c, the result is "/x/a/b/c".
    for (qsizetype i = 1; i < m_levels.size(); ++i)
        add(m_levels.at(i).name);
    if (!child.isEmpty()) {
        if (m_levels.isEmpty())
            return out; // the top item itself
        add(child);
    }
    return out;
}

} // namespace FdWalk::Detail

namespace FdWalk {

Error listNames(int dirFd, QList<QByteArray> *names, const QString &display)
{
    QList<Detail::Entry> entries;
    const Error e = Detail::listEntries(dirFd, &entries, display);
    // Names read before a failure are handed over too, and they are added to whatever the list
    // already held.
    for (Detail::Entry &entry : entries)
        names->append(std::move(entry.name));
    return e;
}

} // namespace FdWalk
