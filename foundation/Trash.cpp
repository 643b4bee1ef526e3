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

namespace {

QString itemFolder(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// Whom the Trash folder is opened for: a reader looks at what is there, a
// move puts the user's items in and wants the folder closed to others.
enum class Purpose { read, take };

struct Opened
{
    FdWalk::Fd fd;
    struct stat st{};
    Check check;
};

Opened flawed(Flaw flaw, const QString &at, int error = 0)
{
    Opened o;
    o.check.flaw = flaw;
    o.check.at = at;
    o.check.error = error;
    return o;
}

// The Trash folders are opened to pass through and to judge, never to list:
// a volume's ".Trashes" is mode 1333 as the system makes it, without the
// read bit that an open for reading would need.
#if defined(O_PATH)
constexpr int kSearchOnly = O_PATH;
#elif defined(O_SEARCH)
constexpr int kSearchOnly = O_SEARCH;
#else
constexpr int kSearchOnly = O_RDONLY;
#endif

// Opens the folder `path` as the entry of its name in the open folder `dirFd`,
// never through a link, for search only; with `create` a missing one is made
// with `mode`. What it opened must be a folder on its folder's volume and no
// mount root.
Opened openFolderIn(int dirFd, const QString &path, bool create, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
    constexpr int flags = kSearchOnly | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    bool made = false;
    int fd = ::openat(dirFd, name.constData(), flags);
    if (fd < 0 && errno == ENOENT && create) {
        // Made the maker's alone until it has its mode: a folder of mode 1333
        // could not be opened again to set it.
        if (::mkdirat(dirFd, name.constData(), 0700) == 0)
            made = true;
        else if (errno != EEXIST)
            return flawed(Flaw::uncreatable, path, errno);
        fd = ::openat(dirFd, name.constData(), flags);
    }
    if (fd < 0) {
        const int error = errno;
        struct stat st{};
        if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return flawed(errno == ENOENT ? Flaw::missing : Flaw::unopenable, path, errno);
        if (S_ISLNK(st.st_mode))
            return flawed(Flaw::link, path);
        if (!S_ISDIR(st.st_mode))
            return flawed(Flaw::notFolder, path);
        return flawed(Flaw::unopenable, path, error);
    }
    Opened o;
    o.fd = FdWalk::Fd(fd);
    o.check.at = path;
    struct stat folder{};
    if (::fstat(dirFd, &folder) != 0 || ::fstat(fd, &o.st) != 0)
        return flawed(Flaw::unopenable, path, errno);
    if (!VolumeBounds::mayEnter(VolumeBounds::judgeOpen(fd, o.st, folder.st_dev)))
        return flawed(Flaw::mount, path);
    // Neither the umask nor the making narrows or widens the mode it ends
    // with. Only a folder that is the user's own is changed, through a
    // descriptor of its own (a search-only one takes no mode) that must name
    // the very folder judged here: what was opened may not be what was made.
    if (made && o.st.st_uid == ::getuid()) {
        const FdWalk::Fd own(::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat again{};
        if (own.valid() && ::fstat(own.get(), &again) == 0 && again.st_dev == o.st.st_dev
            && again.st_ino == o.st.st_ino && ::fchmod(own.get(), mode) == 0)
            ::fstat(fd, &o.st);
    }
    return o;
}

// The Trash folder `trash` opened once, for the move or the look that follows
// to work on: the home Trash from the home folder, a volume's from the
// volume's root through its ".Trashes", each step by descriptor. A flaw
// leaves no descriptor.
Opened openTrash(const QString &trash, bool create, Purpose purpose)
{
    const uid_t me = ::getuid();
    const QString holderPath = itemFolder(trash);
    const bool isHome = trash == Paths::userTrash();
    // The home may be reached through a link (it is the user's): it is opened where it really is.
    FdWalk::Error error;
    const QString top = isHome ? holderPath : itemFolder(holderPath);
    const FdWalk::Fd topFd = FdWalk::openDirectory(ResolvedPath::of(top, true), false, &error);
    if (!topFd.valid())
        return flawed(error.code == ENOENT ? Flaw::missing : Flaw::unopenable, top, error.code);
    if (isHome) {
        Opened own = openFolderIn(topFd.get(), trash, create, 0700);
        if (own.check.flaw == Flaw::none && own.st.st_uid != me)
            return flawed(Flaw::foreignOwner, trash);
        return own;
    }
    // As on macOS: everyone may add a folder of their own, no one may list them.
    const Opened holder = openFolderIn(topFd.get(), holderPath, create, 01333);
    if (holder.check.flaw != Flaw::none)
        return flawed(holder.check.flaw, holder.check.at, holder.check.error);
    // Trusted only as the system makes it: where anyone but its owner may
    // write, anyone could swap the user's folder for a link or a folder of theirs.
    if (holder.st.st_uid != 0 && holder.st.st_uid != me)
        return flawed(Flaw::untrustedHolder, holderPath);
    if ((holder.st.st_mode & (S_IWGRP | S_IWOTH)) && !(holder.st.st_mode & S_ISVTX))
        return flawed(Flaw::swappableHolder, holderPath);
    Opened own = openFolderIn(holder.fd.get(), trash, create, 0700);
    if (own.check.flaw != Flaw::none)
        return own;
    if (own.st.st_uid != me)
        return flawed(Flaw::foreignOwner, trash);
    if (purpose == Purpose::take && (own.st.st_mode & 07777) != 0700)
        return flawed(Flaw::openToOthers, trash);
    return own;
}

QString flawText(const Check &c)
{
    const QString at = Paths::macPath(c.at);
    switch (c.flaw) {
    case Flaw::none:
    case Flaw::missing:
    case Flaw::uncreatable: // a move names the Trash it could not make in a sentence of its own
        return {};
    case Flaw::link:
        return QCoreApplication::translate("Trash", "Der Papierkorb-Ordner „%1“ ist ein Verweis auf einen anderen Ort").arg(at);
    case Flaw::notFolder:
        return QCoreApplication::translate("Trash", "An der Stelle des Papierkorb-Ordners „%1“ liegt kein Ordner").arg(at);
    case Flaw::mount:
        return QCoreApplication::translate("Trash", "Der Papierkorb-Ordner „%1“ ist ein eingehängtes Volume oder ein eingebundener Ordner").arg(at);
    case Flaw::foreignOwner:
        return QCoreApplication::translate("Trash", "Der Papierkorb-Ordner „%1“ gehört einem anderen Benutzer").arg(at);
    case Flaw::untrustedHolder:
        return QCoreApplication::translate("Trash", "Der Papierkorb-Ordner „%1“ gehört weder dir noch dem System").arg(at);
    case Flaw::swappableHolder:
        return QCoreApplication::translate("Trash", "Im Papierkorb-Ordner „%1“ können andere Benutzer deinen Papierkorb austauschen").arg(at);
    case Flaw::openToOthers:
        return QCoreApplication::translate("Trash", "Der Papierkorb-Ordner „%1“ ist für andere Benutzer zugänglich").arg(at);
    case Flaw::unopenable:
        return QCoreApplication::translate("Trash", "Der Papierkorb-Ordner „%1“ lässt sich nicht öffnen").arg(at);
    }
    return {};
}

} // namespace

Check check(const QString &folder)
{
    Check c = openTrash(QDir::cleanPath(folder), false, Purpose::read).check;
    c.reason = flawText(c);
    return c;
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
        // Another user's folder, or one that can be swapped for it, is
        // neither read nor emptied as the user's Trash.
        const QString trash = volumeTrash(volume);
        if (!out.contains(trash) && check(trash).flaw == Flaw::none)
            out << trash;
    }
    return out;
}

namespace {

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
    // Opened once and never by path again: a folder checked and then opened
    // anew could be swapped for another user's in between.
    Opened opened = openTrash(trash, true, Purpose::take);
    if (opened.check.flaw != Flaw::none) {
        if (opened.check.error != 0) {
            qWarning("Trash: %s not usable: %s", qUtf8Printable(Paths::macPath(opened.check.at)),
                     std::strerror(opened.check.error));
            result.detail = QString::fromLocal8Bit(std::strerror(opened.check.error));
        }
        const Flaw flaw = opened.check.flaw;
        result.error = flaw == Flaw::missing || flaw == Flaw::notFolder || flaw == Flaw::uncreatable
            ? QCoreApplication::translate("Trash", "Der Papierkorb „%1“ lässt sich nicht anlegen.").arg(Paths::macPath(trash))
            : QCoreApplication::translate("Trash", "%1 – nichts wurde verschoben.").arg(flawText(opened.check));
        return result;
    }
    const FdWalk::Fd trashFd = std::move(opened.fd);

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

void clearUnfinishedCopies()
{
    for (const QString &folder : folders()) {
        const Opened opened = openTrash(folder, false, Purpose::read);
        if (opened.check.flaw != Flaw::none)
            continue;
        // The judged folder is open for search only; its entries are listed
        // through a readable descriptor of that very folder.
        const FdWalk::Fd readable(::openat(opened.fd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat st{};
        if (!readable.valid() || ::fstat(readable.get(), &st) != 0 || st.st_dev != opened.st.st_dev
            || st.st_ino != opened.st.st_ino)
            continue;
        for (const QString &left : FdWalk::clearUnfinishedCopies(readable.get(), folder))
            qWarning("Trash: unfinished copy stays: %s", qUtf8Printable(Paths::macPath(left)));
    }
}

} // namespace Trash
