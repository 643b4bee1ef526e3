// The caches category: every entry of ~/Library/Caches and, when protected
// areas may be read, the cache folder of each sandbox container. A cache
// folder itself stays; only what it holds goes.
#include "CachesScanner.h"

#include "CleanupScanner.h"
#include "Format.h"
#include "PropertyList.h"
#include "ScanSupport.h"
#include "VolumeBounds.h"

#include <QRegularExpression>

using namespace ScanSupport;

namespace CleanupScanner {

namespace {

constexpr qint64 kUpdateYmlLimit = 1 << 20;

// Says whether an application, an updater or a known tool accounts for the folder. An unclaimed
// one is offered with less confidence and not preselected.
enum class Kind { claimed, unclaimed };

// A cache folder picked by the scan but not yet measured or judged.
struct Candidate
{
    QString url;
    // The name that running applications are looked up by: usually the folder's own, for an
    // updater cache the application's bundle identifier.
    QString key;
    QString title;
    Kind kind;
};

// Tests the key, not the path, so an application excluded here keeps its updater cache too,
// whatever that folder is called.
bool isLeftAlone(const QString &key)
{
    return key.startsWith(QLatin1Char('.')) || isApple(key) || key == QLatin1String("com.pelkam.Quorvel");
}

// What goes: a cache folder's entries (the folder stays), else the item itself.
QStringList targetsOf(const QString &url)
{
    // Stays empty for a folder without entries as for a foreign mount, and consider then makes no
    // finding.
    QStringList targets;
    if (isDirectory(url)) {
        // A cache folder that is a mount of its own shows someone else's
        // files: none of them is the cache's to clear.
        if (!VolumeBounds::mayEnter(VolumeBounds::judgeTopPath(url)))
            return targets;
        for (const Entry &e : list(url))
            targets << e.path;
    } else {
        targets << url;
    }
    return targets;
}

// Judges one candidate and appends at most one finding. The first check that applies supplies
// status and text, so a running application is named even when its files are also open.
void consider(const Candidate &c, const QStringList &targets, const Context &context, QList<CleanupItem> &out)
{
    if (targets.isEmpty())
        return;

    CleanupItem::Status status = CleanupItem::Status::safe();
    bool preselected = true;
    QString reason;
    if (const std::optional<QString> app = isRunning(c.key, context)) {
        status = CleanupItem::Status::blocked(
            tr("„%1“ läuft – zum Bereinigen bitte beenden.").arg(*app));
    } else if (context.updaterRunning && isUpdaterCache(c.url, c.key)) {
        // The flag comes first, so the disk lookup in isUpdaterCache happens only while an updater
        // runs.
        status = CleanupItem::Status::blocked(
            tr("Ein Updater installiert gerade im Hintergrund – bitte später bereinigen."));
    } else if (CleanupGuard::isInUse(c.url, context.openFiles)) {
        status = CleanupItem::Status::blocked(tr("Wird gerade von einem Programm benutzt."));
    } else if (c.kind == Kind::claimed) {
        reason = tr("Zwischenspeicher von „%1“ – wird bei Bedarf neu angelegt.").arg(c.title);
    } else {
        status = CleanupItem::Status::likely();
        preselected = false;
        reason = tr("Zwischenspeicher ohne eindeutig erkennbare App. Caches sind zum Neuanlegen gedacht – "
                    "bitte trotzdem prüfen.");
    }
    // The blocked branches above leave preselected at true; this takes it back for all of them at
    // once.
    if (!status.isSelectable())
        preselected = false;

    // The size is that of the targets, not of the folder, so it matches what would be removed.
    CleanupItem item = finding(CleanupCategory::caches, c.url, c.title, Format::path(c.url), sizeOf(targets), status,
                               preselected, targets);
    if (!reason.isEmpty())
        item.reason = reason;
    item.modified = modified(c.url);
    out << item;
}

} // namespace

const QMap<QString, QString> &toolCaches()
{
    // Lookups respect case, which is why both "Yarn" and "yarn" are listed.
    static const QMap<QString, QString> map{
        {QStringLiteral("Homebrew"), QStringLiteral("Homebrew")},
        {QStringLiteral("pip"), QStringLiteral("Python (pip)")},
        {QStringLiteral("node-gyp"), QStringLiteral("Node.js (node-gyp)")},
        {QStringLiteral("org.swift.swiftpm"), QStringLiteral("Swift Package Manager")},
        {QStringLiteral("swift-frontend"), QStringLiteral("Swift-Compiler")},
        {QStringLiteral("Yarn"), QStringLiteral("Yarn")},
        {QStringLiteral("yarn"), QStringLiteral("Yarn")},
        {QStringLiteral("npm"), QStringLiteral("npm")},
        {QStringLiteral("CocoaPods"), QStringLiteral("CocoaPods")},
        {QStringLiteral("go-build"), QStringLiteral("Go")},
        {QStringLiteral("pnpm"), QStringLiteral("pnpm")},
        {QStringLiteral("ms-playwright"), QStringLiteral("Playwright")},
        {QStringLiteral("claude-cli-nodejs"), QStringLiteral("Claude Code")},
    };
    return map;
}

QMap<QString, InstalledApp> updaterCaches(const QList<InstalledApp> &apps)
{
    QMap<QString, InstalledApp> map;
    // Takes in the Unicode line and paragraph separators besides the usual breaks. "\r\n" splits
    // twice, and the empty piece between is skipped.
    static const QRegularExpression lineBreak(QStringLiteral("[\\n\\r\\x{2028}\\x{2029}\\x{85}\\v\\f]"));
    for (const InstalledApp &app : apps) {
        const QByteArray bytes =
            PropertyList::readRegularFile(app.url + QStringLiteral("/Contents/Resources/app-update.yml"), kUpdateYmlLimit);
        if (bytes.isEmpty())
            continue;
        const QString text = QString::fromUtf8(bytes);
        for (const QString &line : text.split(lineBreak, Qt::SkipEmptyParts)) {
            static const QLatin1String key("updaterCacheDirName:");
            // The key must open the line, so an indented one is ignored. "updaterCacheDirName:
            // demo-updater" gives "demo-updater" once the blanks are trimmed.
            if (!line.startsWith(key))
                continue;
            const QString name = line.mid(key.size()).trimmed();
            if (!name.isEmpty())
                map.insert(name, app);
        }
    }
    return map;
}

bool isUpdaterCache(const QString &path, const QString &name)
{
    // Both name tests come before the one that has to look on the disk.
    return name.contains(QLatin1String("ShipIt"), Qt::CaseInsensitive)
        || name.contains(QLatin1String("updater"), Qt::CaseInsensitive)
        || exists(path + QStringLiteral("/org.sparkle-project.Sparkle"));
}

namespace Scanners {

QList<CleanupItem> caches(const Context &context)
{
    QList<Candidate> candidates;
    // Both loops add through this filter, so no candidate gets past isLeftAlone.
    auto add = [&](const Candidate &c) {
        if (!isLeftAlone(c.key))
            candidates << c;
    };
    const QMap<QString, InstalledApp> updaters = updaterCaches(context.apps);
    const QString home = CleanupGuard::home();

    for (const Entry &e : list(home + QStringLiteral("/Library/Caches"))) {
        const std::optional<InstalledApp> app = owner(e.name, context.apps);
        // An entry owned by an Apple application is not claimed for it. It can still match an
        // updater or a tool below; if it does not, it is dropped without a finding.
        const bool appleOwner = app && app->bundleID.startsWith(QLatin1String("com.apple."));
        if (app && !appleOwner) {
            add({e.path, e.name, app->name, Kind::claimed});
        } else if (updaters.contains(e.name)) {
            // On a const QMap, operator[] returns a copy; the const reference keeps that copy
            // alive for the rest of the block.
            const InstalledApp &updater = updaters[e.name];
            // The bundle identifier serves as key because the folder's name need not resemble it.
            // That way the updater cache is blocked while its application runs.
            add({e.path, updater.bundleID, updater.name + QStringLiteral(" (Updates)"), Kind::claimed});
        } else if (toolCaches().contains(e.name)) {
            add({e.path, e.name, toolCaches().value(e.name), Kind::claimed});
        } else if (!appleOwner) {
            add({e.path, e.name, e.name, Kind::unclaimed});
        }
    }

    if (context.allowProtected) {
        for (const Entry &container : list(home + QStringLiteral("/Library/Containers"))) {
            // Decided by the container's name, before anything inside it is touched.
            if (isApple(container.name))
                continue;
            const QString cache = container.path + QStringLiteral("/Data/Library/Caches");
            if (!exists(cache))
                continue;
            const std::optional<InstalledApp> app = owner(container.name, context.apps);
            if (app && app->bundleID.startsWith(QLatin1String("com.apple.")))
                continue;
            const QString title = (app ? app->name : container.name) + QStringLiteral(" (Sandbox)");
            // A container without a known owner keeps its folder name as title and counts as
            // unclaimed.
            add({cache, container.name, title, app ? Kind::claimed : Kind::unclaimed});
        }
    }

    // Every target is measured at once, each in one walk.
    QList<QStringList> targets;
    QStringList all;
    // Each candidate adds a list, even an empty one, because the loop below pairs targets and
    // candidates by index.
    for (const Candidate &c : std::as_const(candidates)) {
        targets << targetsOf(c.url);
        all += targets.last();
    }
    // Must come before consider, which asks for the sizes one finding at a time.
    prefetch(all);
    QList<CleanupItem> out;
    for (qsizetype i = 0; i < candidates.size(); ++i)
        consider(candidates.at(i), targets.at(i), context, out);
    return out;
}

} // namespace Scanners

} // namespace CleanupScanner
