#pragma once

#include "AppRecords.h"
#include "RemovalReport.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class Clock;

// Removes an application's leftovers to the Trash or for good, puts them back
// and keeps one log per application. Every call blocks (tool runs, the
// privileged client, which may show the password prompt), so callers stay off
// the GUI thread; the *Async forms run on a worker. Nothing throws: every
// problem ends in the report with a German message.
namespace Remover {

// Each leftover is re-checked by the safety policy right before it goes; what
// needs rights goes as one privileged batch (one prompt at most).
RemovalReport remove(const QList<Leftover> &leftovers, const InstalledApp &app, RemovalMode mode);
QFuture<RemovalReport> removeAsync(const QList<Leftover> &leftovers, const InstalledApp &app, RemovalMode mode);

// Moves back what the removal put into the Trash, folders first; never
// replaces what now lies at the old place, and moves only the very item the
// removal put there.
RestoreReport restore(const RemovalReport &report, const InstalledApp &app);
QFuture<RestoreReport> restoreAsync(const RemovalReport &report, const InstalledApp &app);

// A removal the user has neither finished nor wholly undone, read back from
// its record on disk (after a restart too).
struct OpenRemoval
{
    InstalledApp app;
    RemovalReport report;
};
QList<OpenRemoval> openRemovals();
// The user finished the removal of this copy of the app: its record goes.
void closeRemoval(const InstalledApp &app);

// ~/Library/Logs/Quorvel/<escaped identifier>.log (need not exist).
QString logURL(const InstalledApp &app);
// Deletes that log (only a regular file) and the folder when it is left empty.
void deleteLog(const InstalledApp &app);
void writeLog(const RemovalReport &report, const InstalledApp &app);
// The block of a removal that began at `at`; with `unlessWritten`, not when
// the log already ends with it.
void writeLog(const RemovalReport &report, const InstalledApp &app, const QDateTime &at, bool unlessWritten);
void writeRestoreLog(const RestoreReport &report, const InstalledApp &app);

// A file name made from an identifier that cannot leave its folder or take
// the name of one of the app's own files: "%" "/" and a leading "." escaped,
// our log names avoided.
QString safeFileName(const QString &identifier);

// Only ".DS_Store" inside (or nothing); a path that is no folder is not empty.
bool isEmptyFolder(const QString &path);

// `name` in `folder` unless taken (on disk or in `reserved`), else
// "<base> <hh.mm.ss>[ n].<ext>"; the result is added to `reserved`.
QString uniqueTrashPath(const QString &name, const QString &folder, QSet<QString> &reserved);

// The clock of time stamps in logs and Trash names (none: the system clock).
void setClockForTesting(const Clock *clock);
const Clock &clock();

// Time-outs of the tools a removal runs, in seconds; every call passes its
// entry through scaledTimeout(), so tests shrink them all instead of waiting.
inline constexpr double launchctlTimeout = 60;
inline constexpr double pkgutilTimeout = 60;
double scaledTimeout(double seconds);
// 1.0 by default; thread-safe.
void setTimeoutScaleForTesting(double factor);

} // namespace Remover
