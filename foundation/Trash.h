#pragma once

#include "TrashLedger.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <sys/types.h>

// Moves items into the macOS Trash of their volume: ~/.Trash for the home
// volume, /Volumes/<v>/.Trashes/<uid> for another volume. A clash gets the
// next free "name 2.ext", "name 3.ext" …; nothing is ever overwritten.
namespace Trash {

// Which item a path named when it was looked at (device and inode).
struct Identity
{
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Identity &) const = default;
};

// The identity of the item at `path` itself (a final link is not followed).
std::optional<Identity> identify(const QString &path);

struct Result
{
    std::optional<QString> location; // the item's new path inside the Trash
    QString error;                   // German, when nothing was moved
    QString detail;                  // the system's reason behind `error`, for the log only
    bool keptForMount = false;       // it is, or holds, a mount: no route may take it
    bool ok() const { return location.has_value(); }
};

// The Trash folder that takes the item at `path` (physical paths): the home
// Trash, or volumeTrash() of the volume that holds the item.
QString folderFor(const QString &path);
// "<volume>/.Trashes/<uid>": the Trash of the current user on a volume.
QString volumeTrash(const QString &volume);
// The one list of Trash folders that exist, which every reader of the Trash
// asks: the home Trash first, then the Trash of each volume that folderFor()
// sends items to (the folders in /Volumes, and volumes mounted anywhere else
// in the system or the home), by path. A volume's Trash is listed only when
// check() finds it sound; the home Trash always, for its reader to check.
QStringList folders();

// What may be wrong with a Trash folder: it must be a real folder of the
// user's own (never a link, never a mount of its own) and, on a volume, lie in
// a ".Trashes" as the system makes it (root's or the user's, and sticky where
// others may write, so that no one else can swap the user's folder there).
enum class Flaw {
    none,
    missing,          // nothing there yet
    link,             // a symbolic link in place of the folder
    notFolder,        // a file or the like in its place
    mount,            // the folder is a mount of its own (another volume, or a folder bound there)
    foreignOwner,     // the folder belongs to another user
    untrustedHolder,  // ".Trashes" belongs to neither the user nor root
    swappableHolder,  // others may write in ".Trashes" and it is not sticky
    openToOthers,     // the user's folder on a volume is not mode 0700 (checked before a move only)
    unopenable,       // the folder, or the one holding it, cannot be opened (no access)
    uncreatable,      // missing, and it cannot be made
};

struct Check
{
    Flaw flaw = Flaw::none;
    QString at;     // the physical path of the folder the flaw is at
    QString reason; // German, one clause without a full stop; empty for none, missing and uncreatable
    int error = 0;  // errno behind unopenable and uncreatable
};

// Looks at the Trash folder `folder` (one that folderFor() or folders()
// names) by descriptor, never through a link, and makes nothing.
Check check(const QString &folder);

// Moves the item. When `expected` is given, the item must still be that one;
// in any case it must still be the one found at the start of the move. The
// move works on the folder it looked in (by descriptor, never replacing an
// item in the Trash) and compares what it moved with what it looked at: a
// difference is put back and reported. An item that is a mount of its own
// stays where it is. The Trash folder is opened once, by descriptor from its
// volume's root (made 0700 when missing), and takes the item only when
// check() finds no flaw in it and, on a volume, it is mode 0700; otherwise
// nothing moves and the error names the flaw.
Result moveToTrash(const QString &path, const std::optional<Identity> &expected = std::nullopt);

// The caller's own record of the move, written right before the rename with
// the place the item is about to take; false stops the move (nothing moved).
using BeforeRename = std::function<bool(const QString &target)>;

// moveToTrash for the app's own removals: the item's place in the Trash is in
// `ledger` before the rename (after the caller's `before`), so a job cut off
// between the two leaves at most a key for an empty place, never an item the
// ledger does not know; the key of a rename that fails is dropped again.
Result moveToTrashRecorded(const QString &path, const std::optional<Identity> &expected,
                           const TrashLedger &ledger = TrashLedger(), const BeforeRename &before = {});

// At start: removes from the Trash folders what moves across volumes cut off
// half-way left there (FdWalk::clearUnfinishedCopies); what cannot be removed
// is logged. Blocks: call it off the GUI thread.
void clearUnfinishedCopies();

// "name.ext" -> "name <n>.ext" (n ≥ 2); the name itself for n < 2.
QString numberedName(const QString &name, int n);

} // namespace Trash
