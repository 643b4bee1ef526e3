#pragma once

#include "CleanupCategory.h"
#include "CleanupItem.h"

#include <QHash>
#include <QList>
#include <QSet>

// Findings of two categories can lie inside one another: a Caches entry
// holds a browser's cache folders, an AI tool's folder the entries the
// Caches scan lists. Each path is offered once: the inner finding keeps it
// and the outer one leaves it out (its folder is replaced by what it holds
// besides, measured anew), so no sum counts bytes twice and no run removes
// one finding's files as part of another.
namespace NestedFindings {

using Found = QHash<CleanupCategory, QList<CleanupItem>>;

// Rewrites `found` so that no path of a finding lies at or below a path of a
// finding of another category, and answers the categories whose lists changed. A finding left
// with nothing goes. Reads the disk (folder listings, sizes): call it off
// the GUI thread.
//
// Of two findings with the same path, one that cannot be selected keeps it
// (it is held back for a reason), else the one of the earlier category. A
// finding that cannot be selected is never split (nothing of it is removed);
// one removed by a tool (a simulator) neither: what lies inside it leaves it.
QSet<CleanupCategory> resolve(Found &found);

} // namespace NestedFindings
