#pragma once

#include "UpdateInfo.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// Every text of the updates screen, built from plain values. Pure; each text
// is looked up when it is built, so it follows the interface language.
class UpdatesTexts
{
    Q_DECLARE_TR_FUNCTIONS(UpdatesTexts)

public:
    // The stored schedule as the screen reads it: an integer, else 24.
    static qint64 intervalHours(const QVariant &stored);

    // Summary header. `uncheckedCount`: results that could not be checked
    // ("Nicht prüfbar"); with any of them nothing reads as all current.
    static QString headline(int resultCount, int availableCount, bool isChecking, int uncheckedCount = 0);
    static QString summarySymbol(int resultCount, int availableCount, bool isChecking, int uncheckedCount = 0);
    // A Theme colour name.
    static QString summaryColor(int resultCount, int availableCount, bool isChecking, int uncheckedCount = 0);
    static QString subline(const std::optional<QDateTime> &lastCheck, const QVariant &storedInterval,
                           const QDateTime &now, int uncheckedCount = 0);
    static QString schedulePart(const QVariant &storedInterval);
    static QString checkLabel(int checked, int total);
    // checked ÷ total, none below one application.
    static std::optional<double> checkFraction(int checked, int total);

    // Version as shown: "–" when unknown.
    static QString version(const std::optional<QString> &version);

    // Sections.
    static QString managedDetail(const UpdateInfo &info);
    static QString unknownReason(const UpdateInfo &info);
    static QString skippedDetail(const UpdateInfo &info);
    static QString unconfirmedDetail(const UpdateInfo &info);
    static QString upToDateDetail(const UpdateInfo &info);
    static QString managedFooter(const QString &processor, const QString &macOS);
    // Under "Nicht prüfbar"; `anySourceFailed` when a row's source could not be asked.
    static QString unknownFooter(bool anySourceFailed);
    static QString unconfirmedFooter(const QString &processor, const QString &macOS);
    static QString collapsibleAccessibleName(const QString &title, int count, bool isOpen);

    // The middle button of self-updating and unknown rows.
    struct DownloadButton
    {
        enum class Kind { directDownload, downloadPage };
        Kind kind = Kind::downloadPage;
        QString title;
        QString tooltip;
        bool operator==(const DownloadButton &) const = default;
    };
    static std::optional<DownloadButton> downloadButton(const UpdateInfo &info, const QString &processor);

    // The trailing button of a self-updating row.
    struct Trailing
    {
        enum class Kind { restart, openManager, checkInApp, openDownloadPage, openApp, unskip, none };
        Kind kind = Kind::none;
        QString title;
        QString tooltip;
        bool prominent = false;
        bool operator==(const Trailing &) const = default;
    };
    static Trailing managedTrailing(const UpdateInfo &info);
    static Trailing unconfirmedTrailing(const UpdateInfo &info);

    // Available section.
    static QString availableHeader(int count);
    static QString allKindsEntry(int count);
    static QString kindEntry(const QString &kindTitle, int count);
    static QString kindCardTitle(const QString &kindTitle, int count);

    // Install confirmation; `isPackage` from the appcast item, `isRunning`
    // when an instance of the application runs.
    static QString confirmTitle(const UpdateInfo &info);
    static QString confirmMessage(bool isPackage, bool isRunning);
    static QString overrideTitle(const QString &name);
    // `failure`: the text of a failed row state, none in any other state.
    static QString overrideMessage(const std::optional<QString> &failure);

    static QString recentTitle(int count);

    // Dialog buttons.
    static QString confirmButton();
    static QString overrideButton();
    static QString cancelButton();
};
