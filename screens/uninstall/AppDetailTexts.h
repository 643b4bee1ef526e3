#pragma once

#include "AppRecords.h"
#include "Preferences.h"
#include "RemovalReport.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <functional>

// Every sentence of an application's detail pane, built from the values it
// shows. Pure: the same input gives the same text in the current language.
class AppDetailTexts
{
    Q_DECLARE_TR_FUNCTIONS(AppDetailTexts)

public:
    // Text from disk or tools for one line (DisplayText::oneLine).
    static QString oneLine(const QString &text);
    // The name of a leftover in lists: its package identifier, else the last
    // path component (one line).
    static QString displayName(const Leftover &leftover);
    // A path as the user knows it: below the home folder with "~", else
    // from the system's root.
    static QString shownPath(const QString &path);
    // Second line of a row: the reason of a receipt, else the shortened
    // parent folder (one line).
    static QString detailLine(const Leftover &leftover);
    // The whole path of a row (its tooltip): the package of a receipt.
    static QString fullPath(const Leftover &leftover);
    // A failed entry: package identifier, else the shortened path.
    static QString failureName(const Leftover &leftover);
    // Sizes never show negative.
    static QString size(qint64 bytes);

    // Header.
    static QString versionLine(const InstalledApp &app);
    static QString bundleIDTooltip(const InstalledApp &app);
    static QString appleBadge();
    static QString appleExplanation();
    static QString lastUsedBadge(const InstalledApp &app);
    static QString lastUsedExplanation(const InstalledApp &app);

    // Progress lines.
    static QString searching();
    static QString removing(RemovalMode mode);
    static QString restoring();
    // While the app is asked to quit and the pane waits for it.
    static QString quitting(const InstalledApp &app);

    // Confirmation.
    static QString confirmTitle(const InstalledApp &app, const QList<Leftover> &selected);
    static QString confirmMessage(const InstalledApp &app, const QList<Leftover> &selected, RemovalMode mode);
    static QString removeButton(RemovalMode mode);
    static QString cancel();

    // Still-open and quit-failed alerts.
    static QString stillOpenTitle(const InstalledApp &app);
    static QString stillOpenMessage();
    static QString quitAndContinue();
    static QString quitFailedTitle(const InstalledApp &app);
    static QString quitFailedMessage();

    // Reward.
    static QString rewardTitle(const RemovalReport &report, const InstalledApp &app);
    static QString rewardSubtitle(RemovalMode mode);

    // Action bar.
    static QString selectionLine(const QList<Leftover> &selected, int total);
    // Selected entries that need the password: admin rights, a receipt, or a
    // launch item of the system domain.
    static int adminCount(const QList<Leftover> &selected);
    static QString adminLine(int count);

    // Finish and restored bars.
    // Nothing of what was chosen was removed (every entry failed or had gone).
    static bool removedNothing(const RemovalReport &report);
    static QString finishTitle(const RemovalReport &report);
    static QString finishHint(const RemovalReport &report);
    static QString finishTooltip(const RemovalReport &report);

    // Results.
    static QString successText(const RemovalReport &report, const InstalledApp &app);
    static bool showsUndoNote(const RemovalReport &report);
    // The failures worth listing: with a cancelled prompt, those it caused
    // are already told by the note.
    static QList<FailedLeftover> listedFailures(const RemovalReport &report);
    static QString restoreSuccess(const RestoreReport &result, const QString &appName);

    // Confidence badge.
    static QString confidenceExplanation(const Leftover &leftover);
    static QString revealTitle(bool isDirectory);
    static QString revealTooltip(bool isDirectory);
    static QString menuRevealTitle(bool isDirectory);

    // The trailing columns of the leftover table: the reveal button, the
    // confidence badge and the size, from the widest of their texts.
    struct Columns
    {
        qreal action = 0;
        qreal status = 0;
        qreal size = 0;
    };
    static Columns columns();

    // Width the pane needs for these leftovers (at least 640). `measure`
    // gives a text's width in a style ("body", "caption", "caption2") and
    // weight; by default the shipped font's.
    using Measure = std::function<qreal(const QString &text, const QString &style, bool bold)>;
    static qreal requiredWidth(const QList<Leftover> &leftovers, Density density, const Measure &measure = {});
    // Width at which the pane's leftover rows, as laid out (columns() and
    // the row's fixed parts), show every name and folder whole on one line;
    // the list column beside the pane gives way to it.
    static qreal wholeRowsWidth(const QList<Leftover> &leftovers, Density density, const Measure &measure = {});
};
