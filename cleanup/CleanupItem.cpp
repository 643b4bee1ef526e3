/*
 * Derives from a finding its translated status label, its text id, the paths a removal acts on,
 * and hashes in which the item's takes in those of its status and action.
 */
#include "CleanupItem.h"

#include <QCoreApplication>

QString CleanupItem::Status::label() const
{
    switch (kind) {
    case Kind::blocked:
        return QCoreApplication::translate("CleanupItem", "gesperrt");
    case Kind::infoOnly:
        return QCoreApplication::translate("CleanupItem", "nur Anzeige");
    case Kind::safe:
        return QCoreApplication::translate("CleanupItem", "sicher");
    case Kind::likely:
        // Leaves for the last return, so a kind without a case would also read "prüfen".
        break;
    }
    return QCoreApplication::translate("CleanupItem", "prüfen");
}

QString CleanupItem::id() const
{
    // Made to its exact size: the model keeps one per finding.
    const QString raw = CleanupCategories::rawValue(category);
    QString id;
    // The 2 counts the separators: parts of 6, 10 and 5 characters make 23.
    id.reserve(raw.size() + url.size() + title.size() + 2);
    id.append(raw).append(QLatin1Char('|')).append(url).append(QLatin1Char('|')).append(title);
    return id;
}

QStringList CleanupItem::paths() const { return targets.isEmpty() ? QStringList{url} : targets; }

size_t qHash(const CleanupItem::Status &status, size_t seed)
{
    return qHashMulti(seed, int(status.kind), status.reason);
}

size_t qHash(const CleanupItem::Action &action, size_t seed)
{
    return qHashMulti(seed, int(action.kind), action.identifier);
}

size_t qHash(const CleanupItem &item, size_t seed)
{
    // A missing date hashes as the smallest number, since 0 would collide with a real date at the
    // epoch.
    const qint64 modified = item.modified ? item.modified->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    const qint64 scanned = item.scanned ? item.scanned->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    // Hash only what the defaulted operator== compares, or equal items could hash differently.
    return qHashMulti(seed, int(item.category), item.url, item.title, item.detail, item.size, item.status,
                      item.preselected, item.targets, item.action, item.requiresClosed, modified, item.reason, scanned);
}
