// The part of a removal that needs administrator rights: one privileged
// batch, recorded before it runs.
#include "RemovalRun.h"

#include "Privileged.h"
#include "SafetyPolicy.h"
#include "FdWalk.h"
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

QString Removal::trashFolder(const QString &path, QList<int> *prepareOps)
{
    const QString folder = Trash::folderFor(path);
    if (folder == Paths::userTrash())
        return folder;
    if (!m_preparedTrash.contains(folder)) {
        const int first = int(m_ops.size());
        m_ops << PrivilegedOp::makeDirectory(parentOf(folder), std::nullopt, 01333)
              << PrivilegedOp::makeDirectory(folder, quint32(::getuid()), 0700);
        m_preparedTrash.insert(folder, {first, first + 1});
    }
    *prepareOps = m_preparedTrash.value(folder);
    return folder;
}

void Removal::removeWithAdminRights(const QList<int> &given)
{
    // What is or holds a mount, or is no longer what the list showed, stays
    // out of the batch: its shell line cannot judge what it enters, and the
    // privileged side takes whatever lies at the path.
    QList<int> list;
    for (const int index : given) {
        const Leftover &l = m_chosen.at(index);
        if (!l.packageID) {
            std::optional<QString> kept = keptForVolume(l.url, true);
            if (!kept)
                kept = changedSinceChosen(index);
            if (kept) {
                fail(index, *kept, true);
                continue;
            }
        }
        list << index;
    }
    if (list.isEmpty())
        return;
    struct Planned
    {
        QList<int> ops;      // its own operations
        QList<int> prepare;  // the operations that make its Trash folder
        QString target;
        std::optional<Trash::Identity> identity;
    };
    QList<Planned> plans;
    QList<RemovalJournal::Privileged> steps;
    QSet<QString> reserved;
    for (const int index : list) {
        const Leftover &l = m_chosen.at(index);
        Planned p;
        if (l.packageID) {
            p.ops << int(m_ops.size());
            m_ops << PrivilegedOp::forgetPackage(*l.packageID);
            plans << p;
            steps << RemovalJournal::Privileged{Subject{index, {}}, {}, std::nullopt};
            continue;
        }
        if (l.launchDomain) {
            p.ops << int(m_ops.size());
            m_ops << PrivilegedOp::bootout(l.launchDomain == Leftover::LaunchDomain::user ? QStringLiteral("user")
                                                                                           : QStringLiteral("system"),
                                           l.url);
        }
        p.identity = chosenIdentity(index) ? chosenIdentity(index) : Trash::identify(l.url);
        if (m_report.mode == RemovalMode::trash) {
            const QString folder = trashFolder(l.url, &p.prepare);
            p.target = uniqueTrashPath(nameOf(l.url), folder, reserved);
            p.ops << int(m_ops.size());
            std::optional<PrivilegedOp::Identity> expected;
            if (p.identity)
                expected = PrivilegedOp::Identity{quint64(p.identity->device), quint64(p.identity->inode)};
            m_ops << PrivilegedOp::move(l.url, p.target, expected);
        } else {
            p.ops << int(m_ops.size());
            m_ops << PrivilegedOp::remove(l.url);
        }
        plans << p;
        steps << RemovalJournal::Privileged{Subject{index, {}}, p.target, p.identity};
    }
    QSet<QString> queued;
    for (const int index : list) {
        const Leftover &l = m_chosen.at(index);
        if (l.packageID)
            continue;
        const QString parent = parentOf(QDir::cleanPath(l.url));
        for (const QString &candidate : {parent, parentOf(parent)}) {
            if (!SafetyPolicy::isSharedFolder(candidate) && !queued.contains(candidate)) {
                queued.insert(candidate);
                m_ops << PrivilegedOp::removeIfEmpty(candidate);
            }
        }
    }

    // The batch runs in another process and goes on if we end: its journal
    // lines, then the Trash targets' ledger keys, are written before it starts.
    if (!m_journal->privileged(steps)) {
        for (const int index : list)
            fail(index, unrecordedText(m_chosen.at(index).url), true);
        return;
    }
    QStringList targets;
    for (const Planned &p : std::as_const(plans)) {
        if (!p.target.isEmpty())
            targets << p.target;
    }
    const TrashLedger ledger;
    ledger.record(targets);
    const QString prompt = QCoreApplication::translate("Remover", "Quorvel möchte zu „%1“ gehörende Dateien entfernen, für die Administratorrechte "
                              "nötig sind.").arg(m_app.name);
    FileStep::before("privileged");
    const Privileged::Outcome outcome = Privileged::perform(m_ops, false, prompt);
    // A key whose move did not happen goes again (an item we could not see
    // before is told by its target alone).
    QStringList notMoved;
    for (const Planned &p : std::as_const(plans)) {
        const bool moved = p.identity ? Trash::identify(p.target) == p.identity : exists(p.target);
        if (!p.target.isEmpty() && !moved)
            notMoved << p.target;
    }
    if (!notMoved.isEmpty())
        ledger.forget(notMoved);
    if (outcome.failure && outcome.failure->cancelled) {
        m_report.cancelledByUser = true;
        for (const int index : list)
            fail(index, Privileged::cancelledText(), true);
        return;
    }
    // The reason of an item is the first failure among its own
    // operations, else among those that made its Trash folder.
    auto firstFailure = [&](const QList<int> &indexes) -> std::optional<QString> {
        for (int i : indexes) {
            if (i < outcome.results.size() && outcome.results.at(i) && !outcome.results.at(i)->isEmpty())
                return outcome.results.at(i);
        }
        return std::nullopt;
    };
    auto doneAll = [&](const QList<int> &indexes) {
        return std::all_of(indexes.cbegin(), indexes.cend(), [&](int i) {
            return i < outcome.results.size() && !outcome.results.at(i);
        });
    };
    for (qsizetype k = 0; k < list.size(); ++k) {
        const int index = list.at(k);
        const Leftover &l = m_chosen.at(index);
        const Planned &p = plans.at(k);
        std::optional<QString> message = outcome.failure ? std::optional<QString>(outcome.failure->message)
                                                         : firstFailure(p.ops);
        if (!message)
            message = firstFailure(p.prepare);
        const QString text = message.value_or(QCoreApplication::translate("Remover", "Konnte nicht entfernt werden"));
        if (l.packageID) {
            const Shell::Result r = Shell::run(QStringLiteral("/usr/sbin/pkgutil"),
                                               {QStringLiteral("--pkg-info"), *l.packageID},
                                               scaledTimeout(pkgutilTimeout));
            // Only a run that finished and said "unknown" proves the
            // receipt gone; a missing, hung or crashed pkgutil proves nothing.
            if (r.status > 0 && !r.signalled)
                done(index, std::nullopt, std::nullopt, true);
            else
                fail(index, text, true);
            continue;
        }
        // Behind a folder the user may not search, the old place cannot
        // be seen: the helper's done and the item at its Trash target
        // tell instead.
        const bool moved = !outcome.failure && !p.target.isEmpty() && !exists(l.url) && doneAll(p.ops)
                           && exists(p.target);
        if (!moved && !isGone(l.url)) {
            // What the privileged side said it did: a mount it kept with
            // its reason, else its first failure. Never a look afterwards,
            // which would name a mount made since as what stayed.
            std::optional<QString> keptForMount;
            for (const int i : p.ops) {
                if (outcome.kept.contains(i) && i < outcome.results.size())
                    keptForMount = outcome.results.at(i);
            }
            fail(index, keptForMount ? *keptForMount : text, true);
            continue;
        }
        std::optional<QString> trashed;
        std::optional<Trash::Identity> identity;
        if (!p.target.isEmpty() && exists(p.target)) {
            trashed = p.target;
            if (p.identity && Trash::identify(p.target) == p.identity)
                identity = p.identity;
        }
        done(index, trashed, identity, true);
    }
}

} // namespace Remover
