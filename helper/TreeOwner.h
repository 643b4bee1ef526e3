#pragma once

// Changing the owner of a whole tree for the helper, spread over a few
// threads: each item the folder holds is a walk of its own (FdWalk::chownTree,
// with all its rules for links, hard links and folders swapped meanwhile),
// and the folder itself changes hands last, once every walk below it is done.
// Internal to the helper.

#include "FdWalk.h"

#include <QString>

#include <sys/types.h>

namespace TreeOwner {

// Walks at most this many threads at once (never more than the machine has);
// each holds the few descriptors of one walk.
inline constexpr int maxThreads = 4;

// Changes owner and group of `name` in the open folder `dirFd` and of
// everything below, as FdWalk::chownTree does. A mount met inside, also one
// made while the change runs, is left as it is. After a failure no further
// walk starts; of several failures the one of the earliest item in the
// listing is returned.
FdWalk::Error change(int dirFd, const QString &name, uid_t uid, gid_t gid, uid_t client,
                     const QString &displayPath);

} // namespace TreeOwner
