#pragma once

#include <QByteArray>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

// File-system work of the helper done through file descriptors, never
// following a symbolic link at any step: folders are walked with
// openat(O_NOFOLLOW|O_DIRECTORY), items are looked at with lstat semantics and
// every change goes to the item that was looked at, not to whatever a path
// names a moment later.
namespace FdWalk {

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


    explicit operator bool() const { return code != 0; }
    // "<path>: <system text>", or the bare system text without a path.
    QString text() const;
};

// Opens the folder at the absolute `path` by walking from "/" one component at
// a time without following links. With `create`, missing folders are made
// (mode 0755). A link anywhere on the way fails with ELOOP or ENOTDIR.
Fd openDirectory(const QString &path, bool create, Error *error);

// The current path of an open item, checked to still name that same item;
// empty when it cannot be told.
QString pathOf(int fd);

QByteArray encode(const QString &name);

// lstat of `name` in the folder `dirFd`; false when there is nothing.
bool statAt(int dirFd, const QString &name, struct stat *st, bool followLink = false);

// Removes the item `name` in `dirFd`, a folder with all its contents. Stops at
// the first failure.
Error removeTree(int dirFd, const QString &name, const QString &displayPath);

// Copies the item `name` in `srcDirFd` to the new item `dstName` in `dstDirFd`
// (which must not exist), keeping modes, owners and times; links are copied as
// links; devices, sockets and pipes are left out. A failed copy removes what it
// made. `expectedOwner` >= 0: the source item must still be owned by it.
Error copyTree(int srcDirFd, const QString &name, int dstDirFd, const QString &dstName,
               const QString &displayPath, long long expectedOwner = -1);

// Changes owner and group of `name` and everything below. Links are left as
// they are; a non-folder with more than one hard link that `client` does not
// own is skipped (changing it would change the other names too).
Error chownTree(int dirFd, const QString &name, uid_t uid, gid_t gid, uid_t client,
                const QString &displayPath);

// Clears the immutable flag on `name` and everything below, with the same
// rules for links and hard links. File systems without flags: nothing to do.
Error unlockTree(int dirFd, const QString &name, uid_t client, const QString &displayPath);

} // namespace FdWalk
