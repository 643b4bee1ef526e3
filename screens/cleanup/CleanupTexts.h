#pragma once

#include "CleanupCategory.h"
#include "CleanupCenter.h"
#include "CleanupItem.h"
#include "CleanupRunner.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// Every text and rule of the cleanup screen as pure functions of their
// inputs, so that the view model only gathers the model's state and tables
// of cases test them. Byte counts are file style; a negative size (a broken
// finding) counts as 0, and sums stop at the largest count instead of
// wrapping.
namespace CleanupTexts {

// The four developer areas {developer, browserCaches, aiTools, aiModels};
// devPackages counts as an everyday area.
bool isDeveloperArea(CleanupCategory category);

// What the summary card shows, decided by the model's flags.
struct SummaryState
{
    bool isScanning = false;
    bool isCleaning = false;
    std::optional<QDateTime> lastScan;
    qint64 suggestedSize = 0;
    // A clean held findings back that are still listed: not "Alles sauber".
    bool heldBack = false;
};

QString headline(const SummaryState &state);
// `relativeDate` is the last scan as the relative wording ("vor 3 Minuten").
QString subline(const SummaryState &state, const QString &relativeDate, qint64 selectableSize);

// Scan bar: "Wird vorbereitet …" before the first category, else "<title> …".
QString scanLabel(std::optional<CleanupCategory> scanning);
// Negative: indeterminate (no categories); else at least 0.01.
double scanFraction(int scannedCount, int categoryCount);
double cleanFraction(int done, int total);

// The report box's text (freed, counts, skipped findings, Trash note).
QString reportText(const CleanupRunner::Report &report);

// Where the given findings go: "%1 endgültig · %2 in den Papierkorb" or
// "Nichts ausgewählt". `permanent` is "cleanupDeletesPermanently";
// `emptiesTrash` whether the run empties what it moves into the Trash.
QString destinationSummary(const QList<CleanupItem> &items, bool permanent, bool emptiesTrash);
// The same from the findings counted per category.
QString destinationSummary(const CleanupCenter::Tallies &tallies, bool permanent, bool emptiesTrash);
// "%1 ausgewählt · %2".
QString selectionLine(const QList<CleanupItem> &items);
QString selectionLine(const CleanupCenter::Tallies &tallies);
// The findings counted per category.
CleanupCenter::Tallies tallies(const QList<CleanupItem> &items);
// The confirmation's message, paragraphs joined by an empty line.
QString confirmMessage(const QList<CleanupItem> &items, bool permanent, bool emptiesTrash);

// Findings that the run moves to the Trash and deletes again with it.
QList<CleanupItem> vanishing(const QList<CleanupItem> &items, bool permanent, bool emptiesTrash);

enum class CleanStart { confirm, start };
// The button's choice: ask when "asksBeforeCleanup" asks, when findings are
// deleted for good by the setting, or when some vanish with the Trash.
CleanStart cleanStart(bool asks, bool permanent, bool hasVanishing);

// The first sentence of an explanation: up to the first "." that ends the
// text or is followed by white space.
QString teaser(const QString &explanation);

// The detail width the screen asks of the window.
qreal requiredWidth(qreal buttonColumn, qreal statusColumn, qreal sizeColumn, bool compact);

qint64 sizeSum(const QList<CleanupItem> &items);
// One size added to a sum as sizeSum does: negatives count 0, saturating.
qint64 addSize(qint64 sum, qint64 size);
// File-style byte count, never below 0.
QString bytes(qint64 count);

} // namespace CleanupTexts
