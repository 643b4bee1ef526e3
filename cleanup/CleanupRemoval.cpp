#include "RunnerSteps.h"

#include "CleanupCategory.h"
#include "CleanupPrefs.h"
#include "CleanupScanner.h"
#include "FileStep.h"
#include "FdWalk.h"
#include "Paths.h"
#include "Privileged.h"
#include "ResolvedPath.h"
#include "TrashLedger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <functional>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CleanupRunner::Steps {

namespace {

QString nameOf(const QString &path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

QString parentOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

bool exists(const QString &path)
{
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QString systemText(const FdWalk::Error &e)
{
    return e.message.isEmpty() ? QString::fromLocal8Bit(std::strerror(e.code)) : e.message;
}

struct Failed
{
    QString path;
    QString message; // German, for the user
    QString detail;  // the system's reason, for the log only
    qint64 bytes = 0;
};

// Whether the privileged call reported every one of `ops[from, from + count)` done.
bool allDone(const Privileged::Outcome &outcome, qsizetype from, qsizetype count)
{
    if (outcome.failure)
        return false;
    for (qsizetype i = from; i < from + count; ++i) {
        if (i >= outcome.results.size() || outcome.results.at(i))
            return false;
    }
    return true;
}

// The user's own Trash folder itself, reached from "/" through no link: only
// then may the helper be asked to remove what lies directly in it.
bool isOwnRealFolder(const QString &folder)
{
    FdWalk::Error error;
    const FdWalk::Fd fd = FdWalk::openDirectory(folder, false, &error);
    struct stat st{};
    return fd.valid() && ::fstat(fd.get(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

bool stillSame(const QString &path, const Identities &seen)
{
    return seen.contains(path) && Trash::identify(path) == std::optional(seen.value(path));
}

// "Install macOS Sequoia 14.05.09.app": the time in the locale's digits, with
// "." in place of ":" (a Finder-safe name).
QString timedInstallerName(const QString &path)
{
    const QString time =
        QLocale().toString(QTime::currentTime(), timeFormatWithSeconds()).replace(QLatin1Char(':'), QLatin1Char('.'));
    return QFileInfo(path).completeBaseName() + QLatin1Char(' ') + time + QStringLiteral(".app");
}

// A target the password way kept because a mount point lies at or below it
// stays with that reason, not the first attempt's. `targetOf` names the
// target of an operation.
void keepForMounts(QList<Failed> &failures, const Privileged::Outcome &outcome,
                   const std::function<QString(qsizetype)> &targetOf)
{
    for (const qsizetype op : outcome.kept) {
        const QString target = targetOf(op);
        for (Failed &f : failures) {
            if (!target.isEmpty() && f.path == target && op < outcome.results.size() && outcome.results.at(op))
                f.message = *outcome.results.at(op);
        }
    }
}

// System-owned entries directly in a Trash folder: unlock and remove through
// the privileged client. Returns the targets it reported done.
QSet<QString> retryTrash(QList<Failed> &failures, const Identities &seen)
{
    const QStringList trashFolders = CleanupGuard::trashFolders();
    QList<PrivilegedOp> ops;
    QStringList asked;
    for (const Failed &f : std::as_const(failures)) {
        const QString parent = parentOf(QDir::cleanPath(f.path));
        if (CleanupGuard::violation(f.path, CleanupCategory::trash) || !trashFolders.contains(parent)
            || !isOwnRealFolder(parent) || !stillSame(f.path, seen))
            continue;
        ops << PrivilegedOp::unlock(f.path) << PrivilegedOp::remove(f.path);
        asked << f.path;
    }
    if (ops.isEmpty())
        return {};
    FileStep::before("privileged", asked.first());
    const Privileged::Outcome outcome =
        Privileged::perform(ops, false,
                            QCoreApplication::translate("CleanupRunner", "Einige Objekte im Papierkorb gehören dem System. Quorvel braucht dein Admin-Passwort, "
                               "um sie zu löschen."));
    QSet<QString> done;
    for (qsizetype i = 0; i < asked.size(); ++i) {
        if (allDone(outcome, 2 * i, 2))
            done.insert(asked.at(i));
    }
    keepForMounts(failures, outcome, [&](qsizetype op) { return asked.value(op / 2); });
    return done;
}

// macOS installers belong to root: the helper deletes them or moves them into
// the user's Trash and hands them over. Returns the cancel message; `done`
// gets the targets it reported done.
std::optional<QString> retryInstallers(QList<Failed> &failures, const Identities &seen, bool forGood,
                                       QSet<QString> &done)
{
    const QString trash = CleanupGuard::home() + QStringLiteral("/.Trash");
    QList<PrivilegedOp> ops;
    QStringList recorded;
    QList<std::pair<QString, qsizetype>> asked; // target, index of its first operation
    for (const Failed &f : std::as_const(failures)) {
        if (CleanupGuard::violation(f.path, CleanupCategory::macosInstallers) || !stillSame(f.path, seen))
            continue;
        asked.append({f.path, ops.size()});
        if (forGood) {
            ops << PrivilegedOp::remove(f.path);
            continue;
        }
        QString destination = trash + QLatin1Char('/') + nameOf(f.path);
        if (exists(destination))
            destination = trash + QLatin1Char('/') + timedInstallerName(f.path);
        ops << PrivilegedOp::move(f.path, destination) << PrivilegedOp::setOwner(destination, ::getuid(), ::getgid());
        FileStep::before("ledger", destination);
        TrashLedger().record({destination});
        recorded << destination;
    }
    if (ops.isEmpty())
        return std::nullopt;
    const QString prompt = forGood
        ? QCoreApplication::translate("CleanupRunner", "Das macOS-Installationsprogramm gehört dem System. Quorvel braucht dein Admin-Passwort, um es zu löschen.")
        : QCoreApplication::translate("CleanupRunner", "Das macOS-Installationsprogramm gehört dem System. Quorvel braucht dein Admin-Passwort, um es in den "
             "Papierkorb zu legen.");
    FileStep::before("privileged", asked.first().first);
    const Privileged::Outcome outcome = Privileged::perform(ops, true, prompt);
    for (const auto &[path, first] : std::as_const(asked)) {
        if (allDone(outcome, first, forGood ? 1 : 2))
            done.insert(path);
    }
    keepForMounts(failures, outcome, [&](qsizetype op) {
        for (const auto &[path, first] : std::as_const(asked))
            if (op >= first && op < first + (forGood ? 1 : 2))
                return path;
        return QString();
    });
    // Recorded before the move, in case the app ends meanwhile; a move that
    // did not happen (prompt dismissed, helper refused) leaves no record.
    QStringList notMoved;
    for (const QString &destination : std::as_const(recorded))
        if (!exists(destination))
            notMoved << destination;
    if (!notMoved.isEmpty()) {
        FileStep::before("ledger", notMoved.first());
        TrashLedger().forget(notMoved);
    }
    if (outcome.failure && outcome.failure->cancelled)
        return outcome.failure->message;
    return std::nullopt;
}

// The item at `path` in its folder, opened at the folder's real place (the
// guard judged that place): an error text (its detail beside it) where the
// path is unfit or the folder cannot be read; nothing, with `*vanished` set,
// where the item is no longer there.
struct OpenedItem
{
    QString clean;
    QString name;
    FdWalk::Fd folder;
    struct stat st{};
};

std::optional<QString> openItem(const QString &path, OpenedItem *item, bool *vanished, QString *detail)
{
    item->clean = QDir::cleanPath(path);
    item->name = nameOf(item->clean);
    if (!item->clean.startsWith(QLatin1Char('/')) || item->name.isEmpty() || item->name == QLatin1String("..")
        || item->name == QLatin1String("."))
        return QCoreApplication::translate("CleanupRunner", "Ungültiger Pfad");
    FdWalk::Error error;
    item->folder = FdWalk::openDirectory(ResolvedPath::of(parentOf(item->clean), true), false, &error);
    if (item->folder.valid() && FdWalk::statAt(item->folder.get(), item->name, &item->st))
        return std::nullopt;
    if (!item->folder.valid() && error.code != ENOENT && error.code != ENOTDIR) {
        *detail = systemText(error);
        return QCoreApplication::translate("CleanupRunner", "„%1“ ließ sich nicht löschen.").arg(Paths::macPath(item->clean));
    }
    *vanished = true;
    return std::nullopt;
}

} // namespace

QString timeFormatWithSeconds()
{
    QString format = QLocale().timeFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("ss")))
        format.replace(QLatin1String("mm"), QLatin1String("mm:ss"));
    return format;
}

bool deletesForGood(CleanupCategory category)
{
    return CleanupCategories::isAlwaysDeleted(category) || CleanupPrefs::deletesPermanently();
}

QString joinedFailure(const QStringList &messages)
{
    if (messages.isEmpty())
        return {};
    if (messages.size() == 1)
        return messages.first();
    // A cast inside the call makes lupdate loop, hence the local.
    const int more = int(messages.size()) - 1;
    return messages.first() + QCoreApplication::translate("CleanupRunner", " (und %n weitere)", nullptr, more);
}

std::optional<QString> deleteForGood(const QString &path, const std::optional<Trash::Identity> &expected,
                                     bool *vanished, QString *detail)
{
    bool gone = false;
    QString why;
    if (vanished)
        *vanished = false;
    if (detail)
        detail->clear();
    OpenedItem item;
    const std::optional<QString> unfit = openItem(path, &item, &gone, &why);
    if (unfit || gone) {
        if (vanished)
            *vanished = gone;
        if (detail)
            *detail = why;
        return unfit;
    }
    const QString &clean = item.clean;
    const QString &name = item.name;
    const FdWalk::Fd &folder = item.folder;
    const struct stat &st = item.st;
    // The item itself must be the one that was checked.
    if (expected && (st.st_dev != expected->device || st.st_ino != expected->inode))
        return QCoreApplication::translate("CleanupRunner", "„%1“ wurde inzwischen ersetzt – nichts wurde gelöscht.").arg(name);
    FileStep::before("delete", clean);
    if (const FdWalk::Error e = FdWalk::removeTree(folder.get(), name, Paths::macPath(clean))) {
        if (detail)
            *detail = systemText(e);
        // What a mount shows stayed: the walk's own German sentence says so.
        if (e.otherVolume)
            return e.message;
        return QCoreApplication::translate("CleanupRunner", "„%1“ ließ sich nicht löschen.").arg(Paths::macPath(clean));
    }
    return std::nullopt;
}

std::optional<QString> deleteMovedForGood(const QString &location, const Trash::Identity &expected,
                                          const struct timespec *since, qint64 *bytes, KeptInside *kept,
                                          bool *vanished, QString *detail)
{
    *bytes = 0;
    *vanished = false;
    detail->clear();
    OpenedItem item;
    if (const std::optional<QString> unfit = openItem(location, &item, vanished, detail); unfit || *vanished)
        return unfit;
    const QString &clean = item.clean;
    const QString &name = item.name;
    const FdWalk::Fd &folder = item.folder;
    const struct stat &st = item.st;
    if (st.st_dev != expected.device || st.st_ino != expected.inode)
        return QCoreApplication::translate("CleanupRunner", "„%1“ wurde inzwischen ersetzt – nichts wurde gelöscht.").arg(name);
    // A mount of its own, or on another file system than its folder: it
    // stays whole (judged before its times, which say nothing of a mount).
    if (const VolumeBounds::Verdict top = VolumeBounds::judgeTop(folder.get(), QFile::encodeName(name).constData(), st);
        !VolumeBounds::mayEnter(top)) {
        kept->join(KeptInside::mount(top, clean, st.st_mode));
        return std::nullopt;
    }
    // The move gave the item itself a new status time; its content time
    // still tells whether it was written since the scan.
    struct stat byContent = st;
    byContent.st_ctim = st.st_mtim;
    if (since && !S_ISDIR(st.st_mode) && changedSince(byContent, *since)) {
        kept->changed = true;
        return std::nullopt;
    }
    QString where;
    FileStep::before("delete", clean);
    if (const int code = removeCounted(folder.get(), QFile::encodeName(name), st, clean, bytes, &where, nullptr, 0,
                                       since, kept, false)) {
        *detail = code == ESTALE ? FdWalk::changedText(where) : QString::fromLocal8Bit(std::strerror(code));
        return QCoreApplication::translate("CleanupRunner", "„%1“ ließ sich nicht löschen.").arg(Paths::macPath(clean));
    }
    return std::nullopt;
}

std::optional<QString> deleteSeenForGood(const QString &path, const Seen &seen, Folders &folders, qint64 *bytes,
                                         bool *vanished, QString *detail, const struct timespec *since,
                                         KeptInside *kept)
{
    *bytes = 0;
    *vanished = false;
    detail->clear();
    const QString clean = QDir::cleanPath(path);
    struct stat st{};
    // The folder the re-check judged, or nothing when it is gone or another.
    const int folderFd = seen.folder ? folders.fdOf(seen.folder) : -1;
    if (folderFd < 0 || ::fstatat(folderFd, seen.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (folderFd >= 0 && errno != ENOENT && errno != ENOTDIR) {
            *detail = QString::fromLocal8Bit(std::strerror(errno));
            return QCoreApplication::translate("CleanupRunner", "„%1“ ließ sich nicht löschen.").arg(Paths::macPath(clean));
        }
        *vanished = true;
        return std::nullopt;
    }
    if (st.st_dev != seen.st.st_dev || st.st_ino != seen.st.st_ino)
        return QCoreApplication::translate("CleanupRunner", "„%1“ wurde inzwischen ersetzt – nichts wurde gelöscht.").arg(nameOf(clean));
    // A target that is a mount of its own stays whole: removeCounted judges
    // it before anything else.
    QString where;
    FileStep::before("delete", clean);
    if (const int error = removeCounted(folderFd, seen.name, st, clean, bytes, &where, nullptr, 0, since, kept)) {
        *detail = error == ESTALE ? FdWalk::changedText(where) : QString::fromLocal8Bit(std::strerror(error));
        return QCoreApplication::translate("CleanupRunner", "„%1“ ließ sich nicht löschen.").arg(Paths::macPath(clean));
    }
    return std::nullopt;
}

Removal remove(const CleanupItem &item, const Checked &checked, bool forGood, const Announce &announce)
{
    Removal result;
    QList<Failed> failures;
    const Identities &seen = checked.identities;
    // Deleted for good all together (spread over threads), judged one by one
    // right before each goes; the results are then taken in order.
    QHash<QString, Deletion> deleted;
    if (forGood) {
        QStringList paths;
        QList<const Seen *> seenAt;
        for (const QString &target : item.paths()) {
            const auto at = checked.targets.constFind(target);
            if (at != checked.targets.cend() && !deleted.contains(target)) {
                paths << target;
                seenAt << &*at;
                deleted.insert(target, {});
            }
        }
        if (announce.deleting && !paths.isEmpty())
            announce.deleting(paths);
        const std::optional<struct timespec> since = scanStart(item);
        const QList<Deletion> results = deleteAllSeenForGood(paths, seenAt, *checked.folders, since ? &*since : nullptr);
        for (qsizetype i = 0; i < paths.size(); ++i)
            deleted.insert(paths.at(i), results.at(i));
    }
    for (const QString &target : item.paths()) {
        // Only what the re-check saw is removed; something that turned up
        // since then was never checked and stays.
        const auto at = checked.targets.constFind(target);
        if (at == checked.targets.cend()) {
            result.gone << TargetResult{target, 0, TargetResult::Kind::alreadyGone, {}, std::nullopt, {}};
            continue;
        }
        const Trash::Identity identity = seen.value(target);
        if (forGood) {
            // A target named twice went with its first naming.
            const Deletion d = deleted.contains(target) ? deleted.take(target) : Deletion{std::nullopt, 0, true, {}, {}};
            if (d.kept.any() && !d.error)
                // It stays; what else it held went and counts.
                result.gone << TargetResult{target, d.bytes, TargetResult::Kind::kept, {}, identity, d.kept.reason()};
            else if (d.error)
                // What is left, with what went before the failure: the size it had.
                failures << Failed{target, *d.error, d.detail, d.bytes + CleanupScanner::facts(target).freeable};
            else
                result.gone << TargetResult{target, d.vanished ? 0 : d.bytes,
                                            d.vanished ? TargetResult::Kind::alreadyGone : TargetResult::Kind::deleted,
                                            {}, identity, {}};
            continue;
        }
        if (!exists(target)) {
            result.gone << TargetResult{target, 0, TargetResult::Kind::alreadyGone, {}, std::nullopt, {}};
            continue;
        }
        // Measured as the scanners measure: a volume mounted inside is not
        // part of it, nor is a file whose data another name keeps.
        const qint64 bytes = CleanupScanner::facts(target).freeable;
        FileStep::before("trash", target);
        // The ledger key goes in before the move, so a cut-off run leaves no unrecorded item.
        const Trash::Result trashed = Trash::moveToTrashRecorded(target, identity);
        // A mount, or a folder holding one, stays where it is: kept with the
        // reason, and no privileged retry is asked to take it.
        if (trashed.keptForMount) {
            result.gone << TargetResult{target, 0, TargetResult::Kind::kept, {}, identity, trashed.error};
            continue;
        }
        if (!trashed.ok()) {
            failures << Failed{target, trashed.error, trashed.detail, bytes};
            continue;
        }
        if (announce.trashed)
            announce.trashed(target);
        result.gone << TargetResult{target, bytes, TargetResult::Kind::trashed, *trashed.location, identity, {}};
    }

    QSet<QString> helperDone;
    if (!failures.isEmpty() && item.category == CleanupCategory::trash)
        helperDone = retryTrash(failures, seen);
    if (!failures.isEmpty() && item.category == CleanupCategory::macosInstallers) {
        if (const auto cancelled = retryInstallers(failures, seen, forGood, helperDone)) {
            result.failure = *cancelled;
            return result;
        }
    }

    QStringList messages;
    QStringList details;
    for (const Failed &f : std::as_const(failures)) {
        if (exists(f.path)) {
            messages << f.message;
            result.failed << KeptTarget{f.path, f.message};
            if (!f.detail.isEmpty())
                details << f.detail;
            continue;
        }
        // Gone by our hand only when the helper says it did it; otherwise it
        // went without us (and is neither logged nor counted).
        const bool byHelper = helperDone.contains(f.path);
        const TargetResult::Kind kind = !byHelper ? TargetResult::Kind::alreadyGone
            : forGood                             ? TargetResult::Kind::deleted
                                                  : TargetResult::Kind::trashed;
        if (kind == TargetResult::Kind::trashed && announce.trashed)
            announce.trashed(f.path);
        result.gone << TargetResult{f.path, byHelper ? f.bytes : 0, kind, {}, seen.value(f.path), {}};
    }
    if (!messages.isEmpty()) {
        result.failure = joinedFailure(messages);
        result.failureDetail = details.join(QStringLiteral("; "));
    }
    // The log names the targets in their order, also those the privileged
    // retry took after the others.
    QHash<QString, qsizetype> position;
    const QStringList paths = item.paths();
    for (qsizetype i = 0; i < paths.size(); ++i)
        position.insert(paths.at(i), i);
    std::stable_sort(result.gone.begin(), result.gone.end(), [&](const TargetResult &a, const TargetResult &b) {
        return position.value(a.path) < position.value(b.path);
    });
    return result;
}

} // namespace CleanupRunner::Steps
