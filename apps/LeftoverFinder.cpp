/*
 * Gathers the files and folders that can be tied to one installed application and returns them as
 * a single list. A Search object serves one run: it walks a fixed table of Library folders, puts
 * the names it meets to MatchContext, then adds helper tools named by launch items and last the
 * records of installer packages. These parts feed add(), which keeps one record per id and lets
 * stronger evidence replace weaker. finish() applies the safety policy, drops what a listed folder
 * already covers, measures and sorts. The package step has to follow the folder walk because it
 * reads the records gathered so far.
 */
#include "LeftoverFinder.h"

#include "DiskSize.h"
#include "Paths.h"
#include "SafetyPolicy.h"
#include "VolumeBounds.h"
#include "WaitingWork.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>

#include <sys/stat.h>

namespace LeftoverFinder {

namespace {

// One folder to search and how far its entries may be matched. matchesName also accepts an entry
// whose whole name equals a name token; matchesVendorFolder lets examine() look one level down
// into a folder named after the vendor. launchDomain is copied into the records of launch items.
struct Location
{
    QString url;
    Leftover::Kind kind;
    bool matchesName = false;
    bool matchesVendorFolder = false;
    std::optional<Leftover::LaunchDomain> launchDomain;
};

// Preferences leaves both flags off, so an entry there needs the bundle identifier in its name.
// Agents under /Library still get the user domain, because launchd runs them in a user's session;
// daemons get the system domain.
QList<Location> locations()
{
    using K = Leftover::Kind;
    using D = Leftover::LaunchDomain;
    auto user = [](const char *relative) { return Paths::user(QLatin1String(relative)); };
    auto sys = [](const char *mac) { return Paths::system(QLatin1String(mac)); };
    return {
        {user("Library/Application Support"), K::support, true, true, {}},
        {user("Library/Caches"), K::caches, true, true, {}},
        {user("Library/Preferences"), K::preferences, false, false, {}},
        {user("Library/Preferences/ByHost"), K::preferences, false, false, {}},
        {user("Library/Containers"), K::containers, false, false, {}},
        {user("Library/Group Containers"), K::containers, false, false, {}},
        {user("Library/Saved Application State"), K::savedState, false, false, {}},
        {user("Library/Logs"), K::logs, true, false, {}},
        {user("Library/Logs/DiagnosticReports"), K::crashReports, false, false, {}},
        {user("Library/HTTPStorages"), K::webData, false, false, {}},
        {user("Library/WebKit"), K::webData, false, false, {}},
        {user("Library/Cookies"), K::webData, false, false, {}},
        {user("Library/Application Scripts"), K::scripts, false, false, {}},
        {user("Library/LaunchAgents"), K::launchItems, false, false, D::user},
        {sys("/Library/Application Support"), K::support, true, true, {}},
        {sys("/Library/Caches"), K::caches, true, false, {}},
        {sys("/Library/Preferences"), K::preferences, false, false, {}},
        {sys("/Library/Logs"), K::logs, true, false, {}},
        {sys("/Library/Logs/DiagnosticReports"), K::crashReports, false, false, {}},
        {sys("/Library/LaunchAgents"), K::launchItems, false, false, D::user},
        {sys("/Library/LaunchDaemons"), K::launchItems, false, false, D::system},
        {sys("/Library/PrivilegedHelperTools"), K::helpers, false, false, {}},
    };
}

// Direct entries, hidden ones included; empty when it cannot be listed.
QStringList entriesOf(const QString &folder)
{
    // QDir::System is what brings in broken symbolic links, which the other filters leave out.
    // Sorting here would be wasted, as finish() orders the result.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Unsorted);
}

// lstat() looks at the entry itself, so a symbolic link counts as present even when its target is
// gone. A failed call for another reason, such as a missing permission, reads as absent.
bool exists(const QString &path)
{
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Holds the state of a single run; find() builds a fresh one per call, so parallel searches share
// no tables.
class Search
{
public:
    Search(const InstalledApp &app, const QList<InstalledApp> &all) : m_app(app), m_context(app, othersOf(app, all)) {}

    QList<Leftover> run()
    {
        // A bundle that went since the list was read is not offered: nothing
        // that is not on disk reads as "sicher".
        if (exists(m_app.url)) {
            Leftover bundle;
            bundle.url = m_app.url;
            bundle.kind = Leftover::Kind::appBundle;
            bundle.confidence = Leftover::Confidence::certain;
            bundle.reason = QCoreApplication::translate("LeftoverFinder", "Das Programm selbst");
            bundle.requiresAdmin = Leftover::needsAdmin(m_app.url);
            add(bundle);
        }

        for (const Location &location : locations())
            examine(location);
        // Helpers wait until the folders are done, so a tool already found by its own name is
        // merged with this record in add(). A launch item can outlive the tool it names, hence the
        // check on disk.
        for (const auto &[helper, confidence, reason] : std::as_const(m_pendingHelpers)) {
            if (exists(helper))
                add(record(helper, Leftover::Kind::helpers, confidence, reason));
        }
        // The returned list is complete before the first add(), so m_order does not change while
        // receiptLeftovers() holds pointers into it.
        for (const Leftover &r : receiptLeftovers(m_app, m_order))
            add(r);
        return finish();
    }

private:
    static QList<InstalledApp> othersOf(const InstalledApp &app, const QList<InstalledApp> &all)
    {
        QList<InstalledApp> others;
        for (const InstalledApp &a : all) {
            // Compared by location, not by identifier: a second copy of the same application stays
            // among the others, and MatchContext::belongsToOtherApp() depends on seeing it there.
            if (a.url != app.url)
                others << a;
        }
        return others;
    }

    static Leftover record(const QString &path, Leftover::Kind kind, Leftover::Confidence confidence,
                           const QString &reason, std::optional<Leftover::LaunchDomain> domain = {})
    {
        Leftover l;
        l.url = path;
        l.kind = kind;
        l.confidence = confidence;
        l.reason = reason;
        l.requiresAdmin = Leftover::needsAdmin(path);
        l.launchDomain = domain;
        return l;
    }

    // Merges by id. A smaller confidence value is the stronger one: the new record replaces the
    // old in place, so the stored index stays right and the first position is kept. On a tie the
    // earlier record and its reason stay.
    void add(const Leftover &l)
    {
        const QString id = l.id();
        const auto it = m_table.find(id);
        if (it == m_table.end()) {
            m_table.insert(id, m_order.size());
            m_order << l;
        } else if (l.confidence < m_order.at(*it).confidence) {
            m_order[*it] = l;
        }
    }

    // Crash reports and launch items have their own rules; other entries go through
    // MatchContext::match(). The vendor folder is tried after the entry itself failed to match,
    // and it is never recorded as a whole here. With vendor "Acme" and the name token "editor",
    // "Acme/Editor" is recorded while "Acme/Viewer" and "Acme" stay out.
    void examine(const Location &location)
    {
        for (const QString &name : entriesOf(location.url)) {
            const QString path = location.url + QLatin1Char('/') + name;
            if (location.kind == Leftover::Kind::crashReports) {
                crashReport(path, name);
            } else if (location.kind == Leftover::Kind::launchItems) {
                if (const auto m = m_context.matchLaunchItem(path)) {
                    add(record(path, location.kind, m->confidence, m->reason, location.launchDomain));
                    if (m->helper)
                        m_pendingHelpers.append({*m->helper, m->confidence,
                                                 QCoreApplication::translate("LeftoverFinder", "Wird vom Hintergrunddienst %1 gestartet").arg(name)});
                }
            } else if (const auto m = m_context.match(name, location.matchesName,
                                                      location.kind == Leftover::Kind::containers)) {
                add(record(path, location.kind, m->confidence, m->reason));
            } else if (location.matchesVendorFolder && m_context.vendorNames.contains(name.toLower())) {
                for (const QString &child : entriesOf(path)) {
                    if (const auto c = m_context.match(child, true, false))
                        add(record(path + QLatin1Char('/') + child, location.kind, c->confidence,
                                   c->reason + QCoreApplication::translate("LeftoverFinder", " (im Herstellerordner „%1“)").arg(name)));
                }
            }
        }
    }

    // Matches by executable name, since the file name of a report starts with it. For the
    // executable "Editor", "Editor-2….ips" has a digit after the separator and is accepted.
    // "Editor-Pro-2….ips" has a letter there, so it is left alone if another installed application
    // has the executable "Editor-Pro", and accepted otherwise.
    void crashReport(const QString &path, const QString &name)
    {
        if (!m_app.executableName)
            return;
        const QString exe = m_app.executableName->toLower();
        // One or two characters are too little to tell reports apart by prefix.
        if (exe.size() <= 2)
            return;
        // When another application has the same executable name, a report cannot be assigned to
        // either, so none is offered.
        for (const InstalledApp &o : std::as_const(m_context.others)) {
            if (o.executableName && o.executableName->toLower() == exe)
                return;
        }
        const QString lower = name.toLower();
        if (!(lower.startsWith(exe + QLatin1Char('-')) || lower.startsWith(exe + QLatin1Char('_'))))
            return;
        // "<exe>-pro-…" may be the report of another app named "<exe>-pro";
        // a date right after the separator is ours.
        if (lower.size() <= exe.size() + 1 || !lower.at(exe.size() + 1).isDigit()) {
            for (const InstalledApp &o : std::as_const(m_context.others)) {
                if (o.executableName && o.executableName->size() > exe.size()
                    && lower.startsWith(o.executableName->toLower()))
                    return;
            }
        }
        // The ending is checked last and must be one of these; other files in the folder are
        // ignored even if the prefix fits.
        for (const char *ending : {".ips", ".crash", ".diag", ".hang", ".spin"}) {
            if (lower.endsWith(QLatin1String(ending))) {
                add(record(path, Leftover::Kind::crashReports, Leftover::Confidence::certain,
                           QCoreApplication::translate("LeftoverFinder", "Absturzbericht von %1").arg(*m_app.executableName)));
                return;
            }
        }
    }

    // The order of the steps matters. The policy runs first, so a folder it refuses cannot hide
    // its children from the list. Nested records go before measuring, which spares walking their
    // trees on their own.
    QList<Leftover> finish()
    {
        QList<Leftover> kept;
        for (const Leftover &l : std::as_const(m_order)) {
            if (!SafetyPolicy::violation(l, m_app))
                kept << l;
        }
        QList<Leftover> folders;
        for (const Leftover &l : std::as_const(kept)) {
            if (l.kind != Leftover::Kind::receipts && l.isDirectory())
                folders << l;
        }
        QList<Leftover> result;
        for (const Leftover &l : std::as_const(kept)) {
            const bool nested = l.kind != Leftover::Kind::receipts
                                && std::any_of(folders.cbegin(), folders.cend(), [&](const Leftover &f) {
                                       // A child is dropped if its folder is listed with equal or
                                       // stronger confidence. A certain file inside a likely
                                       // folder stays, so it can still be chosen without the
                                       // folder. The added slash keeps "/x/Editor" from covering
                                       // "/x/Editor2". Testing against folders that are themselves
                                       // dropped is fine: whatever covers such a folder also
                                       // covers its children.
                                       return l.url.startsWith(f.url + QLatin1Char('/')) && l.confidence >= f.confidence;
                                   });
            if (!nested)
                result << l;
        }
        for (Leftover &l : result) {
            // A receipt stands for an entry in the package database, so it gets neither an
            // identity nor a size here.
            if (l.kind != Leftover::Kind::receipts) {
                l.seen = ItemIdentity::at(l.url);
                // A leftover that is a mount of its own stays whole: it frees nothing.
                l.size = VolumeBounds::mayEnter(VolumeBounds::judgeTopPath(l.url)) ? DiskSize::of(l.url) : 0;
            }
        }
        // Kind and confidence sort by their enum values, so stronger evidence comes first within a
        // kind; the path makes the order independent of how the folders were listed.
        std::stable_sort(result.begin(), result.end(), [](const Leftover &a, const Leftover &b) {
            if (a.kind != b.kind)
                return a.kind < b.kind;
            if (a.confidence != b.confidence)
                return a.confidence < b.confidence;
            return a.url < b.url;
        });
        return result;
    }

    // A helper tool named by a matched launch item. It inherits that item's confidence, because
    // the item is the evidence that ties it to the application.
    struct PendingHelper
    {
        QString path;
        Leftover::Confidence confidence;
        QString reason;
    };

    InstalledApp m_app;
    MatchContext m_context;
    QHash<QString, qsizetype> m_table; // id -> index in m_order
    // Records are appended or overwritten, never removed or moved, which keeps the indices in
    // m_table valid.
    QList<Leftover> m_order;
    QList<PendingHelper> m_pendingHelpers;
};

} // namespace

QList<Leftover> find(const InstalledApp &app, const QList<InstalledApp> &all)
{
    return Search(app, all).run();
}

QFuture<QList<Leftover>> findAsync(const InstalledApp &app, const QList<InstalledApp> &all)
{
    // Both arguments are captured by value, so the caller's objects may go away while the search
    // is running.
    return WaitingWork::run([app, all] { return find(app, all); });
}

} // namespace LeftoverFinder
