#pragma once

#include <QString>

// Where a path really leads once symbolic links are followed, in physical and
// in macOS form. Rules that protect places judge this form as well, so that a
// link cannot carry them somewhere else.
namespace ResolvedPath {

// Follows the links of every existing folder on the path; the part that does
// not exist yet is kept as written. The last component is followed only when
// `last` is true (a link itself may be removed without following it).
QString of(const QString &physical, bool last);

// The macOS form of a resolved path: the resolved forms of the home folder
// and of the system root map like the configured ones.
QString macPath(const QString &resolvedPhysical);

} // namespace ResolvedPath
