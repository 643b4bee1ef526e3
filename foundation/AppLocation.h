#pragma once

#include <QString>

namespace AppScanner {

// Whether an application bundle lies where user-installed applications live:
// not nested in another bundle, not in a Trash, a system folder, the user's
// Library or another user's home, not on a network, system or read-only
// volume, not a link, and not resolving into the system. Never fails: what
// cannot be read counts against the location (except the link and read-only
// queries, which admit).
bool isEligibleLocation(const QString &bundlePath);

} // namespace AppScanner
