#pragma once

#include <QString>

#include <optional>

// What root may run or trust: a file that root alone can change, in folders
// that root alone can change, up to "/". The password way's program, the
// helper's registration and the helper at its own start all ask this one
// judge, so that no user can put another program or unit where root will
// run or read this one. Plain file-system reads; thread-safe.
namespace RootTrust {

// The first place on the way to `path` that someone besides root could
// change, or nullopt when root alone can change all of them. The way is
// walked as the kernel resolves it, through every link: each folder passed
// must be root's and writable by no one else, a sticky folder of root's
// aside (no one else can rename or remove root's entries in it); the item
// itself must be root's and writable by no one else. A missing item counts
// as root's when no one else may add to the folder that would hold it.
std::optional<QString> changeableByOthers(const QString &path);

} // namespace RootTrust
