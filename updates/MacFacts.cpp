/*
 * Snapshots three SystemInfo answers into one value; the description is later built from its
 * stored chip flag and version.
 */
#include "MacFacts.h"

#include "SystemInfo.h"

MacFacts MacFacts::current()
{
    return {SystemInfo::isAppleSilicon(), SystemInfo::macOSVersion(), SystemInfo::macOSCodename()};
}

QString MacFacts::processorName() const
{
    return SystemInfo::processorName(isAppleSilicon);
}

QString MacFacts::description() const
{
    return processorName() + QStringLiteral(", macOS ") + macOSVersion.description();
}
