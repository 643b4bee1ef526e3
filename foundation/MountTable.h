#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The mounted file systems as the kernel lists them (/proc/self/mountinfo):
// which volume a path lies on, whether that volume is local or read-only, and
// under which other paths the same place is mounted as well.
namespace MountTable {

struct Mount
{
    QString device;     // "major:minor"
    QString root;       // the folder of the file system that is mounted here
    QString mountPoint;
    QString fsType;
    QString source;
    QStringList options; // mount and super-block options together
    bool operator==(const Mount &) const = default;
};

QList<Mount> parse(const QString &mountinfo);
// The current table; empty where the system has no such list.
QList<Mount> current();
// Tests hand in a recorded table; none restores the system's.
void setOverride(const std::optional<QString> &mountinfo);

// The mount that holds `path` (the longest mount point containing it).
std::optional<Mount> containing(const QString &path, const QList<Mount> &mounts = current());

bool isNetworkFileSystem(const QString &fsType);
// None when no mount holds the path.
std::optional<bool> isReadOnly(const QString &path, const QList<Mount> &mounts = current());
std::optional<bool> isLocal(const QString &path, const QList<Mount> &mounts = current());

// The other paths under which the place `path` is reachable too (bind mounts
// and second mounts of the same file system). `path` should be resolved.
QStringList alternativePaths(const QString &path, const QList<Mount> &mounts = current());

} // namespace MountTable
