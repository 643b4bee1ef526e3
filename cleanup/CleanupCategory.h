#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// The eighteen cleanup categories, in the order the model scans and shows
// them. Raw values are the case names (they are stored in the defaults).
namespace CleanupKinds {
Q_NAMESPACE

enum class CleanupCategory {
    caches,
    temporary,
    trash,
    logs,
    installers,
    macosInstallers,
    abortedDownloads,
    mailDownloads,
    deviceFirmware,
    developer,
    devPackages,
    browserCaches,
    aiTools,
    aiModels,
    deviceBackups,
    largeFiles,
    orphans,
    privacy,
};
Q_ENUM_NS(CleanupCategory)

} // namespace CleanupKinds

using CleanupKinds::CleanupCategory;

// Facts and texts of a category. Every function is thread-safe.
namespace CleanupCategories {

// All 18, in declaration order.
QList<CleanupCategory> all();

QString rawValue(CleanupCategory category);
// Exact, case-sensitive case name; nothing for any other text.
std::optional<CleanupCategory> fromRawValue(const QString &raw);

// German title, translated to the interface language.
QString title(CleanupCategory category);
// The symbol name ("internaldrive", "trash" …).
QString symbol(CleanupCategory category);
// The explanation, with the Trash sentence where one applies; reads
// "cleanupDeletesPermanently" on every call.
QString explanation(CleanupCategory category);

// The nine categories whose findings are always deleted for good.
bool isAlwaysDeleted(CleanupCategory category);

} // namespace CleanupCategories
