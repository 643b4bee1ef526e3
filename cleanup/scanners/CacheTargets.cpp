/*
 * Turns the cache folders of one application into a single finding, measuring those that exist and
 * choosing between blocked and safe by whether the application runs.
 */
#include "CacheTargets.h"

#include "ScanSupport.h"

#include <QCoreApplication>

namespace CacheTargets {

bool isSwitchedOff(const QString &targetID)
{
    return ScanSupport::stringListSetting(QStringLiteral("devOffTargets")).contains(targetID);
}

std::optional<CleanupItem> finding(CleanupCategory category, const QString &name, const QString &bundleID,
                                   const QStringList &folders, const QSet<QString> &running, const QString &reason)
{
    QStringList existing;
    for (const QString &f : folders) {
        if (ScanSupport::exists(f))
            existing << f;
    }
    if (existing.isEmpty())
        return std::nullopt;
    const qint64 size = ScanSupport::sizeOf(existing);
    if (size < 1)
        return std::nullopt;
    // Without a bundle identifier there is no application to wait for, so such a target is never
    // blocked.
    const bool runs = !bundleID.isEmpty() && running.contains(bundleID);
    // Spelled out: lupdate would file ScanSupport::tr under "ScanSupport".
    const auto status = runs ? CleanupItem::Status::blocked(
                                   QCoreApplication::translate("CleanupScanner", "„%1“ läuft – bitte beenden.").arg(name))
                             : CleanupItem::Status::safe();
    const int count = int(existing.size());
    // The first existing folder stands for the finding, but all existing ones are its targets and
    // count towards its size.
    CleanupItem item = ScanSupport::finding(
        category, existing.first(), name,
        QCoreApplication::translate("CleanupScanner", "%n Ordner · Zwischenspeicher", nullptr, count), size, status,
        !runs, existing);
    // A blocked finding already explains itself through its status.
    if (!runs)
        item.reason = reason.arg(name);
    if (!bundleID.isEmpty())
        item.requiresClosed = {bundleID};
    return item;
}

} // namespace CacheTargets
