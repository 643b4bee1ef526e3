#pragma once

#include "AppRecords.h"
#include "RunningApplications.h"

#include <QList>

// The running instances of exactly one copy of an app: the processes whose
// bundle is that copy's bundle (also when the list reaches it through a
// link). A second copy with the same identifier is another app and keeps
// running while this one is removed. Any thread; lists the processes once.
namespace RunningCopies {

QList<RunningApp> of(const InstalledApp &app, const RunningApps &apps = RunningApplications::shared());

} // namespace RunningCopies
