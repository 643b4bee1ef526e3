#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>

#include <sys/stat.h>

// One walker for every read-only look at a folder tree (sizes, newest change,
// protection checks, log and large-file scans): descriptors all the way down
// (openat + getdents64 + fstatat), never through a symbolic link, one level of
// state per open folder instead of one call frame, so deep trees cannot
// exhaust the stack. Callable from any thread; blocks its caller.
namespace TreeWalk {

// One item below the root, with lstat facts (a link is described as itself).
struct Entry
{
    const QByteArray &folder; // physical path of the folder holding it, no trailing '/'
    const char *name;         // the item's name in that folder
    int depth;                // 1 for the root's direct children
    int folderFd;             // the open folder, for *at() calls while the entry is visited
    const struct stat &st;
    quint64 attributes;       // statx attribute bits the file system reports (STATX_ATTR_*)
    // With Options::sameDevice: the item lies on another file system or is
    // the root of a mount (a bind mount of the same volume is one), as
    // VolumeBounds judges it; the walk does not enter it.
    bool otherVolume = false;

    bool isDirectory() const { return S_ISDIR(st.st_mode); }
    bool isLink() const { return S_ISLNK(st.st_mode); }
    bool isRegular() const { return S_ISREG(st.st_mode); }
    // The immutable flag (chattr +i), read in the same call as the other facts.
    bool isImmutable() const;
    // Physical path of the item (built on demand: most visitors need none).
    QString path() const;
    QString fileName() const;
};

// What the visitor wants after seeing an entry.
enum class Step {
    enter, // go on; a folder is entered (within maxDepth)
    skip,  // go on, but do not enter this folder
    stop,  // end the walk now
};

using Visitor = std::function<Step(const Entry &)>;

struct Options
{
    int maxDepth = -1;                          // folders at this depth are not entered; < 0: no limit
    bool skipHidden = false;                    // names starting with '.' are neither visited nor entered
    // Stay on the file system of the root (VolumeBounds): folders on another
    // device or mount roots are not entered, and a root that is itself a
    // mount, or lies on another file system than its folder, is not walked.
    bool sameDevice = false;
    const std::atomic_bool *cancel = nullptr;   // checked before every entry
};

struct Result
{
    bool rootOpened = false; // false: `root` is missing, a link, not a folder or unreadable
    int rootError = 0;       // errno when the root could not be opened
    struct stat root{};      // lstat facts of the root (valid when lstat succeeded)
    bool rootStatted = false;
    bool cancelled = false;
    bool stopped = false;    // a visitor answered Step::stop
    int unreadable = 0;      // folders below the root that could not be opened or read
    bool rootOtherVolume = false; // with sameDevice: the root is a mount of its own (rootError EXDEV)
};

// Walks the folder `root` depth first, pre-order. The last component of `root`
// is never followed when it is a link (the walk then visits nothing); links
// are reported as entries but never entered. A folder that turns out not to be
// the one that was looked at (swapped between lstat and open) is not entered.
// Unreadable folders are counted and skipped.
Result walk(const QString &root, const Visitor &visit, const Options &options = {});

// Walks the folders on up to `threads` threads at once: each thread walks a
// folder depth first, and hands the folders it meets right below it to idle
// threads. Entries come in no fixed order and `visit` is called from several
// threads at once, so it must be thread-safe; Step::stop ends every thread.
// `depth` counts from the folder a thread took up; maxDepth is not honoured,
// sameDevice is (each folder stays on its own file system, none is handed on
// that lies on another). The results are summed (rootOpened: every folder
// opened; rootOtherVolume: any of `folders` was a mount of its own).
Result walkParallel(const QList<QByteArray> &folders, const Visitor &visit, int threads, const Options &options = {});

// The same from an open folder descriptor (not closed; `rootPath` only names
// the entries).
Result walkAt(int dirFd, const QString &rootPath, const Visitor &visit, const Options &options = {});

} // namespace TreeWalk
