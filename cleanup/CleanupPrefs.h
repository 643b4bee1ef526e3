#pragma once

#include "CleanupCategory.h"

#include <QList>
#include <QSet>
#include <QString>

// The user's cleanup settings, read from Defaults::shared() anew on every call
// (no caching), so a change applies at the next call. Callable from any thread.
// Values of the wrong type, too small or too large read as the default or the
// nearest bound; derived sums saturate instead of overflowing.
namespace CleanupPrefs {

inline constexpr QLatin1StringView enabledKey{"cleanupEnabledCategories"};
inline constexpr QLatin1StringView temporaryDaysKey{"cleanupTemporaryDays"};
inline constexpr QLatin1StringView logDaysKey{"cleanupLogDays"};
inline constexpr QLatin1StringView largeFileMBKey{"cleanupLargeFileMB"};
inline constexpr QLatin1StringView largeFileMonthsKey{"cleanupLargeFileMonths"};
inline constexpr QLatin1StringView showsBlockedKey{"cleanupShowsBlocked"};
inline constexpr QLatin1StringView deletesPermanentlyKey{"cleanupDeletesPermanently"};
inline constexpr QLatin1StringView developerAreasOnceKey{"cleanupDeveloperAreasEnabledOnce"};

// {caches, temporary, trash}: what a missing list means.
QSet<CleanupCategory> defaultCategories();

// The enabled categories in category order, each once.
QList<CleanupCategory> enabledCategories();
QSet<CleanupCategory> enabledSet();
// Stores the raw values sorted ascending (by character code).
void setEnabled(const QSet<CleanupCategory> &categories);

qint64 temporaryAge();      // seconds, at least one day (default 3 days)
qint64 logAge();            // seconds, at least one day (default 7 days)
qint64 largeFileSize();     // bytes, at least 100 MB (default 500 MB)
int largeFileAgeMonths();   // at least 1 (default 12)
bool showsBlocked();        // default off
bool deletesPermanently();  // default off

// Changes whenever a setting that changes a scan's result changes:
// "temporaryAge|logAge|largeFileSize|largeFileAgeMonths|enabled,categories",
// followed by "|permanent" while cleanupDeletesPermanently is on.
QString signature();

// "%n Tage" with whole days, cut toward zero.
QString days(qint64 seconds);

// Switches browserCaches and aiTools on once per user.
void enableDeveloperAreasOnce();

} // namespace CleanupPrefs
