// The copy walk: a tree is copied folder by folder in a loop; every item is
// judged on its opened descriptor before it is read.

#include "FdWalk.h"

#include "FdWalkDetail.h"

#include <QFile>
#include <QHash>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

namespace FdWalk {

using namespace Detail;

namespace {

// Owner before mode: changing the owner clears set-id bits. Only root can
// give an item to another owner: anyone else keeps the copy as their own (as
// ditto and cp -p do), and then without set-id bits.
Error copyAttributes(int fd, const struct stat &st, const QString &display)
{
    timespec times[2];
    timesOf(st, times);
    // Keeps the permission, set-id and sticky bits and drops the file type: 0104755 becomes 04755.
    mode_t mode = st.st_mode & 07777;
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
        // A refused owner change is tolerated only for a caller that is not root; for root, or
        // with another errno, the copy fails.
        if (errno != EPERM || ::geteuid() == 0)
            return failErrno(display);
        // 04755 becomes 0755 here. With the bit left on, the program would run with the rights of
        // whoever made the copy.
        mode &= ~mode_t(S_ISUID | S_ISGID);
    }
    if (::fchmod(fd, mode) != 0 || ::futimens(fd, times) != 0)
        return failErrno(display);
    return {};
}

// A copy on its way: ".<target>.quorvel-kopie-<six letters or digits>".
const QByteArray unfinishedMark = ".quorvel-kopie-";
// Shared by unfinishedName(), which makes the tail, and isUnfinishedCopy(), which measures it from
// the end of the name.
constexpr int unfinishedTail = 6;

// For "a.txt" this gives something like ".a.txt.quorvel-kopie-x7k2p9". The name is random and not
// checked here; copyWhole() looks whether it is free.
QByteArray unfinishedName(const QString &dstName)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray tail;
    // The array has 37 bytes with its closing zero, so the bound is 36 and the index runs from 0
    // to 35.
    for (int i = 0; i < unfinishedTail; ++i)
        tail += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    // Shortened by whole characters where the name would be too long.
    QString base = dstName;
    QByteArray name;
    for (;;) {
        // NAME_MAX counts bytes, so the length is measured after encoding. Dot, mark and tail take
        // 1 + 15 + 6 = 22 bytes; with a limit of 255 that leaves 233 for the base.
        name = '.' + encode(base) + unfinishedMark + tail;
        if (name.size() <= NAME_MAX || base.isEmpty())
            return name;
        // A character outside the basic plane is two UTF-16 units. Both go together, since half a
        // pair could not be encoded.
        base.chop(base.size() > 1 && base.at(base.size() - 1).isLowSurrogate() ? 2 : 1);
    }
}

// Returns 0, or -1 with errno set; a taken target name gives EEXIST on either path.
int renameNoReplace(int dirFd, const QByteArray &from, const QByteArray &to)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(dirFd, from.constData(), dirFd, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL is how a file system without support for the flag answers, so only then does the
    // lookup below take over. Other errors, EEXIST among them, go to the caller.
    if (errno != EINVAL)
        return -1;
#elif defined(__APPLE__)
    return ::renameatx_np(dirFd, from.constData(), dirFd, to.constData(), RENAME_EXCL);
#endif
    struct stat st;
    // Links are not followed, so a link that points nowhere still counts as a taken name.
    if (::fstatat(dirFd, to.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::renameat(dirFd, from.constData(), dirFd, to.constData());
}

// Identifies a folder whatever its name or path. The device is part of it because inode numbers
// are unique only within one file system.
struct FolderKey
{
    dev_t device;
    ino_t inode;
    bool operator==(const FolderKey &) const = default;
};
size_t qHash(const FolderKey &key, size_t seed = 0) { return qHashMulti(seed, quint64(key.device), quint64(key.inode)); }

// Makes one copy and is then spent: m_haveTop, m_top and m_folders are not reset. Two DirStacks,
// one in the source and one in the target, go down and up in step, and regular files and links are
// copied between their current folders.
class Copier
{
public:
    // `held`, when given, gets the new top item, locked, for as long as the
    // caller keeps it.
    Copier(const CopyOptions &options, const QString &display, Fd *held = nullptr)
        : m_options(options), m_display(display), m_data(options.keepFreeBytes), m_held(held)
    {
    }

    // Sets *created once something stands under dstTop, also when an error follows, so that the
    // caller knows whether there is anything to remove. It is not set to false here: the caller
    // does that.
    Error copy(int srcBase, const QByteArray &top, int dstBase, const QByteArray &dstTop, bool *created);

private:
    Error enterSource(DirStack &src, const QByteArray &name, const struct stat *expected, bool isTop, bool *skip);
    Error makeFolder(DirStack &dst, const QByteArray &name, const DirStack &src);
    Error copyItem(const Item &item, int dstDir, const QByteArray &dstName, bool isTop, bool *created);
    Error copyFile(const Item &item, int dstDir, const QByteArray &dstName, bool isTop, bool *created);
    Error copyLink(const Item &item, int dstDir, const QByteArray &dstName, bool *created);
    Error checkTop(const struct stat &st, const QString &display) const;
    void hold(int fd);
    Error finishFolders(int dstBase, const QByteArray &dstTop);

    // This and m_display are references: both objects must outlive the Copier.
    const CopyOptions &m_options;
    const QString &m_display;
    // One for the whole copy, because its budget of free space and its choice of copy method carry
    // over from file to file.
    DataCopier m_data;
    Fd *m_held = nullptr;
    // With fillingOwner: the source status of each folder made, by the folder.
    QHash<FolderKey, struct stat> m_folders;
    // Until this is true m_top is all zeros and must not be compared with anything.
    bool m_haveTop = false;
    struct stat m_top {};
    dev_t m_device = 0; // of the source's top
};

Error Copier::copy(int srcBase, const QByteArray &top, int dstBase, const QByteArray &dstTop, bool *created)
{
    DirStack src(srcBase, m_display);
    DirStack dst(dstBase, m_display);
    struct stat st;
    // A source that is gone is no error here; the caller sees it by *created still being false.
    if (::fstatat(srcBase, top.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Error{} : failErrno(m_display);
    // Judged before anything is opened, then again on the descriptor in enterSource() or
    // copyFile(), since the name may stand for another item by then.
    if (Error e = checkTop(st, m_display))
        return e;
    if (!S_ISDIR(st.st_mode))
        return copyItem(Item{srcBase, top, static_cast<unsigned char>(IFTODT(st.st_mode)), src}, dstBase, dstTop, true, created);

    bool skip = false;
    if (Error e = enterSource(src, top, &st, true, &skip); e || skip)
        return e;
    // Runs after enterSource(), so a source that is skipped or refused leaves no folder in the
    // target.
    if (Error e = makeFolder(dst, dstTop, src))
        return e;
    *created = true;
    m_top = dst.status();
    m_haveTop = true;
    // Locked before the first entry is copied, so clearUnfinishedCopies() passes over the copy
    // while it is being filled.
    hold(dst.fd());

    Entry entry;
    while (src.depth() > 0) {
        if (!src.next(&entry)) {
            // Mode last: a read-only source folder must still be fillable.
            if (m_options.fillingOwner)
                m_folders.insert(FolderKey{dst.status().st_dev, dst.status().st_ino}, src.status());
            else if (Error e = copyAttributes(dst.fd(), src.status(), src.display()))
                return e;
            // Both stacks leave together. If only one did, the entries that follow would land in
            // the wrong target folder.
            if (Error e = src.leave())
                return e;
            if (Error e = dst.leave())
                return e;
            continue;
        }
        Error error;
        const unsigned char type = kindOf(src, entry, &error);
        if (error)
            return error;
        if (type == DT_DIR) {
            // Without an error and without skip, the source is now one level deeper than the
            // target, until makeFolder() evens it out.
            if (Error e = enterSource(src, entry.name, nullptr, false, &skip))
                return e;
            if (skip)
                continue;
            if (Error e = makeFolder(dst, entry.name, src))
                return e;
        } else if (type != DT_UNKNOWN) {
            // A separate flag, since the top exists by now and *created is already true; this one
            // is not read again.
            bool made = false;
            if (Error e = copyItem(Item{src.fd(), entry.name, type, src}, dst.fd(), entry.name, false, &made))
                return e;
        }
    }
    return m_options.fillingOwner ? finishFolders(dstBase, dstTop) : Error{};
}

// Best effort: if the descriptor cannot be duplicated or the lock is not granted, the copy goes on
// and *m_held stays as it was.
void Copier::hold(int fd)
{
    if (!m_held)
        return;
    // A flock belongs to the open file, which duplicates share. So the lock outlasts the walk
    // closing its own descriptor, and ends when the caller lets go of *m_held.
    Fd lock(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    if (lock.valid() && ::flock(lock.get(), LOCK_EX | LOCK_NB) == 0)
        *m_held = std::move(lock);
}

// Every folder the copy made takes the owner, mode and times of its source,
// innermost first, once nothing is left to copy into it. Only folders this
// copy made are changed: the filling user may have put others there.
Error Copier::finishFolders(int dstBase, const QByteArray &dstTop)
{
    const auto leave = [&](const DirStack &stack) -> Error {
        // Looked up by device and inode, so a folder that has been renamed or put in another's
        // place is not mistaken for one made here.
        const auto found = m_folders.constFind(FolderKey{stack.status().st_dev, stack.status().st_ino});
        if (found == m_folders.cend())
            return {};
        return copyAttributes(stack.fd(), *found, stack.display());
    };
    // Files and links got their attributes as they were copied; only folders are still open.
    const auto item = [](const Item &) { return Error{}; };
    return walkTree(dstBase, dstTop, m_display, nothing, item, leave);
}

Error Copier::checkTop(const struct stat &st, const QString &display) const
{
    // A negative expectedOwner switches the check off. With 501, an item of user 501 passes, one
    // of user 0 is refused, and so is a link whoever owns it.
    if (m_options.expectedOwner >= 0 && (st.st_uid != uid_t(m_options.expectedOwner) || S_ISLNK(st.st_mode)))
        return changed(display);
    return {};
}

// *skip: gone, or the new copy itself when the target lies inside the source.
Error Copier::enterSource(DirStack &src, const QByteArray &name, const struct stat *expected, bool isTop, bool *skip)
{
    Fd dir;
    struct stat now;
    if (Error e = src.open(name, &dir, &now, skip, expected); e || *skip)
        return e;
    // When /a is copied to /a/b, the walk through /a comes upon /a/b. Entering it would copy the
    // copy into itself without end.
    if (m_haveTop && same(now, m_top)) {
        *skip = true;
        return {};
    }
    if (isTop) {
        if (Error e = checkTop(now, src.display(name)))
            return e;
        if (m_options.oneVolume) {
            if (Error e = keptTop(src.fd(), name, now, src.display(name)))
                return e;
        }
        // The volume of the opened top is what each folder further down is measured against when
        // oneVolume is set.
        m_device = now.st_dev;
    } else if (m_options.oneVolume && onOtherVolume(dir.get(), now, m_device, src.fd())) {
        *skip = true;
        return {};
    }
    // Asked before enter(), so nothing in a folder the reader may not read is listed or copied.
    // Without a reader there is no such check.
    if (m_options.reader && !m_options.reader->mayRead(now))
        return unreadable(src.display(name));
    return src.enter(name, std::move(dir), now, true);
}

// Messages name the source folder that was entered just before.
Error Copier::makeFolder(DirStack &dst, const QByteArray &name, const DirStack &src)
{
    // Fails if the name exists, so a copy is never merged into a folder that was there before.
    // 0700 keeps others out until the final mode is set.
    if (::mkdirat(dst.fd(), name.constData(), 0700) != 0)
        return failErrno(src.display());
    Fd dir(retryOpenat(dst.fd(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.valid())
        return failErrno(src.display());
    struct stat st;
    // Between mkdirat and the open the name could have come to stand for another folder; one that
    // belongs to someone else is refused.
    if (::fstat(dir.get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return changed(src.display());
    // The filling user takes over only after the check above, which expects our own user. The
    // second fstat gives the stack the status with the new owner.
    if (const auto &owner = m_options.fillingOwner) {
        if (::fchown(dir.get(), owner->first, owner->second) != 0 || ::fstat(dir.get(), &st) != 0)
            return failErrno(src.display());
    }
    return dst.enter(name, std::move(dir), st, false);
}

// Folders do not come here; copy() handles them. Other kinds than files and links return no error
// and leave *created false, which copyWhole() turns into ENOENT for a top item.
Error Copier::copyItem(const Item &item, int dstDir, const QByteArray &dstName, bool isTop, bool *created)
{
    if (item.type == DT_REG)
        return copyFile(item, dstDir, dstName, isTop, created);
    if (item.type == DT_LNK)
        return copyLink(item, dstDir, dstName, created);
    // Devices, sockets and pipes have no place in what the app copies.
    return {};
}

Error Copier::copyFile(const Item &item, int dstDir, const QByteArray &dstName, bool isTop, bool *created)
{
    // Non-blocking: a pipe swapped in meanwhile must not stall the copy.
    Fd in(retryOpenat(item.dirFd, item.name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    // With O_NOFOLLOW, ELOOP means that a link now stands where a file was seen. A file that is
    // gone is left out without an error.
    if (!in.valid())
        return errno == ENOENT ? Error{} : (errno == ELOOP ? changed(item.display()) : failErrno(item.display()));
    struct stat now;
    if (::fstat(in.get(), &now) != 0)
        return failErrno(item.display());
    if (!S_ISREG(now.st_mode))
        return changed(item.display());
    if (isTop) {
        if (Error e = checkTop(now, item.display()))
            return e;
    }
    if (m_options.reader && !m_options.reader->mayRead(now))
        return unreadable(item.display());
    // Before the target is created, so that a volume without enough room is not left with an empty
    // file.
    if (Error e = m_data.reserve(dstDir, now, item))
        return e;

    // O_EXCL refuses a name that is taken, and 0600 keeps the data private until copyAttributes()
    // sets the final mode.
    Fd out(retryOpenat(dstDir, dstName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.valid())
        return failErrno(item.display());
    *created = true;
    if (isTop)
        hold(out.get());
    if (Error e = m_data.copy(in.get(), out.get(), now, item))
        return e;
    // Last, because writing would set a new modification time. The values are those read before
    // the data was copied.
    return copyAttributes(out.get(), now, item.display());
}

Error Copier::copyLink(const Item &item, int dstDir, const QByteArray &dstName, bool *created)
{
    struct stat st;
    if (::fstatat(item.dirFd, item.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Error{} : failErrno(item.display());
    // The size is only a first guess. The extra byte tells a full read from a cut one: a target of
    // 5 bytes gets a buffer of 6, and a result of 5 is complete.
    QByteArray target(qMax<qsizetype>(st.st_size, 0) + 1, '\0');
    ssize_t n;
    for (;;) {
        n = ::readlinkat(item.dirFd, item.name.constData(), target.data(), size_t(target.size()));
        // EINVAL means that the name is no longer a link.
        if (n < 0)
            return errno == EINVAL ? changed(item.display()) : failErrno(item.display());
        if (n < target.size())
            break;
        // A filled buffer may have cut the target off. From a reported size of 0 the buffer grows
        // 1, 2, 4, 8 until a byte is left over.
        target.resize(target.size() * 2);
    }
    target.truncate(n);
    if (::symlinkat(target.constData(), dstDir, dstName.constData()) != 0)
        return failErrno(item.display());
    *created = true;
    // The new link is changed through a descriptor of its own: in a folder
    // the user can write, its name might meanwhile stand for another file.
    Fd link(openItem(dstDir, dstName));
    struct stat linkSt;
    if (!link.valid() || ::fstat(link.get(), &linkSt) != 0)
        return failErrno(item.display());
    // Makes sure that what was opened is a link of our own before its owner is changed.
    if (!S_ISLNK(linkSt.st_mode) || linkSt.st_uid != ::geteuid())
        return changed(item.display());
    timespec times[2];
    timesOf(st, times);
    if (changeOwner(link.get(), st.st_uid, st.st_gid) != 0
        || ::utimensat(dstDir, dstName.constData(), times, AT_SYMLINK_NOFOLLOW) != 0)
        return failErrno(item.display());
    return {};
}

} // namespace

// Copies straight to the final name, so a partly filled target can be seen meanwhile; copyWhole()
// avoids that.
Error copyTree(int srcDirFd, const QString &name, int dstDirFd, const QString &dstName, const QString &displayPath,
               const CopyOptions &options)
{
    Copier copier(options, displayPath);
    bool created = false;
    Error e = copier.copy(srcDirFd, encode(name), dstDirFd, encode(dstName), &created);
    // If dstName was already taken, creating it failed and `created` is still false, so the item
    // that was there is not removed. The error returned is that of the copy, not of the removal.
    if (e && created)
        removeTree(dstDirFd, dstName, displayPath); // what this copy made, and only that
    return e;
}

Error copyTree(int srcDirFd, const QString &name, int dstDirFd, const QString &dstName, const QString &displayPath,
               long long expectedOwner)
{
    CopyOptions options;
    options.expectedOwner = expectedOwner;
    return copyTree(srcDirFd, name, dstDirFd, dstName, displayPath, options);
}

// The copy grows under an unfinished name and gets dstName by a rename at the end, so dstName
// never stands for half a copy. An item already called dstName is kept and the call fails.
Error copyWhole(int srcDirFd, const QString &name, int dstDirFd, const QString &dstName, const QString &displayPath,
                const CopyOptions &options)
{
    QByteArray unfinished;
    for (int attempt = 0;; ++attempt) {
        unfinished = unfinishedName(dstName);
        struct stat st;
        // Only a clear ENOENT counts as free; any other lookup error leads to another name. After
        // 101 names, attempts 0 to 100, it gives up.
        if (::fstatat(dstDirFd, unfinished.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
            break;
        if (attempt == 100)
            return fail(EEXIST, displayPath);
    }
    const QString unfinishedText = QFile::decodeName(unfinished);
    // Lives until the function returns, so the top stays locked through the rename, or through the
    // removal after an error.
    Fd held;
    Copier copier(options, displayPath, &held);
    bool created = false;
    Error e = copier.copy(srcDirFd, encode(name), dstDirFd, unfinished, &created);
    if (!e && !created)
        e = fail(ENOENT, displayPath); // the source went meanwhile
    // A failed rename leaves a complete copy under the unfinished name; it is removed below like a
    // partial one.
    if (!e && renameNoReplace(dstDirFd, unfinished, encode(dstName)) != 0)
        e = failErrno(displayPath);
    if (e && created)
        removeTree(dstDirFd, unfinishedText, displayPath); // what this copy made, and only that
    return e;
}

// The counterpart of unfinishedName(): both must change together, or leftovers are no longer
// found.
bool isUnfinishedCopy(const QByteArray &name)
{
    // Where the mark must begin, counted from the end: ".a.quorvel-kopie-abc123" has 23 bytes, and
    // 23 - 6 - 15 = 2. The least is 1, the leading dot with an empty base; shorter names give less
    // and are turned down.
    const qsizetype mark = name.size() - unfinishedTail - unfinishedMark.size();
    if (mark < 1 || !name.startsWith('.') || name.mid(mark, unfinishedMark.size()) != unfinishedMark)
        return false;
    for (qsizetype i = mark + unfinishedMark.size(); i < name.size(); ++i) {
        const char c = name.at(i);
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// Returns the display paths of the leftovers that could not be removed. Copies still at work are
// not among them, and the list is also empty when the folder cannot be read.
QStringList clearUnfinishedCopies(int dirFd, const QString &displayFolder)
{
    QStringList left;
    QList<Entry> entries;
    if (listEntries(dirFd, &entries, displayFolder))
        return left;
    for (const Entry &entry : std::as_const(entries)) {
        if (!isUnfinishedCopy(entry.name))
            continue;
        const QString display = displayFolder + QLatin1Char('/') + QFile::decodeName(entry.name);
        struct stat st;
        if (::fstatat(dirFd, entry.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // A copy still at work holds its top locked; a link it made is never held.
        Fd lock;
        if (S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)) {
            // A fresh open has a lock of its own, so it conflicts with the one from Copier::hold()
            // even within the same process.
            lock = Fd(retryOpenat(dirFd, entry.name.constData(),
                                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
            struct stat now;
            // The name may have changed hands since the lookup; then the item is reported and not
            // removed.
            if (!lock.valid() || ::fstat(lock.get(), &now) != 0 || !same(now, st)) {
                left << display;
                continue;
            }
            // Someone else has it locked, so it is neither removed nor reported.
            if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0)
                continue;
        }
        // `lock` is still open here, so a folder or file is removed while we hold its lock.
        if (removeTree(dirFd, QFile::decodeName(entry.name), display))
            left << display;
    }
    return left;
}

// Walks the tree without copying and stops at the first folder or regular file that the reader may
// not read. Files are judged by their status and not opened.
Error checkReadable(int dirFd, const QString &name, const Reader &reader, const QString &displayPath)
{
    const auto folder = [&](const DirStack &stack) -> Error {
        return reader.mayRead(stack.status()) ? Error{} : unreadable(stack.display());
    };
    const auto item = [&](const Item &item) -> Error {
        // Links, devices and the like pass, since their content is not read.
        if (item.type != DT_REG)
            return {};
        struct stat st;
        if (::fstatat(item.dirFd, item.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT ? Error{} : failErrno(item.display());
        // A file that has gone or become something else since the listing passes as well;
        // copyFile() judges again on what it opens.
        return !S_ISREG(st.st_mode) || reader.mayRead(st) ? Error{} : unreadable(item.display());
    };
    return walkTree(dirFd, encode(name), displayPath, folder, item, nothing);
}

} // namespace FdWalk
