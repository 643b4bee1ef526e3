#include "Trash.h"

#include "FdWalk.h"
#include "FileStep.h"
#include "MountTable.h"
#include "Paths.h"
#include "ResolvedPath.h"
#include "VolumeBounds.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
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

QString volumeTrash(const QString &volume)
{
    return QDir::cleanPath(volume) + QStringLiteral("/.Trashes/") + QString::number(::getuid());
}

namespace {

// Whether a volume mounted at `mountPoint` gets a Trash of its own that the
// app lists: inside the system root or the home (on a Mac every mount is;
// under a test root the real machine's mounts are no part of it).
bool isOwnVolume(const QString &mountPoint)
{
    return Paths::isWithin(mountPoint, Paths::systemRoot()) || Paths::isWithin(mountPoint, Paths::home());
}

} // namespace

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
        // A volume the app does not list keeps its items: the move to the
        // home Trash then fails as a move across volumes does.
        if (!volume || !homeVolume || volume->mountPoint == homeVolume->mountPoint || !isOwnVolume(volume->mountPoint))
            return Paths::userTrash();
        return volumeTrash(volume->mountPoint);
    }
    if (const std::optional<QString> volume = volumeByName(clean)) {
        // The start-up volume appears under /Volumes as a link to "/": its items
        // belong in the home Trash.
        const QFileInfo vi(*volume);
        if (!vi.isSymLink())
            return volumeTrash(*volume);
    }
    return Paths::userTrash();
}

QStringList folders()
{
    QStringList out{QDir::cleanPath(Paths::userTrash())};
    QStringList volumes;
    // Every folder in /Volumes (a link there names the start-up disk or
    // another mount point, not a volume of its own) ...
    const QString volumesFolder = Paths::volumes();
    if (DIR *dir = ::opendir(QFile::encodeName(volumesFolder).constData())) {
        while (const dirent *e = ::readdir(dir)) {
            if (e->d_name[0] == '.')
                continue;
            const QString volume = volumesFolder + QLatin1Char('/') + QFile::decodeName(e->d_name);
            const std::optional<struct stat> st = lstatOf(volume);
            if (st && S_ISDIR(st->st_mode))
                volumes << volume;
        }
        ::closedir(dir);
    }
    // ... and every volume mounted elsewhere, where folderFor sends its items.
    const QList<MountTable::Mount> mounts = MountTable::current();
    const std::optional<MountTable::Mount> homeVolume =
        MountTable::containing(ResolvedPath::of(Paths::userTrash(), true), mounts);
    for (const MountTable::Mount &m : mounts) {
        // An automounter's point would mount its volume just by being looked at.
        if ((homeVolume && m.mountPoint == homeVolume->mountPoint) || m.fsType == QLatin1String("autofs")
            || !isOwnVolume(m.mountPoint))
            continue;
        volumes << m.mountPoint;
    }
    volumes.sort();
    for (const QString &volume : std::as_const(volumes)) {
        const QString trash = volumeTrash(volume);
        const std::optional<struct stat> st = lstatOf(trash);
        if (st && S_ISDIR(st->st_mode) && !out.contains(trash))
            out << trash;
    }
    return out;
}

namespace {

QString itemFolder(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

std::optional<Identity> identityIn(int dirFd, const QByteArray &name, struct stat *st = nullptr)
{
    struct stat own{};
    struct stat &s = st ? *st : own;
    if (::fstatat(dirFd, name.constData(), &s, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return Identity{s.st_dev, s.st_ino};
}

// Renames `from` in `fromFd` to `to` in `toFd` without ever replacing an
// existing item.
int renameAtNoReplace(int fromFd, const QByteArray &from, int toFd, const QByteArray &to)
{
#if defined(RENAME_NOREPLACE)
    if (::renameat2(fromFd, from.constData(), toFd, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
#endif
    // A file system without the flag: as close as a look right before gets.
    if (identityIn(toFd, to)) {
        errno = EEXIST;
        return -1;
    }
    return ::renameat(fromFd, from.constData(), toFd, to.constData());
}

QString vanishedText(const QString &name)
{
    return QCoreApplication::translate("Trash", "„%1“ ist nicht mehr vorhanden – nichts wurde verschoben.").arg(name);
}

QString replacedText(const QString &name)
{
    return QCoreApplication::translate("Trash", "„%1“ wurde inzwischen ersetzt – nichts wurde verschoben.").arg(name);
}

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
    const QByteArray fromName = QFile::encodeName(name);

    // The move works on the folder it checks: opened once at its real place,
    // reached from "/" through no link, so a folder on the way swapped for a
    // link afterwards cannot send another item to the Trash.
    FdWalk::Error openError;
    const FdWalk::Fd folder = FdWalk::openDirectory(ResolvedPath::of(itemFolder(clean), true), false, &openError);
    struct stat st{};
    const std::optional<Identity> before = folder.valid() ? identityIn(folder.get(), fromName, &st) : std::nullopt;
    if (!before) {
        result.error = vanishedText(name);
        return result;
    }
    if (expected && *expected != *before) {
        result.error = replacedText(name);
        return result;
    }
    // A mount of its own stays where it is: what it shows is not the item's.
    if (const VolumeBounds::Verdict verdict = VolumeBounds::judgeTop(folder.get(), fromName.constData(), st);
        !VolumeBounds::mayEnter(verdict)) {
        result.error = VolumeBounds::keptText(verdict, Paths::macPath(clean), st.st_mode);
        result.keptForMount = true;
        return result;
    }
    // Nor does a folder holding one: the mount would go along into the Trash,
    // and whoever empties it would empty what it shows.
    if (S_ISDIR(st.st_mode)) {
        const QStringList mounts = VolumeBounds::mountsAtOrBelow(ResolvedPath::of(clean, false));
        if (!mounts.isEmpty()) {
            result.error = VolumeBounds::keptForMountText(Paths::macPath(clean), ResolvedPath::macPath(mounts.first()));
            result.keptForMount = true;
            return result;
        }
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
    FdWalk::Fd trashFd;
    if (ready)
        trashFd = FdWalk::openDirectory(ResolvedPath::of(trash, true), false, &openError);
    if (!trashFd.valid()) {
        result.error = QCoreApplication::translate("Trash", "Der Papierkorb „%1“ lässt sich nicht anlegen.").arg(Paths::macPath(trash));
        return result;
    }

    for (int n = 1; n < 10000; ++n) {
        const QString target = trash + QLatin1Char('/') + numberedName(name, n);
        const QByteArray targetName = QFile::encodeName(numberedName(name, n));
        // Checked again right before the move: the item must still be the one we saw.
        if (const std::optional<Identity> now = identityIn(folder.get(), fromName); now != before) {
            result.error = now ? replacedText(name) : vanishedText(name);
            return result;
        }
        if (identityIn(trashFd.get(), targetName))
            continue; // taken: asked before any record names it
        if (beforeRename && !beforeRename(target)) {
            result.error = QCoreApplication::translate("Trash", "„%1“ wurde nicht verschoben: Quorvel kann den Schritt nicht vorab festhalten.").arg(name);
            return result;
        }
        if (ledger)
            ledger->record({target});
        FileStep::before("move", clean);
        if (renameAtNoReplace(folder.get(), fromName, trashFd.get(), targetName) == 0) {
            if (identityIn(trashFd.get(), targetName) == before) {
                result.location = target;
                return result;
            }
            // Swapped between the last look and the rename: what went is put
            // back, and the ledger names no item the app did not mean.
            if (renameAtNoReplace(trashFd.get(), targetName, folder.get(), fromName) == 0) {
                if (ledger)
                    ledger->forget({target});
                result.error = replacedText(name);
                return result;
            }
            // It cannot go back (its place is taken again): it stays in the
            // Trash, listed as the app's recent move so that it is not
            // emptied unasked, and the message says where it lies.
            result.error = QCoreApplication::translate("Trash", "„%1“ wurde beim Verschieben ersetzt – das ersetzende Objekt liegt jetzt im Papierkorb („%2“).")
                               .arg(name, Paths::macPath(target));
            return result;
        }
        const int err = errno;
        if (ledger)
            ledger->forget({target});
        if (err == EEXIST || err == ENOTEMPTY)
            continue;
        if (err == ENOENT && !identityIn(folder.get(), fromName)) {
            result.error = vanishedText(name);
        } else if (err == EXDEV) {
            result.error = QCoreApplication::translate("Trash", "„%1“ liegt nicht auf dem Laufwerk seines Papierkorbs – nichts wurde verschoben.").arg(name);
        } else {
            // The system's reason is English: callers log it, never show it.
            qWarning("Trash: %s not moved: %s", qUtf8Printable(Paths::macPath(clean)), std::strerror(err));
            result.error = QCoreApplication::translate("Trash", "„%1“ ließ sich nicht in den Papierkorb legen.").arg(Paths::macPath(clean));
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
