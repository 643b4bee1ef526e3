/*
 * Walks folder trees depth first, looking at and opening each entry relative to its parent's open
 * descriptor, so a renamed parent does not lead the walk elsewhere. walk() and walkAt() check and
 * open the root, then pass the descriptor to run(), which keeps a stack of open folders and asks
 * the visitor about each entry before going into it. walkParallel() runs many walk() calls from a
 * shared queue and merges their results.
 */
#include "TreeWalk.h"

#include "VolumeBounds.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace TreeWalk {

namespace {

// Each folder on the current descent holds one buffer of this size and one descriptor, so both
// costs grow with depth and not with the number of entries.
constexpr size_t kBufferSize = 32 * 1024;

// Mirrors the record the kernel writes for getdents64. next() casts raw bytes to it, so the order
// and width of the fields must stay. Records vary in length with the name, which is why d_reclen
// and not sizeof leads to the next one.
struct LinuxDirent64
{
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

// One open folder on the walk: its descriptor and the not yet handled part of
// its last getdents64 batch.
struct Level
{
    int fd = -1;
    bool ownsFd = true;
    // Serves only to build the paths reported for entries; opening goes through fd.
    QByteArray path;
    int depth = 0; // depth of its entries
    std::unique_ptr<char[]> buffer{new char[kBufferSize]};
    long filled = 0;
    long offset = 0;
    bool exhausted = false;

    ~Level()
    {
        if (ownsFd && fd >= 0)
            ::close(fd);
    }

    // The next raw entry name; nullptr at the end. `failed` is set when the
    // folder could not be read further.
    const char *next(bool *failed)
    {
        // The returned name points into buffer and lives until this level reads its next batch. A
        // child level has a buffer of its own and does not disturb it.
        for (;;) {
            if (offset >= filled) {
                if (exhausted)
                    return nullptr;
                long n;
                do {
                    n = ::syscall(SYS_getdents64, fd, buffer.get(), kBufferSize);
                } while (n < 0 && errno == EINTR);
                // Zero is the end of the folder and a negative value an error. Both mark the level
                // exhausted, so a failing folder is not read again.
                if (n <= 0) {
                    exhausted = true;
                    if (n < 0)
                        *failed = true;
                    return nullptr;
                }
                filled = n;
                offset = 0;
            }
            auto *d = reinterpret_cast<LinuxDirent64 *>(buffer.get() + offset);
            offset += d->d_reclen;
            const char *name = d->d_name;
            // Entering "." or ".." would lead back into folders already on the walk, without end.
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            return name;
        }
    }
};

// Fails instead of following a link at `name` or opening something that is not a folder. A signal
// during the open only repeats it.
int openFolderAt(int dirFd, const char *name)
{
    int fd;
    do {
        fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// One statx call gives the lstat facts and the attribute bits together;
// where statx is refused (a filter, an old kernel) fstatat gives the facts.
// The mount-root bit is always answered (VolumeBounds asks the mount ids
// where the kernel does not say).
bool statEntry(int dirFd, const char *name, struct stat &st, quint64 &attributes)
{
    struct statx sx;
    if (VolumeBounds::statxAt(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_BASIC_STATS, &sx) != 0) {
        // Other errors, such as ENOENT, concern the entry itself, so the fallback is not tried for
        // them.
        if (errno != ENOSYS && errno != EPERM && errno != EINVAL)
            return false;
        if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        attributes = VolumeBounds::attributesOf(dirFd, name, nullptr);
        return true;
    }
    // statx reports device numbers in two halves; they are joined here so that st_dev can be
    // compared with the one fstat gives in sameItem().
    st.st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    st.st_ino = sx.stx_ino;
    st.st_mode = sx.stx_mode;
    st.st_nlink = sx.stx_nlink;
    st.st_uid = sx.stx_uid;
    st.st_gid = sx.stx_gid;
    st.st_rdev = makedev(sx.stx_rdev_major, sx.stx_rdev_minor);
    st.st_size = off_t(sx.stx_size);
    st.st_blksize = blksize_t(sx.stx_blksize);
    st.st_blocks = blkcnt_t(sx.stx_blocks);
    st.st_atim = {time_t(sx.stx_atime.tv_sec), long(sx.stx_atime.tv_nsec)};
    st.st_mtim = {time_t(sx.stx_mtime.tv_sec), long(sx.stx_mtime.tv_nsec)};
    st.st_ctim = {time_t(sx.stx_ctime.tv_sec), long(sx.stx_ctime.tv_nsec)};
    attributes = VolumeBounds::attributesOf(dirFd, name, &sx);
    return true;
}

// Closes the gap between looking at a name and opening it: the descriptor tells what was really
// opened, and only the same device and inode pass.
bool sameItem(int fd, const struct stat &expected)
{
    struct stat now{};
    return ::fstat(fd, &now) == 0 && now.st_dev == expected.st_dev && now.st_ino == expected.st_ino;
}

// Adds to the `result` it is given, which already holds the root's facts. With ownsRoot the
// descriptor is closed along with its level, also when the walk ends early and the stack is
// destroyed.
Result run(int rootFd, bool ownsRoot, const QByteArray &rootPath, dev_t rootDevice, Result result,
           const Visitor &visit, const Options &options)
{
    std::vector<std::unique_ptr<Level>> stack;
    auto top = std::make_unique<Level>();
    top->fd = rootFd;
    top->ownsFd = ownsRoot;
    top->path = rootPath;
    top->depth = 1;
    stack.push_back(std::move(top));

    struct stat st{};
    while (!stack.empty()) {
        Level &level = *stack.back();
        bool failed = false;
        const char *name = level.next(&failed);
        if (!name) {
            if (failed)
                ++result.unreadable;
            // Destroys the level and closes its descriptor, so `level` must not be used after
            // this.
            stack.pop_back();
            continue;
        }
        // Checked once per listed entry, before the visitor sees it.
        if (options.cancel && options.cancel->load(std::memory_order_relaxed)) {
            result.cancelled = true;
            break;
        }
        // The visitor is not told of a hidden entry, and since a hidden folder is not entered,
        // everything below it is left out too.
        if (options.skipHidden && name[0] == '.')
            continue;
        quint64 attributes = 0;
        if (!statEntry(level.fd, name, st, attributes))
            continue; // gone since it was listed
        // The visitor still gets an entry on another volume, marked as such, but the walk does not
        // go into it whatever the visitor answers.
        const bool otherVolume =
            options.sameDevice && !VolumeBounds::mayEnter(VolumeBounds::judge(st, attributes, rootDevice));
        const Entry entry{level.path, name, level.depth, level.fd, st, attributes, otherVolume};
        const Step step = visit(entry);
        if (step == Step::stop) {
            result.stopped = true;
            break;
        }
        // Answering enter for something other than a folder is the same as skipping it. A link to
        // a folder counts as a link, since st describes the link itself.
        if (step != Step::enter || !S_ISDIR(st.st_mode))
            continue;
        // The root's entries have depth 1. With maxDepth 2 a folder at depth 1 is entered, while
        // those at depth 2 are visited but not entered. A negative maxDepth sets no limit.
        if (options.maxDepth >= 0 && level.depth >= options.maxDepth)
            continue;
        if (otherVolume)
            continue;
        const int fd = openFolderAt(level.fd, name);
        // The visitor has already seen the folder itself; the count records that its contents are
        // missing.
        if (fd < 0) {
            ++result.unreadable;
            continue;
        }
        if (!sameItem(fd, st)) {
            ::close(fd); // swapped since it was looked at
            continue;
        }
        auto child = std::make_unique<Level>();
        child->fd = fd;
        child->depth = level.depth + 1;
        child->path.reserve(level.path.size() + 1 + int(std::strlen(name)));
        child->path = level.path;
        // Only the root "/" ends with a slash already; the test makes its child "/usr" and not
        // "//usr".
        if (!child->path.endsWith('/'))
            child->path += '/';
        child->path += name;
        stack.push_back(std::move(child));
    }
    return result;
}

} // namespace

QString Entry::path() const
{
    QByteArray full = folder;
    if (!full.endsWith('/'))
        full += '/';
    full += name;
    return QFile::decodeName(full);
}

bool Entry::isImmutable() const { return attributes & STATX_ATTR_IMMUTABLE; }

QString Entry::fileName() const { return QFile::decodeName(QByteArray(name)); }

// The result shows how far the root got: rootStatted after lstat, rootOpened once the opened
// folder proved to be the one looked at, and rootError on each early return. A link as root is
// refused with ELOOP.
Result walk(const QString &root, const Visitor &visit, const Options &options)
{
    Result result;
    const QByteArray path = QFile::encodeName(root);
    if (::lstat(path.constData(), &result.root) != 0) {
        result.rootError = errno;
        return result;
    }
    result.rootStatted = true;
    if (!S_ISDIR(result.root.st_mode)) {
        result.rootError = S_ISLNK(result.root.st_mode) ? ELOOP : ENOTDIR;
        return result;
    }
    if (options.sameDevice && !VolumeBounds::mayEnter(VolumeBounds::judgeTopPath(root))) {
        result.rootError = EXDEV;
        result.rootOtherVolume = true;
        return result;
    }
    const int fd = openFolderAt(AT_FDCWD, path.constData());
    if (fd < 0) {
        result.rootError = errno;
        return result;
    }
    if (!sameItem(fd, result.root)) {
        ::close(fd);
        result.rootError = ESTALE;
        return result;
    }
    result.rootOpened = true;
    QByteArray clean = path;
    // Turns "/tmp//" into "/tmp"; the size test keeps "/" from becoming empty.
    while (clean.size() > 1 && clean.endsWith('/'))
        clean.chop(1);
    return run(fd, true, clean, result.root.st_dev, result, visit, options);
}

// Workers take folders from the queue and walk them, handing subfolders back while the queue is
// short, so that one large tree is shared out. The visitor runs on several threads at once and
// must cope with that. Depths start again at 1 in every queued folder, so a visitor cannot take
// them as the distance from the folders first given.
Result walkParallel(const QList<QByteArray> &folders, const Visitor &visit, int threads, const Options &options)
{
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<QByteArray> queue(folders.cbegin(), folders.cend());
    // Counts workers inside a walk. They may still queue more folders, so an empty queue means the
    // end only once this is 0.
    int busy = 0;
    std::atomic_bool stop{false};
    Result total;
    total.rootOpened = true;
    const int workers = std::max(1, threads);

    auto work = [&] {
        Options own = options;
        // Since depths restart in each queued folder, a limit would be measured from the wrong
        // place, so the caller's maxDepth does not apply here.
        own.maxDepth = -1;
        // One worker's stop ends the other walks through this flag; the caller's own cancel flag
        // is read in the visitor below instead.
        own.cancel = &stop;
        for (;;) {
            QByteArray folder;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return !queue.empty() || busy == 0 || stop; });
                if (queue.empty() || stop)
                    return;
                folder = std::move(queue.front());
                queue.pop_front();
                ++busy;
            }
            // Runs without the lock, which is held only to take or add a folder and to merge
            // results.
            const Result r = walk(QFile::decodeName(folder), [&](const Entry &e) {
                if (options.cancel && options.cancel->load(std::memory_order_relaxed))
                    return Step::stop;
                const Step step = visit(e);
                // Only direct children of the walked folder are shared out, but a queued folder
                // becomes a root itself, so deeper ones get their turn. One on another volume is
                // left to this walk, which does not enter it.
                if (step == Step::enter && e.depth == 1 && S_ISDIR(e.st.st_mode) && !e.otherVolume) {
                    std::lock_guard lock(mutex);
                    // With 4 workers and 3 folders waiting, this one is queued; with 4 waiting,
                    // this worker walks it itself. The visitor has already seen the folder, so
                    // skip only leaves its contents to whoever takes it.
                    if (int(queue.size()) < workers) {
                        queue.push_back(e.folder + '/' + e.name);
                        wake.notify_one();
                        return Step::skip;
                    }
                }
                return step;
            }, own);
            // The count drops under the same lock the waiting workers test it with, so the last
            // one to finish cannot slip past a worker about to sleep.
            std::lock_guard lock(mutex);
            --busy;
            // One root that fails to open makes this false for the whole run, subfolders that were
            // queued included.
            total.rootOpened = total.rootOpened && r.rootOpened;
            total.rootOtherVolume = total.rootOtherVolume || r.rootOtherVolume;
            total.unreadable += r.unreadable;
            // The first worker whose walk stopped settles the outcome: cancelled if the caller's
            // flag is set by now, otherwise stopped by the visitor.
            if (r.stopped && !stop) {
                total.stopped = !(options.cancel && options.cancel->load());
                total.cancelled = !total.stopped;
                stop = true;
            }
            wake.notify_all();
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(size_t(workers - 1));
    // Starts at 1 because the calling thread works too: 4 threads mean 3 in the pool, and zero or
    // a negative number leaves the caller alone.
    for (int i = 1; i < workers; ++i)
        pool.emplace_back(work);
    work();
    for (std::thread &t : pool)
        t.join();
    return total;
}

// The caller keeps dirFd open and owns it. rootPath only builds the reported paths; it is neither
// opened nor checked against the descriptor.
Result walkAt(int dirFd, const QString &rootPath, const Visitor &visit, const Options &options)
{
    Result result;
    if (::fstat(dirFd, &result.root) != 0 || !S_ISDIR(result.root.st_mode)) {
        result.rootError = errno ? errno : ENOTDIR;
        return result;
    }
    result.rootStatted = true;
    // Without its folder the root can only be asked whether it is a mount root.
    if (options.sameDevice && !VolumeBounds::mayEnter(VolumeBounds::judgeOpen(dirFd, result.root, result.root.st_dev))) {
        result.rootError = EXDEV;
        result.rootOtherVolume = true;
        return result;
    }
    result.rootOpened = true;
    // A private descriptor: the walk reads the folder from its start and
    // leaves the caller's offset alone.
    const int fd = openFolderAt(dirFd, ".");
    if (fd < 0) {
        result.rootOpened = false;
        result.rootError = errno;
        return result;
    }
    QByteArray clean = QFile::encodeName(rootPath);
    while (clean.size() > 1 && clean.endsWith('/'))
        clean.chop(1);
    // The walk owns the new descriptor and closes it when it ends.
    return run(fd, true, clean, result.root.st_dev, result, visit, options);
}

} // namespace TreeWalk
