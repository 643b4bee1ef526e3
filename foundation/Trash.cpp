#include "Trash.h"

#include "FileStep.h"
#include "MountTable.h"
#include "Paths.h"
#include "ResolvedPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::optional<struct stat> lstatOf(const QString &path)
{
    struct stat st{};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return st;
}

// The volume folder "/Volumes/<v>" (physical) that holds `macPath`, if any;
// only where the system has no mount table to ask.
std::optional<QString> volumeByName(const QString &physical)
{
    const QString mac = Paths::macPath(physical);
    if (!mac.startsWith(QLatin1String("/Volumes/")))
        return std::nullopt;
    const QString name = mac.mid(9).section(QLatin1Char('/'), 0, 0);
    if (name.isEmpty())
        return std::nullopt;
    return Paths::system(QStringLiteral("/Volumes/") + name);
}

// Makes `dir` with `mode` when missing; an existing one must be a real folder.
bool ensureFolder(const QString &dir, mode_t mode, bool mustBeOwn)
{
    const QByteArray d = QFile::encodeName(dir);
    if (::mkdir(d.constData(), mode) == 0) {
        ::chmod(d.constData(), mode); // the umask must not widen or narrow it
        return true;
    }
    if (errno != EEXIST)
        return false;
    const std::optional<struct stat> st = lstatOf(dir);
    if (!st || !S_ISDIR(st->st_mode))
        return false; // a link or file in its place would send the item elsewhere
    return !mustBeOwn || st->st_uid == ::getuid();
}

// Renames without ever replacing an existing item.
int renameNoReplace(const QByteArray &from, const QByteArray &to)
{
#if defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
#endif
    struct stat st{};
    if (::lstat(to.constData(), &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from.constData(), to.constData());
}

} // namespace

namespace Trash {

std::optional<Identity> identify(const QString &path)
{
    const std::optional<struct stat> st = lstatOf(path);
    if (!st)
        return std::nullopt;
    return Identity{st->st_dev, st->st_ino};
}

QString numberedName(const QString &name, int n)
{
    if (n < 2)
        return name;
    // The extension is the part after the last dot, unless the dot starts the name.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return name + QLatin1Char(' ') + QString::number(n);
    return name.left(dot) + QLatin1Char(' ') + QString::number(n) + name.mid(dot);
}

QString folderFor(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    const QList<MountTable::Mount> mounts = MountTable::current();
    if (!mounts.isEmpty()) {
        // The volume is the mount that holds the item's real place: a folder
        // under /Volumes may be on the start-up disk, and a disk may be
        // mounted anywhere. Only within one mount is the move a rename.
        const std::optional<MountTable::Mount> volume =
            MountTable::containing(ResolvedPath::of(clean, false), mounts);
        const std::optional<MountTable::Mount> homeVolume =
            MountTable::containing(ResolvedPath::of(Paths::userTrash(), true), mounts);
        if (!volume || !homeVolume || volume->mountPoint == homeVolume->mountPoint)
            return Paths::userTrash();
        return volume->mountPoint + QStringLiteral("/.Trashes/") + QString::number(::getuid());
    }
    if (const std::optional<QString> volume = volumeByName(clean)) {
        // The start-up volume appears under /Volumes as a link to "/": its items
        // belong in the home Trash.
        const QFileInfo vi(*volume);
        if (!vi.isSymLink())
            return *volume + QStringLiteral("/.Trashes/") + QString::number(::getuid());
    }
    return Paths::userTrash();
}

namespace {

Result move(const QString &path, const std::optional<Identity> &expected, const TrashLedger *ledger,
            const BeforeRename &beforeRename)
{
    Result result;
    const QString clean = QDir::cleanPath(path);
    const QString name = QFileInfo(clean).fileName();
    if (!clean.startsWith(QLatin1Char('/')) || name.isEmpty() || name == QLatin1String("..")
        || name == QLatin1String(".")) {
        result.error = QCoreApplication::translate("Trash", "Ungültiger Pfad");
        return result;
    }

    const std::optional<Identity> before = identify(clean);
    if (!before) {
        result.error = QCoreApplication::translate("Trash", "„%1“ ist nicht mehr vorhanden – nichts wurde verschoben.").arg(name);
        return result;
    }
    if (expected && *expected != *before) {
        result.error = QCoreApplication::translate("Trash", "„%1“ wurde inzwischen ersetzt – nichts wurde verschoben.").arg(name);
        return result;
    }

    const QString trash = folderFor(clean);
    if (Paths::isWithin(trash, clean)) {
        result.error = QCoreApplication::translate("Trash", "„%1“ enthält den Papierkorb selbst – nichts wurde verschoben.").arg(name);
        return result;
    }
    bool ready;
    if (trash == Paths::userTrash()) {
        ready = ensureFolder(trash, 0700, false);
    } else {
        const QString trashes = QFileInfo(trash).absolutePath();
        // As on macOS: everyone may add a folder of their own, no one may list them.
        ready = ensureFolder(trashes, 01333, false) && ensureFolder(trash, 0700, true);
    }
    if (!ready) {
        result.error = QCoreApplication::translate("Trash", "Der Papierkorb „%1“ lässt sich nicht anlegen.").arg(Paths::macPath(trash));
        return result;
    }

    const QByteArray from = QFile::encodeName(clean);
    for (int n = 1; n < 10000; ++n) {
        const QString target = trash + QLatin1Char('/') + numberedName(name, n);
        // Checked again right before the move: the item must still be the one we saw.
        if (identify(clean) != before) {
            result.error = identify(clean)
                ? QCoreApplication::translate("Trash", "„%1“ wurde inzwischen ersetzt – nichts wurde verschoben.").arg(name)
                : QCoreApplication::translate("Trash", "„%1“ ist nicht mehr vorhanden – nichts wurde verschoben.").arg(name);
            return result;
        }
        if (identify(target))
            continue; // taken: asked before any record names it
        if (beforeRename && !beforeRename(target)) {
            result.error = QCoreApplication::translate("Trash", "„%1“ wurde nicht verschoben: Quorvel kann den Schritt nicht vorab festhalten.").arg(name);
            return result;
        }
        if (ledger)
            ledger->record({target});
        FileStep::before("move", clean);
        if (renameNoReplace(from, QFile::encodeName(target)) == 0) {
            result.location = target;
            return result;
        }
        const int err = errno;
        if (ledger)
            ledger->forget({target});
        if (err == EEXIST || err == ENOTEMPTY)
            continue;
        if (err == ENOENT && !identify(clean)) {
            result.error = QCoreApplication::translate("Trash", "„%1“ ist nicht mehr vorhanden – nichts wurde verschoben.").arg(name);
        } else if (err == EXDEV) {
            result.error = QCoreApplication::translate("Trash", "„%1“ liegt nicht auf dem Laufwerk seines Papierkorbs – nichts wurde verschoben.").arg(name);
        } else {
            // The system's reason is English: callers log it, never show it.
            qWarning("Trash: %s not moved: %s", qUtf8Printable(Paths::macPath(clean)), std::strerror(err));
            result.error = QCoreApplication::translate("Trash", "„%1“ ließ sich nicht in den Papierkorb legen.").arg(clean);
            result.detail = QString::fromLocal8Bit(std::strerror(err));
        }
        return result;
    }
    result.error = QCoreApplication::translate("Trash", "Im Papierkorb ist kein freier Name für „%1“ zu finden.").arg(name);
    return result;
}

} // namespace

Result moveToTrash(const QString &path, const std::optional<Identity> &expected)
{
    return move(path, expected, nullptr, {});
}

Result moveToTrashRecorded(const QString &path, const std::optional<Identity> &expected, const TrashLedger &ledger,
                           const BeforeRename &before)
{
    return move(path, expected, &ledger, before);
}

} // namespace Trash
