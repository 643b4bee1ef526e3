/*
 * Decides whether a path may be removed and gives the reason when it may not. The path is cleaned
 * and put through one set of place rules in its macOS form, then again for the place its folders
 * resolve to and for other mount paths of that place; the first refusal ends the check. A
 * read-only volume is refused last. The shared-folder test builds on the same verdict and adds the
 * folders that many apps use, while the leftover rule first settles bundles and receipts and then
 * chooses the flags for the path rule.
 */
#include "SafetyPolicy.h"

#include "AppLocation.h"
#include "MountTable.h"
#include "Paths.h"
#include "ResolvedPath.h"
#include "StandardFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

// Matched as whole leading components, so /usr/lib covers /usr/lib/x but not /usr/library. These
// are tested before the allowed roots, which is how /usr/local/opt stays refused although
// /usr/local is a root.
const QStringList &protectedPrefixes()
{
    static const QStringList list = {
        QStringLiteral("/System"), QStringLiteral("/bin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin"),
        QStringLiteral("/usr/sbin"), QStringLiteral("/usr/lib"), QStringLiteral("/usr/libexec"),
        QStringLiteral("/usr/share"), QStringLiteral("/private"), QStringLiteral("/etc"), QStringLiteral("/var"),
        QStringLiteral("/dev"), QStringLiteral("/cores"), QStringLiteral("/opt/homebrew"),
        QStringLiteral("/usr/local/Homebrew"), QStringLiteral("/usr/local/Cellar"),
        QStringLiteral("/usr/local/Caskroom"), QStringLiteral("/usr/local/opt"),
        QStringLiteral("/usr/local/var/homebrew"), QStringLiteral("/Library/Apple"),
        QStringLiteral("/Library/Developer/CommandLineTools"), QStringLiteral("/Library/Keychains"),
        QStringLiteral("/Library/Security"), QStringLiteral("/Library/Updates"),
        QStringLiteral("/Library/SystemMigration"),
    };
    return list;
}

// Relative to a Library root, for ~/Library and /Library alike. An entry may span two components,
// as the Group Containers one does.
const QStringList &forbiddenLibraryFolders()
{
    static const QStringList list = {
        QStringLiteral("Keychains"), QStringLiteral("Mail"), QStringLiteral("Messages"), QStringLiteral("Photos"),
        QStringLiteral("Calendars"), QStringLiteral("Accounts"), QStringLiteral("Mobile Documents"),
        QStringLiteral("CloudStorage"), QStringLiteral("Safari"), QStringLiteral("Sharing"),
        QStringLiteral("Accessibility"), QStringLiteral("Assistant"), QStringLiteral("Biome"),
        QStringLiteral("Trial"), QStringLiteral("Group Containers/group.com.apple"), QStringLiteral("Metadata"),
        QStringLiteral("Autosave Information"), QStringLiteral("Fonts"), QStringLiteral("Sounds"),
        QStringLiteral("Input Methods"), QStringLiteral("Keyboard Layouts"), QStringLiteral("Spelling"),
        QStringLiteral("Dictionaries"), QStringLiteral("Services"), QStringLiteral("Favorites"),
    };
    return list;
}

// `minimumDepth` is the number of components a path needs below `path` before it counts as a
// single item and not as a collecting folder.
struct Root
{
    QString path;
    int minimumDepth;
};

// A root itself matches no entry, because the comparison requires a slash after it; /Applications
// alone is therefore refused as outside.
QList<Root> allowedRoots()
{
    const QString home = Paths::macHome();
    return {
        {QStringLiteral("/Applications"), 1},
        {home + QStringLiteral("/Applications"), 1},
        {home + QStringLiteral("/Library"), 2},
        {QStringLiteral("/Library"), 2},
        {QStringLiteral("/usr/local"), 2},
        {QStringLiteral("/Users/Shared"), 1},
        {QStringLiteral("/Volumes"), 2},
    };
}

// The dot must not be the first character, so a file named just ".app" does not count as a
// program. The comparison is case-sensitive.
bool hasAppExtension(const QString &path)
{
    const QString name = path.section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 && name.mid(dot + 1) == QLatin1String("app");
}

// The rules on the macOS form of a standardized path (no file-system access).
std::optional<QString> placeViolation(const QString &path, bool allowAppleName, bool allowPackageTopLevel)
{
    if (!path.startsWith(QLatin1Char('/')) || path.contains(QLatin1String("/../"))
        || path.endsWith(QLatin1String("/..")))
        return QCoreApplication::translate("SafetyPolicy", "Ungültiger Pfad");

    for (const QString &prefix : protectedPrefixes()) {
        if (path == prefix || path.startsWith(prefix + QLatin1Char('/')))
            return QCoreApplication::translate("SafetyPolicy", "Systembereich");
    }

    std::optional<Root> root;
    // The longest matching root wins, whatever the list order. This matters when roots nest, for
    // instance with a home folder somewhere below /Volumes: its Library rules must apply, not
    // those for volumes.
    for (const Root &r : allowedRoots()) {
        if (path.startsWith(r.path + QLatin1Char('/')) && (!root || r.path.size() > root->path.size()))
            root = r;
    }
    if (!root)
        return QCoreApplication::translate("SafetyPolicy", "Außerhalb der erlaubten Bereiche");

    const QStringList pieces = path.mid(root->path.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.size() < root->minimumDepth) {
        // /Library/Acme has one component where two are needed, so it passes only as a package's
        // own folder. The exception does not extend to ~/Library, and names known to
        // StandardFolders stay refused. A folder let through here still faces the checks below.
        const bool packageFolder = pieces.size() == 1 && allowPackageTopLevel
            && (root->path == QLatin1String("/Library") || root->path == QLatin1String("/usr/local"))
            && !StandardFolders::contains(pieces.first());
        if (!packageFolder)
            return QCoreApplication::translate("SafetyPolicy", "Sammelordner");
    }

    const QString home = Paths::macHome();
    // Utilities is deep enough for the /Applications root, yet it is a folder of programs and not
    // one itself.
    if (path == QLatin1String("/Applications/Utilities") || path == home + QStringLiteral("/Applications/Utilities"))
        return QCoreApplication::translate("SafetyPolicy", "Sammelordner");

    if (root->path.endsWith(QLatin1String("/Library")) && !pieces.isEmpty()) {
        const QString first = pieces.first();
        // The first two components are joined so that a two-part entry can match: "Group
        // Containers/group.com.apple" also catches "Group Containers/group.com.apple.notes". As a
        // plain prefix test it equally refuses a first folder that merely begins with an entry,
        // such as "Mail Downloads".
        const QString name = pieces.size() >= 2 ? first + QLatin1Char('/') + pieces.at(1) : first;
        for (const QString &forbidden : forbiddenLibraryFolders()) {
            if (first == forbidden || name.startsWith(forbidden))
                return QCoreApplication::translate("SafetyPolicy", "Geschützter Library-Ordner");
        }
    }

    // /Volumes/Disk/Tool.app passes, /Volumes/Disk/Tool does not; the depth of 2 has already ruled
    // out the volume's own folder.
    if (root->path == QLatin1String("/Volumes") && !hasAppExtension(path))
        return QCoreApplication::translate("SafetyPolicy", "Auf anderen Volumes nur Programme");

    // Lowercased first, so a differently cased Apple identifier is recognized too. Only the last
    // component is judged, not the folders above it.
    const QString last = path.section(QLatin1Char('/'), -1).toLower();
    if (!allowAppleName
        && (last.startsWith(QLatin1String("com.apple.")) || last.contains(QLatin1String(".com.apple."))
            || last.startsWith(QLatin1String("group.com.apple."))))
        return QCoreApplication::translate("SafetyPolicy", "Gehört zu macOS");

    return std::nullopt;
}

// Children of a Library's standard folders that the system or many apps use.
const QSet<QString> &sharedLibraryChildren()
{
    static const QSet<QString> set = {
        QStringLiteral("Logs/DiagnosticReports"), QStringLiteral("Logs/CrashReporter"),
        QStringLiteral("Logs/Quorvel"), QStringLiteral("Preferences/ByHost"),
        QStringLiteral("Application Support/CrashReporter"), QStringLiteral("Application Support/Apple"),
        QStringLiteral("Application Support/AddressBook"), QStringLiteral("Application Support/CloudDocs"),
        QStringLiteral("Application Support/FileProvider"), QStringLiteral("Application Support/iCloud"),
        QStringLiteral("Application Support/Quorvel"), QStringLiteral("Caches/com.pelkam.Quorvel"),
        QStringLiteral("Caches/Homebrew"), QStringLiteral("Caches/CloudKit"), QStringLiteral("Audio/Plug-Ins"),
        QStringLiteral("Audio/Presets"), QStringLiteral("Audio/Sounds"), QStringLiteral("Audio/MIDI Drivers"),
        QStringLiteral("Developer/Xcode"), QStringLiteral("Developer/CoreSimulator"),
        QStringLiteral("Developer/Toolchains"),
    };
    return set;
}

// The macOS form of a standardized path below a Library root: its pieces, or
// none when it does not lie below ~/Library or /Library.
std::optional<QStringList> libraryPieces(const QString &mac)
{
    for (const QString &library : {Paths::macHome() + QStringLiteral("/Library"), QStringLiteral("/Library")}) {
        // An empty list means the Library root itself, which is distinct from no value for a path
        // outside both Libraries.
        if (mac == library)
            return QStringList{};
        if (mac.startsWith(library + QLatin1Char('/')))
            return mac.mid(library.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    }
    return std::nullopt;
}

// The Library and its direct children are shared whatever their names; the second level is shared
// only when listed, and anything deeper is not. Caches is shared, Caches/Homebrew is shared,
// Caches/Homebrew/x is not.
bool sharedPlace(const QString &mac)
{
    const auto pieces = libraryPieces(mac);
    if (!pieces)
        return false;
    if (pieces->size() <= 1)
        return true;
    if (pieces->size() == 2) {
        const QString name = pieces->at(0) + QLatin1Char('/') + pieces->at(1);
        for (const QString &shared : sharedLibraryChildren()) {
            if (name.compare(shared, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

// Applies only when the Mac's tree is mounted somewhere other than "/". Home is checked separately
// because it may be configured outside that root.
bool outsideMacTree(const QString &physical)
{
    const QString root = Paths::systemRoot();
    return root != QLatin1String("/") && !Paths::isWithin(physical, root) && !Paths::isWithin(physical, Paths::home());
}

QString ledTo(const QString &reason)
{
    return QCoreApplication::translate("SafetyPolicy", "Führt an einen geschützten Ort (%1)").arg(reason);
}

} // namespace

namespace SafetyPolicy {

std::optional<QString> violation(const QString &path, bool allowAppleName, bool allowPackageTopLevel)
{
    if (path.isEmpty() || !path.startsWith(QLatin1Char('/')))
        return QCoreApplication::translate("SafetyPolicy", "Ungültiger Pfad");
    // Standardized: dot components resolved, links not followed.
    const QString physical = QDir::cleanPath(path);
    if (outsideMacTree(physical))
        return QCoreApplication::translate("SafetyPolicy", "Außerhalb der erlaubten Bereiche");
    const QString mac = Paths::macPath(physical);
    if (auto reason = placeViolation(mac, allowAppleName, allowPackageTopLevel))
        return reason;

    // Where the path really leads: the folders on it resolved (the item itself
    // is not followed, so a link can be removed), and any other mount path of
    // that place. Each must pass as well.
    const QString resolved = ResolvedPath::of(physical, false);
    if (resolved != physical) {
        if (outsideMacTree(resolved))
            return ledTo(QCoreApplication::translate("SafetyPolicy", "Außerhalb der erlaubten Bereiche"));
        if (auto reason = placeViolation(ResolvedPath::macPath(resolved), allowAppleName, allowPackageTopLevel))
            return ledTo(*reason);
    }
    // One snapshot serves both the alternative paths and the read-only check, so they judge the
    // same state of the mounts.
    const QList<MountTable::Mount> mounts = MountTable::current();
    for (const QString &alt : MountTable::alternativePaths(resolved, mounts)) {
        if (outsideMacTree(alt))
            continue; // a place outside the Mac's folders protects nothing here
        const QString altMac = ResolvedPath::macPath(alt);
        // The reason is compared by its translated text below, so the wording for "outside the
        // allowed areas" must stay identical in placeViolation. An alternative such as
        // /Applications2/x is ignored with that reason, while /Users/other/x is refused with it.
        const auto reason = placeViolation(altMac, allowAppleName, allowPackageTopLevel);
        // Another way into the allowed areas is harmless; into a protected place
        // or another user's home it is not.
        if (reason && (*reason != QCoreApplication::translate("SafetyPolicy", "Außerhalb der erlaubten Bereiche") || altMac.startsWith(QLatin1String("/Users/"))))
            return ledTo(*reason);
    }

    // Removing an entry changes the folder that holds it, so the parent's volume is the one that
    // counts. If the mount table gives no answer, the path is not refused for this.
    const QString parent = QFileInfo(resolved).path();
    const std::optional<bool> readOnly = MountTable::isReadOnly(parent, mounts);
    if (readOnly && *readOnly)
        return QCoreApplication::translate("SafetyPolicy", "Schreibgeschütztes Volume");
    return std::nullopt;
}

bool isSharedFolder(const QString &path)
{
    // Both permissions are off, the strictest reading: a package folder like /Library/Acme, which
    // the uninstall rule may release, still counts as shared here.
    if (violation(path, false, false))
        return true;
    const QString physical = QDir::cleanPath(path);
    // Judged where it really lies too: a link must not hide DiagnosticReports.
    return sharedPlace(Paths::macPath(physical))
           || sharedPlace(ResolvedPath::macPath(ResolvedPath::of(physical, false)));
}

std::optional<QString> violation(const Leftover &leftover, const InstalledApp &app)
{
    switch (leftover.kind) {
    case Leftover::Kind::appBundle:
        // The bundle must be the very one being uninstalled and lie in an eligible location.
        // Passing this is not enough, as the path rule at the end still runs.
        if (QDir::cleanPath(leftover.url) != QDir::cleanPath(app.url) || !AppScanner::isEligibleLocation(app.url))
            return QCoreApplication::translate("SafetyPolicy", "Kein vom Nutzer installiertes Programm");
        break;
    case Leftover::Kind::receipts:
        // Receipts are decided by package identifier alone and return before the path rule. A
        // receipt without an identifier is refused like one of Apple's.
        if (leftover.packageID && !leftover.packageID->startsWith(QLatin1String("com.apple.")))
            return std::nullopt;
        return QCoreApplication::translate("SafetyPolicy", "Beleg von Apple");
    default:
        break;
    }
    // An Apple-named item is acceptable only when the application itself carries an Apple
    // identifier and the match is certain; a merely probable match keeps the name check on.
    const bool appleName = app.bundleID.startsWith(QLatin1String("com.apple."))
        && leftover.confidence == Leftover::Confidence::certain;
    return violation(leftover.url, appleName, leftover.isPackageFolder);
}

} // namespace SafetyPolicy
