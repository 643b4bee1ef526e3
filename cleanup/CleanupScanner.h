#pragma once

#include "AppRecords.h"
#include "CleanupCategory.h"
#include "CleanupGuard.h"
#include "CleanupItem.h"

#include <QDateTime>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>

#include <functional>
#include <sys/stat.h>
#include <optional>

// The scan context, the dispatcher that runs one category's scanner and puts
// every finding through the shared checks, and the small functions all
// scanners share. Everything here blocks its caller (file walks, tools): run
// it off the GUI thread. Stateless apart from constants built once.
//
// How a category scanner plugs in
// --------------------------------
// Each category has one scanner function, named after the category's raw
// value, declared below in namespace CleanupScanner::Scanners and defined in
// cleanup/scanners/ (one file per scanner family):
//
//     QList<CleanupItem> CleanupScanner::Scanners::caches(const CleanupScanner::Context &context);
//     ... temporary, trash, logs, installers, macosInstallers, abortedDownloads,
//     mailDownloads, deviceFirmware, developer, devPackages, browserCaches,
//     aiTools, aiModels, deviceBackups, largeFiles, orphans, privacy
//
// A scanner returns its findings in its own order with `category`, `url`,
// `title`, `detail`, `size` (allocated bytes, DiskSize::of), `status`,
// `preselected`, `targets`, `action`, `requiresClosed`, `modified` and
// `reason` (reasonText(status) unless the Part says otherwise) filled. It need
// not check the guard, trim foreign or locked targets, drop size 0 or sort:
// scan() does that for every scanner. Paths are physical (Paths), cleaned,
// without a trailing slash. Scanners never throw; a missing folder or failed
// tool gives fewer findings. In-use tests go through
// CleanupGuard::isInUse(path, context.openFiles).
namespace CleanupScanner {

// The facts one scan needs, built once and read by every category scanner.
struct Context
{
    QList<InstalledApp> apps;         // Apple's included, as AppScanner::scan orders them
    QSet<QString> running;            // bundle identifiers of running applications
    CleanupGuard::OpenFiles openFiles;
    QSet<QString> knownBundleIDs;     // empty unless asked for
    bool updaterRunning = false;      // "Autoupdate", "Updater" or "ShipIt" runs
    bool allowProtected = false;      // the protected categories may be read
};

// Builds a context (installed apps, running apps, open files, known
// identifiers when asked, updater probe). Never fails: a failing source adds
// nothing.
Context context(bool includeKnownBundleIDs, bool allowProtected);
// Measures `running`, `openFiles` and `updaterRunning` again; copies the rest.
Context refreshed(const Context &context);

// One category's findings, checked and ordered (see the checks in
// CleanupScanner.cpp). Empty when nothing was found or the category may not be
// read in this context.
QList<CleanupItem> scan(CleanupCategory category, const Context &context);

using ScanFunction = std::function<QList<CleanupItem>(const Context &)>;
// The scanner of a category (the dispatch table).
ScanFunction scannerFor(CleanupCategory category);
// scan() with another scanner in place of the table's (tests, the model's
// injected scanner).
QList<CleanupItem> scan(CleanupCategory category, const Context &context, const ScanFunction &scanner);

// trash, installers, abortedDownloads, mailDownloads, deviceBackups,
// largeFiles, orphans, privacy.
const QSet<CleanupCategory> &protectedCategories();

// "^[A-Za-z0-9-]+(\.[A-Za-z0-9-]+){2,}$"
const QRegularExpression &bundleIDPattern();

// The status's reason ("Gefahrlos zu entfernen.", "Bitte prüfen.", or the
// blocked / info-only status's own text).
QString reasonText(const CleanupItem::Status &status);

// What one walk of an item tells the checks: its allocated size (as
// DiskSize::of counts it) and what of it a removal frees, its newest change
// (newestChange) and whether it is protected (isProtected).
struct Facts;

// Content modification date of the item itself (a link is not followed).
std::optional<QDateTime> modified(const QString &path);

// The newest content modification date of a folder and of at most the first
// 5,000 entries below it. `complete` is false when the walk was cut at the
// bound, an entry could not be read, or no date was readable at all: such an
// answer must not be taken as "old".
struct NewestChange
{
    QDateTime newest; // invalid (the distant past) when no date was read
    bool complete = true;
};
NewestChange newestChange(const QString &folder);

struct Facts
{
    qint64 size = 0;
    // What the disk gives back once the item is gone: a file with another
    // name outside it keeps its data there and counts nothing.
    qint64 freeable = 0;
    NewestChange newest;
    bool isProtected = false;
};

// The facts of the item at `path`, from one walk. While scan() runs they are
// kept per path until it ends, so the scanner and the checks walk each item
// once; sizeOf, newestChange and isProtected answer from them.
Facts facts(const QString &path);
// Measures the paths on several threads at once and keeps their facts for
// the running scan; does nothing outside scan().
void prefetch(const QStringList &paths);
// Keeps the facts of a file (not a folder) that a scanner's own walk saw,
// so the checks need not look at it again; does nothing outside scan().
void rememberFile(const QString &path, const struct stat &st, bool immutable);

// Threads for walks, taken from one budget of as many as the machine has
// cores, so nested walks do not multiply them: at least the caller's own.
class WalkThreads
{
public:
    explicit WalkThreads(int wanted);
    ~WalkThreads();
    WalkThreads(const WalkThreads &) = delete;
    WalkThreads &operator=(const WalkThreads &) = delete;
    int count() const { return m_extra + 1; }

private:
    int m_extra;
};

// Calls fn(0) … fn(count - 1), spread over threads of the walk budget, each
// thread taking `batch` calls at a time (quick calls want bigger batches); fn
// must be thread-safe. Returns when every call has ended.
void forEachAtOnce(qsizetype count, const std::function<void(qsizetype)> &fn, qsizetype batch = 1);

// Runs the jobs on threads of the walk budget (at least the caller's), and
// returns when all have ended. Jobs that measure share the caller's scan facts.
void together(const QList<std::function<void()>> &jobs);

// Runs jobs that mostly wait for a tool (a process, an image to attach) on
// threads of their own, up to eight at once, so that they neither take the
// walk budget's threads nor wait for them. Returns when all have ended. Such
// jobs must not measure (they do not share the scan's facts).
void togetherWaiting(const QList<std::function<void()>> &jobs);

// Keeps facts for the thread's scan while it lives (scan() makes one; a
// nested one shares the outer one's).
class ScanFacts
{
public:
    ScanFacts();
    ~ScanFacts();
    ScanFacts(const ScanFacts &) = delete;
    ScanFacts &operator=(const ScanFacts &) = delete;

private:
    class FactCache *m_cache;
};

// The first installed application that owns the name (its identifier, a
// sub-identifier of it, or its display name, all case-insensitive).
std::optional<InstalledApp> owner(const QString &name, const QList<InstalledApp> &apps);

// Whether removing the path would touch an item of another user or a locked
// item (the path itself and at most 5,000 entries below it).
bool isProtected(const QString &path);

// Whether a name counts as macOS's own (the 21 names, the 5 prefixes).
bool isApple(const QString &name);

// Display name of the running application that owns the name, if any.
std::optional<QString> isRunning(const QString &name, const Context &context);

// Bundle identifiers known on this Mac (installed apps, nested bundles, Spotlight,
// the user's launch agents). Called by context().
QSet<QString> knownBundleIDs(const QList<InstalledApp> &apps);

// The category scanners; see the comment at the top.
namespace Scanners {
QList<CleanupItem> caches(const Context &context);
QList<CleanupItem> temporary(const Context &context);
QList<CleanupItem> trash(const Context &context);
QList<CleanupItem> logs(const Context &context);
QList<CleanupItem> installers(const Context &context);
QList<CleanupItem> macosInstallers(const Context &context);
QList<CleanupItem> abortedDownloads(const Context &context);
QList<CleanupItem> mailDownloads(const Context &context);
QList<CleanupItem> deviceFirmware(const Context &context);
QList<CleanupItem> developer(const Context &context);
QList<CleanupItem> devPackages(const Context &context);
QList<CleanupItem> browserCaches(const Context &context);
QList<CleanupItem> aiTools(const Context &context);
QList<CleanupItem> aiModels(const Context &context);
QList<CleanupItem> deviceBackups(const Context &context);
QList<CleanupItem> largeFiles(const Context &context);
QList<CleanupItem> orphans(const Context &context);
QList<CleanupItem> privacy(const Context &context);
} // namespace Scanners

} // namespace CleanupScanner
