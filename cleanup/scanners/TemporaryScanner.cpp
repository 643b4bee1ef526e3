// The temporary and logs categories: old entries of the per-user temporary
// folder that nobody holds open (one finding), and old log files below
// ~/Library/Logs (one finding per top-level entry). Both are always deleted.
#include "CleanupPrefs.h"
#include "CleanupScanner.h"
#include "ScanSupport.h"
#include "TreeWalk.h"
#include "VolumeBounds.h"

#include <QFile>
#include <QSet>

using namespace ScanSupport;

namespace CleanupScanner::Scanners {

namespace {

bool isKeptOutLog(const QString &name)
{
    static const QSet<QString> exts{QStringLiteral("plist"), QStringLiteral("db"), QStringLiteral("sqlite"),
                                    QStringLiteral("sqlite-wal"), QStringLiteral("sqlite-shm"),
                                    QStringLiteral("json")};
    return exts.contains(extension(name).toLower());
}

QDateTime cutOff(qint64 ageSeconds)
{
    return QDateTime::currentDateTimeUtc().addSecs(-ageSeconds);
}

} // namespace

QList<CleanupItem> temporary(const Context &context)
{
    const qint64 age = CleanupPrefs::temporaryAge();
    const QDateTime limit = cutOff(age);
    const QString folder = CleanupGuard::temporaryRoot();
    QList<Entry> entries;
    QStringList paths;
    for (const Entry &e : list(folder)) {
        if (isApple(e.name) || e.name.startsWith(QLatin1String("Quorvel"))
            || e.name == QLatin1String("TemporaryItems"))
            continue;
        entries << e;
        paths << e.path;
    }
    // One walk per entry tells its age, protection and size.
    prefetch(paths);
    QStringList targets;
    for (const Entry &e : std::as_const(entries)) {
        // A folder that could not be looked at completely may hide a recent
        // change: it is left alone rather than deleted for good on a guess.
        const NewestChange change = newestChange(e.path);
        if (!change.complete || change.newest >= limit)
            continue;
        if (CleanupGuard::isInUse(e.path, context.openFiles) || isProtected(e.path))
            continue;
        targets << e.path;
    }
    if (targets.isEmpty())
        return {};
    CleanupItem item = finding(CleanupCategory::temporary, folder,
                               tr("%n temporäre Einträge", nullptr, int(targets.size())),
                               tr("älter als %1, von keinem Programm geöffnet").arg(CleanupPrefs::days(age)),
                               sizeOf(targets), CleanupItem::Status::safe(), true, targets);
    item.reason = tr("Temporär abgelegt und seit Tagen unbenutzt.");
    return {item};
}

QList<CleanupItem> logs(const Context &context)
{
    const qint64 age = CleanupPrefs::logAge();
    const QDateTime limit = cutOff(age);
    const qint64 limitMs = limit.toMSecsSinceEpoch();
    QList<Entry> tops;
    for (const Entry &top : list(CleanupGuard::home() + QStringLiteral("/Library/Logs"))) {
        // A mount of its own in the logs folder is no one's logs to delete.
        if (top.name != QLatin1String("Quorvel") && !isApple(top.name)
            && VolumeBounds::mayEnter(VolumeBounds::judgeTopPath(top.path)))
            tops << top;
    }
    // The top-level folders are walked at once.
    QList<QStringList> old(tops.size());
    QList<std::function<void()>> walks;
    for (qsizetype i = 0; i < tops.size(); ++i) {
        const Entry &top = tops.at(i);
        QStringList &collected = old[i];
        if (!top.isDirectory()) {
            if (!isKeptOutLog(top.name) && top.modified() < limit)
                collected << top.path;
            continue;
        }
        walks << [&top, &collected, limitMs] {
            TreeWalk::walk(top.path, [&](const TreeWalk::Entry &e) {
                // A volume or a bind mount inside is no part of the logs: nothing on it is offered.
                if (!VolumeBounds::mayEnter(VolumeBounds::judge(e.st, e.attributes, top.st.st_dev)))
                    return TreeWalk::Step::skip;
                if (!e.isRegular())
                    return TreeWalk::Step::enter;
                // Dates first: most files of a busy log folder are recent.
                const qint64 changedMs = qint64(e.st.st_mtim.tv_sec) * 1000 + e.st.st_mtim.tv_nsec / 1000000;
                if (changedMs >= limitMs)
                    return TreeWalk::Step::enter;
                const QString name = e.fileName();
                if (isKeptOutLog(name))
                    return TreeWalk::Step::enter;
                const QString path = e.path();
                // A name that does not round-trip to its bytes cannot be removed safely.
                if (QFile::encodeName(path) == e.folder + '/' + e.name) {
                    collected << path;
                    rememberFile(path, e.st, e.isImmutable());
                }
                return TreeWalk::Step::enter;
            });
        };
    }
    together(walks);

    QList<CleanupItem> out;
    for (qsizetype i = 0; i < tops.size(); ++i) {
        const Entry &top = tops.at(i);
        const QStringList &collected = old.at(i);
        // Nothing open below the folder: none of its files is in use.
        QStringList targets;
        if (CleanupGuard::isInUse(top.path, context.openFiles)) {
            for (const QString &p : std::as_const(collected)) {
                if (!CleanupGuard::isInUse(p, context.openFiles))
                    targets << p;
            }
        } else {
            targets = collected;
        }
        if (targets.isEmpty())
            continue;
        QString title = top.name;
        if (top.name == QLatin1String("DiagnosticReports"))
            title = tr("Absturzberichte");
        else if (const std::optional<InstalledApp> app = owner(top.name, context.apps))
            title = app->name;
        CleanupItem item = finding(CleanupCategory::logs, top.path, title,
                                   tr("%n Dateien älter als %1", nullptr, int(targets.size())).arg(CleanupPrefs::days(age)),
                                   sizeOf(targets), CleanupItem::Status::safe(), true, targets);
        item.reason = tr("Alte Protokolle – werden von keinem Programm mehr gebraucht.");
        out << item;
    }
    return out;
}

} // namespace CleanupScanner::Scanners
