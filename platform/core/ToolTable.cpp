#include "ToolTable.h"

#include "Paths.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool isExecutableFile(const QString &path)
{
    const QFileInfo fi(path);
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
        QStringLiteral("true"), QStringLiteral("false"), QStringLiteral("sleep"),
    };
    return same.contains(name);
}

QString resolveIn(const QString &systemRoot, const QString &macToolPath)
{
    if (!macToolPath.startsWith(QLatin1Char('/')))
        return {};
    const QString clean = QDir::cleanPath(macToolPath);
    const QString root = systemRoot.isEmpty() ? QStringLiteral("/") : QDir::cleanPath(systemRoot);
    const QString underRoot = root == QLatin1String("/") ? clean : root + clean;
    if (isExecutableFile(underRoot))
        return underRoot;

    const QString name = QFileInfo(clean).fileName();
    if (!hasLinuxEquivalent(name))
        return {};
    // Fixed system folders only, never $PATH: the helper resolves tools as root.
    static const char *const dirs[] = {"/usr/bin", "/bin", "/usr/sbin", "/sbin"};
    for (const char *d : dirs) {
        const QString candidate = QString::fromLatin1(d) + QLatin1Char('/') + name;
        if (isExecutableFile(candidate))
            return candidate;
    }
    return {};
}

QString resolve(const QString &macToolPath) { return resolveIn(Paths::systemRoot(), macToolPath); }

} // namespace ToolTable
