#pragma once

#include "AppStoreLookup.h"
#include "MacFacts.h"
#include "UpdateInfo.h"

#include <QList>

#include <functional>

// Decides for every application whether a newer version exists and where it
// comes from. Blocks the calling thread (never the GUI thread; checkAsync()
// for that); `onResult` is called from the checking threads, once per record,
// as soon as it is ready. At most `parallel` applications are checked at once.
namespace UpdateChecker {

using ResultCallback = std::function<void(const UpdateInfo &)>;

QList<UpdateInfo> check(const QList<InstalledApp> &apps, const ResultCallback &onResult,
                        const MacFacts &mac = MacFacts::current(), int parallel = 6);

// One application with its mechanism and store entry (no lookup made here);
// `storeFailed`: the lookup for it failed, so no entry says nothing.
UpdateInfo info(const InstalledApp &app, const UpdateMechanism &mechanism,
                const std::optional<AppStoreLookup::Entry> &store, const MacFacts &mac, bool storeFailed = false);

UpdateInfo::Status compare(const std::optional<QString> &installed, const std::optional<QString> &latest);

} // namespace UpdateChecker
