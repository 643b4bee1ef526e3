/*
 * Collects candidate bundle paths from two folder walks and a Spotlight query, then turns each
 * into an application record or drops it. Candidates are physical paths without duplicates; the
 * location rules run first, then the bundle is read, then its identifier decides. The asynchronous
 * entry runs the same blocking scan on a worker, and a source that yields nothing only shortens
 * the list.
 */
#include "AppScanner.h"

#include "AppInfo.h"
#include "Paths.h"
#include "PropertyList.h"
#include "Shell.h"
#include "TreeWalk.h"
#include "WaitingWork.h"

#include <QCollator>
#include <QDir>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cstring>

namespace AppScanner {

namespace {

// Folders the Finder shows as one item; their insides are never searched.
bool isPackageName(const char *name)
{
    // A leading dot marks a hidden name, not an extension: "Foo.app" matches, ".app" does not.
    const char *dot = std::strrchr(name, '.');
    if (!dot || dot == name)
        return false;
    static const char *const extensions[] = {"app", "bundle", "framework", "plugin", "kext", "pkg",
                                             "mpkg", "xpc", "appex", "rtfd", "prefPane", "qlgenerator"};
    for (const char *extension : extensions) {
        if (std::strcmp(dot + 1, extension) == 0)
            return true;
    }
    return false;
}

bool hasAppExtension(const char *name)
{
    const char *dot = std::strrchr(name, '.');
    return dot && dot != name && std::strcmp(dot + 1, "app") == 0;
}

// mdfind prints macOS paths; our models hold physical ones.
QString physicalFromTool(const QString &line)
{
    const QString clean = QDir::cleanPath(line);
    const QString root = Paths::systemRoot();
    // A root of "/" contains every path, so it is left out of this test; otherwise each line would
    // pass as physical and none would be mapped.
    if ((root != QLatin1String("/") && Paths::isWithin(clean, root)) || Paths::isWithin(clean, Paths::home()))
        return clean;
    return Paths::physical(clean);
}

bool isAppleID(const QString &bundleID) { return bundleID.startsWith(QLatin1String("com.apple.")); }

} // namespace

QStringList appBundles(const QString &root, int maxDepth)
{
    QStringList found;
    TreeWalk::Options options;
    options.maxDepth = maxDepth;
    options.skipHidden = true;
    TreeWalk::walk(root, [&](const TreeWalk::Entry &e) {
        // Must come before the package test: "app" is in that list too, so the bundle would be
        // skipped without being recorded.
        if (hasAppExtension(e.name)) {
            found << QDir::cleanPath(e.path());
            return TreeWalk::Step::skip;
        }
        return isPackageName(e.name) ? TreeWalk::Step::skip : TreeWalk::Step::enter;
    }, options);
    return found;
}

QStringList spotlightAppBundles()
{
    const Shell::Result r = Shell::run(QStringLiteral("/usr/bin/mdfind"),
                                       {QStringLiteral("kMDItemContentType == 'com.apple.application-bundle'")}, 20);
    // A failed run is dropped whole, even if it printed some paths first.
    if (r.status != 0)
        return {};
    QStringList found;
    const QStringList lines = r.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1Char('/')))
            found << physicalFromTool(line);
    }
    return found;
}

void sortByName(QList<InstalledApp> &apps)
{
    // Numeric mode puts "Tool 2" before "Tool 10"; the stable sort leaves equal names in the order
    // they were found.
    QCollator collator{AppInfo::languageLocale()};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(apps.begin(), apps.end(), [&](const InstalledApp &a, const InstalledApp &b) {
        return collator.compare(a.name, b.name) < 0;
    });
}

QList<InstalledApp> scan(bool includeAppleApps)
{
    QStringList candidates;
    QSet<QString> seen;
    // Spotlight also reports bundles the folder walks found; the first occurrence keeps its place
    // and later ones are ignored.
    auto add = [&](const QStringList &paths) {
        for (const QString &path : paths) {
            if (!seen.contains(path)) {
                seen.insert(path);
                candidates << path;
            }
        }
    };
    add(appBundles(Paths::applications(), 3));
    add(appBundles(Paths::userApplications(), 3));
    add(spotlightAppBundles());

    const QString ownID = PropertyList::string(AppInfo::infoDictionary(), QStringLiteral("CFBundleIdentifier"));
    QList<InstalledApp> apps;
    for (const QString &candidate : std::as_const(candidates)) {
        // Judged on the path before fromBundle() opens anything inside the bundle.
        if (!isEligibleLocation(candidate))
            continue;
        std::optional<InstalledApp> app = InstalledApp::fromBundle(candidate);
        // With no identifier of our own to compare, nothing is excluded here.
        if (!app || (!ownID.isEmpty() && app->bundleID == ownID))
            continue;
        if (isAppleID(app->bundleID)) {
            if (!includeAppleApps)
                continue;
            // Safari web applications are admitted even without a signing team.
            if (!app->teamID && !app->bundleID.startsWith(QLatin1String("com.apple.Safari.WebApp.")))
                continue;
        }
        apps << std::move(*app);
    }
    sortByName(apps);
    return apps;
}

QFuture<QList<InstalledApp>> scanAsync(bool includeAppleApps)
{
    // The flag is captured by value because the work can outlive this call.
    return WaitingWork::run([includeAppleApps] { return scan(includeAppleApps); });
}

} // namespace AppScanner
