#pragma once

#include <QString>
#include <QStringList>

// Names of the shared collection folders of the system, of Library folders and
// of "/usr/local". An item directly below "/Library" or "/usr/local" with one
// of these names is a collection, never something a single app owns. Used by
// the helper's path policy and by the app's own removal policy.
namespace StandardFolders {

// All 82 names in their stored order.
const QStringList &names();

// Exact, case-sensitive membership.
bool contains(const QString &name);

} // namespace StandardFolders
