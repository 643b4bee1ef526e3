/*
 * Answers questions about a path from the list of mounts, without touching the path itself.
 * current() delivers the list, from the override if one is set, else from the system, and
 * containing() picks the mount a path belongs to; isReadOnly(), isLocal() and alternativePaths()
 * build on that choice. Paths are compared as cleaned text, so symbolic links are not followed.
 * The override is state shared between threads and is accessed under g_mutex.
 */
#include "MountTable.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#ifdef Q_OS_MACOS
#include <sys/mount.h>
#include <sys/param.h>
#include <sys/ucred.h>
#endif

namespace {

QMutex g_mutex;
std::optional<QString> g_override;

// mountinfo escapes blanks, tabs, newlines and backslashes as octal.
QString unescape(const QString &field)
{
    QByteArray in = field.toUtf8();
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        // Needs three characters after the backslash: "a\040b" becomes "a b". A backslash without
        // an octal number behind it is copied as it stands.
        if (in[i] == '\\' && i + 3 < in.size()) {
            bool ok = false;
            const int v = in.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(v));
                i += 3;
                continue;
            }
        }
        out.append(in[i]);
    }
    return QString::fromUtf8(out);
}

bool within(const QString &path, const QString &prefix)
{
    // Root needs its own case, as appending a slash would look for "//". The slash appended
    // elsewhere keeps "/mnt/ab" out of "/mnt/a".
    if (prefix == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == prefix || path.startsWith(prefix + QLatin1Char('/'));
}

// Meaningful only when within(path, prefix) holds; equal paths give an empty string.
QString rest(const QString &path, const QString &prefix)
{
    if (prefix == QLatin1String("/"))
        return path.mid(1);
    return path.mid(prefix.size() + 1);
}

QString joined(const QString &base, const QString &tail)
{
    if (tail.isEmpty())
        return base;
    return base == QLatin1String("/") ? QLatin1Char('/') + tail : base + QLatin1Char('/') + tail;
}

} // namespace

namespace MountTable {

QList<Mount> parse(const QString &mountinfo)
{
    QList<Mount> mounts;
    for (const QString &line : mountinfo.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The number of optional fields before the dash varies, so the search starts after the six
        // fixed ones. In "40 25 8:3 / /data rw shared:5 - ext4 /dev/sda3 rw" the dash has index 7
        // and the type index 8.
        const qsizetype dash = f.indexOf(QStringLiteral("-"), 6);
        if (f.size() < 6 || dash < 0 || dash + 1 >= f.size())
            continue;
        Mount m;
        m.device = f.at(2);
        m.root = QDir::cleanPath(unescape(f.at(3)));
        m.mountPoint = QDir::cleanPath(unescape(f.at(4)));
        m.options = f.at(5).split(QLatin1Char(','));
        m.fsType = f.at(dash + 1);
        m.source = dash + 2 < f.size() ? unescape(f.at(dash + 2)) : QString();
        // Merged so that "ro" in either place makes isReadOnly() answer true.
        if (dash + 3 < f.size())
            m.options += f.at(dash + 3).split(QLatin1Char(','));
        mounts.append(m);
    }
    return mounts;
}

QList<Mount> current()
{
    {
        QMutexLocker lock(&g_mutex);
        if (g_override)
            return parse(*g_override);
    }
#ifdef Q_OS_MACOS
    QList<Mount> mounts;
    struct statfs *list = nullptr;
    // The array belongs to the C library and must not be freed. MNT_NOWAIT takes the information
    // at hand instead of waiting for each file system to answer.
    const int n = getmntinfo(&list, MNT_NOWAIT);
    for (int i = 0; i < n; ++i) {
        Mount m;
        m.device = QStringLiteral("%1:%2").arg(list[i].f_fsid.val[0]).arg(list[i].f_fsid.val[1]);
        m.root = QStringLiteral("/");
        m.mountPoint = QDir::cleanPath(QString::fromUtf8(list[i].f_mntonname));
        m.fsType = QString::fromUtf8(list[i].f_fstypename);
        m.source = QString::fromUtf8(list[i].f_mntfromname);
        if (list[i].f_flags & MNT_RDONLY)
            m.options << QStringLiteral("ro");
        mounts << m;
    }
    return mounts;
#else
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return parse(QString::fromUtf8(f.readAll()));
#endif
}

void setOverride(const std::optional<QString> &mountinfo)
{
    QMutexLocker lock(&g_mutex);
    g_override = mountinfo;
}

std::optional<Mount> containing(const QString &path, const QList<Mount> &mounts)
{
    const QString p = QDir::cleanPath(path);
    std::optional<Mount> best;
    // Mount points that contain the same path are nested in one another, so the longest is the
    // innermost.
    for (const Mount &m : mounts) {
        // Later entries mount over earlier ones at the same place.
        if (within(p, m.mountPoint) && (!best || m.mountPoint.size() >= best->mountPoint.size()))
            best = m;
    }
    return best;
}

bool isNetworkFileSystem(const QString &fsType)
{
    static const QSet<QString> network = {
        QStringLiteral("nfs"), QStringLiteral("nfs4"), QStringLiteral("cifs"), QStringLiteral("smb3"),
        QStringLiteral("smbfs"), QStringLiteral("afpfs"), QStringLiteral("webdav"), QStringLiteral("davfs"),
        QStringLiteral("ncpfs"), QStringLiteral("afs"), QStringLiteral("9p"), QStringLiteral("ceph"),
        QStringLiteral("glusterfs"), QStringLiteral("lustre"), QStringLiteral("sshfs"),
    };
    if (network.contains(fsType))
        return true;
    // FUSE file systems name their kind after the dot: fuse.sshfs, fuse.davfs …
    if (fsType.startsWith(QLatin1String("fuse."))) {
        const QString kind = fsType.mid(5);
        return network.contains(kind) || kind == QLatin1String("rclone") || kind == QLatin1String("s3fs")
            || kind == QLatin1String("gvfsd-fuse");
    }
    // Unlisted types, plain "fuse" among them, count as local in isLocal().
    return false;
}

std::optional<bool> isReadOnly(const QString &path, const QList<Mount> &mounts)
{
    const std::optional<Mount> m = containing(path, mounts);
    if (!m)
        return std::nullopt;
    // Compares whole options, so "errors=remount-ro" does not count.
    return m->options.contains(QStringLiteral("ro"));
}

std::optional<bool> isLocal(const QString &path, const QList<Mount> &mounts)
{
    const std::optional<Mount> m = containing(path, mounts);
    if (!m)
        return std::nullopt;
    return !isNetworkFileSystem(m->fsType);
}

QStringList alternativePaths(const QString &path, const QList<Mount> &mounts)
{
    const QString p = QDir::cleanPath(path);
    const std::optional<Mount> home = containing(p, mounts);
    if (!home)
        return {};
    // Where the place lies inside its file system.
    const QString inFs = QDir::cleanPath(joined(home->root, rest(p, home->mountPoint)));
    QStringList result;
    // With one device mounted as a whole at /data and its folder /projects at /srv,
    // /data/projects/a has inFs "/projects/a"; the second mount strips its root, leaving "a", and
    // gives /srv/a.
    for (const Mount &m : mounts) {
        if (m.device != home->device || !within(inFs, m.root))
            continue;
        const QString alt = QDir::cleanPath(joined(m.mountPoint, inFs == m.root ? QString() : rest(inFs, m.root)));
        if (alt != p && !result.contains(alt))
            result << alt;
    }
    return result;
}

} // namespace MountTable
