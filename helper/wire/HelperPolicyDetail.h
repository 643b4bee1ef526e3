#pragma once

// Pieces shared by the two halves of HelperPolicy (places and operations).
// Internal to the policy; nothing else includes this.

#include <QString>
#include <QStringList>

namespace HelperPolicyDetail {

// A fixed reason, translated in the "HelperPolicy" context.
QString reason(const char *text);
QString invalidPath();

// `path` is `prefix` or lies below it.
bool within(const QString &path, const QString &prefix);
// `base` + "/" + `rest`, without doubled slashes.
QString join(const QString &base, const QString &rest);
// The path with every link resolved, or empty when it does not exist.
QString canonical(const QString &path);
// The non-empty components of a path.
QStringList parts(const QString &path);

} // namespace HelperPolicyDetail
