/*
 * Decides for one user which paths may be changed, which files may be copied from and which owners
 * may be set. A physical path is first put into standard form, then translated by macForm() to the
 * place it would have on a Mac, and only that form is held against the rules in check().
 * writeViolation() does this twice, for the path as given and for the path with links among its
 * parents resolved. The violation methods return nothing when they have no objection and otherwise
 * a translated reason. Root and home are kept both as given and resolved, so that either spelling
 * of a path is recognised.
 */
#include "HelperPolicy.h"

#include "HelperPolicyDetail.h"
#include "PathResolver.h"

#include "PrivilegedWire.h"
#include "StandardFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace HelperPolicyDetail {

QString reason(const char *text) { return QCoreApplication::translate("HelperPolicy", text); }
QString invalidPath() { return QCoreApplication::translate("HelperPolicy", "Ungültiger Pfad"); }

// True for the prefix itself and for what lies below it, at whole components only:
// "/Library/AppleX" is not within "/Library/Apple". An empty prefix contains nothing, so an unset
// home never matches.
bool within(const QString &path, const QString &prefix)
{
    if (prefix.isEmpty())
        return false;
    // The general test below looks for a slash right after the prefix, which "/bin" does not have
    // after "/".
    if (prefix == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == prefix || (path.startsWith(prefix) && path.at(prefix.size()) == QLatin1Char('/'));
}

// Strips leading slashes from `rest`, so callers can pass what mid() leaves of a path: "/srv/mac"
// and "/Users/me" give "/srv/mac/Users/me". An empty rest returns the base unchanged.
QString join(const QString &base, const QString &rest)
{
    QString r = rest;
    while (r.startsWith(QLatin1Char('/')))
        r.remove(0, 1);
    if (r.isEmpty())
        return base;
    return base == QLatin1String("/") ? QLatin1Char('/') + r : base + QLatin1Char('/') + r;
}

// Resolves every link, the last component included, and returns an empty string if realpath()
// fails, for instance because the item does not exist.
QString canonical(const QString &path)
{
    char buf[PATH_MAX];
    if (::realpath(QFile::encodeName(path).constData(), buf))
        return QFile::decodeName(buf);
    return {};
}

QStringList parts(const QString &path) { return path.split(QLatin1Char('/'), Qt::SkipEmptyParts); }

} // namespace HelperPolicyDetail

using namespace HelperPolicyDetail;

namespace {

QString systemArea() { return QCoreApplication::translate("HelperPolicy", "Systembereich"); }
QString collection() { return QCoreApplication::translate("HelperPolicy", "Sammelordner"); }
QString personalData() { return QCoreApplication::translate("HelperPolicy", "Persönliche Daten"); }
QString otherUsersTrash() { return QCoreApplication::translate("HelperPolicy", "Papierkorb eines anderen Benutzers"); }
QString volumesAppsOnly() { return QCoreApplication::translate("HelperPolicy", "Auf anderen Laufwerken nur Programme"); }
QString outside() { return QCoreApplication::translate("HelperPolicy", "Außerhalb der erlaubten Bereiche"); }
// Marks a refusal that comes from where a link leads, not from the path as it was given.
QString wrapProtected(const QString &inner)
{
    return QCoreApplication::translate("HelperPolicy", "Führt an einen geschützten Ort (%1)").arg(inner);
}

// The existing part of `path` with its links resolved, the missing rest as
// given; empty when it cannot be told.
QString resolveExisting(const QString &path) { return PathResolver::resolveExisting(path); }

} // namespace

HelperPolicy::HelperPolicy(quint32 uid, quint32 gid, const QString &home, const QString &systemRoot)
    : m_uid(uid), m_gid(gid)
{
    m_root = systemRoot.startsWith(QLatin1Char('/')) ? QDir::cleanPath(systemRoot) : QStringLiteral("/");
    m_rootCanonical = canonical(m_root);
    // A root that cannot be resolved keeps its given spelling, so the comparisons still have a
    // value to work with.
    if (m_rootCanonical.isEmpty())
        m_rootCanonical = m_root;

    const QString h = home.startsWith(QLatin1Char('/')) ? QDir::cleanPath(home) : QString();
    QString hc = h.isEmpty() ? QString() : canonical(h);
    if (hc.isEmpty())
        hc = h;
    // A home that is the whole tree would make every path the user's own.
    if (h.isEmpty() || h == QLatin1String("/") || hc == QLatin1String("/") || h == m_root || h == m_rootCanonical
        || hc == m_root || hc == m_rootCanonical) {
        // With "/" here, the home rules in check() look for "//Applications/" or "//Library/",
        // which a cleaned path never starts with, so they grant nothing. The rules for shared
        // places still apply.
        m_macHome = QStringLiteral("/");
        return;
    }
    m_home = h;
    m_homeCanonical = hc;
    // With root "/srv/mac" and home "/srv/mac/Users/me", the user's place on the Mac is
    // "/Users/me". The next branch does the same for a home that lies in the tree only once links
    // are resolved.
    if (m_root != QLatin1String("/") && within(h, m_root)) {
        m_macHome = join(QStringLiteral("/"), h.mid(m_root.size()));
    } else if (m_root != QLatin1String("/") && within(hc, m_rootCanonical)) {
        m_macHome = join(QStringLiteral("/"), hc.mid(m_rootCanonical.size()));
    } else if (m_root == QLatin1String("/") && within(h, QStringLiteral("/Users"))) {
        m_macHome = h;
    } else {
        // A home outside the tree stands at its macOS place; the folder that
        // really sits at that place in the tree is someone else's.
        m_macHome = QStringLiteral("/Users/") + h.section(QLatin1Char('/'), -1);
        // Makes macForm() refuse the folder at that place. With root "/" and home "/home/me",
        // "/home/me/x" maps to "/Users/me/x", while a real "/Users/me/x" gets no Mac form.
        m_homeAtMacPlace = false;
    }
}

namespace {

// Builds the policy from the user database. No entry, an empty home, a relative one or "/" yields
// none.
std::optional<HelperPolicy> lookUp(quint32 uid, const QString &systemRoot)
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(size > 0 ? size_t(size) : 16384);
    passwd pw{};
    passwd *found = nullptr;
    // ERANGE means the entry did not fit, so the buffer doubles until it does.
    while (::getpwuid_r(uid, &pw, buf.data(), buf.size(), &found) == ERANGE)
        buf.resize(buf.size() * 2);
    if (!found || !pw.pw_dir || !*pw.pw_dir || !pw.pw_name)
        return std::nullopt;
    const QString root = systemRoot.isEmpty() ? QStringLiteral("/") : QDir::cleanPath(systemRoot);
    QString home = QDir::cleanPath(QFile::decodeName(pw.pw_dir));
    if (!home.startsWith(QLatin1Char('/')) || home == QLatin1String("/"))
        return std::nullopt;
    // On another root the home in the database does not count; it is formed from the login name,
    // so user "me" on "/srv/mac" gets "/srv/mac/Users/me".
    if (root != QLatin1String("/"))
        home = join(root, QStringLiteral("Users/") + QFile::decodeName(pw.pw_name));
    return HelperPolicy(uid, quint32(pw.pw_gid), home, root);
}

} // namespace

// Root gets no policy here, because ownership and home rules are meant to tie a request to an
// ordinary user.
std::optional<HelperPolicy> HelperPolicy::forUser(quint32 uid, const QString &systemRoot)
{
    if (uid == 0)
        return std::nullopt;
    return lookUp(uid, systemRoot);
}

// Unlike forUser() this accepts uid 0, and therefore refuses the real root, also when it is left
// empty or spelled "//".
std::optional<HelperPolicy> HelperPolicy::forStarter(quint32 uid, const QString &systemRoot)
{
    if (systemRoot.isEmpty() || QDir::cleanPath(systemRoot) == QLatin1String("/"))
        return std::nullopt;
    return lookUp(uid, systemRoot);
}

// Tested first in check() and with within(), so each entry covers the folder itself and everything
// below it, whatever a later rule would allow.
const QStringList &HelperPolicy::forbiddenPrefixes()
{
    static const QStringList list = {
        QStringLiteral("/System"), QStringLiteral("/bin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin"),
        QStringLiteral("/usr/sbin"), QStringLiteral("/usr/lib"), QStringLiteral("/usr/libexec"),
        QStringLiteral("/usr/share"), QStringLiteral("/private"), QStringLiteral("/etc"), QStringLiteral("/var"),
        QStringLiteral("/tmp"), QStringLiteral("/dev"), QStringLiteral("/cores"), QStringLiteral("/opt"),
        QStringLiteral("/Library/Apple"), QStringLiteral("/Library/Keychains"), QStringLiteral("/Library/Security"),
        QStringLiteral("/Library/Updates"), QStringLiteral("/Library/SystemMigration"),
        QStringLiteral("/Library/Developer/CommandLineTools"), QStringLiteral("/usr/local/Homebrew"),
        QStringLiteral("/usr/local/Cellar"), QStringLiteral("/usr/local/Caskroom"), QStringLiteral("/usr/local/opt"),
        QStringLiteral("/usr/local/var/homebrew"),
    };
    return list;
}

// Names directly below the user's Library, compared as a whole first component by check().
const QStringList &HelperPolicy::personalLibraryFolders()
{
    static const QStringList list = {
        QStringLiteral("Keychains"), QStringLiteral("Mail"), QStringLiteral("Messages"), QStringLiteral("Photos"),
        QStringLiteral("Calendars"), QStringLiteral("Accounts"), QStringLiteral("Mobile Documents"),
        QStringLiteral("CloudStorage"), QStringLiteral("Safari"), QStringLiteral("Sharing"), QStringLiteral("Biome"),
        QStringLiteral("Metadata"), QStringLiteral("Autosave Information"), QStringLiteral("Suggestions"),
        QStringLiteral("Cookies"),
    };
    return list;
}

// Returns the cleaned absolute path, or an empty string if it is unusable. ".." is refused before
// cleaning, since cleanPath() would fold "/a/link/../b" to "/a/b" by text alone, while the system
// would go through the link's target.
QString HelperPolicy::standardPath(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')) || path.contains(QLatin1String("/../"))
        || path.endsWith(QLatin1String("/..")) || !PrivilegedOp::isCleanText(path)
        || !PathResolver::withinLimits(path))
        return {};
    // Also folds doubled slashes, so "/Library//Caches" is judged as "/Library/Caches".
    return QDir::cleanPath(path);
}

// Resolves links in the parent folders but leaves the last component as it is, so a link is judged
// by where it lies, not by its target. If "/Library/L" leads to "/etc", "/Library/L/x" becomes
// "/etc/x". Empty when the path is invalid or the parent cannot be resolved.
QString HelperPolicy::resolvedPath(const QString &path)
{
    const QString standard = standardPath(path);
    if (standard.isEmpty() || standard == QLatin1String("/"))
        return standard;
    const int slash = standard.lastIndexOf(QLatin1Char('/'));
    const QString parent = slash == 0 ? QStringLiteral("/") : standard.left(slash);
    const QString existing = resolveExisting(parent);
    return existing.isEmpty() ? QString() : join(existing, standard.mid(slash + 1));
}

// Translates a physical path to its place on a Mac, or to nothing if it lies outside both home and
// root.
std::optional<QString> HelperPolicy::macForm(const QString &physical) const
{
    if (!physical.startsWith(QLatin1Char('/')))
        return std::nullopt;
    const QString p = QDir::cleanPath(physical);
    // The home goes first: it may lie outside the tree, or inside it at another place than
    // m_macHome, and the root loop would then name it wrongly.
    for (const QString &h : {m_home, m_homeCanonical}) {
        if (!h.isEmpty() && within(p, h))
            return join(m_macHome, p.mid(h.size()));
    }
    for (const QString &r : {m_root, m_rootCanonical}) {
        if (!within(p, r))
            continue;
        const QString mac = r == QLatin1String("/") ? p : join(QStringLiteral("/"), p.mid(r.size()));
        if (!m_homeAtMacPlace && within(mac, m_macHome))
            return std::nullopt;
        return mac;
    }
    return std::nullopt;
}

// Judges a path in Mac form. The order matters: prohibitions and collection folders come before
// the broader permissions that would otherwise let them through, and what no rule names is refused
// at the end.
std::optional<QString> HelperPolicy::check(const QString &mac) const
{
    for (const QString &p : forbiddenPrefixes()) {
        if (within(mac, p))
            return systemArea();
    }
    const QStringList components = parts(mac);
    const QString home = m_macHome;

    // Has to precede the next test, which allows whatever lies below Applications.
    if (mac == QLatin1String("/Applications/Utilities") || mac == home + QLatin1String("/Applications/Utilities"))
        return collection();
    if (mac.startsWith(QLatin1String("/Applications/")) || mac.startsWith(home + QLatin1String("/Applications/"))
        || mac.startsWith(home + QLatin1String("/.Trash/")))
        return std::nullopt;

    const QString homeLibrary = home + QLatin1String("/Library/");
    if (mac.startsWith(homeLibrary)) {
        const QStringList rest = parts(mac.mid(homeLibrary.size()));
        // At least two levels are needed: "Library/Caches" is refused as a collection,
        // "Library/Caches/x" passes, and "Library/Mail/x" is stopped by the next test.
        if (rest.size() < 2)
            return collection();
        if (personalLibraryFolders().contains(rest.first()))
            return personalData();
        return std::nullopt;
    }
    if (mac.startsWith(QLatin1String("/Library/"))) {
        // Two levels below "/Library/" (9 characters) are allowed. A single one is refused only if
        // it is a standard folder; another item lying directly there may be changed.
        if (parts(mac.mid(9)).size() >= 2)
            return std::nullopt;
        return StandardFolders::contains(components.value(1)) ? std::optional(collection()) : std::nullopt;
    }
    if (mac.startsWith(QLatin1String("/usr/local/"))) {
        if (parts(mac.mid(11)).size() >= 2)
            return std::nullopt;
        return StandardFolders::contains(components.value(2)) ? std::optional(collection()) : std::nullopt;
    }
    if (mac.startsWith(QLatin1String("/Users/Shared/")))
        return std::nullopt;
    // Needs something below the volume, so "/Volumes/Disk" itself falls through to the refusal at
    // the end.
    if (mac.startsWith(QLatin1String("/Volumes/")) && components.size() >= 3) {
        const QStringList below = components.mid(2);
        if (below.first() == QLatin1String(".Trashes")) {
            // The trash folder itself passes, but below it only the folder named after the user's
            // own uid: for 501, ".Trashes/501/x" passes and ".Trashes/502/x" does not.
            if (below.size() == 1 || below.at(1) == QString::number(m_uid))
                return std::nullopt;
            return otherUsersTrash();
        }
        // Any component counts, so "/Volumes/Disk/Tools/X.app/Contents" passes because of the
        // bundle it lies in.
        for (const QString &c : below) {
            if (c.endsWith(QLatin1String(".app")))
                return std::nullopt;
        }
        return volumesAppsOnly();
    }
    return outside();
}

std::optional<QString> HelperPolicy::writeViolation(const QString &path) const
{
    const QString standard = standardPath(path);
    if (standard.isEmpty())
        return invalidPath();
    const std::optional<QString> mac = macForm(standard);
    if (!mac)
        return outside();
    if (auto r = check(*mac))
        return r;

    // A link among the parent folders must not lead somewhere protected.
    const QString resolved = resolvedPath(standard);
    // No parent was a link, so the check already made covers this path.
    if (resolved == standard)
        return std::nullopt;
    // An empty result from resolvedPath() has no Mac form either, so a path whose parents cannot
    // be resolved is refused.
    const std::optional<QString> resolvedMac = macForm(resolved);
    if (!resolvedMac)
        return wrapProtected(outside());
    if (auto r = check(*resolvedMac))
        return wrapProtected(*r);
    return std::nullopt;
}

std::optional<QString> HelperPolicy::copySourceViolation(const QString &path) const
{
    if (!path.startsWith(QLatin1Char('/')) || path.contains(QLatin1String("/../")) || !PrivilegedOp::isCleanText(path))
        return invalidPath();
    struct stat st;
    // Cleaned first: a trailing slash would make lstat follow a final link.
    if (::lstat(QFile::encodeName(QDir::cleanPath(path)).constData(), &st) != 0)
        return reason(QT_TRANSLATE_NOOP("HelperPolicy", "Quelle fehlt"));
    // lstat() reports a link's own owner, so a link of someone else is refused here and one of the
    // user's own by the next test.
    if (st.st_uid != m_uid)
        return reason(QT_TRANSLATE_NOOP("HelperPolicy", "Quelle gehört nicht dem Benutzer"));
    if (S_ISLNK(st.st_mode))
        return reason(QT_TRANSLATE_NOOP("HelperPolicy", "Quelle ist eine Verknüpfung"));
    return std::nullopt;
}

std::optional<QString> HelperPolicy::ownerViolation(quint32 uid, quint32 gid) const
{
    if (uid != 0 && uid != m_uid)
        return reason(QT_TRANSLATE_NOOP("HelperPolicy", "Besitzer nur Benutzer oder System"));
    if (gid != 0 && gid != 20 && gid != 80 && gid != m_gid)
        return reason(QT_TRANSLATE_NOOP("HelperPolicy", "Gruppe nicht erlaubt"));
    return std::nullopt;
}


// Lists the Mac forms of the path as given and with its parents resolved, without duplicates. It
// is empty for an invalid path, and a spelling without a Mac form is left out.
QStringList HelperPolicy::macPlaces(const QString &path) const
{
    QStringList places;
    const QString standard = standardPath(path);
    if (standard.isEmpty())
        return places;
    for (const QString &physical : {standard, resolvedPath(standard)}) {
        if (const auto mac = macForm(physical); mac && !places.contains(*mac))
            places << *mac;
    }
    return places;
}

// Compares the path with its fully resolved form, so a link as last component counts too, and an
// item that does not exist gives false.
bool HelperPolicy::reachedWithoutLinks(const QString &standard) const
{
    const QString real = canonical(standard);
    if (real.isEmpty())
        return false;
    if (real == standard)
        return true;
    // The system root and the home are given by root and the user database;
    // a link there is not the client's doing.
    for (const auto &[given, resolved] : {std::pair(m_root, m_rootCanonical), std::pair(m_home, m_homeCanonical)}) {
        if (given.isEmpty() || given == resolved || !within(standard, given))
            continue;
        // If the root "/srv/mac" is a link to "/data/mac", "/srv/mac/Library/x" must resolve to
        // exactly "/data/mac/Library/x". A further link below the root changes the result and
        // fails the comparison.
        if (real == join(resolved, standard.mid(given.size())))
            return true;
    }
    return false;
}
