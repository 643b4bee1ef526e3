#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

// What a walk that removes, changes owner, unlocks or measures for a removal
// may enter or take: the one judgement all such walks call, for the item they
// start at as for every item below it. A walk stays on the file system it
// started on: never an item of another device, never the root of a mount (a
// folder bind-mounted from the same volume shows the same device, and its
// content is someone else's all the same). Where the kernel gives no
// mount-root bit (before 5.8, a filter refusing statx) the item's mount id is
// compared with its folder's, and where nothing answers the item is kept:
// "cannot say" is never "no". Thread-safe; never throws.
namespace VolumeBounds {

enum class Verdict {
    inside,      // the walk may enter or take it
    otherDevice, // another file system
    mountRoot,   // the root of a mount, a bind mount of the same volume included
    cannotTell,  // nothing the kernel answers tells whether it is a mount root
};

inline bool mayEnter(Verdict verdict) { return verdict == Verdict::inside; }

// An item of status `st` met by a walk that works on the file system
// `device`, with the attribute bits the walk read for it through
// attributesOf() (STATX_ATTR_MOUNT_ROOT among them, always answered).
Verdict judge(const struct stat &st, quint64 attributes, dev_t device);
// The same for an open item (an O_PATH descriptor will do), held in the open
// folder `folderFd` where the caller has it (else its ".." is asked).
Verdict judgeOpen(int fd, const struct stat &st, dev_t device, int folderFd = -1);
// The same for `name` in the open folder `dirFd`, the name itself looked at,
// never a link's target.
Verdict judgeAt(int dirFd, const char *name, const struct stat &st, dev_t device);
// The item a walk starts at: `name` (status `st`) in the open folder `dirFd`.
// It lies inside when it is on the folder's file system and is no mount root;
// a target that is itself a mount point stays whole.
Verdict judgeTop(int dirFd, const char *name, const struct stat &st);
// The same for a physical path: its folder opened without following links
// at its last step, its last component looked at itself (its status into
// `seen` where given, for the sentence that names its kind).
Verdict judgeTopPath(const QString &path, struct stat *seen = nullptr);

// The German reason why `display` (the path the user knows), an item of the
// kind `kind` (S_IFDIR, S_IFREG … of st_mode), was kept.
QString keptText(Verdict verdict, const QString &display, mode_t kind);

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
// unberührt.", or the mount-root sentence where the mount is the target (an
// item of the kind `kind`: the routes that read the table move folders).
QString keptForMountText(const QString &display, const QString &mountDisplay, mode_t kind = S_IFDIR);

#ifdef __linux__
// The statx call of every walk that judges with judge(): through the seam
// below, so a test can play an older kernel for the walk as for the judgement.
int statxAt(int dirFd, const char *name, int flags, unsigned int mask, struct statx *out);
// The attribute bits a walk keeps for `name` in `dirFd` (`sx` its statx
// answer, or nullptr where statx gave none): those the file system reports,
// and STATX_ATTR_MOUNT_ROOT asked of the mount ids where the kernel left it
// out. Where nothing can tell, the bit is set: the walk keeps the item.
quint64 attributesOf(int dirFd, const char *name, const struct statx *sx);

// For tests only: the kernel's answers the judgement asks for, so that a test
// can play a kernel without some of them. A null member asks the real kernel.
struct Kernel
{
    int (*statx)(int dirFd, const char *name, int flags, unsigned int mask, struct statx *out) = nullptr;
    int (*nameToHandleAt)(int dirFd, const char *name, struct file_handle *handle, int *mountId, int flags) = nullptr;
    // Reads /proc/self/fdinfo/<n> and /proc/self/mountinfo; false: unreadable.
    bool (*readProc)(const char *path, QByteArray *out) = nullptr;
};
// `kernel` stays the caller's until it is replaced; nullptr restores the real one.
void setKernelForTests(const Kernel *kernel);
#endif

} // namespace VolumeBounds
