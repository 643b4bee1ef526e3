/*
 * Builds the German texts of the uninstall section from applications, leftovers and reports, and
 * works out how wide the leftover list must be to show them. Names and reasons from outside go
 * through oneLine before they enter a sentence. Texts about the Trash count only entries that go
 * or went there, so the confirmation before and the result after speak of the same things. The
 * functions keep no state, apart from the column widths, which are measured once.
 */
#include "AppDetailTexts.h"

#include "DisplayText.h"
#include "Format.h"
#include "Paths.h"
#include "Privileged.h"
#include "Typography.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

// Negative sizes count as zero, so such an entry can't lower the sum shown for the others.
qint64 sizeSum(const QList<Leftover> &items)
{
    qint64 sum = 0;
    for (const Leftover &l : items)
        sum += std::max<qint64>(0, l.size);
    return sum;
}

// "/Applications/Foo.app" gives "/Applications". A slash at position 0, as in "/Foo", and a path
// without any slash both give "/", so the result is never empty for these.
QString parentOf(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

} // namespace

QString AppDetailTexts::oneLine(const QString &text) { return DisplayText::oneLine(text); }

QString AppDetailTexts::displayName(const Leftover &l)
{
    // An entry with a package ID is named by it, all others by the last part of their path. A path
    // ending in a slash would give an empty name.
    return oneLine(l.packageID ? *l.packageID : QFileInfo(l.url).fileName());
}

QString AppDetailTexts::shownPath(const QString &path)
{
    const QString home = Format::path(path);
    // Format::path is tried first; if it hands the path back unchanged, Paths::macPath decides how
    // it is shown.
    return home != path ? home : Paths::macPath(path);
}

QString AppDetailTexts::detailLine(const Leftover &l)
{
    // A receipt shows its reason instead of a folder. The two width functions below choose the
    // same text, so a change here must be made there too, or rows are measured for a text they
    // don't show.
    return oneLine(l.kind == Leftover::Kind::receipts ? l.reason : shownPath(parentOf(l.url)));
}

QString AppDetailTexts::fullPath(const Leftover &l)
{
    // Skips the Format::path step that failureName goes through by way of shownPath.
    return oneLine(l.packageID ? *l.packageID : Paths::macPath(l.url));
}

QString AppDetailTexts::failureName(const Leftover &l)
{
    return oneLine(l.packageID ? *l.packageID : shownPath(l.url));
}

// A negative size is shown as zero bytes.
QString AppDetailTexts::size(qint64 bytes) { return Format::bytes(std::max<qint64>(0, bytes)); }

QString AppDetailTexts::versionLine(const InstalledApp &app)
{
    return app.version ? tr("Version %1").arg(oneLine(*app.version)) : QString();
}

QString AppDetailTexts::bundleIDTooltip(const InstalledApp &app)
{
    return tr("Bundle-ID: %1 – die eindeutige Kennung der App, über die Quorvel zugehörige Dateien findet.")
        .arg(oneLine(app.bundleID));
}

QString AppDetailTexts::appleBadge() { return tr("von Apple"); }

QString AppDetailTexts::appleExplanation()
{
    return tr("App von Apple, die nicht zu macOS gehört (z. B. Pages, iMovie, Xcode). Sie lässt sich gefahrlos "
              "entfernen und über den App Store wieder laden.");
}

QString AppDetailTexts::lastUsedBadge(const InstalledApp &app)
{
    return tr("Zuletzt benutzt: %1").arg(Format::relativeDate(app.lastUsed));
}

QString AppDetailTexts::lastUsedExplanation(const InstalledApp &app)
{
    return app.lastUsed ? tr("Wann die App zuletzt geöffnet wurde, laut Spotlight.")
                        : tr("macOS hat nicht festgehalten, wann die App zuletzt geöffnet wurde – etwa weil sie nie "
                             "gestartet wurde oder Spotlight ausgeschaltet ist.");
}

QString AppDetailTexts::searching() { return tr("Zugehörige Dateien werden gesucht …"); }

QString AppDetailTexts::removing(RemovalMode mode)
{
    return mode == RemovalMode::permanent ? tr("Wird gelöscht …") : tr("Wird in den Papierkorb gelegt …");
}

QString AppDetailTexts::restoring() { return tr("Wird aus dem Papierkorb zurückgelegt …"); }

QString AppDetailTexts::quitting(const InstalledApp &app)
{
    return tr("„%1“ wird beendet …").arg(oneLine(app.name));
}

QString AppDetailTexts::confirmTitle(const InstalledApp &app, const QList<Leftover> &selected)
{
    // Only a selection that contains the bundle itself is called an uninstall; with the bundle
    // unticked, the title speaks of the application's data.
    const bool bundle = std::any_of(selected.cbegin(), selected.cend(),
                                    [](const Leftover &l) { return l.kind == Leftover::Kind::appBundle; });
    return bundle ? tr("„%1“ deinstallieren?").arg(oneLine(app.name))
                  : tr("Daten von „%1“ entfernen?").arg(oneLine(app.name));
}

QString AppDetailTexts::confirmMessage(const InstalledApp &app, const QList<Leftover> &selected, RemovalMode mode)
{
    const int n = int(selected.size());
    const QString s = Format::bytes(sizeSum(selected));
    QString text;
    if (mode == RemovalMode::permanent) {
        // tr() fills in %n from its third argument, so arg() only has %1 left to replace. Here
        // receipts count along with everything else, as the sentence speaks of deletion and not of
        // the Trash.
        text = tr("%n Einträge (%1) werden endgültig gelöscht. Das lässt sich nicht rückgängig machen.", nullptr, n).arg(s);
    } else {
        // An installer receipt is forgotten, never moved to the Trash: the
        // sentence counts what the Trash gets, as the result does after.
        QList<Leftover> trashed;
        for (const Leftover &l : selected) {
            if (l.kind != Leftover::Kind::receipts)
                trashed << l;
        }
        // Five selected entries with two receipts give a first sentence about three entries, with
        // the size of those three, and a second about two receipts.
        const int receipts = n - int(trashed.size());
        if (!trashed.isEmpty())
            text = tr("%n Einträge (%1) werden in den Papierkorb gelegt. Solange du ihn nicht leerst, kannst du alles "
                      "wiederherstellen.",
                      nullptr, int(trashed.size()))
                       .arg(Format::bytes(sizeSum(trashed)));
        // With nothing but receipts selected the Trash sentence is missing, so the separating
        // space is added only after existing text.
        if (receipts > 0) {
            if (!text.isEmpty())
                text += QLatin1Char(' ');
            text += tr("%n Installationsbelege werden ausgetragen, das lässt sich nicht rückgängig machen (das "
                       "Programm funktioniert trotzdem).",
                       nullptr, receipts);
        }
    }
    // Counted over the whole selection and for both modes, so the warning also follows the text of
    // a permanent deletion.
    const auto k = std::count_if(selected.cbegin(), selected.cend(),
                                 [](const Leftover &l) { return l.confidence == Leftover::Confidence::likely; });
    if (k > 0) {
        text += QStringLiteral("\n\n");
        text += tr("Achtung: %n ausgewählte Einträge sind nur „vermutlich“ zugehörig – der Name passt, eine "
                   "eindeutige Zuordnung gibt es nicht. Du hast sie selbst ausgewählt; ob sie wirklich zu „%1“ "
                   "gehören, liegt in deiner Verantwortung. Im Zweifel vorher mit „Ordner ansehen“ prüfen oder "
                   "abwählen.",
                   nullptr, int(k))
                    .arg(oneLine(app.name));
    }
    return text;
}

QString AppDetailTexts::removeButton(RemovalMode mode)
{
    return mode == RemovalMode::permanent ? tr("Endgültig löschen") : tr("In den Papierkorb legen");
}

QString AppDetailTexts::cancel() { return tr("Abbrechen"); }

QString AppDetailTexts::stillOpenTitle(const InstalledApp &app)
{
    return tr("„%1“ ist noch geöffnet").arg(oneLine(app.name));
}

QString AppDetailTexts::stillOpenMessage()
{
    return tr("Damit alle Dateien vollständig entfernt werden können, muss die App vorher beendet werden. Hat sie "
              "ungesicherte Änderungen, fragt sie selbst nach dem Sichern.");
}

QString AppDetailTexts::quitAndContinue() { return tr("Beenden und fortfahren"); }

QString AppDetailTexts::quitFailedTitle(const InstalledApp &app)
{
    return tr("„%1“ ließ sich nicht beenden").arg(oneLine(app.name));
}

QString AppDetailTexts::quitFailedMessage()
{
    return tr("Es wurde nichts entfernt. Bitte die App selbst schließen (evtl. fragt sie nach dem Sichern) und "
              "erneut versuchen.");
}

QString AppDetailTexts::rewardTitle(const RemovalReport &report, const InstalledApp &app)
{
    return report.removedBundle() ? tr("„%1“ deinstalliert").arg(oneLine(app.name))
                                  : tr("Daten von „%1“ entfernt").arg(oneLine(app.name));
}

QString AppDetailTexts::rewardSubtitle(RemovalMode mode)
{
    return mode == RemovalMode::trash ? tr("im Papierkorb – rückgängig machbar") : tr("endgültig entfernt");
}

QString AppDetailTexts::selectionLine(const QList<Leftover> &selected, int total)
{
    return tr("%1 von %2 ausgewählt · %3")
        .arg(QString::number(selected.size()), QString::number(total), Format::bytes(sizeSum(selected)));
}

int AppDetailTexts::adminCount(const QList<Leftover> &selected)
{
    // One condition joined by "or" counts an entry once however many reasons apply: a receipt that
    // also requires an administrator adds one, not two. Receipts and system launch items count
    // even when requiresAdmin is not set.
    return int(std::count_if(selected.cbegin(), selected.cend(), [](const Leftover &l) {
        return l.requiresAdmin || l.kind == Leftover::Kind::receipts
               || l.launchDomain == Leftover::LaunchDomain::system;
    }));
}

QString AppDetailTexts::adminLine(int count)
{
    // Zero gives an empty text rather than a line about zero entries.
    return count > 0 ? tr("%n brauchen dein Admin-Passwort", nullptr, count) : QString();
}

bool AppDetailTexts::removedNothing(const RemovalReport &report) { return report.removed.isEmpty(); }

QString AppDetailTexts::finishTitle(const RemovalReport &report)
{
    // A removal in which every entry failed or had gone did nothing: it is
    // neither "Daten entfernt" nor anywhere "im Papierkorb".
    if (removedNothing(report))
        return tr("Nichts entfernt");
    return tr("%1 – %2").arg(report.statusTitle(), report.destination());
}

QString AppDetailTexts::finishHint(const RemovalReport &report)
{
    return report.canRestore() ? tr("Zufrieden? Dann „Abschließen“. Sonst lässt sich alles zurücklegen.")
                               : tr("Mit „Abschließen“ ist der Vorgang beendet.");
}

QString AppDetailTexts::finishTooltip(const RemovalReport &report)
{
    return report.removedBundle() ? tr("Beendet den Vorgang: Die App verschwindet aus der Liste, ihr Protokoll wird gelöscht.")
                                  : tr("Beendet den Vorgang und löscht das Protokoll. Die App bleibt installiert.");
}

QString AppDetailTexts::successText(const RemovalReport &report, const InstalledApp &app)
{
    // The first sentence goes by whether the bundle was really removed, not by whether it had been
    // selected.
    const QString first = report.removedBundle() ? tr("„%1“ ist deinstalliert.").arg(oneLine(app.name))
                                                 : tr("Daten von „%1“ entfernt.").arg(oneLine(app.name));
    if (report.mode == RemovalMode::permanent) {
        // `first` holds the application's name, which may itself contain "%2". Replacing both
        // places in one arg() call leaves such a name as it is; two chained calls would put the
        // size into it.
        return tr("%1 %n Einträge endgültig gelöscht, %2 frei.", nullptr, int(report.removed.size()))
            .arg(first, Format::bytes(sizeSum(report.removed)));
    }
    // What lies in the Trash: receipts that were forgotten and empty folders
    // removed with the password never reached it and free nothing there.
    QList<Leftover> trashed;
    for (const Leftover &l : report.removed) {
        if (l.trashedURL)
            trashed << l;
    }
    // Of three removed entries, two with a path in the Trash, the sentence counts two and gives
    // the size of those two.
    return tr("%1 %n Einträge liegen im Papierkorb (%2). Der Platz wird frei, sobald du ihn leerst.", nullptr,
              int(trashed.size()))
        .arg(first, Format::bytes(sizeSum(trashed)));
}

bool AppDetailTexts::showsUndoNote(const RemovalReport &report)
{
    // Both conditions are needed: something can be put back, and a receipt is among the removed
    // entries, which the confirmation announced as not reversible.
    return report.canRestore()
           && std::any_of(report.removed.cbegin(), report.removed.cend(),
                          [](const Leftover &l) { return l.kind == Leftover::Kind::receipts; });
}

QList<FailedLeftover> AppDetailTexts::listedFailures(const RemovalReport &report)
{
    // Unless the user cancelled, the failures are passed on whole, without a look at their
    // messages.
    if (!report.cancelledByUser)
        return report.failed;
    const QString cancelled = Privileged::cancelledText();
    QList<FailedLeftover> out;
    for (const FailedLeftover &f : report.failed) {
        // Entries that failed only through the cancelled password prompt are recognised by their
        // exact message, so the text compared here must stay the one stored in the report. Two
        // cancelled entries and one with another error leave that one in the list.
        if (f.message != cancelled)
            out << f;
    }
    return out;
}

QString AppDetailTexts::restoreSuccess(const RestoreReport &result, const QString &appName)
{
    // Nothing restored gives an empty text, not a success message about zero entries.
    if (result.restored.isEmpty())
        return {};
    return tr("%n Einträge von „%1“ liegen wieder an ihrem alten Platz.", nullptr, int(result.restored.size()))
        .arg(oneLine(appName));
}

QString AppDetailTexts::confidenceExplanation(const Leftover &l)
{
    const QString reason = oneLine(l.reason);
    switch (l.confidence) {
    case Leftover::Confidence::certain:
        return tr("Eindeutig zugeordnet: %1.").arg(reason);
    case Leftover::Confidence::receipt:
        return tr("Laut Installationsbeleg von dieser App installiert: %1.").arg(reason);
    case Leftover::Confidence::likely:
        // Leaves the switch for the return below, which therefore also serves any value without a
        // case and gives every path a result.
        break;
    }
    return tr("Nur der Name passt – bitte mit „Ordner ansehen“ prüfen, bevor du es anhakst. %1.").arg(reason);
}

QString AppDetailTexts::revealTitle(bool isDirectory)
{
    return isDirectory ? tr("Ordner ansehen") : tr("Im Finder zeigen");
}

QString AppDetailTexts::revealTooltip(bool isDirectory)
{
    return isDirectory ? tr("Öffnet den Ordner im Finder, damit du den Inhalt prüfen kannst")
                       : tr("Zeigt die Datei im Finder");
}

QString AppDetailTexts::menuRevealTitle(bool isDirectory)
{
    return isDirectory ? tr("Ordner öffnen") : tr("Im Finder zeigen");
}

AppDetailTexts::Columns AppDetailTexts::columns()
{
    // Measured once per process (a function-local static is safe under
    // concurrent first use).
    static const Columns c = [] {
        // The texts are translated and measured on the first call only, so a later change of
        // language or font does not reach these widths.
        Columns out;
        // A row shows one of the two titles, so the column takes the wider one and lines up for
        // files and folders alike.
        const qreal reveal = std::max(TextMeasure::width(tr("Ordner ansehen"), QStringLiteral("caption"), true),
                                      TextMeasure::width(tr("Im Finder zeigen"), QStringLiteral("caption"), true));
        // With a wider title of 85.3 the column becomes 86 + 50 = 136.
        out.action = std::ceil(reveal) + 16 + 6 + 24 + 4;
        qreal label = 0;
        // All three labels are measured, not just those in the list, so the badge column keeps its
        // width from one application to the next.
        for (auto confidence : {Leftover::Confidence::certain, Leftover::Confidence::receipt, Leftover::Confidence::likely})
            label = std::max(label, TextMeasure::width(Leftover::label(confidence), QStringLiteral("caption2"), true));
        out.status = std::ceil(label) + 22 + 4;
        // Sized by a sample text and not rounded up here; wholeRowsWidth rounds its sum at the
        // end.
        out.size = TextMeasure::width(QStringLiteral("999,9 MB"), QStringLiteral("caption"), false) + 12;
        return out;
    }();
    return c;
}

// Finds the widest single row, each with only the extras it has itself, and never returns less
// than 640. An empty list leaves `widest` at 0 and so gives 640.
qreal AppDetailTexts::requiredWidth(const QList<Leftover> &leftovers, Density density, const Measure &given)
{
    // An empty measure falls back to TextMeasure; with one given, the result depends on that
    // function alone.
    const Measure measure = given ? given : [](const QString &text, const QString &style, bool bold) {
        return TextMeasure::width(text, style, bold);
    };
    const qreal b = measure(tr("Ordner ansehen"), QStringLiteral("caption"), true);
    // The label for "likely" stands in for the badge of every row, whatever the row's own
    // confidence.
    const qreal v = measure(Leftover::label(Leftover::Confidence::likely), QStringLiteral("caption2"), true);
    qreal widest = 0;
    for (const Leftover &l : leftovers) {
        const qreal n = measure(l.packageID ? *l.packageID : QFileInfo(l.url).fileName(), QStringLiteral("body"), true);
        const QString detail = l.kind == Leftover::Kind::receipts ? l.reason : shownPath(parentOf(l.url));
        const qreal d = measure(detail, QStringLiteral("caption"), false);
        // Only the longer of name and detail counts. With a badge of 60, a name of 120 and a
        // detail of 200 this is 60 + 22 + 200 + 152 = 434.
        qreal w = v + 22 + std::max(n, d) + 152;
        if (l.requiresAdmin)
            w += 26;
        // Continuing that example, a lock makes 460, and a reveal title of 85 adds 135 for 595.
        // Compact density then gives 669, the other 681; without both extras 434 + 74 = 508 is
        // raised to 640.
        if (l.confidence == Leftover::Confidence::likely)
            w += b + 50;
        widest = std::max(widest, w);
    }
    const qreal total = std::ceil(widest + (density == Density::compact ? 74 : 86));
    return std::max<qreal>(640, total);
}

// Unlike requiredWidth this adds up shared columns: the widest text of one row and the reveal
// column needed by another both count, since every row is laid out on the same columns. There is
// no lower limit, and an empty list still gives the width of the fixed parts.
qreal AppDetailTexts::wholeRowsWidth(const QList<Leftover> &leftovers, Density density, const Measure &given)
{
    const Measure measure = given ? given : [](const QString &text, const QString &style, bool bold) {
        return TextMeasure::width(text, style, bold);
    };
    // These widths come from TextMeasure even when a measure is given; that one only covers names
    // and details.
    const Columns c = columns();
    bool anyLikely = false;
    qreal texts = 0;
    for (const Leftover &l : leftovers) {
        anyLikely = anyLikely || l.confidence == Leftover::Confidence::likely;
        const qreal n = measure(l.packageID ? *l.packageID : QFileInfo(l.url).fileName(), QStringLiteral("body"), true);
        const QString detail = l.kind == Leftover::Kind::receipts ? l.reason : shownPath(parentOf(l.url));
        // Name and detail compete for one maximum across all rows, as they share the text column.
        texts = std::max({texts, n, measure(detail, QStringLiteral("caption"), false)});
    }
    // Tick (16), icon (20), the texts, the gap after them (8) and the row's
    // four spacings of 10; the reveal column where any row has one, the
    // lock, badge and size columns 12 apart; the card row's padding and
    // border, the pane's padding.
    const qreal row = 16 + 20 + texts + 8 + 4 * 10 + (anyLikely ? c.action + 12 : 0) + 16 + 12 + c.status + 12 + c.size;
    const qreal pad = density == Density::compact ? 14 : 20;
    // The padding applies on both sides: the row of 620 becomes 620 + 28 + 2 + 28 = 678 in compact
    // density and 690 otherwise.
    return std::ceil(row + 2 * 14 + 2 + 2 * pad);
}
