// The trash category: per Trash folder, what the app did not just put there
// (safe, emptied for good) and the app's own moves of the last 24 hours
// (offered, not proposed, so they can still be taken back).
#include "CleanupScanner.h"
#include "ScanSupport.h"
#include "Trash.h"
#include "TrashLedger.h"

#include <QSet>

#include <unistd.h>

using namespace ScanSupport;

namespace CleanupScanner::Scanners {

namespace {

enum class Group { rest, recent };

void addGroup(const QString &folder, const QString &label, Group group, const QList<Entry> &entries,
              const Context &context, QList<CleanupItem> &out)
{
    if (entries.isEmpty())
        return;
    const uid_t me = ::getuid();
    QStringList targets;
    QString openName;
    int foreign = 0;
    for (const Entry &e : entries) {
        targets << e.path;
        if (openName.isEmpty() && CleanupGuard::isInUse(e.path, context.openFiles))
            openName = e.name;
        if (e.st.st_uid != me)
            ++foreign;
    }
    const QString count = tr("%n Objekte", nullptr, int(targets.size()));
    QString detail = group == Group::rest
        ? tr("%1 – wird endgültig gelöscht").arg(count)
        : tr("%1 – bleibt vorerst liegen, damit du es zurückholen kannst").arg(count);
    if (foreign > 0)
        detail += tr(" · %n gehören dem System (Admin-Passwort nötig)", nullptr, foreign);

    CleanupItem::Status status = group == Group::rest ? CleanupItem::Status::safe() : CleanupItem::Status::likely();
    if (!openName.isEmpty())
        status = CleanupItem::Status::blocked(tr("„%1“ im Papierkorb ist gerade geöffnet.").arg(openName));
    const QString title = group == Group::rest ? label : tr("Gerade von Quorvel in den Papierkorb gelegt");
    CleanupItem item = finding(CleanupCategory::trash, folder, title, detail, sizeOf(targets), status,
                               status.kind == CleanupItem::Status::Kind::safe, targets);
    if (status.isSelectable()) {
        item.reason = group == Group::rest
            ? tr("Leeren löscht endgültig – nicht wiederherstellbar.")
            : tr("Hat Quorvel in den letzten 24 Stunden beim Bereinigen oder Deinstallieren in den Papierkorb "
                 "gelegt. Nicht vorausgewählt, damit du es noch zurückholen kannst – danach wird es wie der "
                 "übrige Papierkorb geleert.");
    }
    out << item;
}

} // namespace

QList<CleanupItem> trash(const Context &context)
{
    const QSet<QString> recent = TrashLedger().recentPaths();
    const QString homeTrash = CleanupGuard::home() + QStringLiteral("/.Trash");
    QList<CleanupItem> out;
    for (const QString &folder : CleanupGuard::trashFolders()) {
        const bool isHome = folder == homeTrash;
        // ".../<Volume>/.Trashes/<uid>": the volume's name is two levels up.
        const QString label = isHome ? tr("Papierkorb")
                                     : tr("Papierkorb auf „%1“").arg(lastComponent(parentOf(parentOf(folder))));
        // A Trash that is a mount of its own shows what lies elsewhere (a bound
        // folder of documents, another volume): it is no Trash to empty. One
        // in the place of which lies a link, or another user's, is named as it
        // is; what cannot be read at all is left to the note below.
        const Trash::Check check = Trash::check(folder);
        switch (check.flaw) {
        case Trash::Flaw::none:
        case Trash::Flaw::missing:
        case Trash::Flaw::notFolder:
        case Trash::Flaw::unopenable:
        case Trash::Flaw::uncreatable:
            break;
        case Trash::Flaw::mount:
            continue;
        case Trash::Flaw::link:
        case Trash::Flaw::foreignOwner:
        case Trash::Flaw::untrustedHolder:
        case Trash::Flaw::swappableHolder:
        case Trash::Flaw::openToOthers:
            if (isHome) {
                const auto status = CleanupItem::Status::blocked(tr("%1 – Quorvel leert ihn nicht.").arg(check.reason));
                out << finding(CleanupCategory::trash, folder, tr("Papierkorb"), tr("Wird nicht geleert"), 0, status,
                               false);
            }
            continue;
        }
        bool readable = false;
        const QList<Entry> entries = list(folder, &readable);
        if (!readable) {
            if (isHome && exists(folder)) {
                const auto status = CleanupItem::Status::blocked(
                    tr("Kein Zugriff – dafür braucht Quorvel den Festplattenvollzugriff (Einstellungen › Allgemein)."));
                out << finding(CleanupCategory::trash, folder, tr("Papierkorb"), tr("Inhalt nicht lesbar"), 0, status,
                               false);
            }
            continue;
        }
        QStringList paths;
        for (const Entry &e : entries)
            paths << e.path;
        prefetch(paths);
        QList<Entry> rest;
        QList<Entry> mine;
        for (const Entry &e : entries) {
            if (e.name == QLatin1String(".DS_Store") || e.name == QLatin1String(".localized"))
                continue;
            (recent.contains(TrashLedger::standardized(e.path)) ? mine : rest) << e;
        }
        addGroup(folder, label, Group::rest, rest, context, out);
        addGroup(folder, label, Group::recent, mine, context, out);
    }
    return out;
}

} // namespace CleanupScanner::Scanners
