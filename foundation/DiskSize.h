#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>

// Allocated size on disk, the way the Finder's "on disk" figure counts it.
namespace DiskSize {

// Bytes allocated for the item at `path` (st_blocks × 512). A symbolic link
// counts 0 and is never followed; a folder counts the sum of every entry below
// it (hidden ones and package contents included) without its own entry, and
// never what a volume mounted inside it holds; a hard-linked file counts once
// per call. Never fails: what cannot be read
// counts 0. Blocks for the whole walk, so callers stay off the GUI thread; any
// thread. With `cancel` set during the walk the result is 0.
qint64 of(const QString &path, const std::atomic_bool *cancel = nullptr);

} // namespace DiskSize
