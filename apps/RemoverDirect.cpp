// What a removal removes itself: to the Trash, or for good by a rename aside
// and a delete there.
#include "RemovalRun.h"

#include "FdWalk.h"
#include "VolumeBounds.h"
#include "FileStep.h"
#include "Paths.h"
#include "RemoverSupport.h"
#include "TrashLedger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace RemoverSupport;

namespace Remover {

namespace {

bool isPermissionError(int code) { return code == EACCES || code == EPERM; }

// The user reads German with the path; the system's reason goes to the log.
QString notDeletedText(const QString &path, const QString &systemReason)
{
    qWarning("Remover: %s not deleted: %s", qUtf8Printable(Paths::macPath(path)), qUtf8Printable(systemReason));
    return QCoreApplication::translate("Remover", "„%1“ ließ sich nicht endgültig löschen.").arg(Paths::macPath(path));
}

QString vanishedText(const QString &path)
{
    return QCoreApplication::translate("Remover", "„%1“ ist nicht mehr vorhanden – es wurde nichts entfernt.")
        .arg(Paths::macPath(path));
}

std::optional<struct stat> statAt(int dirFd, const QByteArray &name)
{
    struct stat st{};
    if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return st;
}

bool sameItem(const std::optional<struct stat> &st, const Trash::Identity &identity)
{
    return st && st->st_dev == identity.device && st->st_ino == identity.inode;
}

// A hidden name beside the item, free now: ".<name>.quorvel-entfernt".
// Empty when none can be had (a name too long for it, an unreadable folder).
QByteArray asideName(int dirFd, const QString &name)
{
    for (int n = 1; n < 10000; ++n) {
        const QString candidate = QLatin1Char('.') + Trash::numberedName(name, n) + QStringLiteral(".quorvel-entfernt");
        const QByteArray encoded = QFile::encodeName(candidate);
        if (statAt(dirFd, encoded))
            continue;
        if (errno == ENOENT)
            return encoded;
        return {};
    }
    return {};
}

} // namespace

QString unrecordedText(const QString &path)
{
    return QCoreApplication::translate("Remover", "„%1“ wurde nicht entfernt: Quorvel kann den Schritt nicht vorab "
                                                  "festhalten.").arg(Paths::macPath(path));
}

QString nameOf(const QString &path) { return QDir::cleanPath(path).section(QLatin1Char('/'), -1); }

Direct Removal::removeDirectly(const Subject &subject, const QString &path)
{
    Direct d;
    // A mount stays whole on every route; a move to the Trash would also
    // carry off whatever is mounted inside.
    if (const std::optional<QString> kept = keptForVolume(path, m_report.mode == RemovalMode::trash)) {
        d.error = *kept;
        return d;
    }
    if (Leftover::needsAdmin(path)) {
        d.needsRights = true;
        return d;
    }
    if (isGone(path)) {
        d.vanished = true;
        d.error = vanishedText(path);
        return d;
    }
    const bool chosen = subject.index >= 0;
    if (m_report.mode == RemovalMode::trash) {
        if (chosen) {
            if (const std::optional<QString> changed = changedSinceChosen(subject.index)) {
                d.error = *changed;
                return d;
            }
        }
        // The move itself compares with what the list showed.
        d.identity = chosen && chosenIdentity(subject.index) ? chosenIdentity(subject.index) : Trash::identify(path);
        const Trash::Result r = Trash::moveToTrashRecorded(path, d.identity, TrashLedger(), [&](const QString &target) {
            return m_journal->trash(subject, target, d.identity);
        });
        if (!r.ok()) {
            d.error = r.error;
            return d;
        }
        d.ok = true;
        d.trashed = r.location;
        return d;
    }
    const QString clean = QDir::cleanPath(path);
    const int fd = ::open(QFile::encodeName(parentOf(clean)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        d.needsRights = isPermissionError(code);
        d.error = notDeletedText(path, QString::fromLocal8Bit(std::strerror(code)));
        return d;
    }
    FdWalk::Fd parentFd(fd);
    const QByteArray name = QFile::encodeName(nameOf(clean));
    const std::optional<struct stat> st = statAt(parentFd.get(), name);
    if (!st) {
        d.vanished = errno == ENOENT;
        d.error = d.vanished ? vanishedText(path) : notDeletedText(path, QString::fromLocal8Bit(std::strerror(errno)));
        return d;
    }
    if (chosen) {
        if (const std::optional<QString> changed = changedSinceChosen(subject.index, &*st)) {
            d.error = *changed;
            return d;
        }
    }
    const Trash::Identity identity{st->st_dev, st->st_ino};
    QByteArray victim = name;
    if (S_ISDIR(st->st_mode)) {
        const QByteArray aside = asideName(parentFd.get(), nameOf(clean));
        if (aside.isEmpty()) {
            d.error = notDeletedText(path, QString::fromLocal8Bit(std::strerror(errno ? errno : ENAMETOOLONG)));
            return d;
        }
        if (!m_journal->aside(subject, parentOf(clean) + QLatin1Char('/') + QFile::decodeName(aside), identity)) {
            d.error = unrecordedText(path);
            return d;
        }
        FileStep::before("rename", path);
        if (::renameat2(parentFd.get(), name.constData(), parentFd.get(), aside.constData(), RENAME_NOREPLACE) != 0) {
            const int code = errno;
            d.needsRights = isPermissionError(code);
            d.error = notDeletedText(path, QString::fromLocal8Bit(std::strerror(code)));
            return d;
        }
        // Another item took the place between the look and the rename:
        // it goes back, untouched.
        if (!sameItem(statAt(parentFd.get(), aside), identity)) {
            ::renameat2(parentFd.get(), aside.constData(), parentFd.get(), name.constData(), RENAME_NOREPLACE);
            d.error = QCoreApplication::translate("Remover", "„%1“ wurde inzwischen ersetzt – nichts wurde gelöscht.")
                          .arg(Paths::macPath(path));
            return d;
        }
        victim = aside;
    } else if (!m_journal->erase(subject, identity)) {
        d.error = unrecordedText(path);
        return d;
    }
    const QString victimPath = parentOf(clean) + QLatin1Char('/') + QFile::decodeName(victim);
    FileStep::before("delete", victimPath);
    if (victim == name && !sameItem(statAt(parentFd.get(), name), identity)) {
        d.error = QCoreApplication::translate("Remover", "„%1“ wurde inzwischen ersetzt – nichts wurde gelöscht.")
                      .arg(Paths::macPath(path));
        return d;
    }
    const FdWalk::Error e = FdWalk::removeTree(parentFd.get(), QFile::decodeName(victim), Paths::macPath(victimPath));
    if (e.otherVolume && victim != name) {
        // What another volume holds inside stays, and so does the folder:
        // back under its own name, where the user will look for it.
        if (::renameat2(parentFd.get(), victim.constData(), parentFd.get(), name.constData(), RENAME_NOREPLACE) == 0)
            d.error = VolumeBounds::keptText(e.keptFor, Paths::macPath(clean) + e.path.mid(Paths::macPath(victimPath).size()),
                                             e.keptKind);
        else
            d.error = e.message;
        return d;
    }
    if (e) {
        // A folder already set aside is gone from its place; what is left
        // of it is named, not put back as a husk.
        d.needsRights = victim == name && isPermissionError(e.code);
        d.error = e.message.isEmpty() ? notDeletedText(victimPath, e.text()) : e.message;
        return d;
    }
    d.ok = true;
    return d;
}

} // namespace Remover
