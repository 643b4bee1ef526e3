// The privacy category: browsing history and cookies (Safari, Chromium-type
// browsers per profile, Firefox cookies) and the macOS recent-items lists.
// Every finding removes a few named files; nothing is ever proposed.
#include "CleanupScanner.h"
#include "Format.h"
#include "ScanSupport.h"

using namespace ScanSupport;

namespace CleanupScanner::Scanners {

namespace {

// One row per Chromium-type browser, read by the profile loop in privacy(). The id is the bundle
// ID that addBrowser looks up in context.running and stores in requiresClosed, so a wrong id would
// let the findings through as if the browser were closed.
struct Browser
{
    const char *name;
    const char *id;
    // Starts with a slash because privacy() appends it directly to the Library path. The folder
    // must be the one whose direct children are the profile folders.
    const char *path; // below ~/Library
};

constexpr Browser kBrowsers[] = {
    {"Google Chrome", "com.google.Chrome", "/Application Support/Google/Chrome"},
    {"Comet", "ai.perplexity.comet", "/Application Support/Comet"},
    {"Brave", "com.brave.Browser", "/Application Support/BraveSoftware/Brave-Browser"},
    {"Microsoft Edge", "com.microsoft.edgemac", "/Application Support/Microsoft Edge"},
    {"Arc", "company.thebrowser.Browser", "/Application Support/Arc/User Data"},
};

// Shared by Safari and the Chromium-type browsers; Firefox has its own wording because it also
// explains why the history is left out.
QString cookieReason() { return tr("Anmeldungen und Website-Einstellungen – du wirst bei Websites abgemeldet."); }

// Keeps the order given, which matters because addBrowser takes the first survivor as the item's
// url. The test does not follow links, so a dangling link still counts as present.
QStringList existing(const QStringList &paths)
{
    QStringList out;
    for (const QString &p : paths) {
        if (exists(p))
            out << p;
    }
    return out;
}

// A name may hold a slash of its own: "Network/Cookies" below ".../Default" gives
// ".../Default/Network/Cookies". No check is made here; addBrowser drops what is missing.
QStringList below(const QString &folder, std::initializer_list<const char *> names)
{
    QStringList out;
    for (const char *n : names)
        out << folder + QLatin1Char('/') + QLatin1String(n);
    return out;
}

// A browser finding: blocked while the browser runs, else offered for review.
void addBrowser(QList<CleanupItem> &out, const QString &title, const QString &label, const QString &bundleID,
                const QStringList &candidates, const QString &reason, const Context &context)
{
    // Filtering comes first: a browser that is not installed yields no finding, and
    // targets.first() below needs a list that is not empty.
    const QStringList targets = existing(candidates);
    if (targets.isEmpty())
        return;
    const bool runs = context.running.contains(bundleID);
    const auto status = runs ? CleanupItem::Status::blocked(tr("„%1“ läuft – bitte beenden.").arg(label))
                             : CleanupItem::Status::likely();
    // The item is anchored at the first file found and shows that file's folder. If a profile has
    // just "Network/Cookies", the url is that file and the detail names its "Network" folder.
    CleanupItem item = finding(CleanupCategory::privacy, targets.first(), title, Format::path(parentOf(targets.first())),
                               sizeOf(targets), status, false, targets);
    // For a running browser the text finding() derived from the blocked status has to stay, since
    // it tells the user what to do.
    if (!runs)
        item.reason = reason;
    // Set even when the browser is closed: context.running describes one moment, and the browser
    // can be started after it was taken.
    item.requiresClosed = {bundleID};
    out << item;
}

// Unlike addBrowser, this expects targets that were already found on disk, anchors the item at the
// folder and names no program that must be closed. An empty list gives no finding.
void addList(QList<CleanupItem> &out, const QString &folder, const QString &title, const QString &detail,
             const QStringList &targets, const QString &reason)
{
    if (targets.isEmpty())
        return;
    CleanupItem item =
        finding(CleanupCategory::privacy, folder, title, detail, sizeOf(targets), CleanupItem::Status::likely(), false,
                targets);
    item.reason = reason;
    out << item;
}

} // namespace

QList<CleanupItem> privacy(const Context &context)
{
    const QString library = CleanupGuard::home() + QStringLiteral("/Library");
    const QString safari = QStringLiteral("com.apple.Safari");
    QList<CleanupItem> out;

    // The side files go along with the database: SQLite's "-wal" file can hold pages not yet
    // written back to the main file, so leaving it would leave visited pages behind.
    addBrowser(out, QStringLiteral("Safari – ") + tr("Verlauf"), QStringLiteral("Safari"), safari,
               below(library + QStringLiteral("/Safari"), {"History.db", "History.db-wal", "History.db-shm", "History.db-lock"}),
               tr("Besuchte Seiten. Mit iCloud-Synchronisierung kann der Verlauf von anderen Geräten zurückkommen."),
               context);
    addBrowser(out, QStringLiteral("Safari – Cookies"), QStringLiteral("Safari"), safari,
               {library + QStringLiteral("/Containers/com.apple.Safari/Data/Library/Cookies/Cookies.binarycookies")},
               cookieReason(), context);

    // A browser that is not installed has no folder to list, so its row simply yields no profiles.
    for (const Browser &b : kBrowsers) {
        // Collected before any finding is made, because the label depends on how many profiles
        // there are.
        QList<Entry> profiles;
        for (const Entry &e : list(library + QLatin1String(b.path))) {
            // "Default" must match exactly and "Profile " includes the blank, so "Profile 1" is
            // taken while "System Profile" and unrelated folders are not.
            if (e.name == QLatin1String("Default") || e.name.startsWith(QLatin1String("Profile ")))
                profiles << e;
        }
        const QString name = QLatin1String(b.name);
        for (const Entry &p : std::as_const(profiles)) {
            // With one profile the label is "Google Chrome"; with two it becomes "Google Chrome
            // (Default)" and "Google Chrome (Profile 1)". The same label goes into the message
            // shown while the browser runs.
            const QString label = profiles.size() == 1 ? name : name + QStringLiteral(" (") + p.name + QLatin1Char(')');
            addBrowser(out, label + QStringLiteral(" – ") + tr("Verlauf"), label, QLatin1String(b.id),
                       below(p.path, {"History", "History-journal"}),
                       tr("Besuchte Seiten und Downloads-Liste. Lesezeichen bleiben erhalten."), context);
            // The cookie database is looked for both in the profile folder and in its "Network"
            // subfolder. Whichever files exist end up in one finding.
            addBrowser(out, label + QStringLiteral(" – Cookies"), label, QLatin1String(b.id),
                       below(p.path, {"Cookies", "Cookies-journal", "Network/Cookies", "Network/Cookies-journal"}),
                       cookieReason(), context);
        }
    }

    // Entries are not filtered by name: one without any of the cookie files gives no targets, and
    // addBrowser then adds nothing.
    for (const Entry &p : list(library + QStringLiteral("/Application Support/Firefox/Profiles"))) {
        // Takes the part after the last dot, so "ab12cd.default-release" shows as "Firefox
        // (default-release)". A name without a dot is shown whole.
        const QString label = tr("Firefox (%1)").arg(p.name.section(QLatin1Char('.'), -1));
        addBrowser(out, label + QStringLiteral(" – Cookies"), label, QStringLiteral("org.mozilla.firefox"),
                   below(p.path, {"cookies.sqlite", "cookies.sqlite-wal", "cookies.sqlite-shm"}),
                   tr("Anmeldungen – du wirst bei Websites abgemeldet. (Den Verlauf bietet Quorvel bei Firefox nicht "
                      "an: Er liegt in derselben Datei wie die Lesezeichen.)"),
                   context);
    }

    const QString shared = library + QStringLiteral("/Application Support/com.apple.sharedfilelist");
    QStringList recent;
    QStringList labels;
    // QT_TRANSLATE_NOOP only marks the labels for lupdate; the lookup happens in the loop below
    // and must use the same context, "CleanupScanner".
    const std::pair<const char *, const char *> lists[] = {
        {"RecentApplications", QT_TRANSLATE_NOOP("CleanupScanner", "Programme")},
        {"RecentDocuments", QT_TRANSLATE_NOOP("CleanupScanner", "Dokumente")},
        {"RecentServers", QT_TRANSLATE_NOOP("CleanupScanner", "Server")},
        {"RecentHosts", QT_TRANSLATE_NOOP("CleanupScanner", "Server")},
    };
    for (const auto &[file, label] : lists) {
        const QString stem = shared + QStringLiteral("/com.apple.LSSharedFileList.") + QLatin1String(file);
        const QStringList found = existing({stem + QStringLiteral(".sfl3"), stem + QStringLiteral(".sfl2")});
        recent += found;
        // ScanSupport::tr is spelled out because plain tr in this namespace looks in
        // "CleanupScanner::Scanners", where these labels are not filed. The contains test keeps
        // "Server" from appearing twice when both RecentServers and RecentHosts have files.
        if (!found.isEmpty() && !labels.contains(ScanSupport::tr(label)))
            labels << ScanSupport::tr(label);
    }
    // One finding covers all the lists, and its detail names just the kinds that were found. If
    // there were none, addList returns before the half-built text is used.
    addList(out, shared, tr("„Benutzte Objekte“ im Apple-Menü"), tr("Zuletzt benutzte ") + labels.join(QStringLiteral(", ")),
            recent,
            tr("Die Listen unter Apple-Menü › Benutzte Objekte werden geleert – die Programme, Dokumente und Server "
               "selbst bleiben. macOS legt die Listen danach leer neu an."));

    const QString perApp = shared + QStringLiteral("/com.apple.LSSharedFileList.ApplicationRecentDocuments");
    QStringList appLists;
    for (const Entry &e : list(perApp)) {
        const QString ext = extension(e.name);
        if (ext == QLatin1String("sfl2") || ext == QLatin1String("sfl3"))
            appLists << e.path;
    }
    addList(out, perApp, tr("„Zuletzt benutzt“ in Apps"),
            tr("Listen zuletzt geöffneter Dokumente (%n Apps)", nullptr, int(appLists.size())), appLists,
            tr("Die Listen im Menü „Zuletzt benutzt“ der Apps werden geleert – die Dokumente selbst bleiben."));
    return out;
}

} // namespace CleanupScanner::Scanners
