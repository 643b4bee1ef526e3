#include "Remover.h"

#include "FileStep.h"
#include "Privileged.h"
#include "RemovalJournal.h"
#include "RemoverSupport.h"
#include "WaitingWork.h"

#include <QCoreApplication>
#include <QDir>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace RemoverSupport;

namespace Remover {

namespace {

QString occupiedText() { return QCoreApplication::translate("Remover", "Am alten Platz liegt inzwischen etwas anderes – nichts überschrieben"); }
QString notRestoredText() { return QCoreApplication::translate("Remover", "Konnte nicht zurückgelegt werden"); }

enum class Move { done, occupied, replaced, failed };

// The Trash entry must still be the item the removal put there: the Trash is
// writable by the user, so anything could lie at that path by now.
bool stillTheSame(const RemovalReport &report, const QString &trashed)
{
    const auto expected = report.trashedIdentities.constFind(trashed);
    return expected != report.trashedIdentities.cend() && Trash::identify(trashed) == *expected;
}

Move moveBack(const RemovalReport &report, const QString &trashed, const QString &old)
{
    if (!QDir().mkpath(parentOf(old)))
        return Move::failed;
    if (!stillTheSame(report, trashed))
        return Trash::identify(trashed) ? Move::replaced : Move::failed;
    FileStep::before("move", trashed);
    if (::renameat2(AT_FDCWD, QFile::encodeName(trashed).constData(), AT_FDCWD, QFile::encodeName(old).constData(),
                    RENAME_NOREPLACE) == 0)
        return Move::done;
    return errno == EEXIST ? Move::occupied : Move::failed;
}

// Something else stands at the old place: an item at the place itself, or a
// file (or a link to one) where a folder on its way was.
bool taken(const QString &path)
{
    struct stat st{};
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0)
        return true;
    return errno == ENOTDIR;
}

void removeEmptyTrashEntry(const QString &trashed)
{
    const QByteArray dsStore = QFile::encodeName(trashed + QStringLiteral("/.DS_Store"));
    FileStep::before("delete", trashed);
    ::unlink(dsStore.constData());
    ::rmdir(QFile::encodeName(trashed).constData());
}

// The removal's record now holds only what is still in the Trash as the
// removal put it there; with nothing left to undo, it goes.
void keepRecord(const RemovalReport &report, const InstalledApp &app)
{
    const std::shared_ptr<RemovalJournal::Held> held = RemovalJournal::read(app);
    if (!held || !held->record.report)
        return;
    RemovalReport rest;
    rest.mode = report.mode;
    for (const Leftover &l : report.removed) {
        if (!l.trashedURL || !stillTheSame(report, *l.trashedURL))
            continue;
        rest.removed << l;
        rest.trashedIdentities.insert(*l.trashedURL, report.trashedIdentities.value(*l.trashedURL));
        if (report.emptiedFolders.contains(l.url))
            rest.emptiedFolders << l.url;
    }
    if (rest.removed.isEmpty()) {
        RemovalJournal::remove(held->record.path);
        return;
    }
    // A new result line counts as not yet logged: the removal's block is in
    // the log already, so the record says so again.
    if (RemovalJournal::appendTo(*held, RemovalJournal::resultLine(rest)) && held->record.logged)
        RemovalJournal::appendTo(*held, RemovalJournal::loggedLine());
}

} // namespace

RestoreReport restore(const RemovalReport &report, const InstalledApp &app)
{
    RestoreReport out;
    QList<Leftover> candidates;
    for (const Leftover &l : report.removed) {
        if (l.trashedURL)
            candidates << l;
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Leftover &a, const Leftover &b) { return a.url.size() < b.url.size(); });

    QList<Leftover> admin;
    for (const Leftover &l : std::as_const(candidates)) {
        const QString trashed = *l.trashedURL;
        // Rights cannot help where another item stands: it is told as such,
        // and no password is asked for.
        if (taken(l.url)) {
            if (isEmptyFolder(l.url) && isEmptyFolder(trashed) && stillTheSame(report, trashed)) {
                removeEmptyTrashEntry(trashed);
                out.restored << l;
            } else {
                out.failed << FailedLeftover{l, occupiedText()};
            }
            continue;
        }
        switch (moveBack(report, trashed, l.url)) {
        case Move::done: out.restored << l; break;
        case Move::occupied: out.failed << FailedLeftover{l, occupiedText()}; break;
        case Move::replaced: out.failed << FailedLeftover{l, notRestoredText()}; break;
        case Move::failed: admin << l; break;
        }
    }

    if (!admin.isEmpty()) {
        QList<PrivilegedOp> ops;
        QList<Leftover> sent;
        QList<qsizetype> moveAt; // the op index of each sent entry's move
        for (const Leftover &l : std::as_const(admin)) {
            // Re-checked right before the batch: the privileged move must not
            // carry a planted item into a place only root may write.
            if (!stillTheSame(report, *l.trashedURL)) {
                out.failed << FailedLeftover{l, notRestoredText()};
                continue;
            }
            // The password prompt may wait long: the privileged side checks
            // the entry once more where it moves it.
            const Trash::Identity expected = report.trashedIdentities.value(*l.trashedURL);
            // Only a missing folder is asked for: the system's own folders
            // (/Applications, /Library/LaunchDaemons) always stand, and the
            // helper refuses to touch them.
            if (!exists(parentOf(l.url)))
                ops << PrivilegedOp::makeDirectory(parentOf(l.url));
            moveAt << ops.size();
            ops << PrivilegedOp::move(*l.trashedURL, l.url,
                                      PrivilegedOp::Identity{quint64(expected.device), quint64(expected.inode)});
            sent << l;
        }
        if (!ops.isEmpty())
            FileStep::before("privileged");
        const Privileged::Outcome outcome = ops.isEmpty()
            ? Privileged::Outcome{}
            : Privileged::perform(ops, false,
                                  QCoreApplication::translate("Remover", "Quorvel möchte Dateien von „%1“ aus dem Papierkorb an ihren alten Platz "
                                     "zurücklegen.").arg(app.name));
        if (outcome.failure && outcome.failure->cancelled)
            out.cancelledByUser = true;
        for (qsizetype k = 0; k < sent.size(); ++k) {
            const Leftover &l = sent.at(k);
            // Back is what stands at the old place as the Trash held it (a move
            // keeps the item), or what a move to another volume copied there;
            // anything else there arrived meanwhile and was not overwritten.
            const Trash::Identity expected = report.trashedIdentities.value(*l.trashedURL);
            const bool moved = !outcome.failure && outcome.results.size() == ops.size()
                && !outcome.results.at(moveAt.at(k)) && !exists(*l.trashedURL);
            const std::optional<Trash::Identity> atOld = Trash::identify(l.url);
            if (atOld && (*atOld == expected || moved))
                out.restored << l;
            else if (taken(l.url))
                out.failed << FailedLeftover{l, occupiedText()};
            else
                out.failed << FailedLeftover{l, out.cancelledByUser ? Privileged::cancelledText()
                                                                    : notRestoredText()};
        }
    }
    if (!candidates.isEmpty())
        keepRecord(report, app);
    writeRestoreLog(out, app);
    return out;
}

QFuture<RestoreReport> restoreAsync(const RemovalReport &report, const InstalledApp &app)
{
    return WaitingWork::run([=] { return restore(report, app); });
}

} // namespace Remover
