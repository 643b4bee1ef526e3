#pragma once

// Pieces shared by the walks of FdWalk; nothing outside platform/core/Fd*.cpp
// includes this.

#include "FdWalk.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace FdWalk::Detail {

Error fail(int code, const QString &path);
Error failErrno(const QString &path);
Error changed(const QString &path);
// A refusal of our own, with the German reason as the text.
Error refused(int code, const QString &path, const QString &reason);

bool same(const struct stat &a, const struct stat &b);
int retryOpenat(int dirFd, const char *name, int flags, mode_t mode = 0);
// The item itself, whatever its kind, for looking at and changing attributes.
int openItem(int dirFd, const QByteArray &name);
// A readable descriptor of a regular file opened with openItem(), without
// opening the name again (which might name something else by now).
int reopenForRead(int itemFd);
int changeOwner(int itemFd, uid_t uid, gid_t gid);
// 0 or the error number; file systems without flags have nothing to clear.
int clearImmutable(int fd);
void timesOf(const struct stat &st, timespec out[2]);
// Opens the folder `name` in `dirFd` and makes sure it is the one `expected` describes.
Error openSameDirectory(int dirFd, const QByteArray &name, const struct stat &expected, Fd *out,
                        const QString &display);

// The folders from the start of a walk down to the one being worked in. The
// start folder belongs to the caller; of the folders below it only the
// current one is open. Going back up opens ".." and checks that it is the
// very folder that was left, so a walk holds two descriptors at any depth.
class DirStack
{
public:
    // `baseFd` is the caller's folder that holds the top item, `topDisplay`
    // the path shown for the top item.
    DirStack(int baseFd, QString topDisplay);

    // Enters the folder `name` of the current folder, which must be the one
    // `expected` describes. With `list`, its names are read for nextName().
    // Refused beyond maxDepth.
    Error enter(const QByteArray &name, const struct stat &expected, bool list);
    // Enters a folder already opened and checked by the caller.
    Error enterOpened(const QByteArray &name, Fd dir, const struct stat &st, bool list);
    // Back to the folder above.
    Error leave();

    int fd() const { return m_levels.isEmpty() ? m_base : m_current.get(); }
    int depth() const { return int(m_levels.size()); }
    // The status of the current folder when it was entered.
    const struct stat &status() const { return m_levels.last().st; }
    const QByteArray &name() const { return m_levels.last().name; }
    // The next name still to visit in the current folder.
    bool nextName(QByteArray *name);
    // Path of the current folder, or of `child` in it, for messages.
    QString display(const QByteArray &child = {}) const;

private:
    struct Level
    {
        QByteArray name; // in the folder above
        struct stat st;
        QList<QByteArray> names;
        qsizetype next = 0;
    };

    int m_base;
    QString m_topDisplay;
    Fd m_current;
    QList<Level> m_levels;
};

// Walks the tree of `top` in `dirFd`, links left out: `onFolder(fd, display)`
// right after each folder was entered (`fd` is the folder), `onItem(dirFd,
// name, st, display)` for each item that is not a folder.
template<typename OnFolder, typename OnItem>
Error walkTree(int dirFd, const QByteArray &top, const QString &displayPath, OnFolder onFolder, OnItem onItem)
{
    DirStack stack(dirFd, displayPath);
    auto visit = [&](const QByteArray &name) -> Error {
        struct stat st;
        if (::fstatat(stack.fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT ? Error{} : failErrno(stack.display(name));
        if (S_ISLNK(st.st_mode))
            return {};
        if (!S_ISDIR(st.st_mode))
            return onItem(stack.fd(), name, st, stack.display(name));
        if (Error e = stack.enter(name, st, true))
            return e;
        return onFolder(stack.fd(), stack.display());
    };
    if (Error e = visit(top))
        return e;
    while (stack.depth() > 0) {
        QByteArray name;
        if (!stack.nextName(&name)) {
            if (Error e = stack.leave())
                return e;
            continue;
        }
        if (Error e = visit(name))
            return e;
    }
    return {};
}

// Error of a walk too deep, for the folder `display`.
Error tooDeep(const QString &display);
// An item the reader of a copy may not read (or a folder it may not pass).
Error unreadable(const QString &display);

} // namespace FdWalk::Detail
