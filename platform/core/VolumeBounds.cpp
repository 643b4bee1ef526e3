/*
 * Judges whether a tree walk may take an item: first its device is compared with the walk's, then
 * it is asked whether the item is the root of a mount. On Linux that second answer comes from
 * mountRoot(), which falls back from the kernel's own bit to mount ids and then to the mount
 * table; byBit() turns it into a Verdict. Walks that collect attributes themselves must pass them
 * through attributesOf() before judge(), since judge() reads a missing bit as "no mount".
 * mountsAtOrBelow() works apart from this, searching the mount table's text by path.
 */
#include "VolumeBounds.h"

#include "FdWalk.h"

#include <QCoreApplication>
#include <QFile>

#include <atomic>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#ifdef __APPLE__
#include <sys/mount.h>
#include <sys/param.h>
#endif

namespace VolumeBounds {

namespace {

// The device decides first, so an item of another device is otherDevice whatever `bit` says. `bit`
// is 1 for a mount root, 0 for none and negative for unknown, which becomes cannotTell and so
// fails mayEnter().
Verdict byBit(const struct stat &st, dev_t device, int bit)
{
    if (st.st_dev != device)
        return Verdict::otherDevice;
    if (bit < 0)
        return Verdict::cannotTell;
    return bit == 1 ? Verdict::mountRoot : Verdict::inside;
}

// mountinfo writes blanks, tabs, newlines and backslashes in octal.
QByteArray unescape(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // An escape needs three characters after the backslash, hence the bound. In "a\040b" the
        // digits "040" give 32, a blank; i moves past them and the loop goes on at "b". Anything
        // that is no octal byte, such as "\999", is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = false;
            const int value = digits.toInt(&ok, 8);
            if (ok && digits.size() == 3 && value < 256) {
                out.append(char(value));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return out;
}

// The path with its folders resolved, its last component as it stands.
QByteArray physicalFolders(const QString &path)
{
    QByteArray p = QFile::encodeName(path);
    // Trailing slashes would leave an empty last component: "/a/b/" becomes "/a/b", split into
    // folder "/a" and name "b". A lone "/" stays.
    while (p.size() > 1 && p.endsWith('/'))
        p.chop(1);
    const qsizetype slash = p.lastIndexOf('/');
    if (slash < 0)
        return p;
    const QByteArray folder = slash == 0 ? QByteArray("/") : p.left(slash);
    const QByteArray name = p.mid(slash + 1);
    char resolved[PATH_MAX];
    // A folder that cannot be resolved leaves the path as given, so it is still compared with the
    // table.
    if (!::realpath(folder.constData(), resolved))
        return p;
    QByteArray out(resolved);
    if (name.isEmpty())
        return out;
    // For an item right below the root, realpath() gives "/"; a second slash would make "//name",
    // which equals no mount point in the table.
    if (!out.endsWith('/'))
        out.append('/');
    return out + name;
}

#ifdef __linux__
// Null means the real kernel is asked. The acquire loads below pair with the release store in
// setKernelForTests(), so a thread that sees the pointer also sees the members filled in before it
// was set.
std::atomic<const Kernel *> s_kernel{nullptr};

int callStatx(int dirFd, const char *name, int flags, unsigned int mask, struct statx *out)
{
    const Kernel *k = s_kernel.load(std::memory_order_acquire);
    if (k && k->statx)
        return k->statx(dirFd, name, flags, mask, out);
    return ::statx(dirFd, name, flags, mask, out);
}

int callNameToHandleAt(int dirFd, const char *name, struct file_handle *handle, int *mountId, int flags)
{
    const Kernel *k = s_kernel.load(std::memory_order_acquire);
    if (k && k->nameToHandleAt)
        return k->nameToHandleAt(dirFd, name, handle, mountId, flags);
    return ::name_to_handle_at(dirFd, name, handle, mountId, flags);
}

bool readProc(const char *path, QByteArray *out)
{
    const Kernel *k = s_kernel.load(std::memory_order_acquire);
    if (k && k->readProc)
        return k->readProc(path, out);
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *out = file.readAll();
    // Empty content counts as unreadable, so that mountRoot() answers "cannot tell" instead of
    // finding no mount in an empty table.
    return !out->isEmpty();
}

// The mount id of `name` in `dirFd` (of `dirFd` itself for "") by one way
// of asking; -1 where that way has no answer.
enum class Way { statx, handle, fdinfo };

// Each way asks about the item itself, never a link's target. Ids are only compared with ids got
// the same way, so the caller must use one `way` for both the item and its folder.
long long mountIdOf(Way way, int dirFd, const char *name)
{
    const bool itself = name[0] == 0;
    switch (way) {
    case Way::statx: {
        struct statx sx{};
        // A kernel that does not know STATX_MNT_ID still succeeds but leaves the bit out of
        // stx_mask; the id field then means nothing.
        if (callStatx(dirFd, name, (itself ? AT_EMPTY_PATH : 0) | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                      STATX_TYPE | STATX_MNT_ID, &sx) != 0
            || !(sx.stx_mask & STATX_MNT_ID))
            return -1;
        return (long long)sx.stx_mnt_id;
    }
    case Way::handle: {
        // The handle itself is not wanted; where it does not fit, the kernel
        // still gives the mount id (EOVERFLOW).
        alignas(struct file_handle) char room[sizeof(struct file_handle) + MAX_HANDLE_SZ] = {};
        auto *handle = reinterpret_cast<struct file_handle *>(room);
        handle->handle_bytes = MAX_HANDLE_SZ;
        // Starts at -1 so that a call which fails without writing an id is told apart from one
        // that gave it along with EOVERFLOW.
        int id = -1;
        const int rc = callNameToHandleAt(dirFd, name, handle, &id, itself ? AT_EMPTY_PATH : 0);
        if ((rc != 0 && errno != EOVERFLOW) || id < 0)
            return -1;
        return id;
    }
    case Way::fdinfo: {
        FdWalk::Fd own;
        int fd = dirFd;
        if (!itself) {
            // O_PATH needs no read permission on the item and does not wait on a FIFO; with
            // O_NOFOLLOW a link is opened as itself.
            own = FdWalk::Fd(::openat(dirFd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
            if (!own.valid())
                return -1;
            fd = own.get();
        }
        QByteArray info;
        if (!readProc(("/proc/self/fdinfo/" + QByteArray::number(fd)).constData(), &info))
            return -1;
        for (const QByteArray &line : info.split('\n')) {
            if (line.startsWith("mnt_id:")) {
                bool ok = false;
                // "mnt_id:" is seven characters long, so "mnt_id:" followed by a tab and 29 gives
                // 29 once trimmed.
                const long long id = line.mid(7).trimmed().toLongLong(&ok);
                return ok ? id : -1;
            }
        }
        return -1;
    }
    }
    return -1;
}

bool listedAsMountPoint(const QByteArray &path, const QByteArray &mountInfo);

// Whether `name` in `dirFd` (or `dirFd` itself for "", its folder then
// `folderFd`, else its "..") is the root of a mount: 1, 0, or -1 where
// nothing the kernel answers can tell. The mount-root bit first; else the
// item's mount id against its folder's, asked by statx, by a file handle or
// in /proc's fdinfo; else the mount table for the item's path.
int mountRoot(int dirFd, const char *name, int folderFd)
{
    const bool itself = name[0] == 0;
    struct statx sx{};
    const int asked = callStatx(dirFd, name, (itself ? AT_EMPTY_PATH : 0) | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                                STATX_TYPE, &sx);
    // A cleared bit counts only if stx_attributes_mask says the file system or kernel reports it;
    // otherwise the slower ways below must answer.
    if (asked == 0 && (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT))
        return (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) ? 1 : 0;
    // Gone since the walk looked: nothing there to enter or take (whatever
    // comes in its place is judged when it is opened).
    if (asked != 0 && (errno == ENOENT || errno == ENOTDIR))
        return 0;

    FdWalk::Fd up;
    int folder = itself ? folderFd : dirFd;
    if (folder < 0) {
        // From the root of a mount ".." leads to the folder it is mounted on.
        up = FdWalk::Fd(::openat(dirFd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        folder = up.get();
    }
    if (folder >= 0) {
        // The first way that gives both ids decides: item 41 in a folder with id 29 is a mount
        // root (1), 29 in 29 is not (0). If either id is missing, the next way is tried for both.
        for (const Way way : {Way::statx, Way::handle, Way::fdinfo}) {
            const long long item = mountIdOf(way, dirFd, name);
            const long long above = item < 0 ? -1 : mountIdOf(way, folder, "");
            if (item >= 0 && above >= 0)
                return item != above ? 1 : 0;
        }
    }

    // The mount table, for the item's path as this process sees it.
    FdWalk::Fd own;
    int fd = dirFd;
    if (!itself) {
        own = FdWalk::Fd(::openat(dirFd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
        fd = own.get();
    }
    if (fd < 0)
        return -1;
    char target[PATH_MAX];
    // readlink() writes no terminating zero, so the length n is carried along. A target without a
    // leading '/' is no path and cannot be looked up in the table.
    const ssize_t n = ::readlink(("/proc/self/fd/" + QByteArray::number(fd)).constData(), target, sizeof target - 1);
    if (n <= 0 || target[0] != '/')
        return -1;
    QByteArray table;
    if (!readProc("/proc/self/mountinfo", &table))
        return -1;
    return listedAsMountPoint(QByteArray(target, int(n)), table) ? 1 : 0;
}
#endif

// Whether the mount table lists `path` itself as a mount point.
bool listedAsMountPoint(const QByteArray &path, const QByteArray &mountInfo)
{
    for (const QByteArray &line : mountInfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // Counted from 0, field 4 is the mount point; shorter lines, such as the empty one after
        // the last newline, are passed over.
        if (fields.size() >= 5 && unescape(fields.at(4)) == path)
            return true;
    }
    return false;
}

} // namespace

// Makes no kernel call: the bit must already be settled by attributesOf(), which is why cannotTell
// never comes out here.
Verdict judge(const struct stat &st, quint64 attributes, dev_t device)
{
#if defined(STATX_ATTR_MOUNT_ROOT)
    return byBit(st, device, (attributes & STATX_ATTR_MOUNT_ROOT) ? 1 : 0);
#else
    Q_UNUSED(attributes);
    return byBit(st, device, 0);
#endif
}

Verdict judgeOpen(int fd, const struct stat &st, dev_t device, int folderFd)
{
#ifdef __linux__
    // Checked ahead of byBit() to spare the kernel calls of mountRoot() when the device already
    // settles it.
    if (st.st_dev != device)
        return Verdict::otherDevice;
    return byBit(st, device, mountRoot(fd, "", folderFd));
#else
    Q_UNUSED(fd);
    Q_UNUSED(folderFd);
    return byBit(st, device, 0);
#endif
}

Verdict judgeAt(int dirFd, const char *name, const struct stat &st, dev_t device)
{
#ifdef __linux__
    if (st.st_dev != device)
        return Verdict::otherDevice;
    return byBit(st, device, mountRoot(dirFd, name, -1));
#else
    Q_UNUSED(dirFd);
    Q_UNUSED(name);
    return byBit(st, device, 0);
#endif
}

// The folder's device stands in for the walk's, as no walk has begun yet. A mount of another file
// system thus shows as otherDevice, a bind mount of the same one as mountRoot.
Verdict judgeTop(int dirFd, const char *name, const struct stat &st)
{
    struct stat folder;
    if (::fstat(dirFd, &folder) != 0)
        return Verdict::otherDevice; // cannot tell: the walk does not start
    return judgeAt(dirFd, name, st, folder.st_dev);
}

Verdict judgeTopPath(const QString &path, struct stat *seen)
{
    QByteArray p = QFile::encodeName(path);
    while (p.size() > 1 && p.endsWith('/'))
        p.chop(1);
    const qsizetype slash = p.lastIndexOf('/');
    // "/" and a path without any slash have no folder to be judged against, so they are kept as
    // mount roots. "/data" passes, with folder "/" and name "data".
    if (slash < 0 || p == "/")
        return Verdict::mountRoot;
    const QByteArray folder = slash == 0 ? QByteArray("/") : p.left(slash);
    const QByteArray name = p.mid(slash + 1);
    // Only looked at: the folder may be reached through a link, the item is
    // judged where it really is.
    FdWalk::Fd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid())
        return Verdict::inside; // nothing there to walk
    struct stat st;
    if (::fstatat(dir.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return Verdict::inside;
    // Written only once the item was looked at; on the earlier returns `seen` keeps what the
    // caller put there.
    if (seen)
        *seen = st;
    return judgeTop(dir.get(), name.constData(), st);
}

QString keptText(Verdict verdict, const QString &display, mode_t kind)
{
    const bool folder = S_ISDIR(kind);
    switch (verdict) {
    case Verdict::mountRoot:
        return (folder ? QCoreApplication::translate("VolumeBounds", "„%1“ ist ein eingehängter Ordner und bleibt unberührt.")
                       : QCoreApplication::translate("VolumeBounds", "„%1“ ist eine eingehängte Datei und bleibt unberührt."))
            .arg(display);
    case Verdict::cannotTell:
        return QCoreApplication::translate("VolumeBounds",
                                           "„%1“ bleibt unberührt: Ob dort etwas eingehängt ist, lässt sich hier nicht feststellen.")
            .arg(display);
    case Verdict::inside:
    case Verdict::otherDevice:
        break;
    }
    return FdWalk::otherVolumeText(display);
}

QStringList mountsAtOrBelow(const QString &path)
{
#ifdef __APPLE__
    // The Mac has no mountinfo: the kernel's list, written in its format.
    struct statfs *mounts = nullptr;
    const int count = ::getmntinfo(&mounts, MNT_NOWAIT);
    if (count <= 0)
        return {path};
    QByteArray text;
    for (int i = 0; i < count; ++i) {
        QByteArray point(mounts[i].f_mntonname);
        // The backslash must be replaced first, or those of the other escapes would be escaped
        // again and unescape() would not give the name back.
        point.replace('\\', "\\134").replace(' ', "\\040").replace('\t', "\\011").replace('\n', "\\012");
        text += "0 0 0:0 / " + point + " rw - x x rw\n";
    }
    return mountsAtOrBelow(path, text);
#else
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return {path};
    const QByteArray text = table.readAll();
    if (text.isEmpty())
        return {path};
    return mountsAtOrBelow(path, text);
#endif
}

QStringList mountsAtOrBelow(const QString &path, const QByteArray &mountInfo)
{
    const QByteArray target = physicalFolders(path);
    // The closing slash keeps neighbours out: for "/mnt/a", "/mnt/a/x" is below but "/mnt/ab" is
    // not.
    const QByteArray below = target.endsWith('/') ? target : target + '/';
    QStringList found;
    for (const QByteArray &line : mountInfo.split('\n')) {
        // id parent major:minor root mount-point options ...
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 5)
            continue;
        const QByteArray point = unescape(fields.at(4));
        if (point == target || point.startsWith(below)) {
            const QString name = QFile::decodeName(point);
            // Several mounts can be stacked on one point, each with its own line; the point is
            // reported once, in table order.
            if (!found.contains(name))
                found.append(name);
        }
    }
    return found;
}

QString keptForMountText(const QString &display, const QString &mountDisplay, mode_t kind)
{
    if (mountDisplay == display)
        return keptText(Verdict::mountRoot, display, kind);
    return QCoreApplication::translate("VolumeBounds",
                                       "„%1“ enthält einen eingehängten Ordner („%2“) und bleibt unberührt.")
        .arg(display, mountDisplay);
}

#ifdef __linux__
int statxAt(int dirFd, const char *name, int flags, unsigned int mask, struct statx *out)
{
    return callStatx(dirFd, name, flags, mask, out);
}

quint64 attributesOf(int dirFd, const char *name, const struct statx *sx)
{
    // Bits outside the mask are unanswered, not "no", and are dropped.
    quint64 attributes = sx ? sx->stx_attributes & sx->stx_attributes_mask : 0;
    if (sx && (sx->stx_attributes_mask & STATX_ATTR_MOUNT_ROOT))
        return attributes;
    attributes &= ~quint64(STATX_ATTR_MOUNT_ROOT);
    // Both 1 and -1 set the bit, so an item nobody can judge reaches judge() as a mount root and
    // is kept.
    if (mountRoot(dirFd, name, -1) != 0)
        attributes |= STATX_ATTR_MOUNT_ROOT;
    return attributes;
}

void setKernelForTests(const Kernel *kernel) { s_kernel.store(kernel, std::memory_order_release); }
#endif

} // namespace VolumeBounds
