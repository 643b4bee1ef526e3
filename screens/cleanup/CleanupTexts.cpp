/*
 * Turns findings, tallies, flags and run reports into finished strings, progress fractions and
 * small decisions, keeping nothing between calls. Lists of findings are folded into tallies per
 * category first, and the destination and selection lines are worded from those, so both overloads
 * of each agree. The confirmation sorts findings by the same tests as the destination line (always
 * deleted, permanent by setting, gone with the Trash), so a change to one has to be made in the
 * other too. Byte counts are clamped at 0 before they are formatted.
 */
#include "CleanupTexts.h"

#include "Format.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace CleanupTexts {

namespace {

// Looks the text up under the context "CleanupTexts". A text whose context or wording has no match
// in the loaded translations comes back as it is written here, in German.
QString tr(const char *text) { return QCoreApplication::translate("CleanupTexts", text); }

// Only `b` is clamped; `a` is the running sum and starts at 0 in the callers here. With `a` at the
// maximum minus 5 and `b` at 10, the test against the maximum minus 10 holds and the result is the
// maximum; with `b` at -3 the sum stays as it was.
qint64 addSaturating(qint64 a, qint64 b)
{
    // Has to come before the comparison: subtracting a negative `b` from the maximum would itself
    // overflow, which is undefined for signed integers.
    b = std::max<qint64>(0, b);
    return a > std::numeric_limits<qint64>::max() - b ? std::numeric_limits<qint64>::max() : a + b;
}

// Titles of the distinct categories, sorted by code point, joined by ", ".
QString categoryTitles(const QList<CleanupItem> &items)
{
    QList<CleanupCategory> seen;
    QStringList titles;
    for (const CleanupItem &item : items) {
        if (seen.contains(item.category))
            continue;
        seen.append(item.category);
        titles.append(CleanupCategories::title(item.category));
    }
    // QString's comparison knows no locale, so a title starting with "Ä" lands after one starting
    // with "Z". The result does not depend on the order of the findings.
    std::sort(titles.begin(), titles.end());
    return titles.join(QStringLiteral(", "));
}

} // namespace

// Decides both the order of the shown rows and which of the two lists an inactive category joins.
// A category not named here falls in with the everyday areas.
bool isDeveloperArea(CleanupCategory c)
{
    return c == CleanupCategory::developer || c == CleanupCategory::browserCaches || c == CleanupCategory::aiTools
        || c == CleanupCategory::aiModels;
}

// For callers that walk the findings one by one and have no list to hand to sizeSum, as the view
// model's subline does.
qint64 addSize(qint64 sum, qint64 size) { return addSaturating(sum, size); }

qint64 sizeSum(const QList<CleanupItem> &items)
{
    qint64 sum = 0;
    for (const CleanupItem &item : items)
        sum = addSaturating(sum, item.size);
    return sum;
}

QString bytes(qint64 count) { return Format::bytes(std::max<qint64>(0, count)); }

// The order of the tests is the priority. A first scan reads "Wird untersucht" although no last
// scan exists yet, and work under way hides whatever the previous scan found.
QString headline(const SummaryState &state)
{
    if (state.isScanning)
        return tr("Wird untersucht");
    if (state.isCleaning)
        return tr("Wird bereinigt");
    if (!state.lastScan)
        return tr("Noch nicht untersucht");
    // A size to suggest wins over findings held back; those only replace "Alles sauber" when
    // nothing is left to suggest.
    if (state.suggestedSize > 0)
        return tr("%1 sicher bereinigen").arg(bytes(state.suggestedSize));
    if (state.heldBack)
        return tr("Nicht alles ließ sich bereinigen");
    return tr("Alles sauber");
}

QString subline(const SummaryState &state, const QString &relativeDate, qint64 selectableSize)
{
    if (!state.lastScan)
        return tr("Es wird nur gesucht – gelöscht wird erst, wenn du es bestätigst.");
    // Both values go into one arg() call, which fills the markers in a single pass: a "%2" inside
    // the date's wording would not be taken for a marker.
    return tr("Zuletzt geprüft %1 · insgesamt %2 auswählbar").arg(relativeDate, bytes(selectableSize));
}

QString scanLabel(std::optional<CleanupCategory> scanning)
{
    if (!scanning)
        return tr("Wird vorbereitet …");
    return CleanupCategories::title(*scanning) + QStringLiteral(" …");
}

// 0 of 12 gives 0.01, so a bar that has just started is still visible; 3 of 12 gives 0.25. The
// upper end is not clamped, so the caller keeps the count within the total.
double scanFraction(int scannedCount, int categoryCount)
{
    if (categoryCount <= 0)
        return -1;
    // The casts come before the division; as integers, 3 / 12 would be 0.
    return std::max(0.01, double(scannedCount) / double(categoryCount));
}

double cleanFraction(int done, int total)
{
    if (total < 1)
        return -1;
    return std::max(0.01, double(done) / double(total));
}

// Builds the text in a fixed order: the totals, what stayed of partly cleaned findings, what was
// skipped, the note on the Trash. The first part is there even when 0 bytes were freed, so the
// opening sentence is never empty.
QString reportText(const CleanupRunner::Report &report)
{
    QStringList parts{bytes(report.freed) + tr(" freigegeben")};
    if (report.permanent > 0)
        parts.append(tr("%1 endgültig gelöscht").arg(report.permanent));
    if (report.trashed > 0)
        parts.append(tr("%1 im Papierkorb").arg(report.trashed));
    QString text = parts.join(QStringLiteral(" · ")) + QLatin1Char('.');
    if (!report.partial.isEmpty()) {
        // What stayed of a finding of which the rest went: by target, with why.
        text += tr("\n\nTeilweise bereinigt – das blieb erhalten:\n");
        QStringList lines;
        // The limit of 8 lines is shared by all partial findings, not applied to each. With 10
        // kept targets in one and 3 in the next, 8 are listed and `more` ends at 5, which is why
        // the loops go on counting instead of breaking off.
        qsizetype more = 0;
        for (const CleanupRunner::Partial &p : report.partial) {
            for (const CleanupRunner::KeptTarget &k : p.kept) {
                if (lines.size() == 8) {
                    ++more;
                    continue;
                }
                // Keeps the part after the last slash: "/a/b.log" becomes "b.log". Without a slash
                // lastIndexOf gives -1, so the cut starts at 0 and the whole path stays.
                const QString name = k.path.mid(k.path.lastIndexOf(QLatin1Char('/')) + 1);
                // Joined with + rather than arg(), so a file name or title that contains "%1"
                // appears unchanged.
                lines.append(QStringLiteral("• ") + p.title + QStringLiteral(" – „") + name + QStringLiteral("“: ")
                             + k.reason);
            }
        }
        text += lines.join(QLatin1Char('\n'));
        if (more > 0)
            text += tr("\n• … und %1 weitere").arg(more);
    }
    if (!report.skipped.isEmpty()) {
        text += tr("\n\nAusgelassen (nichts verändert):\n");
        QStringList lines;
        // With 11 skipped findings this lists 8 and the line below speaks of 3 more; with 8 or
        // fewer that line is left out.
        for (qsizetype i = 0; i < std::min<qsizetype>(8, report.skipped.size()); ++i)
            lines.append(QStringLiteral("• ") + report.skipped[i].title + QStringLiteral(": ") + report.skipped[i].reason);
        text += lines.join(QLatin1Char('\n'));
        if (report.skipped.size() > 8)
            text += tr("\n• … und %1 weitere").arg(report.skipped.size() - 8);
    }
    if (report.trashed > 0)
        text += tr("\n\nPlatz aus dem Papierkorb wird erst frei, wenn du ihn leerst.");
    return text;
}

QList<CleanupItem> vanishing(const QList<CleanupItem> &items, bool permanent, bool emptiesTrash)
{
    QList<CleanupItem> out;
    // Findings deleted outright never pass through the Trash, and a Trash that is not emptied
    // keeps what it gets. In both cases none can vanish with it.
    if (permanent || !emptiesTrash)
        return out;
    for (const CleanupItem &item : items) {
        if (CleanupRunner::vanishWithTrash().contains(item.category))
            out.append(item);
    }
    return out;
}

// The category's enum value is the index into the result, so each category needs its own slot
// there. Categories without findings keep a count of 0.
CleanupCenter::Tallies tallies(const QList<CleanupItem> &items)
{
    CleanupCenter::Tallies out{};
    for (const CleanupItem &item : items) {
        CleanupCenter::Tally &t = out[size_t(item.category)];
        ++t.count;
        t.size = addSaturating(t.size, item.size);
    }
    return out;
}

QString destinationSummary(const QList<CleanupItem> &items, bool permanent, bool emptiesTrash)
{
    return destinationSummary(tallies(items), permanent, emptiesTrash);
}

QString destinationSummary(const CleanupCenter::Tallies &tallies, bool permanent, bool emptiesTrash)
{
    // By membership, not by size: a 0-byte simulator runtime is still deleted.
    // What the run trashes and empties again is gone for good, as the
    // confirmation says.
    int deletedCount = 0, trashedCount = 0;
    qint64 deleted = 0, trashed = 0;
    for (CleanupCategory category : CleanupCategories::all()) {
        const CleanupCenter::Tally &t = tallies[size_t(category)];
        if (t.count == 0)
            continue;
        // Leaves out the test of `permanent` that vanishing() makes: with it set, the condition
        // below counts the category as deleted anyway.
        const bool vanishes = emptiesTrash && CleanupRunner::vanishWithTrash().contains(category);
        if (CleanupCategories::isAlwaysDeleted(category) || permanent || vanishes) {
            deletedCount += t.count;
            deleted = addSaturating(deleted, t.size);
        } else {
            trashedCount += t.count;
            trashed = addSaturating(trashed, t.size);
        }
    }
    QStringList parts;
    if (deletedCount > 0)
        parts.append(tr("%1 endgültig").arg(bytes(deleted)));
    if (trashedCount > 0)
        parts.append(tr("%1 in den Papierkorb").arg(bytes(trashed)));
    if (parts.isEmpty())
        return tr("Nichts ausgewählt");
    return parts.join(QStringLiteral(" · "));
}

QString selectionLine(const QList<CleanupItem> &items) { return selectionLine(tallies(items)); }

// Adds up whole categories, so the cost follows the number of categories and not that of the
// findings.
QString selectionLine(const CleanupCenter::Tallies &tallies)
{
    qsizetype count = 0;
    qint64 size = 0;
    for (const CleanupCenter::Tally &t : tallies) {
        count += t.count;
        size = addSaturating(size, t.size);
    }
    return tr("%1 ausgewählt · %2").arg(count).arg(bytes(size));
}

QString confirmMessage(const QList<CleanupItem> &items, bool permanent, bool emptiesTrash)
{
    QStringList paragraphs;
    QList<CleanupItem> trash, always, bySetting, toTrash;
    const QList<CleanupItem> vanish = vanishing(items, permanent, emptiesTrash);
    // The first matching branch wins, so the Trash gets its own wording before the general tests.
    // A finding that fails the last one is already held by `vanish` and is named in that
    // paragraph, instead of being promised as recoverable.
    for (const CleanupItem &item : items) {
        if (item.category == CleanupCategory::trash)
            trash.append(item);
        else if (CleanupCategories::isAlwaysDeleted(item.category))
            always.append(item);
        else if (permanent)
            bySetting.append(item);
        else if (!(emptiesTrash && CleanupRunner::vanishWithTrash().contains(item.category)))
            toTrash.append(item);
    }
    if (!trash.isEmpty())
        paragraphs.append(tr("Papierkorb leeren (%1): wird endgültig gelöscht und lässt sich nicht wiederherstellen.")
                              .arg(bytes(sizeSum(trash))));
    if (!always.isEmpty())
        paragraphs.append(tr("Endgültig löschen (%1): %2. Diese Daten legen die Apps bei Bedarf neu an.")
                              .arg(bytes(sizeSum(always)), categoryTitles(always)));
    if (!bySetting.isEmpty())
        paragraphs.append(tr("Endgültig löschen (%1): %2. Nicht wiederherstellbar – so eingestellt unter "
                             "Einstellungen › Bereinigen.")
                              .arg(bytes(sizeSum(bySetting)), categoryTitles(bySetting)));
    if (!toTrash.isEmpty())
        paragraphs.append(tr("In den Papierkorb (%1): %2. Wiederherstellbar.")
                              .arg(bytes(sizeSum(toTrash)), categoryTitles(toTrash)));
    if (!vanish.isEmpty())
        paragraphs.append(tr("Verschwindet ganz (%1): %2. Geht mit dem Papierkorb gleich mit und lässt sich nicht "
                             "wiederherstellen.")
                              .arg(bytes(sizeSum(vanish)), categoryTitles(vanish)));
    // Added without a condition, so the message is never empty, even for an empty selection.
    paragraphs.append(tr("Unmittelbar vorher prüft Quorvel jeden Eintrag erneut – was inzwischen benutzt wird oder "
                         "sich geändert hat, bleibt unberührt."));
    return paragraphs.join(QStringLiteral("\n\n"));
}

CleanStart cleanStart(bool asks, bool permanent, bool hasVanishing)
{
    // Whatever is deleted for good beyond the always-deleted caches is
    // confirmed, whatever the switch says.
    if (asks || permanent || hasVanishing)
        return CleanStart::confirm;
    return CleanStart::start;
}

// "Ab Version 2.5 neu. Mehr dazu." gives "Ab Version 2.5 neu.": the first dot is followed by "5"
// and passed over. A text without a closing dot comes back whole. An abbreviation followed by a
// space counts as an end, so the first sentence of an explanation should have none.
QString teaser(const QString &explanation)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype dot = explanation.indexOf(QLatin1Char('.'), from);
        if (dot < 0)
            return explanation;
        if (dot + 1 >= explanation.size() || explanation.at(dot + 1).isSpace())
            return explanation.left(dot + 1);
        from = dot + 1;
    }
}

// With columns of 100, 80 and 60 the result is 752 when compact and 764 otherwise.
qreal requiredWidth(qreal buttonColumn, qreal statusColumn, qreal sizeColumn, bool compact)
{
    return buttonColumn + statusColumn + sizeColumn + 24 + 420 + (compact ? 28 : 40) + 40;
}

} // namespace CleanupTexts
