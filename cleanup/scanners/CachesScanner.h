#pragma once

#include "AppRecords.h"

#include <QList>
#include <QMap>
#include <QString>

// Helpers of the caches scanner, public for its tests.
namespace CleanupScanner {

// Entry names in ~/Library/Caches that belong to a developer tool -> its name.
const QMap<QString, QString> &toolCaches();

// Cache folder name -> the application whose self-updater uses it, from each
// application's "Contents/Resources/app-update.yml" ("updaterCacheDirName:"
// lines; a later application wins). The file is read as a regular file only,
// at most 1 MiB.
QMap<QString, InstalledApp> updaterCaches(const QList<InstalledApp> &apps);

// The name mentions ShipIt or an updater, or the folder holds Sparkle's cache.
bool isUpdaterCache(const QString &path, const QString &name);

} // namespace CleanupScanner
