#include "CleanupGuard.h"

#include "CleanupTimeouts.h"
#include "Defaults.h"
#include "Paths.h"
#include "ResolvedPath.h"
#include "RunningApplications.h"
#include "Shell.h"
#include "Trash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CleanupGuard {

namespace {

QString standardized(const QString &path)
{
    QString p = QDir::cleanPath(path);
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

QString inHome(const char *relative) { return home() + QLatin1Char('/') + QLatin1String(relative); }

bool below(const QString &path, const QString &folder)
{
    return path.size() > folder.size() + 1 && path.startsWith(folder) && path.at(folder.size()) == QLatin1Char('/');
}

bool atOrBelow(const QString &path, const QString &folder) { return path == folder || below(path, folder); }

QSet<QString> setOf(std::initializer_list<const char *> names)
{
    QSet<QString> s;
    for (const char *n : names)
        s.insert(QString::fromUtf8(n));
    return s;
}

QString lastComponent(const QString &path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

// A path is judged as the bytes the run would act on: text that does not
// survive the round trip (a name that is not valid UTF-8) names something else.
bool roundTrips(const QString &path)
{
    return !path.contains(QChar::ReplacementCharacter) && !path.contains(QChar(0))
        && QFile::decodeName(QFile::encodeName(path)) == path;
}

// Whether the resolved path stays inside the category: below one of its roots
// (as written or in macOS form, which also covers a linked home folder), or
// for temporary in the "/private" form of the temporary folder.
bool resolvedInside(const QString &resolved, CleanupCategory category, const QStringList &rootList)
{
    const QString mac = ResolvedPath::macPath(resolved);
    for (const QString &root : rootList) {
        if (below(resolved, root) || below(mac, Paths::macPath(root)))
            return true;
    }
    if (category == CleanupCategory::temporary) {
        const QString temp = Paths::macPath(temporaryRoot());
        if (below(mac, QStringLiteral("/private") + temp))
            return true;
    }
    return false;
}

bool isProtectedFolder(const QString &path, const QString &macForm)
{
    for (const QString &folder : protectedPaths()) {
        if (atOrBelow(path, folder) || atOrBelow(macForm, Paths::macPath(folder)))
            return true;
    }
    return false;
}

} // namespace

QString home() { return standardized(Paths::home()); }

const QSet<QString> &protectedNames()
{
    static const QSet<QString> names = setOf(
        {"login data", "login data-journal", "login data for account", "login data for account-journal", "web data",
         "web data-journal", "local state", "affiliation database", "affiliationdb", "key3.db", "key4.db",
         "logins.json", "logins-backup.json", "signons.sqlite", "cert9.db", "cert8.db", "credentials", ".netrc",
         ".npmrc", ".pypirc", ".env", ".env.local", "config.json", "id_rsa", "id_ed25519", "keychain-db",
         "login.keychain-db"});
    return names;
}

const QSet<QString> &browserCacheNames()
{
    static const QSet<QString> names =
        setOf({"cache", "code cache", "gpucache", "dawncache", "shadercache", "graphitedawncache", "cachestorage",
               "scriptcache", "cache2", "startupcache", "com.apple.safari"});
    return names;
}

const QSet<QString> &toolCacheNames()
{
    static const QSet<QString> names = setOf(
        {"cache", "code cache", "gpucache", "cacheddata", "cachedextensionvsixs", "cachedprofilesdata", "dawncache",
         "shadercache", "component_crx_cache", "crashpad", "logs", "blob_storage", "claude-cli-nodejs", "cache_data",
         "com.anthropic.claudefordesktop", "dev.zed.zed"});
    return names;
}

const QSet<QString> &privacyNames()
{
    static const QSet<QString> names =
        setOf({"history", "history-journal", "history.db", "history.db-wal", "history.db-shm", "history.db-lock",
               "cookies", "cookies-journal", "cookies.binarycookies", "cookies.sqlite", "cookies.sqlite-wal",
               "cookies.sqlite-shm"});
    return names;
}

namespace {

QStringList protectedIn(const QString &homeFolder)
{
    QStringList out;
    for (const char *p : {"Library/Logs/Quorvel", "Library/Caches/com.pelkam.Quorvel",
                          "Library/Application Support/Quorvel", "Library/Mobile Documents", "Library/CloudStorage",
                          "Library/Keychains", ".ssh", ".gnupg", ".aws", ".kube", ".docker", ".config/gh",
                          ".config/gcloud", ".password-store"})
        out << homeFolder + QLatin1Char('/') + QLatin1String(p);
    return out;
}

} // namespace

QStringList protectedPaths() { return protectedIn(home()); }

QString downloads() { return inHome("Downloads"); }

// The one list the Trash move sends items to, so that every volume's Trash
// the app fills is one it scans.
QStringList trashFolders() { return Trash::folders(); }

QStringList aiModelFolders()
{
    return {inHome(".ollama/models"), inHome(".cache/huggingface/hub"), inHome(".cache/lm-studio/models"),
            inHome(".lmstudio/models"), inHome("Library/Application Support/LM Studio/models")};
}

QStringList largeFileFolders() { return {downloads(), inHome("Desktop"), inHome("Documents"), inHome("Movies")}; }

QStringList devPackageFolders()
{
    return {inHome(".npm/_cacache"),     inHome(".yarn/berry/cache"),     inHome(".gradle/caches"),
            inHome(".gradle/wrapper/dists"), inHome(".cargo/registry/cache"), inHome(".bun/install/cache"),
            inHome(".m2/repository"),    inHome(".cocoapods/repos")};
}

QString temporaryRoot()
{
    const QString env = qEnvironmentVariable("TMPDIR");
    return standardized(env.startsWith(QLatin1Char('/')) ? env : QDir::tempPath());
}

QStringList roots(CleanupCategory category)
{
    using C = CleanupCategory;
    switch (category) {
    case C::caches:
        return {inHome("Library/Caches"), inHome("Library/Containers")};
    case C::temporary:
        return {temporaryRoot()};
    case C::trash:
        return trashFolders();
    case C::logs:
        return {inHome("Library/Logs")};
    case C::installers:
    case C::abortedDownloads:
        return {downloads()};
    case C::macosInstallers:
        return {Paths::applications(), Paths::userApplications()};
    case C::mailDownloads:
        return {inHome("Library/Containers/com.apple.mail/Data/Library/Mail Downloads")};
    case C::deviceFirmware:
        return {inHome("Library/iTunes")};
    case C::developer:
        return {inHome("Library/Developer/Xcode"), inHome("Library/Developer/CoreSimulator")};
    case C::devPackages:
        return devPackageFolders();
    case C::browserCaches:
        return {inHome("Library/Caches"), inHome("Library/Application Support")};
    case C::aiTools:
        return {inHome("Library/Caches"), inHome("Library/Application Support"), inHome(".cache")};
    case C::aiModels:
        return aiModelFolders();
    case C::deviceBackups:
        return {inHome("Library/Application Support/MobileSync/Backup")};
    case C::largeFiles:
        return largeFileFolders();
    case C::orphans:
        return {inHome("Library/Application Support"), inHome("Library/Preferences"), inHome("Library/Containers"),
                inHome("Library/Saved Application State"), inHome("Library/HTTPStorages"), inHome("Library/WebKit")};
    case C::privacy:
        return {inHome("Library/Safari"), inHome("Library/Application Support"),
                inHome("Library/Containers/com.apple.Safari/Data/Library/Cookies")};
    }
    return {};
}

std::optional<QString> nameRefusal(CleanupCategory category, const QString &name)
{
    switch (category) {
    case CleanupCategory::browserCaches:
        if (!browserCacheNames().contains(name))
            return QCoreApplication::translate("CleanupGuard", "Kein Zwischenspeicher der Browser");
        break;
    case CleanupCategory::aiTools:
        if (!toolCacheNames().contains(name))
            return QCoreApplication::translate("CleanupGuard", "Kein Zwischenspeicher eines KI-Werkzeugs");
        break;
    case CleanupCategory::privacy: {
        const QString ext = name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
        const bool recentItems = name.contains(QLatin1Char('.')) && (ext == QLatin1String("sfl2") || ext == QLatin1String("sfl3"));
        if (!privacyNames().contains(name) && !recentItems)
            return QCoreApplication::translate("CleanupGuard", "Kein Verlaufs- oder Cookie-Eintrag");
        break;
    }
    default:
        break;
    }
    return std::nullopt;
}

OwnFolderVerdict ownFolderRule(const QString &path, const QString &homeFolder)
{
    static const QStringList standardFolders{
        QStringLiteral("Documents"), QStringLiteral("Desktop"),      QStringLiteral("Downloads"),
        QStringLiteral("Pictures"),  QStringLiteral("Movies"),       QStringLiteral("Music"),
        QStringLiteral("Public"),    QStringLiteral("Applications"), QStringLiteral("Dokumente"),
        QStringLiteral("Schreibtisch")};
    const QString p = standardized(path);
    const QString h = standardized(homeFolder);
    if (p == h)
        return {OwnFolderRule::home, {}};
    if (!below(p, h) || !roundTrips(p) || p.contains(QLatin1String("/../")) || p.endsWith(QLatin1String("/..")))
        return {OwnFolderRule::outsideHome, {}};
    const QString inside = p.mid(h.size() + 1);
    if (!inside.contains(QLatin1Char('/')) && standardFolders.contains(inside))
        return {OwnFolderRule::standardFolder, inside};
    // Emptying a folder that holds a protected one would empty that too.
    for (const QString &folder : protectedIn(h)) {
        if (atOrBelow(p, folder) || below(folder, p))
            return {OwnFolderRule::protectedFolder, {}};
    }
    if (protectedNames().contains(lastComponent(p).toLower()))
        return {OwnFolderRule::protectedFolder, {}};
    return {};
}

OwnFolderVerdict ownFolder(const QString &path)
{
    const QString written = standardized(path);
    const QString homeFolder = home();
    const OwnFolderVerdict asWritten = ownFolderRule(written, homeFolder);
    if (asWritten.rule != OwnFolderRule::accepted && asWritten.rule != OwnFolderRule::outsideHome)
        return asWritten;
    // Where it leads decides whether it is in the home: the real path of a
    // folder in a linked home is in it, a link out of the home is not.
    const QString resolved = ResolvedPath::of(written, true);
    const QString resolvedHome = ResolvedPath::of(homeFolder, true);
    if (resolved == written && resolvedHome == homeFolder)
        return asWritten;
    return ownFolderRule(resolved, resolvedHome);
}

QStringList ownToolFolders()
{
    QStringList out;
    QStringList places; // one folder named twice (once through a link) is emptied once
    const QVariant stored = Defaults::shared().value(QStringLiteral("devExtraFolders"));
    if (stored.typeId() != QMetaType::QVariantList && stored.typeId() != QMetaType::QStringList)
        return out;
    for (const QVariant &entry : stored.toList()) {
        if (entry.typeId() != QMetaType::QString || !entry.toString().startsWith(QLatin1Char('/')))
            continue;
        const QString folder = standardized(entry.toString());
        const QString place = ResolvedPath::of(folder, true);
        if (!places.contains(place) && ownFolder(folder).rule == OwnFolderRule::accepted) {
            out << folder;
            places << place;
        }
    }
    return out;
}

namespace {

// What lies in one of the user's own folders: any name but credentials, and
// where it really leads (its folder's links followed, itself never) still
// inside that folder as it resolves.
std::optional<QString> ownEntryViolation(const QString &p, const QString &folder)
{
    if (isProtectedFolder(p, Paths::macPath(p)))
        return QCoreApplication::translate("CleanupGuard", "Geschützter Ordner");
    if (protectedNames().contains(lastComponent(p).toLower()))
        return QCoreApplication::translate("CleanupGuard", "Geschützte Datei (Zugangsdaten)");
    const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
    const QString resolved =
        QDir::cleanPath(ResolvedPath::of(p.left(slash), true) + QLatin1Char('/') + p.mid(slash + 1));
    if (!below(resolved, ResolvedPath::of(folder, true)))
        return QCoreApplication::translate("CleanupGuard", "Führt aus dem erlaubten Bereich hinaus");
    if (resolved != p) {
        if (isProtectedFolder(resolved, ResolvedPath::macPath(resolved)))
            return QCoreApplication::translate("CleanupGuard", "Geschützter Ordner");
        if (protectedNames().contains(lastComponent(resolved).toLower()))
            return QCoreApplication::translate("CleanupGuard", "Geschützte Datei (Zugangsdaten)");
    }
    return std::nullopt;
}

std::optional<QString> ownFolderOf(const QString &p, const QStringList &folders)
{
    for (const QString &folder : folders) {
        if (below(p, folder))
            return folder;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> violation(const QString &path, CleanupCategory category)
{
    if (!path.startsWith(QLatin1Char('/')) || path.contains(QLatin1String("/../"))
        || path.endsWith(QLatin1String("/..")) || !roundTrips(path))
        return QCoreApplication::translate("CleanupGuard", "Ungültiger Pfad");
    const QString p = standardized(path);
    const QString name = lastComponent(p).toLower();
    if (category == CleanupCategory::aiTools) {
        if (const auto folder = ownFolderOf(p, ownToolFolders()))
            return ownEntryViolation(p, *folder);
    }

    const QStringList rootList = roots(category);
    bool inside = false;
    for (const QString &root : rootList) {
        if (below(p, root)) {
            inside = true;
            break;
        }
    }
    if (!inside)
        return QCoreApplication::translate("CleanupGuard", "Außerhalb des erlaubten Bereichs");

    if (isProtectedFolder(p, Paths::macPath(p)))
        return QCoreApplication::translate("CleanupGuard", "Geschützter Ordner");
    if (protectedNames().contains(name))
        return QCoreApplication::translate("CleanupGuard", "Geschützte Datei (Zugangsdaten)");

    if (const auto refused = nameRefusal(category, name))
        return refused;

    // Where the path really leads. A link itself is removed without following
    // it, so only its folder is resolved; the protected folders and credential
    // names are judged on that real place too, so a linked parent cannot carry
    // the removal into them.
    struct stat st{};
    const bool isLink = ::lstat(QFile::encodeName(p).constData(), &st) == 0 && S_ISLNK(st.st_mode);
    const QString resolved = ResolvedPath::of(p, !isLink);
    if (resolved != p) {
        if (isProtectedFolder(resolved, ResolvedPath::macPath(resolved)))
            return QCoreApplication::translate("CleanupGuard", "Geschützter Ordner");
        if (protectedNames().contains(lastComponent(resolved).toLower()))
            return QCoreApplication::translate("CleanupGuard", "Geschützte Datei (Zugangsdaten)");
        if (!resolvedInside(resolved, category, rootList))
            return QCoreApplication::translate("CleanupGuard", "Führt aus dem erlaubten Bereich hinaus");
    }
    return std::nullopt;
}

namespace {

QString canonicalOrClean(const QString &p)
{
    const QString c = QFileInfo(p).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(p) : c;
}

QString parentOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// A clean folder path and a name: the clean path of the name in the folder.
QString joined(const QString &folder, const QString &name)
{
    return folder == QLatin1String("/") ? QLatin1Char('/') + name : folder + QLatin1Char('/') + name;
}

} // namespace

Judge::Judge(CleanupCategory category)
    : m_category(category)
    , m_roots(roots(category))
    , m_protected(protectedPaths())
{
    if (category == CleanupCategory::aiTools)
        m_ownFolders = ownToolFolders();
    for (const QString &root : std::as_const(m_roots))
        m_macRoots << Paths::macPath(root);
    for (const QString &folder : std::as_const(m_protected))
        m_macProtected << Paths::macPath(folder);
    if (category == CleanupCategory::temporary)
        m_privateTemporary = QStringLiteral("/private") + Paths::macPath(temporaryRoot());
    const QString homeFolder = QDir::cleanPath(Paths::home());
    const QString root = QDir::cleanPath(Paths::systemRoot());
    m_boundaries = {homeFolder, root, canonicalOrClean(homeFolder), canonicalOrClean(root)};
}

Judge::Folder Judge::folder(const QString &path) const
{
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_folders.constFind(path);
        if (it != m_folders.cend())
            return *it;
    }
    Folder f;
    f.mac = Paths::macPath(path);
    f.resolved = ResolvedPath::of(path, true);
    f.resolvedMac = ResolvedPath::macPath(f.resolved);
    QMutexLocker lock(&m_mutex);
    m_folders.insert(path, f);
    return f;
}

bool Judge::isProtectedFolder(const QString &path, const QString &macForm) const
{
    for (qsizetype i = 0; i < m_protected.size(); ++i) {
        if (atOrBelow(path, m_protected.at(i)) || atOrBelow(macForm, m_macProtected.at(i)))
            return true;
    }
    return false;
}

bool Judge::resolvedInside(const QString &resolved, const QString &resolvedMac) const
{
    for (qsizetype i = 0; i < m_roots.size(); ++i) {
        if (below(resolved, m_roots.at(i)) || below(resolvedMac, m_macRoots.at(i)))
            return true;
    }
    return m_category == CleanupCategory::temporary && below(resolvedMac, m_privateTemporary);
}

std::optional<QString> Judge::violation(const QString &path) const
{
    if (!path.startsWith(QLatin1Char('/')) || path.contains(QLatin1String("/../"))
        || path.endsWith(QLatin1String("/..")) || !roundTrips(path))
        return QCoreApplication::translate("CleanupGuard", "Ungültiger Pfad");
    const QString p = standardized(path);
    if (const auto folder = ownFolderOf(p, m_ownFolders))
        return ownEntryViolation(p, *folder);
    bool inside = false;
    for (const QString &root : m_roots) {
        if (below(p, root)) {
            inside = true;
            break;
        }
    }
    if (!inside)
        return QCoreApplication::translate("CleanupGuard", "Außerhalb des erlaubten Bereichs");

    // A path's macOS and resolved forms are its folder's with its name added
    // (the folder's links resolved, the name itself never followed), except
    // where the path is one of the folders the forms are counted from.
    const QString own = lastComponent(p);
    const Folder parent = folder(parentOf(p));
    const QString resolved = QDir::cleanPath(joined(parent.resolved, own));
    if (m_boundaries.contains(p) || m_boundaries.contains(resolved))
        return CleanupGuard::violation(path, m_category);

    if (isProtectedFolder(p, joined(parent.mac, own)))
        return QCoreApplication::translate("CleanupGuard", "Geschützter Ordner");
    const QString name = own.toLower();
    if (protectedNames().contains(name))
        return QCoreApplication::translate("CleanupGuard", "Geschützte Datei (Zugangsdaten)");

    if (const auto refused = nameRefusal(m_category, name))
        return refused;

    if (resolved != p) {
        const QString resolvedMac = joined(parent.resolvedMac, own);
        if (isProtectedFolder(resolved, resolvedMac))
            return QCoreApplication::translate("CleanupGuard", "Geschützter Ordner");
        if (protectedNames().contains(lastComponent(resolved).toLower()))
            return QCoreApplication::translate("CleanupGuard", "Geschützte Datei (Zugangsdaten)");
        if (!resolvedInside(resolved, resolvedMac))
            return QCoreApplication::translate("CleanupGuard", "Führt aus dem erlaubten Bereich hinaus");
    }
    return std::nullopt;
}

QSet<QString> runningBundleIDs()
{
    QSet<QString> ids;
    for (const RunningApplications::Process &app : RunningApplications::applications()) {
        if (!app.bundleID.isEmpty())
            ids.insert(app.bundleID);
    }
    return ids;
}

namespace {

// The field letters lsof's -F output may start a line with. Anything else is
// not lsof's (a name broken over two lines, say) and cannot be read.
bool isLsofField(QChar c)
{
    return c.unicode() < 0x80 && std::strchr("acCdDfFgGiKklLmMnNoOpPRrsStTuzZ", char(c.unicode())) != nullptr;
}

// Where a name may be read two ways ("^A" is a control character or a caret
// and an "A"), every reading is kept, up to this many forks in all (about six
// such places in one name).
constexpr int kReadingsLimit = 64;

struct Readings
{
    QList<QByteArray> names;
    int forks = 0;
    bool tooMany = false;
};

// lsof writes what it cannot print as "\xNN", "\n", "\t", "\r", "\b", "\f",
// "\\" and "^X" for a control character; the caret itself stays as it is.
void decodeFrom(const QByteArray &text, qsizetype i, QByteArray name, Readings &out)
{
    while (i < text.size()) {
        const char c = text.at(i);
        if (c == '\\') {
            if (i + 1 >= text.size())
                return;
            const char e = text.at(i + 1);
            i += 2;
            switch (e) {
            case 'n': name += '\n'; continue;
            case 't': name += '\t'; continue;
            case 'r': name += '\r'; continue;
            case 'b': name += '\b'; continue;
            case 'f': name += '\f'; continue;
            case '\\': name += '\\'; continue;
            case 'x': {
                bool ok = false;
                const int byte = i + 2 <= text.size() ? text.mid(i, 2).toInt(&ok, 16) : 0;
                if (!ok)
                    return; // no escape of lsof's: this reading fails
                name += char(byte);
                i += 2;
                continue;
            }
            default:
                return;
            }
        }
        if (c == '^' && i + 1 < text.size() && text.at(i + 1) >= '@' && text.at(i + 1) <= '_') {
            if (++out.forks > kReadingsLimit) {
                out.tooMany = true;
                return;
            }
            decodeFrom(text, i + 1, name + '^', out);
            name += char(text.at(i + 1) - 0x40);
            i += 2;
            continue;
        }
        name += c;
        ++i;
    }
    if (!out.names.contains(name))
        out.names << name;
}

} // namespace

namespace {

// ResolvedPath::macPath for many paths: the resolved home folder and system
// root, which it works out on every call, worked out once.
class ResolvedMacForms
{
public:
    ResolvedMacForms()
        : m_home(canonicalOrClean(Paths::home()))
        , m_root(canonicalOrClean(Paths::systemRoot()))
        , m_macHome(Paths::macHome())
    {
    }

    QString of(const QString &resolved) const
    {
        const QString p = QDir::cleanPath(resolved);
        if (!m_home.isEmpty() && Paths::isWithin(p, m_home))
            return QDir::cleanPath(m_macHome + QLatin1Char('/') + p.mid(m_home.size()));
        if (m_root != QLatin1String("/") && Paths::isWithin(p, m_root))
            return QDir::cleanPath(QLatin1Char('/') + p.mid(m_root.size()));
        return Paths::macPath(p);
    }

private:
    QString m_home;
    QString m_root;
    QString m_macHome;
};

} // namespace

OpenFiles parseOpenFiles(const QString &lsofOutput, bool complete)
{
    const ResolvedMacForms macForms;
    OpenFiles files;
    files.complete = complete;
    const QStringList lines = lsofOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (!isLsofField(line.at(0))) {
            files.complete = false;
            continue;
        }
        if (!line.startsWith(QLatin1String("n/")))
            continue;
        Readings readings;
        decodeFrom(line.mid(1).toUtf8(), 0, QByteArray(), readings);
        // A name that cannot be read may be the one that is open.
        if (readings.tooMany || readings.names.isEmpty()) {
            files.complete = false;
            continue;
        }
        for (const QByteArray &name : std::as_const(readings.names)) {
            const QString path = QString::fromUtf8(name);
            files.paths << path;
            files.macPaths << macForms.of(path);
        }
    }
    return files;
}

OpenFiles openFiles()
{
    // In the C locale lsof spells every byte beyond ASCII as "\xNN"; it
    // inherits the app's locale, so it gets a UTF-8 one of its own.
    const Shell::Result r = Shell::runWith({QStringLiteral("LC_ALL=C.UTF-8")}, QStringLiteral("/usr/sbin/lsof"),
                                           {QStringLiteral("-n"), QStringLiteral("-P"), QStringLiteral("-w"),
                                            QStringLiteral("-F"), QStringLiteral("n"), QStringLiteral("-u"),
                                            QString::number(::getuid())},
                                           CleanupTimeouts::scaled(CleanupTimeouts::lsof));
    // lsof lists every process of the user; any failure means the list may
    // miss open files.
    return parseOpenFiles(r.output, r.status == 0);
}

bool isInUse(const QString &path, const OpenFiles &openFiles)
{
    const QString p = standardized(path);
    const QString q = QStringLiteral("/private") + Paths::macPath(p);
    // lsof names the real place: a home reached through a link is compared
    // by where it leads. A link itself is judged by its own folder.
    struct stat st{};
    const bool isLink = ::lstat(QFile::encodeName(p).constData(), &st) == 0 && S_ISLNK(st.st_mode);
    const QString r = ResolvedPath::of(p, !isLink);
    const QString rq = QStringLiteral("/private") + ResolvedPath::macPath(r);
    for (qsizetype i = 0; i < openFiles.paths.size(); ++i) {
        const QString &f = openFiles.paths.at(i);
        if (atOrBelow(f, p) || atOrBelow(f, r))
            return true;
        if (i < openFiles.macPaths.size()
            && (atOrBelow(openFiles.macPaths.at(i), q) || atOrBelow(openFiles.macPaths.at(i), rq)))
            return true;
    }
    return false;
}

} // namespace CleanupGuard
