/*
 * Answers what removal and restore ask about a path, from the file system at the moment of the
 * call; nothing is cached. exists and isGone use lstat, so a link counts as an item even when its
 * target is missing.
 */
#include "RemoverSupport.h"

#include "Paths.h"
#include "VolumeBounds.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace RemoverSupport {

std::optional<QString> keptForVolume(const QString &path, bool whole)
{
    const QString clean = QDir::cleanPath(path);
    struct stat seen{};
    const VolumeBounds::Verdict verdict = VolumeBounds::judgeTopPath(clean, &seen);
    if (!VolumeBounds::mayEnter(verdict))
        return VolumeBounds::keptText(verdict, Paths::macPath(clean), seen.st_mode);
    // Only the first mount found is named, even when several lie below the path.
    if (whole) {
        const QStringList mounts = VolumeBounds::mountsAtOrBelow(clean);
        if (!mounts.isEmpty())
            return VolumeBounds::keptForMountText(Paths::macPath(clean), Paths::macPath(mounts.first()), seen.st_mode);
    }
    return std::nullopt;
}

bool exists(const QString &path)
{
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool isGone(const QString &path)
{
    struct stat st{};
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0)
        return false;
    // EACCES, for one, ends up here as false, so exists and isGone can both be false for the same
    // path.
    return errno == ENOENT || errno == ENOTDIR;
}

QString parentOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // "/a/b" gives "/a"; "/a" (slash at 0) and a bare name (-1) both give "/". A trailing slash is
    // not dropped, so "/a/b/" gives "/a/b": pass a cleaned path.
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString uidText() { return QString::number(::getuid()); }

Leftover emptiedFolder(const QString &path, bool requiresAdmin, const std::optional<QString> &trashed)
{
    Leftover l;
    l.url = path;
    l.kind = Leftover::Kind::support;
    l.confidence = Leftover::Confidence::certain;
    l.reason = QCoreApplication::translate("Remover", "Leerer Ordner nach dem Entfernen");
    l.requiresAdmin = requiresAdmin;
    l.trashedURL = trashed;
    return l;
}

} // namespace RemoverSupport
