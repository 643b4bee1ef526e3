#pragma once

#include <QString>

// Paths as the helper's policy sees them: how long one may be, and where its
// folders really are once their symbolic links are resolved.
//
// Memory: a path is refused before anything else when it is longer than
// PATH_MAX bytes or has more than `maxComponents` components, so the resolver
// only ever holds one path of at most PATH_MAX bytes, its component list and
// one descriptor at a time: a few tens of KiB at most, whatever a client sends.
// Thread-safe; never throws.
namespace PathResolver {

// More components than any path on a Mac can have (PATH_MAX is 1024 there).
inline constexpr int maxComponents = 512;

// True when `path` is no longer than PATH_MAX bytes (UTF-8, the terminating
// NUL included) and has no more than maxComponents components.
bool withinLimits(const QString &path);

// The existing part of the clean absolute `path` with every symbolic link in
// it resolved, followed by the missing rest as given. Walks one component at a
// time without recursion. Empty when the path is beyond the limits or the
// existing part cannot be named.
QString resolveExisting(const QString &path);

} // namespace PathResolver
