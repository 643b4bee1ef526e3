#pragma once

#include "FolderChooser.h"
#include "ItemIdentity.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

#include <sys/stat.h>

// The generated folders of a software project (dependencies, build output,
// caches) and its Xcode build data, found for the project clean-up tool; the
// choice of the project and the recently cleaned projects ("devProjects").
// scan(), isSafe(), recheck() and remove() touch only the file system and
// may run on any thread; the rest belongs to the GUI thread.
namespace DevProjects {

struct Kind
{
    QString name;    // the folder's exact name
    QString zurueck; // how it comes back
    QStringList needs; // one of these must lie beside it; empty: none needed
};
// The 16 kinds; the eight whose name starts with "." are the hidden kinds.
const QList<Kind> &kinds();

struct Fund
{
    QString url;  // physical path of the folder
    QString kind; // the command that recreates it
    qint64 bytes = 0; // what its removal frees: no volume mounted in it, no file with a name outside it
    // The folder as the scan saw it; what lies at its place right before the
    // removal must still be that folder, unchanged. None: not from a scan,
    // and never removed.
    std::optional<ItemIdentity> seen;

    // The path below the root ("packages/ui/node_modules"), or the folder's
    // own name when it lies elsewhere (Xcode build data).
    QString shortened(const QString &root) const;
    bool operator==(const Fund &) const = default;
};

struct Choice
{
    std::optional<QString> url;    // the chosen folder, cleaned
    std::optional<QString> fehler; // why it cannot be used
};

// Shows the chooser; both parts are empty when the user cancelled.
QFuture<Choice> choose(FolderChooser &chooser);
// Nothing when the folder may be cleaned as a project, else why not.
std::optional<QString> reasonAgainst(const QString &folder);

// The finds of the project at `root`, largest first. Walks at most four
// levels, never through a link, never into a find or a mount.
QList<Fund> scan(const QString &root);
// The folder lies strictly and really inside the root and is a kind's
// folder that no protection covers.
bool isSafe(const QString &folder, const QString &root);

// The last look before a find is removed, on the tree as it is now: nothing
// when it may go, else the German reason it stays.
std::optional<QString> recheck(const Fund &fund, const QString &root);
// recheck(), then the folder goes for good if it is still the one the scan
// saw, without following any link and never into a volume mounted inside it
// (that stays, with the folders above it, and *keptForVolume is set); a
// folder that is itself a mount stays whole, *keptForVolume set as well.
// Nothing when it is gone, else why it is not (or not completely).
std::optional<QString> remove(const Fund &fund, const QString &root, bool *keptForVolume = nullptr);

// Newest first, at most 8.
QStringList recent();
void setRecent(const QStringList &paths);
void remember(const QString &project);

} // namespace DevProjects
