#pragma once

#include <QString>

#include <optional>

// What root may run or trust: a file that root alone can change, in folders
// that root alone can change, up to "/". The password way's program, the
// helper's registration and the helper at its own start all ask this one
// judge, so that no user can put another program or unit where root will
// run or read this one. Plain file-system reads; thread-safe.
namespace RootTrust {

// The first place, by real path, that someone besides root could change:
// `path` itself (or, when it is missing, the nearest folder above it that
// exists: whoever can change that could put it there) when it is not owned
// by root or is writable by its group or others; else the first folder
// above it that is not root's or that its group or others may write, a
// sticky folder of root's aside (no one else can rename or remove root's
// entries in it). nullopt when root alone can change all of them.
std::optional<QString> changeableByOthers(const QString &path);

} // namespace RootTrust
