#include "DashboardTexts.h"

#include "SuccessGlow.h"

#include <QCoreApplication>

namespace {
struct Tr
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
        return Tr::tr("Alles sauber");
    return GlowMath::byteText(*estimate);
}

QString cleanupCaption(std::optional<qint64> estimate)
{
    if (!estimate)
        return Tr::tr("wird ermittelt …");
    if (*estimate <= 0)
        return Tr::tr("nichts Sicheres zu entfernen");
    return Tr::tr("sicher bereinigen");
}

QString memoryValue(std::optional<qint64> freeBytes)
{
    return freeBytes ? GlowMath::byteText(*freeBytes) : kPending;
}

QString updatesValue(const UpdateState &s)
{
    if (s.resultCount == 0)
        return kPending;
    if (s.availableCount > 0)
        return Tr::tr("%n Updates", nullptr, s.availableCount);
    return Tr::tr("Alles aktuell");
}

QString updatesCaption(const UpdateState &s)
{
    if (s.isChecking && s.totalCount >= 1)
        return Tr::tr("%1 von %2 geprüft …").arg(s.checkedCount).arg(s.totalCount);
    if (s.isChecking)
        return Tr::tr("wird geprüft …");
    if (s.resultCount == 0)
        // A finished check without results would otherwise promise a check forever.
        return s.hasFinishedCheck ? Tr::tr("Prüfung ohne Ergebnis") : Tr::tr("wird geprüft …");
    if (s.availableCount > 0)
        return Tr::tr("verfügbar");
    return Tr::tr("keine Updates verfügbar");
}

QString installedValue(bool hasScanned, int installedCount)
{
    return hasScanned ? QString::number(installedCount) : kPending;
}

} // namespace DashboardTexts
