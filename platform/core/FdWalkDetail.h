#pragma once

// Pieces shared by the walks of FdWalk; nothing outside platform/core/Fd*.cpp
// includes this.

#include "FdWalk.h"
#include "VolumeBounds.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <vector>

namespace FdWalk::Detail {

Error fail(int code, const QString &path);
Error failErrno(const QString &path);
Error changed(const QString &path);
// A refusal of our own, with the German reason as the text.
Error refused(int code, const QString &path, const QString &reason);

bool same(const struct stat &a, const struct stat &b);
// How VolumeBounds judges the open item `fd` (status `st`, held in the open
// folder `folderFd`) met by a walk on the file system `device`.
VolumeBounds::Verdict verdictOf(int fd, const struct stat &st, dev_t device, int folderFd);
// The open item lies on a file system other than `device`, is the root of a
// mount of its own (a bind mount shows the same device), or cannot be told.
bool onOtherVolume(int fd, const struct stat &st, dev_t device, int folderFd);
// What a removal reports for the item `display` (of the kind `kind`) it kept
// for `verdict`.
Error keptOnOtherVolume(const QString &display, VolumeBounds::Verdict verdict, mode_t kind);
// The item a walk starts at, `top` (status `st`) in `dirFd`: an error that
// keeps it whole where it lies on another file system than its folder or is
// a mount root, nothing where the walk may start.
Error keptTop(int dirFd, const QByteArray &top, const struct stat &st, const QString &display);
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
// A name in a folder listing with its kind as the listing told it: a DT_
// value, DT_UNKNOWN where the file system does not say.
struct Entry
{
    QByteArray name;
    unsigned char type = DT_UNKNOWN;
};
Error listEntries(int dirFd, QList<Entry> *entries, const QString &display);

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

    // Opens the folder `name` of the current folder without following a link;
    // *gone when nothing is there any more. With `expected`, it must be that one.
    Error open(const QByteArray &name, Fd *dir, struct stat *st, bool *gone,
               const struct stat *expected = nullptr) const;
    // Enters a folder opened with open(). With `list`, its entries are read
    // for next(). Refused beyond maxDepth.
    Error enter(const QByteArray &name, Fd dir, const struct stat &st, bool list);
    // open() and enter() in one.
    Error enter(const QByteArray &name, bool list, bool *gone, const struct stat *expected = nullptr);
    // Back to the folder above.
    Error leave();

    int fd() const { return m_levels.isEmpty() ? m_base : m_current.get(); }
    int depth() const { return int(m_levels.size()); }
    // The status of the current folder when it was entered.
    const struct stat &status() const { return m_levels.last().st; }
    const QByteArray &name() const { return m_levels.last().name; }
    // The next entry still to visit in the current folder.
    bool next(Entry *entry);
    // Path of the current folder, or of `child` in it, for messages.
    QString display(const QByteArray &child = {}) const;

private:
    struct Level
    {
        QByteArray name; // in the folder above
        struct stat st;
        QList<Entry> entries;
        qsizetype next = 0;
    };

    int m_base;
    QString m_topDisplay;
    Fd m_current;
    QList<Level> m_levels;
};

// The kind of an entry, asking the file system only when the listing did not
// tell. DT_UNKNOWN when it is gone; *error on any other failure.
unsigned char kindOf(const DirStack &stack, const Entry &entry, Error *error);

// An item met by a walk: where it is and what the listing said it is. Its
// path for messages is made only when a message needs it.
struct Item
{
    int dirFd;
    const QByteArray &name;
    unsigned char type;
    const DirStack &stack;
    // The file system the walk works on; 0 for the item it starts at, which
    // was judged against its folder already.
    dev_t device = 0;

    QString display() const { return stack.display(name); }
    // A file mounted here from elsewhere (a bind mount of one file): the
    // walk leaves it as it is.
    bool onOtherVolume(int fd, const struct stat &st) const
    {
        return device != 0 && Detail::onOtherVolume(fd, st, device, dirFd);
    }
};

// Copies the data of regular files keeping their holes, and keeps a margin
// of the target volume free. One per copy, used by one thread.
class DataCopier
{
public:
    explicit DataCopier(quint64 keepFreeBytes) : m_keepFree(keepFreeBytes) {}

    // Room for a file of `st` (its allocated blocks) in the folder `dstDir`.
    Error reserve(int dstDir, const struct stat &st, const Item &item);
    // The data of the file `in` (described by `st`) into the new file `out`.
    Error copy(int in, int out, const struct stat &st, const Item &item);

private:
    Error copyRange(int in, int out, off_t offset, off_t length, const Item &item);

    quint64 m_keepFree;
    bool m_rangeCopy = true;
    std::vector<char> m_buffer;
    bool m_haveBudget = false;
    quint64 m_budget = 0;
    quint64 m_sinceCheck = 0;
    quint64 m_reserved = 0; // for the file being copied
    quint64 m_written = 0;
};

// Walks the tree of `top` in `dirFd`, links and folders on another volume
// left out: `onFolder(stack)` right after each folder was entered (stack.fd()
// is the folder), `onItem(item)` for each item that is not a folder,
// `onLeave(stack)` when all that a folder holds was visited.
template<typename OnFolder, typename OnItem, typename OnLeave>
Error walkTree(int dirFd, const QByteArray &top, const QString &displayPath, OnFolder onFolder, OnItem onItem,
               OnLeave onLeave)
{
    DirStack stack(dirFd, displayPath);
    dev_t device = 0;
    auto visit = [&](const Entry &entry) -> Error {
        Error error;
        const unsigned char type = kindOf(stack, entry, &error);
        if (error || type == DT_UNKNOWN || type == DT_LNK)
            return error;
        if (type != DT_DIR) {
            // A file that is a mount of its own (bound there from elsewhere)
            // is someone else's, at the top as below it.
            if (stack.depth() == 0) {
                struct stat st;
                if (::fstatat(stack.fd(), entry.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                    return errno == ENOENT ? Error{} : failErrno(stack.display(entry.name));
                if (Error e = keptTop(stack.fd(), entry.name, st, stack.display(entry.name)))
                    return e;
            }
            return onItem(Item{stack.fd(), entry.name, type, stack, device});
        }
        bool gone = false;
        Fd dir;
        struct stat st;
        if (Error e = stack.open(entry.name, &dir, &st, &gone); e || gone)
            return e;
        // The walk stays on the file system of its top: another volume
        // mounted inside is left as it is, and a top that is itself a mount
        // is not walked at all.
        if (stack.depth() == 0) {
            if (Error e = keptTop(stack.fd(), entry.name, st, stack.display(entry.name)))
                return e;
            device = st.st_dev;
        } else if (onOtherVolume(dir.get(), st, device, stack.fd()))
            return {};
        if (Error e = stack.enter(entry.name, std::move(dir), st, true))
            return e;
        return onFolder(static_cast<const DirStack &>(stack));
    };
    if (Error e = visit(Entry{top, DT_UNKNOWN}))
        return e;
    Entry entry;
    while (stack.depth() > 0) {
        if (!stack.next(&entry)) {
            if (Error e = onLeave(static_cast<const DirStack &>(stack)))
                return e;
            if (Error e = stack.leave())
                return e;
            continue;
        }
        if (Error e = visit(entry))
            return e;
    }
    return {};
}

inline Error nothing(const DirStack &) { return {}; }

// Nobody but root can add, remove or rename names in the folder: what a name
// stood for a moment ago it still stands for. (Linux only: there an access
// list that lets others write shows in the group bits; on macOS it does not.)
inline bool namesHeldByRoot(const struct stat &folder)
{
#ifdef __linux__
    return folder.st_uid == 0 && !(folder.st_mode & (S_IWGRP | S_IWOTH));
#else
    Q_UNUSED(folder);
    return false;
#endif
}

// Error of a walk too deep, for the folder `display`.
Error tooDeep(const QString &display);
// An item the reader of a copy may not read (or a folder it may not pass).
Error unreadable(const QString &display);

} // namespace FdWalk::Detail
