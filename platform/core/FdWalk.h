#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "VolumeBounds.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

// File-system work of the helper done through file descriptors, never
// following a symbolic link at any step: folders are walked with
// openat(O_NOFOLLOW|O_DIRECTORY), items are looked at with lstat semantics and
// every change goes to the item that was looked at, not to whatever a path
// names a moment later.
//
// Tree walks are loops, not recursion: the stack use of a walk is the same at
// any depth (safe on a 512 KiB thread stack), only the folder being worked in
// is open (going back up reopens ".." and checks it is the folder that was
// left), and the memory of a walk grows with the names of the folders on the
// current path only. Trees deeper than `maxDepth` are refused.
// All functions are thread-safe; they never throw.
namespace FdWalk {

// Levels below the item a walk starts at. No path on a Mac can name anything
// deeper (PATH_MAX is 1024 there), and a bound keeps a hostile tree from
// making a walk run without end.
inline constexpr int maxDepth = 512;

// An owned descriptor.
class Fd
{
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd();
    Fd(Fd &&other) noexcept : m_fd(other.release()) {}
    Fd &operator=(Fd &&other) noexcept;
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release();

private:
    int m_fd = -1;
};

// A failure: the error number and the physical path it happened at.
struct Error
{
    int code = 0;
    QString path;
    QString message; // set instead of a system text where the system has none
    // A removal kept `path`, a folder on another volume inside its target
    // (code EXDEV, message otherVolumeText()); all else it could take went.
    bool otherVolume = false;
    // With otherVolume: why the one judgement kept it and what it is, for a
    // caller that names it by another path.
    VolumeBounds::Verdict keptFor = VolumeBounds::Verdict::otherDevice;
    mode_t keptKind = S_IFDIR;

    explicit operator bool() const { return code != 0; }
    // "<path>: <system text>", or the bare system text without a path.
    QString text() const;
};

// "<path>: wurde während der Arbeit verändert": an item was swapped or moved
// between looking at it and acting on it.
QString changedText(const QString &path);
// "„<path>“ liegt auf einem anderen Volume und bleibt unberührt.": a removal
// keeps what another file system holds inside its target.
QString otherVolumeText(const QString &path);
// "<path>: für den Benutzer nicht lesbar": a copy would hand the client an
// item it could not read (or a folder it could not pass) itself.
QString unreadableText(const QString &path);

// A user on whose behalf content is read: a copy refuses every item this user
// could not read (or, for folders, list and pass through) by its mode bits.
struct Reader
{
    uid_t uid = 0;
    QList<gid_t> groups; // primary and supplementary

    bool mayRead(const struct stat &st) const;
    bool mayPass(const struct stat &st) const; // search permission of a folder
};

// Asked before a missing folder is made: `parentFd` is the open folder it is
// to be made in, `remaining` the components still to come, the new one first
// ("a/b/c"). A reason refuses, and nothing is made.
using MayCreate = std::function<std::optional<QString>(int parentFd, const QString &remaining)>;

struct OpenOptions
{
    // Set: missing folders are made (mode 0755) one at a time with mkdirat in
    // the folder opened just before, each after this check allowed it.
    MayCreate mayCreate;
    // Set: every folder on the way, "/" included, must let this user pass.
    const Reader *passableBy = nullptr;
    // Set: each folder made, with the folder it was made in kept open, so
    // that a failure afterwards can take them back (see removeMade).
    std::vector<std::pair<Fd, QByteArray>> *made = nullptr;
};

// Opens the folder at the absolute `path` by walking from "/" one component at
// a time without following links. A link anywhere on the way fails with ELOOP
// or ENOTDIR; a refusal of `mayCreate` or `passableBy` fails with EACCES and
// the reason as the message.
Fd openDirectory(const QString &path, const OpenOptions &options, Error *error);
// With `create`, missing folders are made without asking.
Fd openDirectory(const QString &path, bool create, Error *error);
// Removes the folders openDirectory() made, newest first, as far as they are
// still empty.
void removeMade(std::vector<std::pair<Fd, QByteArray>> *made);

// The current path of an open item, checked to still name that same item;
// empty when it cannot be told.
QString pathOf(int fd);

QByteArray encode(const QString &name);

// lstat of `name` in the folder `dirFd`; false when there is nothing.
bool statAt(int dirFd, const QString &name, struct stat *st, bool followLink = false);

// The names in the open folder `dirFd`, "." and ".." left out.
Error listNames(int dirFd, QList<QByteArray> *names, const QString &displayPath);

// Removes the item `name` in `dirFd`, a folder with all its contents. Stops at
// the first failure. It never leaves the file system of `name`: a folder on
// another volume inside it (a mount point) is neither entered nor removed, nor
// is any folder above it; all else goes, and the result is an `otherVolume`
// error naming the first such folder. A `name` that is itself a mount, or
// lies on another file system than `dirFd`, stays whole: an `otherVolume`
// error naming it (VolumeBounds).
Error removeTree(int dirFd, const QString &name, const QString &displayPath);

// The first folder inside the item `name` in `dirFd` that lies on another
// volume, by its path under `displayPath` (what it holds is not read); empty
// when there is none or it cannot be told. Tells why a removal left it.
QString otherVolumeInside(int dirFd, const QString &name, const QString &displayPath);

struct CopyOptions
{
    // >= 0: the source item must still be owned by it (and not be a link).
    long long expectedOwner = -1;
    // Set: every item the copy reads must be readable by this user, judged on
    // the opened descriptor.
    std::optional<Reader> reader;
    // Bytes the target volume must still have free after each file (what an
    // ordinary user may use, not the reserve of root). 0: no check.
    quint64 keepFreeBytes = 0;
    // Set: folders on another volume inside the source are left out, as the
    // removal that follows a move keeps them where they are.
    bool oneVolume = false;
    // Set: the copy's folders belong to this user and group, mode 0700, while
    // the copy fills them, and take their own owner, mode and times only once
    // everything is copied: what a copy cut off half-way leaves, that user
    // can remove.
    std::optional<std::pair<uid_t, gid_t>> fillingOwner;
};

// Copies the item `name` in `srcDirFd` to the new item `dstName` in `dstDirFd`
// (which must not exist), keeping modes, owners, times and the holes of sparse
// files; links are copied as links; devices, sockets and pipes are left out.
// A failed copy removes what it made.
Error copyTree(int srcDirFd, const QString &name, int dstDirFd, const QString &dstName,
               const QString &displayPath, const CopyOptions &options);
Error copyTree(int srcDirFd, const QString &name, int dstDirFd, const QString &dstName,
               const QString &displayPath, long long expectedOwner = -1);

// A copy that appears at `dstName` in `dstDirFd` only once it is whole: made
// under a hidden name of its own beside it (isUnfinishedCopy()), held locked
// while it is filled, then renamed to `dstName` without replacing anything
// (EEXIST when something took the name meanwhile; the copy goes again). A
// copy cut off at any point leaves nothing at `dstName`, and the source is
// only read; clearUnfinishedCopies() takes what a cut-off copy left.
Error copyWhole(int srcDirFd, const QString &name, int dstDirFd, const QString &dstName,
                const QString &displayPath, const CopyOptions &options);

// `name` is one copyWhole() gives a copy on its way: "." + the target's name
// (shortened where the whole would be too long) + ".quorvel-kopie-" + six
// letters or digits.
bool isUnfinishedCopy(const QByteArray &name);

// Removes from the open folder `dirFd` what cut-off copies left there: the
// items named as isUnfinishedCopy() says that no copy holds any more, by
// removeTree()'s rules (no link followed, a mount kept). The paths, under
// `displayFolder`, of those it could not remove.
QStringList clearUnfinishedCopies(int dirFd, const QString &displayFolder);

// Judges the tree a copy would read, without reading any content: its depth,
// and that `reader` may read every item by the mode it has now. Lets a copy be
// refused before anything is made; the copy itself judges again as it reads.
Error checkReadable(int dirFd, const QString &name, const Reader &reader, const QString &displayPath);

// Changes owner and group of `name` and everything below, folders after
// what they hold. Like removeTree it stays on the file system of `name`: a
// folder or file mounted inside is left as it is, and a `name` that is a
// mount of its own is left whole (`otherVolume`). Links are left as they
// are; a non-folder with more than one hard link that `client` does not own
// is skipped (changing it would change the other names too). Items are changed through their own descriptor, or by
// name where only root can rename in their folder (the name cannot change
// between the look and the change there).
Error chownTree(int dirFd, const QString &name, uid_t uid, gid_t gid, uid_t client,
                const QString &displayPath);

// Clears the immutable flag on `name` and everything below, with the same
// rules for links, hard links and mounts. File systems without flags: nothing to do.
Error unlockTree(int dirFd, const QString &name, uid_t client, const QString &displayPath);

} // namespace FdWalk
