/*
 * Finds where a path leads once its links are followed, and maps the result to macOS form. A path
 * is split into an existing part, which is canonicalized, and a rest that is glued back as
 * written. The mapping canonicalizes home and system root too, because a resolved path need not
 * begin with their configured spelling.
 */
#include "ResolvedPath.h"

#include "Paths.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

bool existsNoFollow(const QString &p)
{
    struct stat st{};
    return ::lstat(QFile::encodeName(p).constData(), &st) == 0;
}

QString canonicalOr(const QString &p)
{
    // canonicalFilePath is empty when the target does not exist, as for a dangling link, so such a
    // path keeps its cleaned spelling.
    const QString c = QFileInfo(p).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(p) : c;
}

QString joinedResolvedPath(const QString &base, const QString &tail)
{
    if (tail.isEmpty())
        return base;
    return base == QLatin1String("/") ? QLatin1Char('/') + tail : base + QLatin1Char('/') + tail;
}

} // namespace

namespace ResolvedPath {

QString of(const QString &physical, bool last)
{
    const QString clean = QDir::cleanPath(physical);
    if (!clean.startsWith(QLatin1Char('/')) || clean == QLatin1String("/"))
        return clean;
    QString head = clean;
    QString tail;
    if (!last) {
        const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
        head = slash == 0 ? QStringLiteral("/") : clean.left(slash);
        tail = clean.mid(slash + 1);
    }
    // The longest existing folder is resolved; what follows it stays as written.
    QString missing;
    // With `last` false, /a/link/x/y sets y aside; if x is missing and link leads to /b, the
    // result is /b/x/y.
    while (head != QLatin1String("/") && !existsNoFollow(head)) {
        const qsizetype slash = head.lastIndexOf(QLatin1Char('/'));
        missing = missing.isEmpty() ? head.mid(slash + 1) : head.mid(slash + 1) + QLatin1Char('/') + missing;
        head = slash == 0 ? QStringLiteral("/") : head.left(slash);
    }
    QString result = canonicalOr(head);
    result = joinedResolvedPath(result, missing);
    result = joinedResolvedPath(result, tail);
    return QDir::cleanPath(result);
}

QString macPath(const QString &resolved)
{
    const QString p = QDir::cleanPath(resolved);
    // Home is tested before the root, since it may lie inside it.
    const QString home = canonicalOr(Paths::home());
    if (!home.isEmpty() && Paths::isWithin(p, home))
        return QDir::cleanPath(Paths::macHome() + QLatin1Char('/') + p.mid(home.size()));
    const QString root = canonicalOr(Paths::systemRoot());
    if (root != QLatin1String("/") && Paths::isWithin(p, root))
        return QDir::cleanPath(QLatin1Char('/') + p.mid(root.size()));
    return Paths::macPath(p);
}

} // namespace ResolvedPath
