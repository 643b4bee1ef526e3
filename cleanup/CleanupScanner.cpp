/*
 * Turns one category scanner's raw findings into the checked, ordered list a caller gets, and
 * offers name and date helpers. scan() runs the scanner, trims foreign or locked targets, lets the
 * guard judge what remains, drops empty file findings and sorts by size. The order matters: the
 * guard sees only targets that survived trimming, and sizes are compared after trimming has
 * recomputed them. Facts measured along the way are shared through a per-thread cache that lives
 * as long as the scan.
 */
#include "CleanupScanner.h"


#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CleanupScanner {

namespace {

QDateTime modificationOf(const struct stat &st)
{
    // Integer division cuts the nanoseconds to whole milliseconds: 5 s and 1,999,999 ns give 5001.
    return QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000,
                                          Qt::UTC);
}

// Step 3 of scan(): targets of another user or locked ones leave safe and
// likely findings; a finding left with none goes.
std::optional<CleanupItem> trimmed(const CleanupItem &item)
{
    // These findings pass with every target in place, so a later step must not assume that
    // whatever leaves here is free of protected targets.
    if (!item.isFileFinding() || item.category == CleanupCategory::trash
        || item.category == CleanupCategory::macosInstallers || !item.status.isSelectable())
        return item;
    const QStringList paths = item.paths();
    QStringList kept;
    for (const QString &p : paths) {
        if (!isProtected(p))
            kept << p;
    }
    if (kept.isEmpty())
        return std::nullopt;
    // With nothing trimmed, the scanner's own size stands; it is recomputed only when a target was
    // dropped.
    if (kept.size() == paths.size())
        return item;
    CleanupItem out = item;
    out.targets = kept;
    qint64 size = 0;
    // Inside scan() this costs no second walk: isProtected() above already put each path's facts
    // into the cache.
    for (const QString &p : std::as_const(kept))
        size += facts(p).size;
    out.size = size;
    return out;
}

// Step 4: which findings have a path the guard refuses. A finding of many
// targets (old logs) has its paths judged on several threads, by one judge
// per category that resolves each folder once.
QList<bool> refusedByGuard(const QList<CleanupItem> &items)
{
    // Each path carries the index of its finding, so the flat list can be split among threads and
    // the results led back.
    QList<QPair<qsizetype, QString>> paths;
    std::map<CleanupCategory, std::unique_ptr<CleanupGuard::Judge>> judges;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).isFileFinding()) {
            // All judges are created here, before any thread starts. The threads then only look
            // them up with at(), which never inserts, so the map needs no lock.
            std::unique_ptr<CleanupGuard::Judge> &judge = judges[items.at(i).category];
            if (!judge)
                judge = std::make_unique<CleanupGuard::Judge>(items.at(i).category);
            for (const QString &p : items.at(i).paths())
                paths << qMakePair(i, p);
        }
    }
    QList<bool> refused(items.size(), false);
    // One char per path, not vector<bool>: that packs neighbours into shared bits, and threads
    // writing them at once would race.
    std::vector<char> bad(size_t(paths.size()), 0);
    // Threads take 256 paths at a time, so 1,000 paths make four batches and occupy at most four
    // threads, fewer if the walk budget has less to spare.
    forEachAtOnce(paths.size(), [&](qsizetype k) {
        const CleanupGuard::Judge &judge = *judges.at(items.at(paths.at(k).first).category);
        bad[size_t(k)] = judge.violation(paths.at(k).second) ? 1 : 0;
    }, 256);
    for (qsizetype k = 0; k < paths.size(); ++k) {
        // One refused path refuses the whole finding; unlike trimming, the guard step never
        // removes single targets.
        if (bad[size_t(k)])
            refused[paths.at(k).first] = true;
    }
    return refused;
}

} // namespace

const QSet<CleanupCategory> &protectedCategories()
{
    using C = CleanupCategory;
    static const QSet<CleanupCategory> set{C::trash,         C::installers, C::abortedDownloads, C::mailDownloads,
                                           C::deviceBackups, C::largeFiles, C::orphans,          C::privacy};
    return set;
}

const QRegularExpression &bundleIDPattern()
{
    // Needs at least three dot-separated parts: "com.foo.app" matches, "com.foo" does not.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+){2,}$"));
    return pattern;
}

QList<CleanupItem> scan(CleanupCategory category, const Context &context)
{
    return scan(category, context, scannerFor(category));
}

QList<CleanupItem> scan(CleanupCategory category, const Context &context, const ScanFunction &scanner)
{
    // Returns before the scanner is called, so without permission a protected category's folders
    // are not even read.
    if (!context.allowProtected && protectedCategories().contains(category))
        return {};
    // Calling an empty std::function would throw std::bad_function_call.
    if (!scanner)
        return {};
    // Every item is walked once for its size, newest change and protection,
    // by the scanner and the checks below alike.
    const ScanFacts scanFacts;
    // Taken before anything is read: a change after it is one the user did
    // not see.
    const QDateTime started = QDateTime::currentDateTime();
    // Has to run while scanFacts is alive; otherwise what the scanner measures is not kept and the
    // checks walk it all again.
    QList<CleanupItem> found = scanner(context);
    for (CleanupItem &item : found)
        item.scanned = started;

    QList<CleanupItem> trimmedList;
    trimmedList.reserve(found.size());
    for (const CleanupItem &item : found) {
        if (std::optional<CleanupItem> t = trimmed(item))
            trimmedList << std::move(*t);
    }

    // Collected ahead of the size check, which would drop a file finding of size 0, and returned
    // in front of the sorted findings.
    QList<CleanupItem> notes;
    for (const CleanupItem &item : std::as_const(trimmedList)) {
        if (item.category == CleanupCategory::trash && !item.status.isSelectable() && item.targets.isEmpty())
            notes << item;
    }

    // Indices refer to trimmedList, so that list must not change until the loop below is done.
    const QList<bool> refused = refusedByGuard(trimmedList);
    QList<CleanupItem> kept;
    for (qsizetype i = 0; i < trimmedList.size(); ++i) {
        const CleanupItem &item = trimmedList.at(i);
        if (refused.at(i))
            continue;
        // Only file findings need a size; one that works by another action stays even at 0.
        if (item.size <= 0 && item.isFileFinding())
            continue;
        kept << item;
    }
    // Largest first; being stable, the sort leaves findings of equal size in the scanner's order.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const CleanupItem &a, const CleanupItem &b) { return a.size > b.size; });
    return notes + kept;
}

QString reasonText(const CleanupItem::Status &status)
{
    switch (status.kind) {
    case CleanupItem::Status::Kind::blocked:
    case CleanupItem::Status::Kind::infoOnly:
        return status.reason;
    case CleanupItem::Status::Kind::safe:
        return QCoreApplication::translate("CleanupScanner", "Gefahrlos zu entfernen.");
    case CleanupItem::Status::Kind::likely:
        break;
    }
    return QCoreApplication::translate("CleanupScanner", "Bitte prüfen.");
}

std::optional<QDateTime> modified(const QString &path)
{
    struct stat st{};
    // lstat reads a link's own date, so a link whose target is gone still has one.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return modificationOf(st);
}

std::optional<InstalledApp> owner(const QString &name, const QList<InstalledApp> &apps)
{
    const QString lower = name.toLower();
    for (const InstalledApp &app : apps) {
        const QString id = app.bundleID.toLower();
        // The dot after the identifier keeps siblings apart: "com.foo.app.helper" belongs to
        // "com.foo.app", "com.foo.application" does not.
        if (lower == id || (lower.startsWith(id) && lower.size() > id.size() && lower.at(id.size()) == QLatin1Char('.'))
            || lower == app.name.toLower())
            return app;
    }
    return std::nullopt;
}

bool isApple(const QString &name)
{
    static const QSet<QString> names{
        QStringLiteral("CloudKit"),       QStringLiteral("FamilyCircle"),   QStringLiteral("GeoServices"),
        QStringLiteral("Metadata"),       QStringLiteral("PassKit"),        QStringLiteral("SiriTTS"),
        QStringLiteral("TemporaryItems"), QStringLiteral("ColorSync"),      QStringLiteral("familycircled"),
        QStringLiteral("Apple"),          QStringLiteral("AppleSpell"),     QStringLiteral("iCloud"),
        QStringLiteral("icloudmailagent"), QStringLiteral("askpermissiond"), QStringLiteral("Animoji"),
        QStringLiteral("JetPackCache"),   QStringLiteral("installer_telemetry"), QStringLiteral("AppAnalytics"),
        QStringLiteral("DeviceLink"),     QStringLiteral("PT"),             QStringLiteral("fsck_hfs.log")};
    if (names.contains(name))
        return true;
    // Compared case-sensitively. The second prefix has no closing dot, so it matches the bare
    // "group.com.apple" too, while "com.apple" alone does not match the first.
    for (const char *prefix : {"com.apple.", "group.com.apple", "AAProfilePicture_", "Photos", "Webex"}) {
        if (name.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

std::optional<QString> isRunning(const QString &name, const Context &context)
{
    const QString lower = name.toLower();
    // The longest matching identifier owns the name, so the answer does not
    // depend on the set's order.
    QString ownerID;
    for (const QString &id : context.running) {
        const QString runningLower = id.toLower();
        const bool matches = lower == runningLower
            || (lower.startsWith(runningLower) && lower.size() > runningLower.size()
                && lower.at(runningLower.size()) == QLatin1Char('.'));
        // With "com.foo.app" and "com.foo.app.helper" both running, "com.foo.app.helper.x" goes to
        // the longer one. Matches of equal length can differ only in case; the smaller string wins
        // then.
        if (matches && (id.size() > ownerID.size() || (id.size() == ownerID.size() && id < ownerID)))
            ownerID = id;
    }
    if (!ownerID.isEmpty()) {
        for (const InstalledApp &app : context.apps) {
            if (app.bundleID == ownerID)
                return app.name;
        }
        // A running identifier that no listed app carries is still reported, under the identifier
        // itself.
        return ownerID;
    }
    // Reached only when no running identifier owns the name; now it is tried as a display name,
    // and the first app bearing it decides the answer.
    for (const InstalledApp &app : context.apps) {
        if (app.name.toLower() == lower)
            return context.running.contains(app.bundleID) ? std::optional<QString>(app.name) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace CleanupScanner
