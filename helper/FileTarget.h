#pragma once

// Where a file operation of the helper acts: the folder that holds a checked
// path, opened without following any link, and the checks that judge the
// place again by where that open folder really is. Internal to the helper.

#include "FdWalk.h"
#include "HelperFailure.h"
#include "HelperPolicy.h"

#include <QString>

#include <optional>

namespace FileTarget {

// The folder that holds a checked path, open, and the name in it.
struct Target
{
    FdWalk::Fd parent;
    QString name;
    QString path; // as the client gave it, for messages
    FdWalk::Error openError;
    // Folders made on the way to the parent.
    std::vector<std::pair<FdWalk::Fd, QByteArray>> made;
};

// The resolved form of `path` (see HelperPolicy::resolvedPath) as its folder
// and last name, or the reason it has none.
std::optional<QString> resolve(const QString &path, QString *folder, QString *name);

// Opens the parent of `path` along its resolved form without following any
// link: a folder swapped for a link after the check ends the walk. With
// `creatingFor`, missing folders are made one at a time in the folder opened
// just before, each only after that policy, judging where that folder really
// is now, still allows the whole target path; a refusal makes nothing.
std::optional<QString> open(const QString &path, Target *target, const HelperPolicy *creatingFor = nullptr);

// The parent could not be opened because part of it does not exist.
bool parentMissing(const Target &target);

// Judges the place once more by where the open folder really is, right
// before the change.
std::optional<QString> recheck(const HelperPolicy &policy, const Target &target);

// What the helper answers for a failed walk or call: the walk's own German
// text where it has one, else the fixed sentence for `action` on the item it
// failed at (`path` when the error names none).
QString failureText(HelperFailure::Action action, const FdWalk::Error &error, const QString &path = {});

// `folder` + "/" + `name` without a doubled slash.
QString childPath(const QString &folder, const QString &name);

} // namespace FileTarget
