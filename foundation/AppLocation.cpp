#include "AppLocation.h"

#include "MountTable.h"
#include "Paths.h"
#include "ResolvedPath.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

bool hasAppExtension(const QString &path)
{
    const QString name = path.section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 && name.mid(dot + 1) == QLatin1String("app");
}

// The rules on the macOS form of a path that do not read the file system.
bool placeAllowed(const QString &p)
{
    const QString home = Paths::macHome();
    if (p.left(p.size() - 4).contains(QLatin1String(".app/")))
        return false; // nested inside another bundle
    const QString prefixes[] = {
        QStringLiteral("/System/"), QStringLiteral("/Library/"), QStringLiteral("/usr/"),
        QStringLiteral("/bin/"), QStringLiteral("/sbin/"), QStringLiteral("/private/"),
        QStringLiteral("/opt/"), home + QStringLiteral("/Library/"), home + QStringLiteral("/.Trash/"),
    };
    for (const QString &prefix : prefixes) {
        if (p.startsWith(prefix))
            return false;
    }
    static const char *const parts[] = {
        "/.Trashes/", "/DerivedData/", "/.build/", "/Build/Products/", "/node_modules/",
        "/.git/", "/.timemachine/", "/Backups.backupdb/", ".previous/", "/.MobileBackups/",
    };
    for (const char *part : parts) {
        if (p.contains(QLatin1String(part)))
            return false;
    }
    if (p.startsWith(QLatin1String("/Users/"))
        && !(p.startsWith(home + QLatin1Char('/')) || p.startsWith(QLatin1String("/Users/Shared/"))))
        return false; // another user's home
    return true;
}

// A physical path in another user's home folder where homes are not below
// /Users (a Linux /home/<other>).
bool inOtherUsersHome(const QString &physical)
{
    const QString home = QDir::cleanPath(Paths::home());
    const QString homes = QFileInfo(home).path();
    if (homes == QLatin1String("/") || home.isEmpty() || Paths::macPath(homes) == QLatin1String("/Users"))
        return false; // below /Users the macOS rule decides
    return Paths::isWithin(physical, homes) && !Paths::isWithin(physical, home);
}

// Outside the system tree and the home folder when the app works on a tree of
// its own: no macOS location at all.
bool outsideMacTree(const QString &physical)
{
    const QString root = Paths::systemRoot();
    return root != QLatin1String("/") && !Paths::isWithin(physical, root) && !Paths::isWithin(physical, Paths::home());
}

} // namespace

namespace AppScanner {

bool isEligibleLocation(const QString &bundlePath)
{
    const QString physical = QDir::cleanPath(bundlePath);
    if (!physical.startsWith(QLatin1Char('/')) || outsideMacTree(physical) || inOtherUsersHome(physical))
        return false;
    const QString p = Paths::macPath(physical);

    if (!hasAppExtension(p) || !placeAllowed(p))
        return false;

    const QList<MountTable::Mount> mounts = MountTable::current();
    if (p.startsWith(QLatin1String("/Volumes/"))) {
        const QString volume = Paths::system(QStringLiteral("/Volumes/") + p.mid(9).section(QLatin1Char('/'), 0, 0));
        const QString volumeReal = ResolvedPath::of(volume, true);
        const std::optional<bool> local = MountTable::isLocal(volumeReal, mounts);
        if (!local || !*local)
            return false;
        if (QFileInfo::exists(volume + QStringLiteral("/System/Library/CoreServices/SystemVersion.plist"))
            || QFileInfo::exists(volume + QStringLiteral("/private/var/db")))
            return false; // a volume with a system on it
    }

    struct stat st{};
    if (::lstat(QFile::encodeName(physical).constData(), &st) == 0 && S_ISLNK(st.st_mode))
        return false;

    // Judge where the bundle really lies, and every other path it is mounted under.
    const QString resolved = ResolvedPath::of(physical, true);
    QStringList places{resolved};
    places += MountTable::alternativePaths(resolved, mounts);
    for (const QString &place : std::as_const(places)) {
        if (inOtherUsersHome(place))
            return false;
        const QString mac = ResolvedPath::macPath(place);
        if (mac.startsWith(QLatin1String("/System/")) || mac.startsWith(QLatin1String("/Library/Apple/")))
            return false;
        if (place == resolved && outsideMacTree(place))
            return false;
        if (!outsideMacTree(place) && !placeAllowed(mac))
            return false;
    }

    const std::optional<bool> readOnly = MountTable::isReadOnly(resolved, mounts);
    return !readOnly || !*readOnly;
}

} // namespace AppScanner
