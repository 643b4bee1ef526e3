// The browserCaches category: one finding per browser covering the page
// caches of all its profiles. Only folders with cache names are collected;
// logins, history, bookmarks and cookies stay.
#include "CacheTargets.h"
#include "CleanupScanner.h"
#include "ScanSupport.h"

using namespace ScanSupport;

namespace CleanupScanner {

namespace {

// One row per Chromium-based browser. `target` is the key it is switched off by; `cache` and
// `support` start with a slash because they are appended directly to their base folder.
struct Chromium
{
    const char *target;
    const char *name;
    const char *id;
    const char *cache;   // below ~/Library/Caches
    const char *support; // below ~/Library/Application Support
};

// The two paths may differ: Arc keeps its profiles one level deeper, in "User Data", on the
// support side only.
constexpr Chromium kChromium[] = {
    {"browser.chrome", "Google Chrome", "com.google.Chrome", "/Google/Chrome", "/Google/Chrome"},
    {"browser.edge", "Microsoft Edge", "com.microsoft.edgemac", "/Microsoft Edge", "/Microsoft Edge"},
    {"browser.brave", "Brave", "com.brave.Browser", "/BraveSoftware/Brave-Browser", "/BraveSoftware/Brave-Browser"},
    {"browser.vivaldi", "Vivaldi", "com.vivaldi.Vivaldi", "/Vivaldi", "/Vivaldi"},
    {"browser.arc", "Arc", "company.thebrowser.Browser", "/Arc", "/Arc/User Data"},
};

// A function rather than a constant, so the text is translated when a scan runs. The %1 is left in
// for CacheTargets::finding().
QString cacheReason()
{
    return tr("Zwischenspeicher der Seiten – „%1“ legt ihn beim nächsten Besuch neu an. Anmeldungen und Verlauf "
              "bleiben.");
}

// Adds at most one finding per browser, and none when it is switched off or
// CacheTargets::finding() returns nothing.
void add(QList<CleanupItem> &out, const QString &target, const QString &name, const QString &bundleID,
         const QStringList &folders, const Context &context)
{
    if (CacheTargets::isSwitchedOff(target))
        return;
    if (auto item = CacheTargets::finding(CleanupCategory::browserCaches, name, bundleID, folders, context.running,
                                          cacheReason()))
        out << *item;
}

} // namespace

// Picks the profile folders directly below `base`. The space in "Profile " matters: "Profile 2" is
// taken, "Profiles" is not.
static QStringList profileFolders(const QString &base)
{
    if (!exists(base))
        return {};
    QStringList out;
    for (const Entry &e : list(base)) {
        if (e.name == QLatin1String("Default") || e.name == QLatin1String("Guest Profile")
            || e.name == QLatin1String("System Profile") || e.name.startsWith(QLatin1String("Profile ")))
            out << e.path;
    }
    // Without a recognised profile the base itself stands in for one, so caches lying directly in
    // it are still found. A missing base gave an empty list above and adds no candidates.
    return out.isEmpty() ? QStringList{base} : out;
}

namespace Scanners {

QList<CleanupItem> browserCaches(const Context &context)
{
    const QString caches = CleanupGuard::home() + QStringLiteral("/Library/Caches");
    const QString support = CleanupGuard::home() + QStringLiteral("/Library/Application Support");
    struct Browser
    {
        QString target;
        QString name;
        QString bundleID;
        QStringList folders;
    };
    // Safari's cache folder is taken whole, with no profiles to look through.
    QList<Browser> browsers{{QStringLiteral("browser.safari"), QStringLiteral("Safari"),
                             QStringLiteral("com.apple.Safari"), {caches + QStringLiteral("/com.apple.Safari")}}};

    // Profiles are looked up separately on both sides, as either may lack one. Chrome with just
    // "Default" on each gives five candidates below Caches, such as "Google/Chrome/Default/Cache",
    // and three below Application Support.
    for (const Chromium &browser : kChromium) {
        QStringList candidates;
        for (const QString &profile : profileFolders(caches + QLatin1String(browser.cache))) {
            for (const char *name : {"Cache", "Code Cache", "GPUCache", "DawnCache", "ShaderCache"})
                candidates << profile + QLatin1Char('/') + QLatin1String(name);
        }
        for (const QString &profile : profileFolders(support + QLatin1String(browser.support))) {
            // Of "Service Worker" only these two subfolders are named; whatever else it holds is
            // not collected.
            for (const char *name : {"Service Worker/CacheStorage", "Service Worker/ScriptCache", "Code Cache"})
                candidates << profile + QLatin1Char('/') + QLatin1String(name);
        }
        browsers << Browser{QLatin1String(browser.target), QLatin1String(browser.name), QLatin1String(browser.id),
                            candidates};
    }

    // Firefox profile names follow no fixed pattern, so every entry counts as a profile and only
    // two cache folders in each are named.
    QStringList firefox;
    for (const Entry &e : list(caches + QStringLiteral("/Firefox/Profiles")))
        firefox << e.path + QStringLiteral("/cache2") << e.path + QStringLiteral("/startupCache");
    browsers << Browser{QStringLiteral("browser.firefox"), QStringLiteral("Firefox"), QStringLiteral("org.mozilla.firefox"),
                        firefox};

    // Every browser's folders are measured at once.
    QStringList all;
    // Skips browsers switched off so that nothing is measured for them; add() tests the same key
    // again before it builds a finding.
    for (const Browser &b : std::as_const(browsers)) {
        if (!CacheTargets::isSwitchedOff(b.target))
            all += b.folders;
    }
    prefetch(all);
    QList<CleanupItem> out;
    for (const Browser &b : std::as_const(browsers))
        add(out, b.target, b.name, b.bundleID, b.folders, context);
    return out;
}

} // namespace Scanners

} // namespace CleanupScanner
