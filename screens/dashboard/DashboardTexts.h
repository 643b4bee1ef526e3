#pragma once

#include <QString>

#include <optional>

// The figures and captions of the dashboard tiles, derived from what the
// models know. Pure functions.
namespace DashboardTexts {

QString cleanupValue(std::optional<qint64> estimate);
QString cleanupCaption(std::optional<qint64> estimate);

QString memoryValue(std::optional<qint64> freeBytes);

// What the update check has told so far.
struct UpdateState
{
    bool isChecking = false;
    int checkedCount = 0;
    int totalCount = 0;
    int resultCount = 0;
    int availableCount = 0;
    // A check has ended (with or without results).
    bool hasFinishedCheck = false;
    // Results that could not be checked: with any, nothing reads as all current.
    int uncheckedCount = 0;
};
QString updatesValue(const UpdateState &s);
QString updatesCaption(const UpdateState &s);

QString installedValue(bool hasScanned, int installedCount);

} // namespace DashboardTexts
