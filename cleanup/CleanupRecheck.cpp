#include "CleanupRunner.h"
#include "RunnerSteps.h"

#include "CleanupScanner.h"
#include "FdWalk.h"
#include "Paths.h"
#include "ResolvedPath.h"
#include "RunningApplications.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

namespace CleanupRunner {

namespace {

// The display name of the first running application with `bundleID`.
std::optional<QString> runningName(const QString &bundleID, const QList<RunningApplications::Process> &running)
{
    for (const RunningApplications::Process &app : running) {
        if (app.bundleID == bundleID)
            return app.name.isEmpty() ? bundleID : app.name;
    }
    return std::nullopt;
}

// The guard's path rules, applied to a target whose folder is already open:
// CleanupGuard::violation and CleanupGuard::isInUse judge the same, but
// resolve the path anew on every call.
QString standardizedTarget(const QString &path)
{
    QString p = QDir::cleanPath(path);
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

bool isBelow(const QString &path, const QString &folder)
{
    return path.size() > folder.size() + 1 && path.startsWith(folder) && path.at(folder.size()) == QLatin1Char('/');
}

bool isAtOrBelow(const QString &path, const QString &folder) { return path == folder || isBelow(path, folder); }

QString lastName(const QString &path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

bool inProtectedFolder(const QString &path, const QString &macForm, const Steps::RunFacts &facts)
{
    const QStringList &folders = facts.protectedPaths();
    const QStringList &macFolders = facts.protectedMacPaths();
    for (qsizetype i = 0; i < folders.size(); ++i) {
        if (isAtOrBelow(path, folders.at(i)) || isAtOrBelow(macForm, macFolders.at(i)))
            return true;
    }
    return false;
}

// The written path's rules (nothing on disk is asked).
std::optional<QString> writtenViolation(const QString &path, const QString &p, CleanupCategory category,
                                        const Steps::RunFacts &facts)
{
    const bool roundTrips = !path.contains(QChar::ReplacementCharacter) && !path.contains(QChar(0))
        && QFile::decodeName(QFile::encodeName(path)) == path;
    if (!path.startsWith(QLatin1Char('/')) || path.contains(QLatin1String("/../"))
        || path.endsWith(QLatin1String("/..")) || !roundTrips)
        return QCoreApplication::translate("CleanupGuard", "Ungültiger Pfad");
    const QString name = lastName(p).toLower();
    const QStringList &rootList = facts.roots(category);
    if (std::none_of(rootList.cbegin(), rootList.cend(), [&](const QString &root) { return isBelow(p, root); }))
        return QCoreApplication::translate("CleanupGuard", "Außerhalb des erlaubten Bereichs");
    if (inProtectedFolder(p, Paths::macPath(p), facts))
        return QCoreApplication::translate("CleanupGuard", "Geschützter Ordner");
    if (CleanupGuard::protectedNames().contains(name))
        return QCoreApplication::translate("CleanupGuard", "Geschützte Datei (Zugangsdaten)");
    return CleanupGuard::nameRefusal(category, name);
}

// The rules for the real place: a linked folder on the way must not carry the
// removal into a protected folder, onto credentials or out of the category.
std::optional<QString> resolvedViolation(const QString &p, const QString &resolved, CleanupCategory category,
                                         const Steps::RunFacts &facts)
{
    if (resolved == p)
        return std::nullopt;
    const QString mac = facts.macPathOfResolved(resolved);
    if (inProtectedFolder(resolved, mac, facts))
        return QCoreApplication::translate("CleanupGuard", "Geschützter Ordner");
    if (CleanupGuard::protectedNames().contains(lastName(resolved).toLower()))
        return QCoreApplication::translate("CleanupGuard", "Geschützte Datei (Zugangsdaten)");
    bool inside = false;
    for (const QString &root : facts.roots(category))
        inside = inside || isBelow(resolved, root) || isBelow(mac, Paths::macPath(root));
    if (!inside && category == CleanupCategory::temporary)
        inside = isBelow(mac, QStringLiteral("/private") + Paths::macPath(CleanupGuard::temporaryRoot()));
    if (!inside)
        return QCoreApplication::translate("CleanupGuard", "Führt aus dem erlaubten Bereich hinaus");
    return std::nullopt;
}

bool inUse(const QString &p, const QString &resolved, const Steps::RunFacts &facts)
{
    return facts.anyOpenAtOrBelow(p, false) || facts.anyOpenAtOrBelow(resolved, false)
        || facts.anyOpenAtOrBelow(QStringLiteral("/private") + Paths::macPath(p), true)
        || facts.anyOpenAtOrBelow(QStringLiteral("/private") + facts.macPathOfResolved(resolved), true);
}

QString realOr(const QString &path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(path) : c;
}

// Whether a sorted list holds `path` or something below it.
bool holdsAtOrBelow(const QStringList &sorted, const QString &path)
{
    if (std::binary_search(sorted.cbegin(), sorted.cend(), path))
        return true;
    const QString prefix = path + QLatin1Char('/');
    for (auto it = std::lower_bound(sorted.cbegin(), sorted.cend(), prefix);
         it != sorted.cend() && it->startsWith(prefix); ++it) {
        if (isBelow(*it, path))
            return true;
    }
    return false;
}

} // namespace

namespace Steps {

QString changedText()
{
    return QCoreApplication::translate("CleanupRunner", "Hat sich seit dem Suchen geändert – bitte erneut prüfen.");
}

QString KeptInside::reason() const
{
    if (!otherVolume.isEmpty())
        return VolumeBounds::keptText(volume, Paths::macPath(otherVolume), kind);
    return changed ? changedText() : QString();
}

std::optional<struct timespec> scanStart(const CleanupItem &item)
{
    if (!item.scanned || !item.scanned->isValid())
        return std::nullopt;
    const qint64 ms = item.scanned->toMSecsSinceEpoch();
    // The end of that millisecond: what the file system stamped within it
    // may have come just before the start.
    struct timespec t{};
    t.tv_sec = time_t(ms / 1000);
    t.tv_nsec = long(ms % 1000) * 1000000L + 999999L;
    if (t.tv_nsec < 0) {
        t.tv_nsec += 1000000000L;
        --t.tv_sec;
    }
    return t;
}

namespace {

bool later(const struct timespec &a, const struct timespec &b)
{
    return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
}

// After `since` and not beyond now (a few seconds of slack for the file
// system's coarse clock).
bool within(const struct timespec &t, const struct timespec &since)
{
    if (!later(t, since))
        return false;
    struct timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    now.tv_sec += 2;
    return !later(t, now);
}

} // namespace

bool changedSince(const struct stat &st, const struct timespec &since)
{
    if (within(st.st_mtim, since))
        return true;
    const bool statusTells = S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode) || st.st_nlink <= 1;
    return statusTells && within(st.st_ctim, since);
}

RunFacts::RunFacts(const CleanupGuard::OpenFiles &openFiles)
    : m_openFiles(openFiles)
    , m_sortedPaths(openFiles.paths)
    , m_sortedMacPaths(openFiles.macPaths)
    , m_realHome(realOr(Paths::home()))
    , m_realRoot(realOr(Paths::systemRoot()))
    , m_protectedPaths(CleanupGuard::protectedPaths())
{
    for (const QString &folder : std::as_const(m_protectedPaths))
        m_protectedMacPaths << Paths::macPath(folder);
    std::sort(m_sortedPaths.begin(), m_sortedPaths.end());
    std::sort(m_sortedMacPaths.begin(), m_sortedMacPaths.end());
}

bool RunFacts::anyOpenAtOrBelow(const QString &path, bool mac) const
{
    return holdsAtOrBelow(mac ? m_sortedMacPaths : m_sortedPaths, path);
}

QString RunFacts::macPathOfResolved(const QString &resolved) const
{
    const QString p = QDir::cleanPath(resolved);
    if (!m_realHome.isEmpty() && Paths::isWithin(p, m_realHome))
        return QDir::cleanPath(Paths::macHome() + QLatin1Char('/') + p.mid(m_realHome.size()));
    if (m_realRoot != QLatin1String("/") && Paths::isWithin(p, m_realRoot))
        return QDir::cleanPath(QLatin1Char('/') + p.mid(m_realRoot.size()));
    return Paths::macPath(p);
}

const QStringList &RunFacts::roots(CleanupCategory category) const
{
    auto it = m_roots.find(category);
    if (it == m_roots.end())
        it = m_roots.insert(category, CleanupGuard::roots(category));
    return *it;
}

std::optional<QString> recheck(const CleanupItem &item, const RunFacts &facts, Checked *checked)
{
    if (!item.status.isSelectable())
        return QCoreApplication::translate("CleanupRunner", "Nicht auswählbar");

    if (!item.requiresClosed.isEmpty()) {
        const QList<RunningApplications::Process> running = RunningApplications::applications();
        for (const QString &id : item.requiresClosed) {
            if (const auto name = runningName(id, running))
                return QCoreApplication::translate("CleanupRunner", "„%1“ läuft – bitte beenden und erneut bereinigen.").arg(*name);
        }
    }

    if (!item.isFileFinding())
        return std::nullopt;

    // Without a full list of open files nothing can be called unused.
    if (!facts.openFiles().complete)
        return QCoreApplication::translate("CleanupRunner", "Geöffnete Dateien ließen sich nicht prüfen – bitte erneut bereinigen.");

    // The folder whose entries a finding takes must not be a mount of its
    // own: what it shows is someone else's, and none of it goes.
    if (!item.targets.isEmpty() && !item.targets.contains(item.url)) {
        struct stat seen{};
        if (const VolumeBounds::Verdict verdict = VolumeBounds::judgeTopPath(standardizedTarget(item.url), &seen);
            !VolumeBounds::mayEnter(verdict))
            return VolumeBounds::keptText(verdict, Paths::macPath(standardizedTarget(item.url)), seen.st_mode);
    }

    // Each folder of the finding is resolved and opened once; every target
    // in it then costs one fstatat.
    const std::optional<struct timespec> since = scanStart(item);
    Checked own;
    Checked &c = checked ? *checked : own;
    // The user's own AI-tool folders as they are stored and judged now.
    const QStringList ownFolders =
        item.category == CleanupCategory::aiTools ? CleanupGuard::ownToolFolders() : QStringList();
    for (const QString &target : item.paths()) {
        const QString p = standardizedTarget(target);
        const auto ownFolder = std::find_if(ownFolders.cbegin(), ownFolders.cend(),
                                            [&p](const QString &folder) { return isBelow(p, folder); });
        const bool own = ownFolder != ownFolders.cend();
        if (const auto reason = own ? CleanupGuard::violation(target, item.category)
                                    : writtenViolation(target, p, item.category, facts))
            return *reason + QStringLiteral(": ") + target;
        const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
        const std::shared_ptr<Folder> folder = c.folders->at(slash <= 0 ? QStringLiteral("/") : p.left(slash));
        Seen seen{folder, QFile::encodeName(p.mid(slash + 1)), {}};
        const int fd = c.folders->fdOf(folder);
        const bool exists = fd >= 0 && ::fstatat(fd, seen.name.constData(), &seen.st, AT_SYMLINK_NOFOLLOW) == 0;
        // A link is judged by its folder (it is removed, never followed);
        // anything else by its real place, which is its folder's.
        const QString resolved = QDir::cleanPath(folder->resolved + QLatin1Char('/') + p.mid(slash + 1));
        if (own && !isBelow(resolved, ResolvedPath::of(*ownFolder, true)))
            return QCoreApplication::translate("CleanupGuard", "Führt aus dem erlaubten Bereich hinaus") + QStringLiteral(": ")
                + target;
        if (const auto reason = own ? std::nullopt : resolvedViolation(p, resolved, item.category, facts))
            return *reason + QStringLiteral(": ") + target;
        if (exists && inUse(p, resolved, facts))
            return QCoreApplication::translate("CleanupRunner", "Wird gerade benutzt: %1").arg(target.mid(target.lastIndexOf(QLatin1Char('/')) + 1));
        // Written, replaced (a link put in place of a folder) or put there
        // after the scan: the user did not see it, it stays. Every category:
        // what lies inside a target is judged again as it is deleted.
        if (exists && since && changedSince(seen.st, *since))
            return changedText();
        if (exists) {
            c.identities.insert(target, Trash::Identity{seen.st.st_dev, seen.st.st_ino});
            c.targets.insert(target, std::move(seen));
        }
    }

    if (item.modified && item.category != CleanupCategory::caches && item.category != CleanupCategory::trash) {
        const std::optional<QDateTime> now = CleanupScanner::modified(item.url);
        if (now && item.modified->msecsTo(*now) > 1000)
            return changedText();
    }
    return std::nullopt;
}

} // namespace Steps

std::optional<QString> recheck(const CleanupItem &item, const CleanupGuard::OpenFiles &openFiles)
{
    return Steps::recheck(item, Steps::RunFacts(openFiles), nullptr);
}

} // namespace CleanupRunner
