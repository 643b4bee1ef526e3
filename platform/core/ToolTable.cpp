/*
 * Maps a tool's macOS path to an executable file, with the basename deciding which places are
 * searched. Desktop tools are settled first, then the service manager; what remains is tried at
 * its own path under the system root and then, for the listed names only, in the fixed Linux
 * folders. The first two branches return without reaching the later ones, so a tool they miss
 * stays missing instead of coming from a wider search. The desktop root is process-wide state
 * behind a mutex.
 */
#include "ToolTable.h"

#include "Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>

namespace {

QMutex desktopRootLock;
// Hands out a reference to the shared string, so callers must hold desktopRootLock for as long as
// they use it.
QString &storedDesktopRoot()
{
    static QString root;
    return root;
}

// Fixed system folders only, never $PATH: the helper resolves tools as root.
constexpr const char *systemDirs[] = {"/usr/bin", "/bin", "/usr/sbin", "/sbin"};

bool isExecutableFile(const QString &path)
{
    const QFileInfo fi(path);
    // Folders often carry execute bits too, hence the isFile() test. Links are followed, so a link
    // to a program counts.
    return fi.exists() && fi.isFile() && fi.isExecutable();
}

} // namespace

namespace ToolTable {

bool hasLinuxEquivalent(const QString &name)
{
    // Same options on Linux as on macOS for what we ask of them. ps differs and
    // is read from /proc instead.
    static const QStringList same = {
        QStringLiteral("lsof"), QStringLiteral("pgrep"), QStringLiteral("pkill"),
        QStringLiteral("kill"), QStringLiteral("killall"), QStringLiteral("tar"),
        QStringLiteral("zsh"), QStringLiteral("sh"), QStringLiteral("chown"), QStringLiteral("bash"),
        QStringLiteral("true"), QStringLiteral("false"), QStringLiteral("sleep"), QStringLiteral("du"),
        QStringLiteral("od"),
    };
    return same.contains(name);
}

bool isDesktopTool(const QString &name)
{
    static const QStringList desktop = {
        QStringLiteral("pkexec"), QStringLiteral("xdg-mime"),  QStringLiteral("xdg-open"),
        QStringLiteral("gdbus"),  QStringLiteral("dbus-send"),
    };
    return desktop.contains(name);
}

bool isServiceManager(const QString &name) { return name == QLatin1String("systemctl"); }

bool changesWholeSystem(const QString &name)
{
    // resolveIn() does not consult this list. Apart from systemctl, which has its own branch,
    // these tools stay with the root's copy because hasLinuxEquivalent() names none of them; a
    // name added to both lists could fall back to the real system's copy.
    static const QStringList tools = {
        QStringLiteral("systemctl"),  QStringLiteral("launchctl"),  QStringLiteral("tccutil"),
        QStringLiteral("purge"),      QStringLiteral("tmutil"),     QStringLiteral("dscacheutil"),
        QStringLiteral("mdutil"),     QStringLiteral("diskutil"),   QStringLiteral("pkgutil"),
        QStringLiteral("lsregister"), QStringLiteral("qlmanage"),   QStringLiteral("spctl"),
        QStringLiteral("installer"),  QStringLiteral("softwareupdate"),
    };
    return tools.contains(name);
}

void setDesktopRoot(const QString &root)
{
    const QMutexLocker lock(&desktopRootLock);
    storedDesktopRoot() = root;
}

QString desktopRoot()
{
    const QMutexLocker lock(&desktopRootLock);
    return storedDesktopRoot().isEmpty() ? QStringLiteral("/") : QDir::cleanPath(storedDesktopRoot());
}

QString resolveIn(const QString &systemRoot, const QString &macToolPath)
{
    // A bare name or relative path resolves to nothing and is not searched for.
    if (!macToolPath.startsWith(QLatin1Char('/')))
        return {};
    const QString clean = QDir::cleanPath(macToolPath);
    const QString name = QFileInfo(clean).fileName();
    if (isDesktopTool(name)) {
        // A demo root or a user-writable tree must never supply the tool that
        // asks for the administrator password.
        const QString base = desktopRoot();
        // The prefix is empty for "/" so that candidates read "/usr/bin/pkexec" without a doubled
        // slash; a desktop root of "/fake" gives "/fake/usr/bin/pkexec".
        const QString prefix = base == QLatin1String("/") ? QString() : base;
        for (const char *d : systemDirs) {
            const QString candidate = prefix + QString::fromLatin1(d) + QLatin1Char('/') + name;
            if (isExecutableFile(candidate))
                return candidate;
        }
        return {};
    }
    const QString root = systemRoot.isEmpty() ? QStringLiteral("/") : QDir::cleanPath(systemRoot);
    if (isServiceManager(name)) {
        // The service manager changes the whole machine: on a root of its own
        // (the demo, a test) only the one that root holds.
        const QString base = root == QLatin1String("/") ? desktopRoot() : root;
        // With the system root "/demo", systemctl is sought in "/demo/usr/bin" and the three
        // folders after it, and the desktop root plays no part.
        const QString prefix = base == QLatin1String("/") ? QString() : base;
        for (const char *d : systemDirs) {
            const QString candidate = prefix + QString::fromLatin1(d) + QLatin1Char('/') + name;
            if (isExecutableFile(candidate))
                return candidate;
        }
        return {};
    }
    // The cleaned path still begins with a slash, so it can be appended directly: "/demo" and
    // "/usr/sbin/lsof" give "/demo/usr/sbin/lsof".
    const QString underRoot = root == QLatin1String("/") ? clean : root + clean;
    if (isExecutableFile(underRoot))
        return underRoot;

    if (!hasLinuxEquivalent(name))
        return {};
    // Only the basename counts from here on, and the first folder that has it wins:
    // "/usr/sbin/lsof" may resolve to "/usr/bin/lsof". This also holds when the system root is not
    // "/".
    for (const char *d : systemDirs) {
        const QString candidate = QString::fromLatin1(d) + QLatin1Char('/') + name;
        if (isExecutableFile(candidate))
            return candidate;
    }
    return {};
}

QString resolve(const QString &macToolPath) { return resolveIn(Paths::systemRoot(), macToolPath); }

} // namespace ToolTable
