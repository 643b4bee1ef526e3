#pragma once

#include "CleanupCategory.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The path safety policy of the cleanup: whether a path may be removed as a
// finding of a category, the folders the scanners start from, and the two
// live facts (running applications, open files) that decide "in use".
//
// All paths are physical paths (see Paths), standardized, no trailing slash.
// Stateless; every function may be called from any thread. openFiles(),
// runningBundleIDs() and trashFolders() touch the system: never on the GUI
// thread.
namespace CleanupGuard {

// Paths::home(), standardized.
QString home();

// Lower-case names, looked up with the last path component lower-cased.
const QSet<QString> &protectedNames();    // credentials: never removed
const QSet<QString> &browserCacheNames(); // the only names a browserCaches finding may have
const QSet<QString> &toolCacheNames();    // the only names an aiTools finding may have
const QSet<QString> &privacyNames();      // beside the ".sfl2"/".sfl3" recent-items lists

// Nothing equal to or below these is ever removed (14 folders).
QStringList protectedPaths();

QString downloads();                // ~/Downloads
QStringList trashFolders();         // ~/.Trash, then existing /Volumes/<v>/.Trashes/<uid>
QStringList aiModelFolders();
QStringList largeFileFolders();
QStringList devPackageFolders();
// The per-user temporary folder: $TMPDIR, else the system's (standardized).
QString temporaryRoot();

// A path belongs to a category only when it lies strictly below one of these.
QStringList roots(CleanupCategory category);

// nullopt when `path` may be removed as a finding of `category`, else the
// German reason (translated). Judges the written path and, for protected
// folders, credential names and roots, the path with its links resolved.
std::optional<QString> violation(const QString &path, CleanupCategory category);

// Bundle identifiers of this user's running applications.
QSet<QString> runningBundleIDs();

// The paths this user's processes hold open, as lsof reports them (resolved).
// `complete` is false when lsof could not start, failed or timed out: the
// list may then miss open files, and nothing may be removed on its word.
struct OpenFiles
{
    QStringList paths;
    QStringList macPaths; // the same entries in Paths::macPath form
    bool complete = true;

    bool operator==(const OpenFiles &) const = default;
};

// Runs "/usr/sbin/lsof -n -P -w -F n -u <uid>" (blocks, at most 60 s).
OpenFiles openFiles();
// The name lines ("n/…") of lsof's -F output, in order, duplicates kept.
OpenFiles parseOpenFiles(const QString &lsofOutput, bool complete);

// Whether one of the open paths is `path` or lies below it, also in the
// "/private" form macOS's lsof reports for /var, /tmp and /etc.
bool isInUse(const QString &path, const OpenFiles &openFiles);

} // namespace CleanupGuard
