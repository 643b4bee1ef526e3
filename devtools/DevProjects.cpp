/*
 * Finds the folders of a project that its tools can generate again, works out what removing them
 * would free, and deletes a find after a second look. scan() walks the root, keeps folders whose
 * name is in kinds() and whose marker lies beside them, then adds matching Xcode build data from
 * outside the root. A Fund carries the identity seen by the scan. remove() first runs recheck() on
 * the present tree, then opens the parent without following links and compares that identity
 * before deleting. isSafe() serves both scan() and recheck(), so a folder below the root meets the
 * same path rules twice. The recent list lives apart in Defaults and gives choose() its starting
 * point.
 */
#include "DevProjects.h"

#include "CleanupGuard.h"
#include "Defaults.h"
#include "FdWalk.h"
#include "FileStep.h"
#include "Paths.h"
#include "PropertyList.h"
#include "ResolvedPath.h"
#include "TreeWalk.h"
#include "VolumeBounds.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

namespace DevProjects {

namespace {

const QString kRecentKey = QStringLiteral("devProjects");
constexpr int kRecentCount = 8;
constexpr int kDepth = 4;

// Compared by exact name with a direct child of the home folder only; a project further down, even
// inside one of these, is not affected.
const QStringList kStandardFolders{QStringLiteral("Documents"), QStringLiteral("Desktop"),
                                   QStringLiteral("Downloads"), QStringLiteral("Pictures"),
                                   QStringLiteral("Movies"),    QStringLiteral("Music"),
                                   QStringLiteral("Library"),   QStringLiteral("Applications")};

// The match is exact and case-sensitive. The pointer leads into the static table of kinds(), so it
// stays valid after the call and callers may hold it.
const Kind *kindNamed(const QString &name)
{
    for (const Kind &k : kinds()) {
        if (k.name == name)
            return &k;
    }
    return nullptr;
}

// A marker counts when something of that name is there (a link to nothing is not).
bool hasMarker(int folderFd, const QStringList &needs)
{
    for (const QString &marker : needs) {
        struct stat st;
        // Asked relative to the descriptor the walk holds, so renaming a folder higher up cannot
        // redirect the question. Flag 0 follows a link, which is why one that leads nowhere fails
        // here.
        if (::fstatat(folderFd, QFile::encodeName(marker).constData(), &st, 0) == 0)
            return true;
    }
    return false;
}

// The variant for recheck(), which has a path but no open descriptor. QFileInfo::exists() follows
// links as well, so both variants give a dangling marker the same answer.
bool hasMarker(const QString &folder, const QStringList &needs)
{
    for (const QString &marker : needs) {
        if (QFileInfo::exists(folder + QLatin1Char('/') + marker))
            return true;
    }
    return false;
}

// The closing slash makes a prefix test end at a whole path component: with root "/a/web", the
// folder "/a/web-app/dist" does not start with "/a/web/". The root "/" already ends in a slash and
// is kept, since "//" would match no cleaned path.
QString below(const QString &root) { return root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'); }

QString resolved(const QString &path) { return QDir::cleanPath(ResolvedPath::of(path, true)); }

// What removing the folder at `path` would free: nothing when it is itself
// a mount or lies on another volume than its folder (it stays whole), never
// what a volume mounted inside shows (a removal leaves it), and a file with
// several names only once its last name lies inside (the others keep it).
qint64 freeable(const QString &path)
{
    struct stat top;
    // lstat() looks at the entry itself, so a link at this path is not a folder and yields 0
    // instead of the size of its target. An unreadable path yields 0 too.
    if (::lstat(QFile::encodeName(path).constData(), &top) != 0 || !S_ISDIR(top.st_mode)
        || !VolumeBounds::mayEnter(VolumeBounds::judgeTopPath(path)))
        return 0;
    // Keyed by device and inode together, because an inode number is unique only within one
    // volume. The value counts the names of that file met so far.
    QHash<QPair<quint64, quint64>, nlink_t> names;
    qint64 sum = 0;
    TreeWalk::Options options;
    options.sameDevice = true;
    TreeWalk::walk(path, [&](const TreeWalk::Entry &e) {
        if (!VolumeBounds::mayEnter(VolumeBounds::judge(e.st, e.attributes, top.st_dev)))
            return TreeWalk::Step::skip;
        // Directories are left out because their link count reflects their entries, not further
        // names for the same folder.
        if (e.st.st_nlink > 1 && !e.isDirectory()) {
            nlink_t &met = names[{quint64(e.st.st_dev), quint64(e.st.st_ino)}];
            // A file with three names, all inside, adds nothing at the first two and its blocks
            // once at the third. With only two of them inside the count stops at 2, and the file
            // adds nothing, as the third name keeps its data.
            if (++met != e.st.st_nlink)
                return TreeWalk::Step::enter;
        }
        // Allocated blocks rather than the file length, so a sparse file counts only what it
        // occupies. st_blocks is in units of 512 bytes whatever the block size of the file system:
        // 8 blocks are 4096 bytes.
        sum += qint64(e.st.st_blocks) * 512;
        return TreeWalk::Step::enter;
    }, options);
    return sum;
}

QString buildDataFolder() { return CleanupGuard::home() + QStringLiteral("/Library/Developer/Xcode/DerivedData"); }

// Xcode names its build data after the project, so "web-app-…" also starts
// with "web-": the workspace recorded in the entry tells whose it is.
bool belongsElsewhere(const QString &entry, const QString &root)
{
    const std::optional<QVariantMap> info = PropertyList::readDictionary(entry + QStringLiteral("/info.plist"));
    const QString workspace = info ? PropertyList::string(*info, QStringLiteral("WorkspacePath")) : QString();
    // Without a readable plist or a recorded workspace nothing speaks for another owner, so the
    // name prefix alone decides.
    if (workspace.isEmpty())
        return false;
    const QString physical = QDir::cleanPath(Paths::physical(workspace));
    const QString realRoot = resolved(root);
    // An entry is foreign only when all three comparisons fail. The workspace is held against the
    // root as written and as resolved, then resolved itself, so a link in either path does not
    // make the project's own build data look foreign.
    return !Paths::isWithin(physical, root) && !Paths::isWithin(physical, realRoot)
        && !Paths::isWithin(resolved(physical), realRoot);
}

// Appends build data named after the root folder: for "/a/web" the prefix is "web-", so "web-xyz"
// is looked at and "website-xyz" is not. It lies outside the root, where the walk of scan() does
// not come.
void addBuildData(const QString &root, QSet<QString> &recorded, QList<Fund> &out)
{
    const QString folder = buildDataFolder();
    const QString prefix = QFileInfo(root).fileName() + QLatin1Char('-');
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (!name.startsWith(prefix))
            continue;
        const QString path = folder + QLatin1Char('/') + name;
        // The guard is asked first, so the plist of an entry it refuses is not even read. A path
        // the walk has already taken is passed over, or it would be offered twice.
        if (CleanupGuard::violation(path, CleanupCategory::developer) || recorded.contains(path)
            || belongsElsewhere(path, root))
            continue;
        // Taken before the measuring, which can last a while: an entry replaced in the meantime
        // then no longer matches this identity, and remove() leaves it alone.
        const std::optional<ItemIdentity> seen = ItemIdentity::at(path);
        const qint64 bytes = freeable(path);
        // An entry without an identity is not offered, because remove() refuses a find that has
        // none.
        if (bytes > 0 && seen)
            out << Fund{path, QCoreApplication::translate("DevProjects", "Xcode baut neu"), bytes, seen};
    }
}

} // namespace

const QList<Kind> &kinds()
{
    // Translated once, at the first call; a translator installed later does not change this text.
    static const QString again = QCoreApplication::translate("DevProjects", "wird beim nächsten Lauf neu erzeugt");
    static const QStringList npm{QStringLiteral("package.json")};
    // A name may stand here only once, since kindNamed() returns the first match and a second row
    // would not be reached. Further markers for a kind belong in its own list, where one present
    // marker is enough.
    static const QList<Kind> table{
        {"node_modules", "npm install", npm},
        {".next", "next build", npm},
        {".nuxt", "nuxt build", npm},
        {".svelte-kit", "vite build", npm},
        {".turbo", "turbo build", npm},
        {".parcel-cache", "parcel build", npm},
        {"dist", "npm run build", npm},
        {"out", "npm run build", npm},
        {"target", "cargo build", {"Cargo.toml"}},
        {"Pods", "pod install", {"Podfile"}},
        {".gradle", "gradle build", {"build.gradle", "build.gradle.kts", "settings.gradle", "settings.gradle.kts"}},
        {"build", "gradle build", {"build.gradle", "build.gradle.kts"}},
        {"vendor", "composer install", {"composer.json"}},
        {"__pycache__", again, {}},
        {".pytest_cache", again, {"pytest.ini", "pyproject.toml", "setup.py"}},
        {".mypy_cache", again, {"mypy.ini", "pyproject.toml", "setup.py"}},
    };
    return table;
}

QString Fund::shortened(const QString &root) const
{
    const QString path = QDir::cleanPath(url);
    const QString prefix = below(QDir::cleanPath(root));
    // With root "/a/web", "/a/web/ui/dist" becomes "ui/dist". The root itself lacks the closing
    // slash of the prefix, so it falls back to its own name like a path from elsewhere.
    return path.startsWith(prefix) ? path.mid(prefix.size()) : QFileInfo(path).fileName();
}

QFuture<Choice> choose(FolderChooser &chooser)
{
    const QStringList last = recent();
    FolderChooser::Request request;
    request.acceptLabel = QCoreApplication::translate("DevProjects", "Untersuchen");
    request.message = QCoreApplication::translate("DevProjects", "Projektordner wählen. Quorvel sucht darin nur nach erzeugten Ordnern wie „node_modules“ – "
                         "dein Quelltext wird nicht angefasst.");
    if (!last.isEmpty()) {
        // Starts in the folder that holds the last project, so its neighbours are in view. first()
        // needs the check for an empty list above.
        request.startFolder = QFileInfo(last.first()).path();
        request.picked = last.first();
    }
    return chooser.choose(request).then([](const std::optional<QString> &folder) {
        // At most one part of the Choice is set: none after a cancel or an empty path, the reason
        // alone for a refused folder, the cleaned path alone for an accepted one.
        if (!folder || folder->isEmpty())
            return Choice{};
        if (const std::optional<QString> reason = reasonAgainst(*folder))
            return Choice{std::nullopt, reason};
        return Choice{QDir::cleanPath(*folder), std::nullopt};
    });
}

std::optional<QString> reasonAgainst(const QString &folder)
{
    const QString path = QDir::cleanPath(folder);
    const QString home = CleanupGuard::home();
    if (path == home)
        return QCoreApplication::translate("DevProjects", "Der Benutzerordner selbst ist kein Projekt.");
    // The slash keeps a neighbour out: with home "/Users/a", the folder "/Users/ab/web" is not
    // inside it.
    const bool inHome = path.startsWith(home + QLatin1Char('/'));
    if (!inHome && Paths::macPath(path).startsWith(QLatin1String("/System")))
        return QCoreApplication::translate("DevProjects", "Nur Ordner in deinem Benutzerordner.");
    if (inHome) {
        const QString rest = path.mid(home.size() + 1);
        // No slash left means a direct child of the home folder. "Documents" is refused, while
        // "Documents/web" holds a slash and passes.
        if (!rest.contains(QLatin1Char('/')) && kStandardFolders.contains(rest))
            return QCoreApplication::translate("DevProjects", "„%1“ ist einer deiner Standardordner – wähle das Projekt selbst.").arg(rest);
    }
    return std::nullopt;
}

QList<Fund> scan(const QString &rootPath)
{
    const QString root = QDir::cleanPath(rootPath);
    QList<Fund> out;
    QSet<QString> recorded;
    TreeWalk::Options options;
    options.maxDepth = kDepth;
    options.sameDevice = true;
    struct stat top{};
    ::lstat(QFile::encodeName(root).constData(), &top);
    TreeWalk::walk(root, [&](const TreeWalk::Entry &e) {
        // What a mount shows inside the project is not the project's.
        if (e.isDirectory() && !VolumeBounds::mayEnter(VolumeBounds::judge(e.st, e.attributes, top.st_dev)))
            return TreeWalk::Step::skip;
        const QString name = e.fileName();
        // Looked up before the test for hidden names, because ".next" and its like begin with a
        // dot and must get past it.
        const Kind *kind = kindNamed(name);
        // Hidden entries stay unlisted, apart from the hidden kinds.
        if (name.startsWith(QLatin1Char('.')) && !kind)
            return TreeWalk::Step::skip;
        // A link or a plain file that bears a kind's name ends here, so only real folders become
        // finds.
        if (e.isLink() || !e.isDirectory())
            return TreeWalk::Step::skip;
        // A kind's name without its marker is an ordinary folder.
        if (!kind || (!kind->needs.isEmpty() && !hasMarker(e.folderFd, kind->needs)))
            return TreeWalk::Step::enter;
        const QString path = e.path();
        if (recorded.contains(path))
            return TreeWalk::Step::skip;
        // Recorded before the checks that may reject it, so that a folder turned down here is not
        // brought back by addBuildData().
        recorded.insert(path);
        if (!isSafe(path, root))
            return TreeWalk::Step::skip;
        const qint64 bytes = freeable(path);
        // A folder that would free nothing, such as one that is itself a mount, is not offered.
        // The identity comes from the walk's own stat, taken before the measuring, so later
        // changes show up in remove().
        if (bytes >= 1)
            out << Fund{path, kind->zurueck, bytes, ItemIdentity::of(e.st)};
        // Not entered: a "node_modules" nested in this one is already part of its bytes and would
        // otherwise be listed and counted a second time.
        return TreeWalk::Step::skip;
    }, options);
    // Has to follow the walk, because it consults the paths recorded there.
    addBuildData(root, recorded, out);
    // A stable sort keeps finds of equal size in the order they were found, build data after the
    // folders of the walk.
    std::stable_sort(out.begin(), out.end(), [](const Fund &a, const Fund &b) { return a.bytes > b.bytes; });
    return out;
}

bool isSafe(const QString &folderPath, const QString &rootPath)
{
    const QString folder = QDir::cleanPath(folderPath);
    const QString root = QDir::cleanPath(rootPath);
    if (!folder.startsWith(below(root)))
        return false;
    // The prefix test above compares text only, so a ".." still in the path would pass it and yet
    // lead out of the root.
    if (folder.contains(QLatin1String("/../")) || folder.endsWith(QLatin1String("/..")))
        return false;
    const QString name = QFileInfo(folder).fileName();
    // Being a kind does not override the protection. The name is lowered for the second test, so a
    // spelling in capitals is held against the protected names as well.
    if (!kindNamed(name) || CleanupGuard::protectedNames().contains(name.toLower()))
        return false;
    for (const QString &p : CleanupGuard::protectedPaths()) {
        if (Paths::isWithin(folder, p))
            return false;
    }
    struct stat st;
    // A failing lstat() does not refuse the folder here; recheck() makes its own beforehand and
    // reports a missing folder in words.
    if (::lstat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISLNK(st.st_mode))
        return false;
    // Against the resolved root: a project reached through a link keeps its
    // finds, and a link inside it that leads out loses them.
    const QString real = resolved(folder);
    // If "/l" links to "/b" and the root is "/l/web", then "/l/web/dist" resolves to
    // "/b/web/dist", which lies below the resolved root "/b/web". If "/l/web/ui" links to "/c",
    // then "/l/web/ui/dist" resolves to "/c/dist" and fails both tests.
    return real == folder || real.startsWith(below(resolved(root)));
}

std::optional<QString> recheck(const Fund &fund, const QString &rootPath)
{
    const QString root = QDir::cleanPath(rootPath);
    const QString path = QDir::cleanPath(fund.url);
    const QString name = QFileInfo(path).fileName();
    // In a scan only addBuildData() yields finds outside the root. Their names are not kinds, so
    // the tests further down would reject them all; this branch has to return on its own.
    if (!path.startsWith(below(root))) {
        // Xcode build data: only what the cleanup lets go as developer data,
        // and still this project's.
        if (std::optional<QString> reason = CleanupGuard::violation(path, CleanupCategory::developer))
            return reason;
        if (belongsElsewhere(path, root))
            return QCoreApplication::translate("DevProjects", "„%1“ gehört zu einem anderen Projekt – nicht angerührt.").arg(name);
        return std::nullopt;
    }
    // The root is judged as written and as resolved, since a link on the way may by now lead to
    // the home folder or a standard folder that the written path does not show.
    for (const QString &r : {root, resolved(root)}) {
        if (const std::optional<QString> reason = reasonAgainst(r))
            return reason;
    }
    // A root swapped for a link leads into another project: the scan walked
    // none (a link root is never followed), so none of it goes either.
    struct stat st;
    if (::lstat(QFile::encodeName(root).constData(), &st) == 0 && S_ISLNK(st.st_mode))
        return QCoreApplication::translate("DevProjects", "„%1“ ist jetzt ein Verweis auf einen anderen Ort – nicht angerührt.")
            .arg(QFileInfo(root).fileName());
    // lstat() again, so that a link now standing here is reported by the next test instead of
    // being followed.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QCoreApplication::translate("DevProjects", "„%1“ ist nicht mehr da.").arg(name);
    if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode))
        return QCoreApplication::translate("DevProjects", "„%1“ ist kein Ordner mehr – nicht angerührt.").arg(name);
    if (!isSafe(path, root))
        return QCoreApplication::translate("DevProjects", "„%1“ liegt nicht mehr sicher im Projekt – nicht angerührt.").arg(name);
    const Kind *kind = kindNamed(name);
    // The marker can have gone since the scan, and then the name alone no longer shows that the
    // folder is generated. isSafe() has just required a known kind, so the null check is only a
    // second bar.
    if (kind && !kind->needs.isEmpty() && !hasMarker(QFileInfo(path).path(), kind->needs))
        return QCoreApplication::translate("DevProjects", "Neben „%1“ fehlt die Projektdatei – nicht angerührt.").arg(name);
    return std::nullopt;
}

std::optional<QString> remove(const Fund &fund, const QString &rootPath, bool *keptForVolume)
{
    // Cleared before the first return, so a refusal for some other reason does not leave a value
    // from an earlier call standing.
    if (keptForVolume)
        *keptForVolume = false;
    FileStep::before("delete", fund.url);
    if (std::optional<QString> reason = recheck(fund, rootPath))
        return reason;
    const QString path = QDir::cleanPath(fund.url);
    const QString name = QFileInfo(path).fileName();
    // The folder holding it, opened from "/" without following any link: a
    // link put in its way meanwhile makes the open fail instead of leading out.
    const QString parent = resolved(QFileInfo(path).path());
    FdWalk::Error error;
    const FdWalk::Fd dir = FdWalk::openDirectory(parent, false, &error);
    if (!dir.valid())
        return QCoreApplication::translate("DevProjects", "„%1“ ließ sich nicht löschen: %2").arg(name, error.text());
    struct stat st;
    // From here on the folder is addressed by name below the open descriptor. The path is not
    // walked again, so exchanging a folder above it no longer changes what is examined and
    // removed.
    if (!FdWalk::statAt(dir.get(), name, &st) || !S_ISDIR(st.st_mode))
        return QCoreApplication::translate("DevProjects", "„%1“ ist kein Ordner mehr – nicht angerührt.").arg(name);
    // A find that is now a mount of its own stays whole, said as such.
    const QString display = Paths::macPath(parent + QLatin1Char('/') + name);
    const VolumeBounds::Verdict verdict = VolumeBounds::judgeTop(dir.get(), FdWalk::encode(name).constData(), st);
    if (!VolumeBounds::mayEnter(verdict)) {
        if (keptForVolume)
            *keptForVolume = true;
        return VolumeBounds::keptText(verdict, display, st.st_mode);
    }
    // Another folder moved into its place, or this one changed since the
    // question: the user was not asked about what lies there now.
    // A folder's size says nothing a changed status time would not.
    if (!fund.seen || !fund.seen->matches(ItemIdentity::of(st), ItemIdentity::sameItem | ItemIdentity::changeTime))
        return QCoreApplication::translate("DevProjects", "„%1“ hat sich seit der Suche verändert – nicht angerührt.").arg(name);
    // Works on the descriptor and name whose identity was just compared. Keep this directly behind
    // that comparison, as steps in between would widen the time in which the folder can change.
    error = FdWalk::removeTree(dir.get(), name, display);
    // Looked at before the general error, because a mounted volume that was left alone has its own
    // message and must set the flag.
    if (error.otherVolume) {
        if (keptForVolume)
            *keptForVolume = true;
        return error.message;
    }
    if (error)
        return QCoreApplication::translate("DevProjects", "„%1“ ließ sich nicht löschen: %2").arg(name, error.text());
    return std::nullopt;
}

QStringList recent()
{
    const QVariant stored = Defaults::shared().value(kRecentKey);
    if (stored.typeId() != QMetaType::QVariantList)
        return {};
    QStringList out;
    for (const QVariant &v : stored.toList()) {
        // One element of another type discards the whole list, so callers get either the complete
        // stored list or an empty one.
        if (v.typeId() != QMetaType::QString)
            return {};
        out << v.toString();
    }
    return out;
}

void setRecent(const QStringList &paths)
{
    QVariantList list;
    // mid() returns what there is when the list is shorter. From a longer one the tail is cut,
    // which is the oldest part because remember() puts the newest in front.
    for (const QString &p : paths.mid(0, kRecentCount))
        list << p;
    Defaults::shared().setValue(kRecentKey, list);
}

void remember(const QString &project)
{
    QStringList list = recent();
    // Taken out before it is put in front, so a known project moves up instead of appearing twice:
    // [a, b, c] with c remembered becomes [c, a, b]. The comparison is by text, so two spellings
    // of one folder count as two projects.
    list.removeAll(project);
    list.prepend(project);
    setRecent(list);
}

} // namespace DevProjects
