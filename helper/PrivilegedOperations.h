#pragma once

#include "HelperPolicy.h"
#include "PrivilegedWire.h"

#include <QString>

#include <optional>

// The helper's 14 operations: each is judged by the client's policy first and
// carried out only when every check passes. File-system operations are done
// here, through file descriptors and without following links; system jobs run
// their macOS tool, resolved under the policy's system root.
namespace PrivilegedOperations {

// nullopt = done (or nothing to do); otherwise the German reason, and nothing
// was changed by a refused check.
std::optional<QString> perform(const PrivilegedOp &op, const HelperPolicy &policy);
// The same; `kept` is set when the reason is a mount that stays (the target
// is one, or the walk left one inside it where it is).
std::optional<QString> perform(const PrivilegedOp &op, const HelperPolicy &policy, bool *kept);

// The startup disk's data volume: "/System/Volumes/Data" when that exists in
// the tree, else "/". Looked up anew on every call.
QString startupDataVolume(const QString &systemRoot);

} // namespace PrivilegedOperations
