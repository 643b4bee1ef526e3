/*
 * Finds what installer packages put on disk for an application, using the receipts that pkgutil
 * reports. Package identifiers are narrowed down by name first, and a package counts once its file
 * list shows something inside the application's bundle. Such a package yields a record for its
 * receipt and then records for its files outside the bundle, gathered into a folder where the
 * folder can be tied to the application. The records found earlier are consulted on the way, so
 * that covered files are skipped and weak matches are strengthened. Duplicates may remain in the
 * list; Search::add() merges them.
 */
#include "LeftoverFinder.h"

#include "Paths.h"
#include "PropertyList.h"
#include "Remover.h"
#include "SafetyPolicy.h"
#include "Shell.h"
#include "TreeWalk.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QRegularExpression>

#include <sys/stat.h>

namespace LeftoverFinder {

namespace {

const QString kPkgutil = QStringLiteral("/usr/sbin/pkgutil");
// Applies to each pkgutil run by itself, so a search that meets many packages may take a multiple
// of it.
constexpr double kTimeout = 60;

// Skipping empty parts matters: the newline at the end of the output would otherwise become an
// empty line, which packagePaths() would turn into the install root itself.
QStringList lines(const QString &output) { return output.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

// lstat() also finds an installed symbolic link whose target has gone.
bool receiptPathExists(const QString &path)
{
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// "/a/b" gives "/a"; "/a" and "/" both give "/", so repeated calls come to rest at the root.
QString parentOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// True for paths below the folder, not for the folder itself, and not for a sibling such as
// "Editor.app2" beside "Editor.app".
bool startsWithFolder(const QString &path, const QString &folder)
{
    return path.startsWith(folder + QLatin1Char('/'));
}

// Splits the names into words of letters and digits, unlike MatchContext::tokens(), which keeps
// them whole. "Acme Editor 12" gives "acme" and "editor"; "12" is too short. The vendor name and
// the last part of the bundle identifier count too.
QSet<QString> receiptTokens(const InstalledApp &app)
{
    QString bundleName = QDir::cleanPath(app.url).section(QLatin1Char('/'), -1);
    const qsizetype dot = bundleName.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        bundleName.truncate(dot);
    const QStringList texts{app.name, bundleName, app.executableName.value_or(QString()),
                            app.vendorName().value_or(QString()), app.bundleID.section(QLatin1Char('.'), -1)};
    static const QRegularExpression runs(QStringLiteral("[\\p{L}\\p{N}]+"));
    QSet<QString> tokens;
    for (const QString &text : texts) {
        auto it = runs.globalMatch(text.toLower());
        while (it.hasNext()) {
            const QString run = it.next().captured();
            if (run.size() >= 4 && !genericNames().contains(run))
                tokens.insert(run);
        }
    }
    return tokens;
}

// One installer package's view of the disk.
class Package
{
public:
    // Paths are compared as strings, so both lists must come from packagePaths(), which cleans
    // them and makes them physical.
    Package(const QString &id, const QStringList &files, const QSet<QString> &folders)
        : m_id(id), m_files(files), m_fileSet(files.cbegin(), files.cend()), m_folders(folders)
    {
    }

    const QString &id() const { return m_id; }
    const QStringList &files() const { return m_files; }
    bool hasFolder(const QString &path) const { return m_folders.contains(path); }
    // True the first time a folder is passed and false from then on: operator[] creates the entry
    // as false, and exchange() returns that old value while setting it.
    bool offer(const QString &folder) { return !std::exchange(m_offered[folder], true); }

    // Holds nothing (but .DS_Store) that the package did not put there.
    bool ownsEntirely(const QString &folder)
    {
        // Many files climb through the same folders, so the answer is kept for the life of the
        // package object instead of walking the tree again.
        const auto cached = m_owns.constFind(folder);
        if (cached != m_owns.cend())
            return *cached;
        bool owns = true;
        const TreeWalk::Result r = TreeWalk::walk(folder, [&](const TreeWalk::Entry &e) {
            // Subfolders are entered without being checked against the package, so a foreign
            // folder that holds no files does not count against ownership.
            if (e.isDirectory() || qstrcmp(e.name, ".DS_Store") == 0)
                return TreeWalk::Step::enter;
            if (!m_fileSet.contains(QDir::cleanPath(e.path()))) {
                owns = false;
                return TreeWalk::Step::stop;
            }
            return TreeWalk::Step::enter;
        });
        // A folder we could not see into in full may hold anything.
        owns = owns && r.rootOpened && r.unreadable == 0;
        m_owns.insert(folder, owns);
        return owns;
    }

private:
    QString m_id;
    QStringList m_files;
    QSet<QString> m_fileSet;
    QSet<QString> m_folders;
    QHash<QString, bool> m_owns;
    QHash<QString, bool> m_offered;
};

// pkgutil names paths as on a Mac; the records hold physical ones.
QStringList packagePaths(const QString &root, const QString &output)
{
    // pkgutil lists paths relative to the install location. With the root "/Applications", the
    // line "Editor.app/Contents/Info.plist" becomes "/Applications/Editor.app/Contents/Info.plist"
    // before it is made physical.
    QStringList out;
    for (const QString &line : lines(output))
        out << Paths::physical(QDir::cleanPath(root + QLatin1Char('/') + line));
    return out;
}

// Fills the fields common to file records; the caller sets the package folder flag and the launch
// domain where they apply.
Leftover make(const QString &path, Leftover::Kind kind, Leftover::Confidence confidence, const QString &reason)
{
    Leftover l;
    l.url = path;
    l.kind = kind;
    l.confidence = confidence;
    l.reason = reason;
    l.requiresAdmin = Leftover::needsAdmin(path);
    return l;
}

} // namespace

QList<Leftover> receiptLeftovers(const InstalledApp &app, const QList<Leftover> &existing)
{
    const QString bundleID = app.bundleID.toLower();
    // Package identifiers contain no spaces as a rule, so "Acme Editor" is looked for as
    // "acmeeditor".
    const QString compactName = app.name.toLower().remove(QLatin1Char(' '));
    const std::optional<QString> vendorPrefix =
        app.vendorPrefix() ? std::optional<QString>(app.vendorPrefix()->toLower()) : std::nullopt;
    const QString appPath = QDir::cleanPath(app.url);
    const QSet<QString> tokens = receiptTokens(app);
    // Points into the caller's list, which must not change during this call.
    QHash<QString, const Leftover *> existingByPath;
    for (const Leftover &l : existing)
        existingByPath.insert(l.url, &l);

    // A substring is enough here: the folder "EditorSupport" fits the token "editor". This is
    // looser than MatchContext::match(), but it is asked about folders that the receipt lists as
    // well.
    auto nameBelongsToApp = [&](const QString &name) {
        const QString lower = name.toLower();
        if (lower.contains(bundleID))
            return true;
        return std::any_of(tokens.cbegin(), tokens.cend(), [&](const QString &t) { return lower.contains(t); });
    };

    QList<Leftover> out;
    for (const QString &id : lines(Shell::run(kPkgutil, {QStringLiteral("--pkgs")}, kTimeout).output)) {
        const QString lower = id.toLower();
        if (lower.startsWith(QLatin1String("com.apple.")))
            continue;
        // A cheap first filter that avoids further pkgutil runs for unrelated packages. It may let
        // too much through, for instance "com.acme.editor2" for "com.acme.editor"; the file list
        // decides below.
        if (!(lower.startsWith(bundleID) || (vendorPrefix && lower.startsWith(*vendorPrefix + QLatin1Char('.')))
              || (compactName.size() >= 4 && lower.contains(compactName))))
            continue;

        const auto info = PropertyList::decodeDictionary(
            Shell::run(kPkgutil, {QStringLiteral("--pkg-info-plist"), id}, kTimeout).output.toUtf8());
        if (!info)
            continue;
        QString volume = PropertyList::string(*info, QStringLiteral("volume"));
        // A receipt without a volume is taken to refer to the startup disk. With the volume "/"
        // and the install location "Applications", the root becomes "/Applications".
        if (!info->value(QStringLiteral("volume")).isValid())
            volume = QStringLiteral("/");
        const QString root = QDir::cleanPath(volume + QLatin1Char('/')
                                             + PropertyList::string(*info, QStringLiteral("install-location")));
        const QStringList files = packagePaths(
            root, Shell::run(kPkgutil, {QStringLiteral("--files"), id, QStringLiteral("--only-files")}, kTimeout).output);
        if (std::none_of(files.cbegin(), files.cend(), [&](const QString &f) { return startsWithFolder(f, appPath); }))
            continue; // installed nothing into this bundle: not this app's package

        Leftover receipt;
        // The identifier comes from outside: it must not make the record name another place.
        receipt.url = Paths::receipts() + QLatin1Char('/') + Remover::safeFileName(id) + QStringLiteral(".plist");
        receipt.kind = Leftover::Kind::receipts;
        receipt.confidence = Leftover::Confidence::certain;
        receipt.reason = QCoreApplication::translate("LeftoverFinder", "Beleg des Installationspakets %1 – wird aus der Paketdatenbank ausgetragen").arg(id);
        receipt.requiresAdmin = true;
        // Keeps the identifier exactly as pkgutil gave it, since the file name in url may have
        // been altered by safeFileName().
        receipt.packageID = id;
        out << receipt;

        // Fetched after the package has passed the bundle test, which saves a run for the ones
        // rejected.
        const QStringList folderList = packagePaths(
            root, Shell::run(kPkgutil, {QStringLiteral("--files"), id, QStringLiteral("--only-dirs")}, kTimeout).output);
        Package package(id, files, QSet<QString>(folderList.cbegin(), folderList.cend()));

        for (const QString &file : files) {
            // Files inside the bundle go with the bundle's own record, and a file that is no
            // longer on disk leaves nothing to offer.
            if (startsWithFolder(file, appPath) || !receiptPathExists(file))
                continue;
            // An earlier record for a folder above this file already covers it, whatever its
            // confidence.
            if (std::any_of(existing.cbegin(), existing.cend(),
                            [&](const Leftover &l) { return startsWithFolder(file, l.url); }))
                continue;
            if (const Leftover *same = existingByPath.value(file)) {
                // The receipt confirms what was so far a guess by name, so the record is issued
                // again with the stronger confidence. Kind, admin flag and launch domain are
                // carried over because add() replaces the whole record. Any other confidence is
                // left as it was.
                if (same->confidence == Leftover::Confidence::likely) {
                    Leftover copy = make(file, same->kind, Leftover::Confidence::receipt,
                                         QCoreApplication::translate("LeftoverFinder", "Laut Beleg %1 installiert").arg(id));
                    copy.requiresAdmin = same->requiresAdmin;
                    copy.launchDomain = same->launchDomain;
                    out << copy;
                }
                continue;
            }
            // Climb only into folders that hold nothing but the package's
            // files: a vendor folder named like the app may also hold the data
            // of the vendor's other apps.
            std::optional<QString> folder;
            // Starts at the file's own folder and stops at the first one that fails a test. The
            // first folder is accepted without the ownership test, and those above it must pass.
            // For "/Library/Acme Editor/editor-data/a.dat" the climb takes "editor-data", goes on
            // to "Acme Editor" if that holds nothing foreign, and ends at "Library", whose name
            // does not fit. If the file's own folder is called "Plugins", folder stays empty and
            // the file is offered alone. ownsEntirely() comes last because it may walk the disk.
            for (QString current = parentOf(file);
                 package.hasFolder(current) && current != appPath
                 && !SafetyPolicy::violation(current, false, true)
                 && nameBelongsToApp(current.section(QLatin1Char('/'), -1))
                 && (!folder || package.ownsEntirely(current));
                 current = parentOf(current)) {
                folder = current;
            }
            if (folder) {
                // Further files that lead to the same folder add nothing new.
                if (!package.offer(*folder))
                    continue;
                // The package's innermost folder that also holds the app's own
                // data: offered, never pre-selected.
                const bool owned = package.ownsEntirely(*folder);
                Leftover l = make(*folder, Leftover::Kind::receiptFiles,
                                  owned ? Leftover::Confidence::receipt : Leftover::Confidence::likely,
                                  owned ? QCoreApplication::translate("LeftoverFinder", "Ordner laut Beleg %1 von diesem Paket angelegt").arg(id)
                                        : QCoreApplication::translate("LeftoverFinder", "Ordner laut Beleg %1 angelegt; enthält außerdem Daten, die die App "
                                             "selbst abgelegt hat").arg(id));
                // Marks the record as a folder taken from a receipt, which its path alone does not
                // tell.
                l.isPackageFolder = true;
                out << l;
                continue;
            }
            // Compared in Mac form because file is a physical path. A framework there may be used
            // by other programs, so it stays at "likely" although the receipt names it.
            if (Paths::macPath(file).startsWith(QLatin1String("/Library/Frameworks/")))
                out << make(file, Leftover::Kind::receiptFiles, Leftover::Confidence::likely,
                            QCoreApplication::translate("LeftoverFinder", "Laut Beleg %1, aber ein gemeinsam nutzbares Framework").arg(id));
            else
                out << make(file, Leftover::Kind::receiptFiles, Leftover::Confidence::receipt,
                            QCoreApplication::translate("LeftoverFinder", "Laut Beleg %1 installiert").arg(id));
        }
    }
    return out;
}

} // namespace LeftoverFinder
