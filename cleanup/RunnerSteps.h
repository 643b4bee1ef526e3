#pragma once

// Internals of the removal run, shared by its files; not for other folders.

#include "CleanupGuard.h"
#include "CleanupItem.h"
#include "Trash.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace CleanupRunner::Steps {

// What the re-check saw at each existing target: the removal acts on that
// item only. A target missing from the map did not exist then.
using Identities = QHash<QString, Trash::Identity>;

std::optional<QString> recheck(const CleanupItem &item, const CleanupGuard::OpenFiles &openFiles,
                               Identities *seen);

// Deleted for good (an always-deleted category, or the setting on), else to the Trash.
bool deletesForGood(CleanupCategory category);

struct TargetResult
{
    enum class Kind { deleted, trashed, alreadyGone };
    QString path;
    qint64 bytes = 0; // measured right before the removal
    Kind kind = Kind::deleted;
    QString trashLocation; // trashed by our own move (not the privileged one)
    std::optional<Trash::Identity> identity; // the item, wherever it now lies
};

struct Removal
{
    QList<TargetResult> gone;        // targets that went (or had already gone), in order
    std::optional<QString> failure;  // set when a target stayed (German, for the user)
    QString failureDetail;           // the system's reasons, for the log only
};

// Removes a file finding's targets (for good when `forGood`, else to the
// Trash), with the privileged retries of the categories trash and
// macosInstallers.
Removal remove(const CleanupItem &item, const Identities &seen, bool forGood);

// Deletes the item at `path` for good, by descriptor, only when it is still
// `expected` (when given). nullopt on success; a German message otherwise,
// with the system's reason in `*detail` (for the log only).
// `*vanished` tells that nothing was there any more.
std::optional<QString> deleteForGood(const QString &path, const std::optional<Trash::Identity> &expected,
                                     bool *vanished = nullptr, QString *detail = nullptr);

// The locale's time format with seconds ("HH:mm:ss" and the like).
QString timeFormatWithSeconds();

// "<first message> (und <n> weitere)" for n further failures.
QString joinedFailure(const QStringList &messages);

} // namespace CleanupRunner::Steps
