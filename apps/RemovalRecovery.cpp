#include "Remover.h"

#include "FdWalk.h"
#include "VolumeBounds.h"
#include "FileStep.h"
#include "Paths.h"
#include "RemovalCoding.h"
#include "RemovalJournal.h"
#include "RemoverSupport.h"
#include "Shell.h"
#include "TrashLedger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

using namespace RemoverSupport;

namespace Remover {

namespace {

QString interruptedText()
{
    return QCoreApplication::translate("Remover", "Nicht entfernt – das Entfernen wurde unterbrochen.");
}

std::optional<Trash::Identity> identityOf(const QJsonObject &step)
{
    return RemovalCoding::decodeIdentity(step.value(QLatin1String("identity")));
}

bool holds(const QString &path, const std::optional<Trash::Identity> &identity)
{
    return identity && !path.isEmpty() && Trash::identify(path) == identity;
}

// What a permanent removal had renamed aside and not yet deleted. A volume
// mounted inside stays, and so does the folder, back under its own name at
// `path`: the reason is returned.
std::optional<QString> deleteAside(const QString &aside, const QString &path)
{
    const int fd = ::open(QFile::encodeName(parentOf(aside)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    FdWalk::Fd parent(fd);
    FileStep::before("delete", aside);
    const QByteArray asideName = QFile::encodeName(aside.section(QLatin1Char('/'), -1));
    const FdWalk::Error e = FdWalk::removeTree(parent.get(), QFile::decodeName(asideName), Paths::macPath(aside));
    if (!e.otherVolume)
        return std::nullopt;
    const QByteArray name = QFile::encodeName(QDir::cleanPath(path).section(QLatin1Char('/'), -1));
    if (parentOf(QDir::cleanPath(path)) != parentOf(aside)
        || ::renameat2(parent.get(), asideName.constData(), parent.get(), name.constData(), RENAME_NOREPLACE) != 0)
        return e.message;
    return VolumeBounds::keptText(e.keptFor, Paths::macPath(path) + e.path.mid(Paths::macPath(aside).size()), e.keptKind);
}

// Only a finished pkgutil run that does not know the package proves it forgotten.
bool receiptForgotten(const QString &packageID)
{
    const Shell::Result r = Shell::run(QStringLiteral("/usr/sbin/pkgutil"), {QStringLiteral("--pkg-info"), packageID},
                                       scaledTimeout(pkgutilTimeout));
    return r.status > 0 && !r.signalled;
}

struct State
{
    bool removed = false;
    bool withRights = false;
    std::optional<QString> trashed;
    std::optional<Trash::Identity> identity;
    std::optional<QString> kept; // why it stays, when a volume inside it does
};

// The report of a removal that was cut off, read from its steps and the disk
// as it is now: a step counts as done when its result is there to see.
RemovalReport settle(const RemovalJournal::Record &r, QStringList *staleKeys)
{
    QList<State> chosen(r.chosen.size());
    QStringList folderOrder;
    QHash<QString, State> folders;
    for (const QJsonObject &step : r.steps) {
        const QString type = step.value(QLatin1String("type")).toString();
        const QString target = step.value(QLatin1String("target")).toString();
        const std::optional<Trash::Identity> identity = identityOf(step);
        const int index = step.value(QLatin1String("index")).toInt(-1);
        const bool isFolder = index < 0;
        if (!isFolder && index >= chosen.size())
            continue;
        const QString path = isFolder ? step.value(QLatin1String("folder")).toString() : r.chosen.at(index).url;
        if (isFolder && !folders.contains(path)) {
            folderOrder << path;
            folders.insert(path, {});
        }
        State &s = isFolder ? folders[path] : chosen[index];
        if (type == QLatin1String("privileged") || step.value(QLatin1String("withRights")).toBool())
            s.withRights = true;
        if (s.removed)
            continue;
        if (!target.isEmpty()) {
            // An item we could not see before the batch is told by its target alone.
            if (holds(target, identity) || (!identity && exists(target))) {
                s.removed = true;
                s.trashed = target;
                s.identity = identity;
                continue;
            }
            if (!exists(target))
                *staleKeys << target;
        }
        if (type == QLatin1String("aside")) {
            const QString aside = step.value(QLatin1String("aside")).toString();
            if (!holds(path, identity) && isGone(path)) {
                if (holds(aside, identity))
                    s.kept = deleteAside(aside, path);
                else if (exists(aside))
                    // Something else lies there now, a mount on the folder
                    // set aside among them: it is not ours to take, and the
                    // folder is not gone.
                    s.kept = keptForVolume(aside, false).value_or(interruptedText());
                s.removed = !s.kept;
            }
        } else if (!isFolder && r.chosen.at(index).packageID) {
            s.removed = receiptForgotten(*r.chosen.at(index).packageID);
        } else if (isGone(path)) {
            s.removed = true;
        }
    }

    RemovalReport report;
    report.mode = r.mode;
    for (const bool rights : {false, true}) {
        for (qsizetype i = 0; i < chosen.size(); ++i) {
            const State &s = chosen.at(i);
            if (s.withRights != rights)
                continue;
            if (!s.removed) {
                report.failed << FailedLeftover{r.chosen.at(i), s.kept.value_or(interruptedText())};
                continue;
            }
            Leftover l = r.chosen.at(i);
            l.trashedURL = s.trashed;
            if (s.trashed && s.identity)
                report.trashedIdentities.insert(*s.trashed, *s.identity);
            report.removed << l;
        }
    }
    for (const QString &folder : std::as_const(folderOrder)) {
        const State &s = folders.value(folder);
        if (!s.removed)
            continue;
        report.removed << emptiedFolder(folder, s.withRights, s.trashed);
        report.emptiedFolders << folder;
        if (s.trashed && s.identity)
            report.trashedIdentities.insert(*s.trashed, *s.identity);
    }
    return report;
}

// An entry a cut-off undo already put back is no longer the removal's.
RemovalReport withoutRestored(RemovalReport report)
{
    report.removed.removeIf([&](const Leftover &l) {
        if (!l.trashedURL)
            return false;
        const auto identity = report.trashedIdentities.constFind(*l.trashedURL);
        if (identity == report.trashedIdentities.cend() || holds(*l.trashedURL, *identity)
            || !holds(l.url, *identity))
            return false;
        report.trashedIdentities.remove(*l.trashedURL);
        return true;
    });
    return report;
}

} // namespace

QList<OpenRemoval> openRemovals()
{
    QList<OpenRemoval> out;
    for (const std::shared_ptr<RemovalJournal::Held> &held : RemovalJournal::readAll()) {
        RemovalJournal::Record &r = held->record;
        const QDateTime at = r.at.isValid() ? r.at : clock().now();
        if (!r.report) {
            QStringList stale;
            const RemovalReport report = settle(r, &stale);
            if (!stale.isEmpty())
                TrashLedger().forget(stale);
            if (!RemovalJournal::appendTo(*held, RemovalJournal::resultLine(report)))
                continue;
            r.report = report;
        }
        if (!r.logged) {
            writeLog(*r.report, r.app, at, true);
            RemovalJournal::appendTo(*held, RemovalJournal::loggedLine());
        }
        RemovalReport report = withoutRestored(*r.report);
        // Nothing to undo or to finish: the log block tells what happened.
        if (report.removedNothing()) {
            RemovalJournal::remove(r.path);
            continue;
        }
        out << OpenRemoval{r.app, std::move(report)};
    }
    return out;
}

void closeRemoval(const InstalledApp &app) { RemovalJournal::remove(RemovalJournal::pathFor(app)); }

} // namespace Remover
