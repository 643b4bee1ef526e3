#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <sys/types.h>

// What a walk that removes, changes owner, unlocks or measures for a removal
// may enter or take: the one judgement all such walks call, for the item they
// start at as for every item below it. A walk stays on the file system it
// started on: never an item of another device, never the root of a mount (a
// folder bind-mounted from the same volume shows the same device, and its
// content is someone else's all the same). Thread-safe; never throws.
namespace VolumeBounds {

enum class Verdict {
    inside,      // the walk may enter or take it
    otherDevice, // another file system
    mountRoot,   // the root of a mount, a bind mount of the same volume included
};

inline bool mayEnter(Verdict verdict) { return verdict == Verdict::inside; }

// An item of status `st` met by a walk that works on the file system
// `device`, with the statx attribute bits the walk read for it (those the
// file system reports; STATX_ATTR_MOUNT_ROOT among them).
Verdict judge(const struct stat &st, quint64 attributes, dev_t device);
// The same for an open item (an O_PATH descriptor will do).
Verdict judgeOpen(int fd, const struct stat &st, dev_t device);
// The same for `name` in the open folder `dirFd`, the name itself looked at,
// never a link's target.
Verdict judgeAt(int dirFd, const char *name, const struct stat &st, dev_t device);
// The item a walk starts at: `name` (status `st`) in the open folder `dirFd`.
// It lies inside when it is on the folder's file system and is no mount root;
// a target that is itself a mount point stays whole.
Verdict judgeTop(int dirFd, const char *name, const struct stat &st);
// The same for a physical path: its folder opened without following links
// at its last step, its last component looked at itself.
Verdict judgeTopPath(const QString &path);

// The German reason why `display` (the path the user knows) was kept.
QString keptText(Verdict verdict, const QString &display);

// For routes that hand the work to a shell line or a script, which can ask
// none of the above: every mount point at or below the physical `path` as the
// mount table (/proc/self/mountinfo) lists them, bind mounts included. The
// folders of `path` are resolved first; its last component is not followed.
// Empty where there is none; where the table cannot be read, `path` itself,
// so the caller keeps the target rather than guess.
QStringList mountsAtOrBelow(const QString &path);
// The same over the text of a mount table (mountinfo's format), for tests.
QStringList mountsAtOrBelow(const QString &path, const QByteArray &mountInfo);
// "„<display>“ enthält einen eingehängten Ordner („<mount>“) und bleibt
// unberührt.", or the mount-root sentence where the mount is the target.
QString keptForMountText(const QString &display, const QString &mountDisplay);

} // namespace VolumeBounds
