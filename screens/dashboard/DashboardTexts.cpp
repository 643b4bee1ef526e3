/*
 * Words the dashboard tiles from plain numbers, with no access to the models. A missing
 * measurement shows as kPending rather than 0, so that unknown stays distinct from nothing found.
 * updatesValue() and updatesCaption() test the result counts in the same order and must change
 * together, or figure and caption would contradict each other.
 */
#include "DashboardTexts.h"

#include "SuccessGlow.h"

#include <QCoreApplication>

namespace {
struct TrDashboardTexts
{
    Q_DECLARE_TR_FUNCTIONS(DashboardView)
};
const QString kPending = QStringLiteral("…");
} // namespace

namespace DashboardTexts {

QString cleanupValue(std::optional<qint64> estimate)
{
    if (!estimate)
        return kPending;
    if (*estimate <= 0)
        return TrDashboardTexts::tr("Alles sauber");
    return GlowMath::byteText(*estimate);
}

QString cleanupCaption(std::optional<qint64> estimate)
{
    if (!estimate)
        return TrDashboardTexts::tr("wird ermittelt …");
    if (*estimate <= 0)
        return TrDashboardTexts::tr("nichts Sicheres zu entfernen");
    return TrDashboardTexts::tr("sicher bereinigen");
}

QString memoryValue(std::optional<qint64> freeBytes)
{
    return freeBytes ? GlowMath::byteText(*freeBytes) : kPending;
}

QString updatesValue(const UpdateState &s)
{
    // Must come first: with no results, 0 unchecked of 0 would satisfy the later comparison and
    // read as not checkable. isChecking is not consulted, so results already present stay visible
    // while the caption reports progress.
    if (s.resultCount == 0)
        return kPending;
    if (s.availableCount > 0)
        return TrDashboardTexts::tr("%n Updates", nullptr, s.availableCount);
    if (s.uncheckedCount >= s.resultCount)
        return TrDashboardTexts::tr("Nicht prüfbar");
    // With 12 results, none available and 3 unchecked, this is the value and the caption names the
    // 3; with all 12 unchecked the test above applies.
    if (s.uncheckedCount > 0)
        return TrDashboardTexts::tr("Keine Updates");
    return TrDashboardTexts::tr("Alles aktuell");
}

QString updatesCaption(const UpdateState &s)
{
    // While the total is still 0 the plain caption below is used instead of "0 of 0".
    if (s.isChecking && s.totalCount >= 1)
        return TrDashboardTexts::tr("%1 von %2 geprüft …").arg(s.checkedCount).arg(s.totalCount);
    if (s.isChecking)
        return TrDashboardTexts::tr("wird geprüft …");
    if (s.resultCount == 0)
        // A finished check without results would otherwise promise a check forever.
        return s.hasFinishedCheck ? TrDashboardTexts::tr("Prüfung ohne Ergebnis") : TrDashboardTexts::tr("wird geprüft …");
    if (s.availableCount > 0)
        return TrDashboardTexts::tr("verfügbar");
    if (s.uncheckedCount >= s.resultCount)
        return TrDashboardTexts::tr("keine App ließ sich prüfen");
    if (s.uncheckedCount > 0)
        return TrDashboardTexts::tr("%n nicht prüfbar", nullptr, s.uncheckedCount);
    return TrDashboardTexts::tr("keine Updates verfügbar");
}

QString installedValue(bool hasScanned, int installedCount)
{
    return hasScanned ? QString::number(installedCount) : kPending;
}

} // namespace DashboardTexts
