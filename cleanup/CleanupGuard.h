#pragma once

#include "CleanupCategory.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QHash>
#include <QMutex>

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
QStringList trashFolders();         // Trash::folders(): ~/.Trash, then each volume's existing Trash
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
// The names a category may remove at all, whatever their folder; `name` lower-case.
std::optional<QString> nameRefusal(CleanupCategory category, const QString &name);

// The user's own AI-tool folders ("devExtraFolders"). Any folder inside the
// home folder may be one, except the home itself, the ten standard folders
// directly in it (by name, not their subfolders), and what is protected: at
// or below a protected folder, holding one, or named like credentials.
enum class OwnFolderRule { accepted, outsideHome, home, standardFolder, protectedFolder };
struct OwnFolderVerdict
{
    OwnFolderRule rule = OwnFolderRule::accepted;
    QString name; // the standard folder's name
};
// Judged on the written path against `homeFolder` (nothing on disk is asked).
OwnFolderVerdict ownFolderRule(const QString &path, const QString &homeFolder);
// Judged as written against home(), then where its links lead against the
// home as it resolves: a folder a link leads out of the home is outside it.
OwnFolderVerdict ownFolder(const QString &path);
// The stored own folders that ownFolder() accepts now, standardized. The AI
// tools empty these: what lies in one is removed whatever its name, never
// followed out of the folder.
QStringList ownToolFolders();

// violation() for many paths of one category, with what every call would
// work out anew (the category's roots, the protected folders and their macOS
// forms) worked out once, and each folder resolved once for all the paths
// right below it. Answers exactly as violation(); meant for one scan's
// findings, as the folders' links are taken as they were at the first
// question. Thread-safe.
class Judge
{
public:
    explicit Judge(CleanupCategory category);
    Judge(const Judge &) = delete;
    Judge &operator=(const Judge &) = delete;

    std::optional<QString> violation(const QString &path) const;

private:
    // One folder as violation() would see it below Paths and ResolvedPath.
    struct Folder
    {
        QString mac;         // Paths::macPath
        QString resolved;    // ResolvedPath::of(folder, true)
        QString resolvedMac; // ResolvedPath::macPath(resolved)
    };
    Folder folder(const QString &path) const;
    bool isProtectedFolder(const QString &path, const QString &macForm) const;
    bool resolvedInside(const QString &resolved, const QString &resolvedMac) const;

    CleanupCategory m_category;
    QStringList m_roots;
    QStringList m_ownFolders; // aiTools: ownToolFolders()
    QStringList m_macRoots;
    QStringList m_protected;
    QStringList m_macProtected;
    QString m_privateTemporary; // "/private" + the temporary folder's macOS form
    // Where a path's own forms cannot be made from its folder's: the ends of
    // the ranges Paths and ResolvedPath map.
    QStringList m_boundaries;
    mutable QMutex m_mutex;
    mutable QHash<QString, Folder> m_folders;
};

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
