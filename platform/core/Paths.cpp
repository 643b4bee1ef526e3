/*
 * Builds locations by joining a path to one of two bases, the system root or the home folder, and
 * translates between physical and macOS paths by swapping those bases. A value given to a setter
 * wins over the environment, which is read anew on each call while none is set. The mutex guards
 * these two values for the length of one getter or setter call.
 */
#include "Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <pwd.h>
#include <unistd.h>

namespace {

QMutex g_mutex;
QString g_root;
QString g_home;

QString clean(const QString &p)
{
    if (p.isEmpty())
        return p;
    QString c = QDir::cleanPath(p);
    return c;
}

QString join(const QString &base, const QString &rest)
{
    if (rest.isEmpty() || rest == QLatin1String("/"))
        return base;
    // Leading slashes go, so both "Library" and "/Library" land below the base: "/demo" and
    // "/Applications" give "/demo/Applications".
    QString r = rest;
    while (r.startsWith(QLatin1Char('/')))
        r.remove(0, 1);
    if (base == QLatin1String("/"))
        return clean(QLatin1Char('/') + r);
    return clean(base + QLatin1Char('/') + r);
}

} // namespace

namespace Paths {

QString systemRoot()
{
    QMutexLocker lock(&g_mutex);
    if (!g_root.isEmpty())
        return g_root;
    const QString env = qEnvironmentVariable("QUORVEL_ROOT");
    return env.isEmpty() ? QStringLiteral("/") : clean(env);
}

QString home()
{
    QMutexLocker lock(&g_mutex);
    if (!g_home.isEmpty())
        return g_home;
    QString env = qEnvironmentVariable("HOME");
    // With HOME unset or empty, the home folder comes from the password database entry of the real
    // user id.
    if (env.isEmpty()) {
        if (const passwd *pw = getpwuid(getuid()))
            env = QString::fromLocal8Bit(pw->pw_dir);
    }
    return clean(env);
}

void setSystemRoot(const QString &root)
{
    QMutexLocker lock(&g_mutex);
    g_root = clean(root);
}

void setHome(const QString &h)
{
    QMutexLocker lock(&g_mutex);
    g_home = clean(h);
}

QString system(const QString &mac) { return join(systemRoot(), mac); }

QString user(const QString &relative) { return join(home(), relative); }

bool isWithin(const QString &path, const QString &prefix)
{
    const QString p = clean(path);
    const QString x = clean(prefix);
    if (x == QLatin1String("/"))
        return p.startsWith(QLatin1Char('/'));
    // The added slash keeps "/Users/anna" from counting as inside "/Users/ann". An empty prefix
    // would accept every absolute path here, which is why macPath() checks that the home is not
    // empty first.
    return p == x || p.startsWith(x + QLatin1Char('/'));
}

QString userName()
{
    const QString h = home();
    // The name is the home folder's last component; the password database is asked only when there
    // is none, as for "/".
    const QString name = QFileInfo(h).fileName();
    if (!name.isEmpty())
        return name;
    if (const passwd *pw = getpwuid(getuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return QStringLiteral("user");
}

QString macHome()
{
    const QString h = home();
    const QString root = systemRoot();
    // A home inside a root of its own loses that root: root "/demo" and home "/demo/Users/ann"
    // give "/Users/ann". A home elsewhere, such as "/home/ann" on the root "/", falls through to
    // the last line and gives "/Users/ann" too.
    if (root != QLatin1String("/") && isWithin(h, root))
        return join(QStringLiteral("/"), h.mid(root.size()));
    if (root == QLatin1String("/") && isWithin(h, QStringLiteral("/Users")))
        return h;
    return QStringLiteral("/Users/") + userName();
}

QString macPath(const QString &physicalPath)
{
    const QString p = clean(physicalPath);
    const QString h = home();
    // The home is tested before the root because it may lie inside the root; "/home/ann/Library"
    // with home "/home/ann" becomes "/Users/ann/Library".
    if (!h.isEmpty() && isWithin(p, h))
        return join(macHome(), p.mid(h.size()));
    const QString root = systemRoot();
    if (root != QLatin1String("/") && isWithin(p, root))
        return join(QStringLiteral("/"), p.mid(root.size()));
    return p;
}

QString physical(const QString &mac)
{
    const QString p = clean(mac);
    const QString mh = macHome();
    // Takes the same order as macPath(), home first: "/Users/ann/Library" loses its first 10
    // characters and "/Library" is joined to the physical home.
    if (isWithin(p, mh))
        return join(home(), p.mid(mh.size()));
    return system(p);
}

QString applications() { return system(QStringLiteral("/Applications")); }
QString userApplications() { return user(QStringLiteral("Applications")); }
QString userLibrary() { return user(QStringLiteral("Library")); }
QString userTrash() { return user(QStringLiteral(".Trash")); }
QString volumes() { return system(QStringLiteral("/Volumes")); }
QString receipts() { return system(QStringLiteral("/private/var/db/receipts")); }
QString appSupport() { return user(QStringLiteral("Library/Application Support/Quorvel")); }
QString appCaches() { return user(QStringLiteral("Library/Caches/com.pelkam.Quorvel")); }
QString appLogs() { return user(QStringLiteral("Library/Logs/Quorvel")); }
QString preferencesFile() { return user(QStringLiteral("Library/Preferences/com.pelkam.Quorvel.plist")); }

} // namespace Paths
