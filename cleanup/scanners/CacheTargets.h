#pragma once

#include "CleanupItem.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// One browser or AI tool as a cache target: all of its existing cache folders
// in one finding, blocked (not dropped) while its application runs.
namespace CacheTargets {

// "devOffTargets": the target identifiers the user switched off.
bool isSwitchedOff(const QString &targetID);

// Nothing when no folder exists or they hold 0 bytes. `reason` is the text
// of a finding that may go, with "%1" for the name.
std::optional<CleanupItem> finding(CleanupCategory category, const QString &name, const QString &bundleID,
                                   const QStringList &folders, const QSet<QString> &running, const QString &reason);

} // namespace CacheTargets
