#include "VolumeBounds.h"

#include "FdWalk.h"

#include <QCoreApplication>
#include <QFile>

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

#if defined(__linux__) && defined(STATX_ATTR_MOUNT_ROOT)
// The mount-root bit of `name` in `dirFd` (or of `dirFd` itself for ""), or
// -1 where the file system cannot say (kernels before 5.8).
int mountRootBit(int dirFd, const char *name, int flags)
{
    struct statx sx{};
    if (::statx(dirFd, name, flags | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE, &sx) != 0)
        return -1;
    if (!(sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT))
        return -1;
    return (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) ? 1 : 0;
}
#endif

Verdict byBit(const struct stat &st, dev_t device, int bit)
{
    if (st.st_dev != device)
        return Verdict::otherDevice;
    return bit == 1 ? Verdict::mountRoot : Verdict::inside;
}

// mountinfo writes blanks, tabs, newlines and backslashes in octal.
QByteArray unescape(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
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
    while (p.size() > 1 && p.endsWith('/'))
        p.chop(1);
    const qsizetype slash = p.lastIndexOf('/');
    if (slash < 0)
        return p;
    const QByteArray folder = slash == 0 ? QByteArray("/") : p.left(slash);
    const QByteArray name = p.mid(slash + 1);
    char resolved[PATH_MAX];
    if (!::realpath(folder.constData(), resolved))
        return p;
    QByteArray out(resolved);
    if (name.isEmpty())
        return out;
    if (!out.endsWith('/'))
        out.append('/');
    return out + name;
}

} // namespace

Verdict judge(const struct stat &st, quint64 attributes, dev_t device)
{
#if defined(STATX_ATTR_MOUNT_ROOT)
    return byBit(st, device, (attributes & STATX_ATTR_MOUNT_ROOT) ? 1 : 0);
#else
    Q_UNUSED(attributes);
    return byBit(st, device, 0);
#endif
}

Verdict judgeOpen(int fd, const struct stat &st, dev_t device)
{
#if defined(__linux__) && defined(STATX_ATTR_MOUNT_ROOT)
    return byBit(st, device, mountRootBit(fd, "", AT_EMPTY_PATH));
#else
    Q_UNUSED(fd);
    return byBit(st, device, 0);
#endif
}

Verdict judgeAt(int dirFd, const char *name, const struct stat &st, dev_t device)
{
#if defined(__linux__) && defined(STATX_ATTR_MOUNT_ROOT)
    return byBit(st, device, mountRootBit(dirFd, name, 0));
#else
    Q_UNUSED(dirFd);
    Q_UNUSED(name);
    return byBit(st, device, 0);
#endif
}

Verdict judgeTop(int dirFd, const char *name, const struct stat &st)
{
    struct stat folder;
    if (::fstat(dirFd, &folder) != 0)
        return Verdict::otherDevice; // cannot tell: the walk does not start
    return judgeAt(dirFd, name, st, folder.st_dev);
}

Verdict judgeTopPath(const QString &path)
{
    QByteArray p = QFile::encodeName(path);
    while (p.size() > 1 && p.endsWith('/'))
        p.chop(1);
    const qsizetype slash = p.lastIndexOf('/');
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
    return judgeTop(dir.get(), name.constData(), st);
}

QString keptText(Verdict verdict, const QString &display)
{
    if (verdict == Verdict::mountRoot)
        return QCoreApplication::translate("VolumeBounds", "„%1“ ist ein eingehängter Ordner und bleibt unberührt.")
            .arg(display);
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
            if (!found.contains(name))
                found.append(name);
        }
    }
    return found;
}

QString keptForMountText(const QString &display, const QString &mountDisplay)
{
    if (mountDisplay == display)
        return keptText(Verdict::mountRoot, display);
    return QCoreApplication::translate("VolumeBounds",
                                       "„%1“ enthält einen eingehängten Ordner („%2“) und bleibt unberührt.")
        .arg(display, mountDisplay);
}

} // namespace VolumeBounds
