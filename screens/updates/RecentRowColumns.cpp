/*
 * Turns the recent updates into finished rows of texts, buttons and confirmation wording. The
 * lookups supply what an entry does not hold itself: its backup, its downloaded files and the
 * running restores. forList() passes over the list twice, because an empty slot in one row depends
 * on what the other rows have. The two confirmation methods later join the titles and messages
 * stored in a row with their button labels.
 */
#include "RecentRowColumns.h"

#include "AppInfo.h"
#include "DisplayText.h"
#include "Format.h"
#include "UpdateCenter.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// The translation tools read only tr() calls; a wrapper's literals stay unseen.
struct RecentRowTr
{
    // Translations are looked up under this context name. The direct translate() calls below
    // repeat it by hand, so both must change together.
    Q_DECLARE_TR_FUNCTIONS(RecentUpdateRow)
};

QStringList shownFileNames(const QStringList &files)
{
    QStringList names;
    for (const QString &file : files)
        names << DisplayText::oneLine(QFileInfo(file).fileName());
    return names;
}

} // namespace

RecentRowColumns::Lookups RecentRowColumns::Lookups::of(const UpdateCenter &center)
{
    Lookups lookups;
    // These two lambdas ask the center each time they are called and hold it by reference, so it
    // must outlive the lookups. The restores are read once, here.
    lookups.previous = [&center](const RecentUpdate &record) { return center.previousVersion(record); };
    lookups.downloads = [&center](const RecentUpdate &record) { return center.downloads(record); };
    lookups.restoring = center.restoring();
    return lookups;
}

// The version wins over the build. A backup with neither still gets a dash, so the sentences built
// from the label have no gap.
QString RecentRowColumns::backupLabel(const UpdateSafety::Backup &backup)
{
    if (backup.version)
        return DisplayText::oneLine(*backup.version);
    if (backup.build)
        return DisplayText::oneLine(*backup.build);
    return QStringLiteral("–");
}

// Uses the texts forList() stored in the row.
DialogRequest::Content RecentRowColumns::restoreConfirmation() const
{
    return {restoreTitle, restoreMessage,
        {RecentRowTr::tr("Vorherige Version zurücklegen"),
            QCoreApplication::translate("RecentUpdateRow", "Abbrechen")}};
}

DialogRequest::Content RecentRowColumns::trashConfirmation() const
{
    return {trashTitle, trashMessage,
        {RecentRowTr::tr("In den Papierkorb legen"), QCoreApplication::translate("RecentUpdateRow", "Abbrechen")}};
}

QList<RecentRowColumns> RecentRowColumns::forList(const QList<RecentUpdate> &list, const Lookups &lookups,
                                                  bool showsUninstall, const QDateTime &now)
{
    // Each entry's backup and downloads are read once per drawing.
    QList<std::optional<UpdateSafety::Backup>> previous;
    QList<QStringList> files;
    // One entry with files, or with a backup, is enough for the rows lacking them to get an empty
    // slot.
    bool anyFiles = false;
    bool anyBackup = false;
    for (const RecentUpdate &record : list) {
        // Each record adds one element to both lists, so index i fits all three lists below. A
        // lookup that is not set counts as no backup or no files.
        previous << (lookups.previous ? lookups.previous(record) : std::nullopt);
        files << (lookups.downloads ? lookups.downloads(record) : QStringList());
        anyFiles = anyFiles || !files.last().isEmpty();
        anyBackup = anyBackup || previous.last().has_value();
    }

    QList<RecentRowColumns> rows;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const RecentUpdate &record = list.at(i);
        RecentRowColumns row;
        row.id = record.id();
        row.url = record.url;
        row.bundleID = record.bundleID;
        row.name = DisplayText::oneLine(record.name);
        row.fromVersion = DisplayText::oneLine(record.fromVersion);
        row.toVersion = DisplayText::oneLine(record.toVersion);
        const QString method = DisplayText::oneLine(record.method);
        row.dateAndMethod =
            RecentRowTr::tr("· %1 · %2").arg(Format::relativeDate(record.date, now, AppInfo::languageLocale()), method);
        row.badgeText = RecentRowTr::tr("App ist aktuell");
        row.badgeExplanation =
            RecentRowTr::tr("Die App liegt jetzt geprüft in der neuen Version vor (%1). Der Eintrag verschwindet von "
                            "selbst: spätestens 24 Stunden nach dem Update, oder eine Stunde nachdem die neue Version "
                            "zum ersten Mal lief.")
                .arg(method);
        row.expiresAt = record.expiresAt();
        // Once the new version has run, the stay is measured from that launch instead of from the
        // update.
        row.startsAt = record.launchedAt.value_or(record.date);
        row.launched = record.launchedAt.has_value();
        // Matched by bundle identifier, so each entry of the same app is held while one restore
        // runs.
        const bool restoring = lookups.restoring.contains(record.bundleID);
        // Dismissing discards the backup that the running restore reads from.
        row.canDismiss = !restoring;

        const QStringList names = shownFileNames(files.at(i));
        // Three cases: own files give a button, none here but some elsewhere give an empty slot,
        // and none in the whole list leaves the slot at its default.
        if (!names.isEmpty()) {
            const QString tooltip = names.size() == 1
                ? RecentRowTr::tr("Heruntergeladene Datei, aus der das Update kam, in den Papierkorb legen: %1")
                : RecentRowTr::tr("Heruntergeladene Dateien, aus denen das Update kam, in den Papierkorb legen: %1");
            row.trash = UpdateSlot::button(RecentRowTr::tr("DMG löschen"), QStringLiteral("trashDownloads"),
                QStringLiteral("secondary"), tooltip.arg(names.join(QStringLiteral(", "))));
        } else if (anyFiles) {
            row.trash = UpdateSlot::empty();
        }

        const std::optional<UpdateSafety::Backup> &backup = previous.at(i);
        // Without a backup the label falls back to the entry's old version, because the restore
        // texts below are filled for every row.
        const QString label = backup ? backupLabel(*backup) : row.fromVersion;
        if (backup) {
            row.restoreVersion = UpdateSafety::BundleVersion{backup->version, backup->build}.shown();
            row.restore = UpdateSlot::button(
                restoring ? RecentRowTr::tr("Wird zurückgelegt …") : RecentRowTr::tr("Vorherige Version"),
                QStringLiteral("restore"), QStringLiteral("secondary"),
                // The backup is discarded with its entry, not after a fixed time.
                RecentRowTr::tr("Version %1 wurde vor dem Update gesichert und lässt sich zurücklegen, solange dieser "
                                "Eintrag steht. Die neue Version kommt dann in den Papierkorb.")
                    .arg(label));
            // During a restore the button stays in place with its other title, but cannot be
            // pressed.
            row.restore.enabled = !restoring;
        } else if (anyBackup) {
            row.restore = UpdateSlot::empty();
        }

        row.showsUninstallSpace = showsUninstall;
        row.openApp = UpdateSlot::button(RecentRowTr::tr("App öffnen"), QStringLiteral("openApp"));

        // Both values go into one arg() call, which replaces them in a single pass: a name
        // containing "%2" stays as it is. Chained calls would put the version into it.
        row.restoreTitle = RecentRowTr::tr("„%1“ auf Version %2 zurücksetzen?").arg(row.name, label);
        row.restoreMessage = RecentRowTr::tr("Die gesicherte Version %1 kommt an ihren Platz, Version %2 in den "
                                             "Papierkorb. Läuft die App, wird sie dafür beendet.")
                                 .arg(label, row.toVersion);
        // No files also lead to the plural wording, but such a row gets no trash button.
        row.trashTitle = names.size() == 1 ? RecentRowTr::tr("Heruntergeladene DMG-Datei löschen?")
                                           : RecentRowTr::tr("Heruntergeladene DMG-Dateien löschen?");
        QStringList bullets;
        for (const QString &name : names)
            bullets << QStringLiteral("• ") + name;
        const QString sentence = names.size() == 1
            ? RecentRowTr::tr("\n\n„%1“ ist bereits installiert und geprüft – die Datei wird nicht mehr gebraucht.")
            : RecentRowTr::tr("\n\n„%1“ ist bereits installiert und geprüft – die Dateien werden nicht mehr "
                              "gebraucht.");
        // The name is filled in before the bullets are joined on, so a percent sign in a file name
        // is not taken for a placeholder. Two files give two bullet lines, a blank line and the
        // sentence.
        row.trashMessage = bullets.join(QLatin1Char('\n')) + sentence.arg(row.name);
        rows << row;
    }
    return rows;
}

#include "moc_RecentRowColumns.cpp"
