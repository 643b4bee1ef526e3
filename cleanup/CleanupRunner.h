#pragma once

#include "CleanupGuard.h"
#include "CleanupItem.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// The removal run: re-checks every finding right before it goes, removes it
// (Trash or for good, through the privileged client where the user's rights
// end, xcrun for simulators), logs every action to "Bereinigen.log" and
// reports. Blocks for as long as it works (tools, privileged calls up to
// 1800 s): call it off the GUI thread. Never throws.
namespace CleanupRunner {

struct TrashEntry
{
    QString path;
    qint64 bytes = 0;
    bool operator==(const TrashEntry &) const = default;
};

struct Skipped
{
    QString title;
    QString reason;
    bool operator==(const Skipped &) const = default;
};

// A target that stayed while others of its finding went, and why (German).
struct KeptTarget
{
    QString path;
    QString reason;
    bool operator==(const KeptTarget &) const = default;
};

// A finding of which some targets (or part of one) went and others stayed.
struct Partial
{
    QString title;
    QList<KeptTarget> kept;
    bool operator==(const Partial &) const = default;
};

struct Report
{
    qint64 freed = 0;              // what went of every finding, Trash moves included
    int permanent = 0;             // findings deleted for good
    int trashed = 0;               // findings in the Trash when the run ends
    qint64 freedNow = 0;           // bytes gone from the disk (the category trash aside)
    QList<TrashEntry> emptiedTrash; // per target that went of every trash finding
    QList<Skipped> skipped;        // held back by the re-check or failed
    QStringList skippedIds;        // CleanupItem::id() of each of `skipped`, in its order
    QList<Partial> partial;        // partly cleaned: counted in neither `permanent` nor `trashed`
    QStringList partialIds;        // CleanupItem::id() of each of `partial`, in its order

    int removedCount() const { return permanent + trashed; }
    bool operator==(const Report &) const = default;
};

// A finding that could not be removed; `message` is finished German.
struct Failure
{
    QString message;
};

// What a run moved to the Trash from these is deleted again at its end when
// the caller asks for it: installers, abortedDownloads.
const QSet<CleanupCategory> &vanishWithTrash();

// Receives (done, total) on the run's thread.
using Progress = std::function<void(int done, int total)>;

Report run(const QList<CleanupItem> &items, bool emptiesOwnTrash, const Progress &progress = {});

// nullopt when the finding may be removed now, else the German reason.
std::optional<QString> recheck(const CleanupItem &item, const CleanupGuard::OpenFiles &openFiles);

// ~/Library/Logs/Quorvel/Bereinigen.log
QString logFile();

} // namespace CleanupRunner
