#pragma once

// Internals of the removal run, shared by its files; not for other folders.

#include "CleanupGuard.h"
#include "CleanupItem.h"
#include "CleanupRunner.h"
#include "FdWalk.h"
#include "Trash.h"
#include "VolumeBounds.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace CleanupRunner::Steps {

// What the re-check saw at each existing target: the removal acts on that
// item only. A target missing from the map did not exist then.
using Identities = QHash<QString, Trash::Identity>;

// The facts a run judges every target against, gathered once: the open
// files sorted for lookups, the real home and system root, the protected
// folders, the categories' roots. Not thread-safe (roots are filled in on first use).
class RunFacts
{
public:
    explicit RunFacts(const CleanupGuard::OpenFiles &openFiles);

    const CleanupGuard::OpenFiles &openFiles() const { return m_openFiles; }
    // Whether an open path (or its "/private" macOS form in `mac`) is
    // `path` or lies below it.
    bool anyOpenAtOrBelow(const QString &path, bool mac) const;
    // ResolvedPath::macPath with the real home and root looked up once.
    QString macPathOfResolved(const QString &resolved) const;
    const QStringList &roots(CleanupCategory category) const;
    const QStringList &protectedPaths() const { return m_protectedPaths; }
    const QStringList &protectedMacPaths() const { return m_protectedMacPaths; } // Paths::macPath of each

private:
    const CleanupGuard::OpenFiles &m_openFiles;
    QStringList m_sortedPaths;
    QStringList m_sortedMacPaths;
    QString m_realHome;
    QString m_realRoot;
    QStringList m_protectedPaths;
    QStringList m_protectedMacPaths;
    mutable QMap<CleanupCategory, QStringList> m_roots;
};

// A folder that holds targets of one finding, opened at its real place
// (reached from "/" through no link) for the re-check and the removal: each
// target is then looked at with one fstatat in it and removed by descriptor,
// so a folder swapped for a link after the look cannot carry the removal away.
struct Folder
{
    QString resolved;   // its real path (links resolved), as the guard judges it
    struct stat st{};   // the folder that was judged (valid when `exists`)
    bool exists = false;
    std::shared_ptr<Folder> parent; // opened from it by name; none: opened by path
    QByteArray name;    // its name in `parent`
    FdWalk::Fd fd;      // open while in use; reopened (and checked) on demand
};

// Opens the folders of one finding: each from its opened parent by one
// openat, the chain resolved once from "/" (where a link is on the way, the
// folder is resolved by path as the guard does). At most a few dozen stay
// open at a time; a folder closed meanwhile is reopened from its parent and
// must still be the one that was judged. Not thread-safe.
class Folders
{
public:
    // The folder at the written path `path` (standardized); never null.
    std::shared_ptr<Folder> at(const QString &path);
    // The open descriptor of `folder`, -1 when it is gone or not the judged one.
    int fdOf(const std::shared_ptr<Folder> &folder);

private:
    void makeRoom(const Folder *keep);

    QHash<QString, std::shared_ptr<Folder>> m_folders;
    QList<std::shared_ptr<Folder>> m_open; // in the order opened
};

// A target as the re-check saw it.
struct Seen
{
    std::shared_ptr<Folder> folder;
    QByteArray name;
    struct stat st{};
};

// What the re-check of one finding saw: the identities of its existing
// targets and, for the removal, the folder and status of each.
struct Checked
{
    Identities identities;
    QHash<QString, Seen> targets;
    std::shared_ptr<Folders> folders = std::make_shared<Folders>();
};

std::optional<QString> recheck(const CleanupItem &item, const RunFacts &facts, Checked *checked);

// "Hat sich seit dem Suchen geändert – bitte erneut prüfen."
QString changedText();

// What a deletion walk left in place inside a target: entries changed since
// the scan, and what VolumeBounds keeps out (never entered, never removed).
// The target then stays too.
struct KeptInside
{
    bool changed = false;
    QString otherVolume; // the first such item met (physical path), the target itself included
    // Why VolumeBounds kept `otherVolume`: another file system, or a mount
    // of the same one (a bind mount).
    VolumeBounds::Verdict volume = VolumeBounds::Verdict::otherDevice;
    mode_t kind = S_IFDIR; // of `otherVolume`, for the sentence (a bound file is no folder)

    // What a walk may not enter or take, by the one judgement's verdict.
    static KeptInside mount(VolumeBounds::Verdict verdict, const QString &path, mode_t kind = S_IFDIR)
    {
        return KeptInside{false, path, verdict, kind};
    }
    bool any() const { return changed || !otherVolume.isEmpty(); }
    // Why the target stayed, in German, naming the item by its Mac path: the
    // mount first (it stays whatever the scan saw).
    QString reason() const;
    void join(const KeptInside &other)
    {
        changed = changed || other.changed;
        if (otherVolume.isEmpty()) {
            otherVolume = other.otherVolume;
            volume = other.volume;
            kind = other.kind;
        }
    }
};

// The moment a finding's scan began, for the file system's times.
std::optional<struct timespec> scanStart(const CleanupItem &item);

// Whether the item `st` was written, replaced or put there after `since`
// (its content time, or its status time where that tells: a link, a folder,
// a file with one name; a file with other names also gets a new status time
// when one of them goes). A time beyond now is a wrong clock, not a change.
bool changedSince(const struct stat &st, const struct timespec &since);

// Deleted for good (an always-deleted category, or the setting on), else to the Trash.
bool deletesForGood(CleanupCategory category);

struct TargetResult
{
    // kept: it is still there, with what changed since the scan or lies on
    // another volume (what else it held may have gone, counted in `bytes`).
    enum class Kind { deleted, trashed, alreadyGone, kept };
    QString path;
    qint64 bytes = 0; // measured right before the removal
    Kind kind = Kind::deleted;
    QString trashLocation; // trashed by our own move (not the privileged one)
    std::optional<Trash::Identity> identity; // the item, wherever it now lies
    QString keptReason; // German, for a kept target
};

struct Removal
{
    QList<TargetResult> gone;        // targets that went, had already gone or were kept, in order
    std::optional<QString> failure;  // set when a target failed (German, for the user)
    QList<KeptTarget> failed;        // each target that failed and is still there, with its message
    QString failureDetail;           // the system's reasons, for the log only
};

// Removes a file finding's targets (for good when `forGood`, else to the
// Trash), with the privileged retries of the categories trash and
// macosInstallers. Trash locations are recorded in the ledger once per finding.
// For the log: `deleting` is told the targets right before they are deleted
// for good (a deletion walk cut off part-way has then logged its target),
// `trashed` each target right after it landed in the Trash.
struct Announce
{
    std::function<void(const QStringList &targets)> deleting;
    std::function<void(const QString &target)> trashed;
};
Removal remove(const CleanupItem &item, const Checked &checked, bool forGood, const Announce &announce = {});

// Deletes the target `seen` for good through its folder's descriptor, only
// when it is still the item the re-check saw, counting the bytes of what it
// removes as DiskSize does (links 0, each file with several names once) in
// the same walk. nullopt on success; else the German message, with the
// system's reason in `*detail`. `*vanished`: nothing was there any more.
// With `since`, entries changed after it stay (with the folders that hold
// them) and `*kept` tells it. A target on another volume than its folder,
// or a folder inside it on another volume than the target, stays likewise.
std::optional<QString> deleteSeenForGood(const QString &path, const Seen &seen, Folders &folders, qint64 *bytes,
                                         bool *vanished, QString *detail, const struct timespec *since = nullptr,
                                         KeptInside *kept = nullptr);

// Deletes the item at `path` for good, by descriptor, only when it is still
// `expected` (when given). nullopt on success; a German message otherwise,
// with the system's reason in `*detail` (for the log only).
// `*vanished` tells that nothing was there any more.
std::optional<QString> deleteForGood(const QString &path, const std::optional<Trash::Identity> &expected,
                                     bool *vanished = nullptr, QString *detail = nullptr);

// Deletes what the run itself moved into the Trash at `location` for good,
// only when it is still `expected`, judging what lies inside against `since`
// (the scan) as deleteSeenForGood does: what changed stays in the Trash, and
// `*kept` tells it. `*bytes`: what it freed. nullopt on success, else the
// German message with the system's reason in `*detail`.
std::optional<QString> deleteMovedForGood(const QString &location, const Trash::Identity &expected,
                                          const struct timespec *since, qint64 *bytes, KeptInside *kept,
                                          bool *vanished, QString *detail);

// Removes the files of one target's deletion, shared by the threads that
// delete it, and tells which of them freed their bytes: only a file whose
// last name went. One with a name elsewhere frees nothing; one with several
// names inside frees once, whichever thread takes its last name.
class CountedLinks
{
public:
    // Unlinks `name` in `dirFd` (the non-folder `st`): 0 or the error number.
    // `*freed`: its bytes are no longer on the disk.
    int unlink(int dirFd, const QByteArray &name, const struct stat &st, bool *freed);

private:
    std::mutex m_mutex;
    QSet<QPair<quint64, quint64>> m_freed;
};

// Deletes `name` in `dirFd` (the item `st` describes) with all it holds,
// through descriptors, adding what it frees to `*bytes`. 0 or the error
// number, with the path of the failure in `*where`. `links`: shared with
// other walks of the same target (none: its own); `depth`: the levels above
// `dirFd` in the target, for the depth limit.
// `since`: entries changed after it stay, and so do the folders holding
// them (no failure); `*kept` tells what stayed. Nothing VolumeBounds keeps
// out is entered or removed (another device, a mount root, a bind mount of
// the same volume): such an item stays, with the folders above it; the item
// `name` itself stays whole when it is kept out (EXDEV without `kept`).
// `topByTime`: whether the item `st` itself is judged against `since` (a
// move into the Trash gives it a new status time).
int removeCounted(int dirFd, const QByteArray &name, const struct stat &st, const QString &display, qint64 *bytes,
                  QString *where, CountedLinks *links = nullptr, int depth = 0,
                  const struct timespec *since = nullptr, KeptInside *kept = nullptr, bool topByTime = true);

// Opens the folder `name` in `dirFd` without following a link, only when it
// is the item `st` and no mount root, and reads its names. 0 or the error
// number (ESTALE: another item; EXDEV: a mount was made on it).
int openListed(int dirFd, const QByteArray &name, const struct stat &st, FdWalk::Fd *fd, QList<QByteArray> *names);

// What deleting one target for good came to, as deleteSeenForGood tells it.
struct Deletion
{
    std::optional<QString> error;
    qint64 bytes = 0;
    bool vanished = false;
    QString detail;
    KeptInside kept; // what stayed inside (the target then stays)
};

// Threads that delete one finding's targets at most (never more than the
// machine has): removals wait on the disk, and waits of several overlap.
inline constexpr int deletionThreads = 4;

// Deletes the targets (`paths[i]`, as the re-check saw it in `seen[i]`) for
// good as deleteSeenForGood does, each re-checked at its folder right before
// it goes, the targets and the folders inside them spread over up to
// deletionThreads threads. Targets of which one lies in another go one by one
// in their order. The results stand in the order of `paths`.
QList<Deletion> deleteAllSeenForGood(const QStringList &paths, const QList<const Seen *> &seen, Folders &folders,
                                     const struct timespec *since = nullptr);

// The locale's time format with seconds ("HH:mm:ss" and the like).
QString timeFormatWithSeconds();

// "<first message> (und <n> weitere)" for n further failures.
QString joinedFailure(const QStringList &messages);

} // namespace CleanupRunner::Steps
