#pragma once

#include "CleanupItem.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

// Small pieces every category scanner shares: listing one folder level,
// existence tests without following links, summed sizes, settings lists and
// the translation context. Any thread; everything blocks on the file system.
namespace ScanSupport {

// A file time as a date (UTC, milliseconds).
QDateTime timeOf(const struct timespec &time);

// The extensions browsers give unfinished downloads (lower case compared).
bool isDownloadExtension(const QString &extension);

// One direct entry of a folder, with its lstat facts (a link is itself).
struct Entry
{
    QString path;
    QString name;
    struct stat st{};

    bool isDirectory() const { return S_ISDIR(st.st_mode); }
    bool isLink() const { return S_ISLNK(st.st_mode); }
    bool isRegular() const { return S_ISREG(st.st_mode); }
    QDateTime modified() const;
};

// The direct entries of `folder`, hidden ones included, in the order the file
// system gives them. A missing, linked or unreadable folder gives nothing;
// `readable` tells the two apart. Names that are not valid UTF-8 are passed
// over: such a path would not round-trip to its bytes when it is removed.
QList<Entry> list(const QString &folder, bool *readable = nullptr);

// Whether anything (a link included) exists at the path.
bool exists(const QString &path);
// lstat: a folder, not a link to one.
bool isDirectory(const QString &path);

// Sum of the allocated sizes of the paths (CleanupScanner::facts), saturating.
qint64 sizeOf(const QStringList &paths);
qint64 saturatingAdd(qint64 a, qint64 b);

// The path extension as Foundation reads it (after the last "." of a name
// that does not start with it), and the name without it.
QString extension(const QString &name);
QString baseName(const QString &name);
// A folder the Finder shows as one file (bundles, libraries, documents):
// walks do not enter it.
bool isPackage(const QString &name);

QString lastComponent(const QString &path);
QString parentOf(const QString &path);

// A path a macOS tool printed ("/Users/<name>/…", "/Applications/…") as the
// physical path the scanners work with; a path already inside the home
// folder or the system root stays as it is.
QString fromToolPath(const QString &path);

// A list of strings from the user defaults; a missing key or a value of
// another type gives the empty list, non-string members are dropped.
QStringList stringListSetting(const QString &key);

// Translated in the context "CleanupScanner", where lupdate files the texts
// of code in namespace CleanupScanner and the labels marked for it. A plural
// text passes a null comment, so that lupdate records it as one.
QString tr(const char *text);
QString tr(const char *text, const char *comment, int n);

// A finding with the fields every scanner fills the same way; `reason`
// follows the status (CleanupScanner::reasonText) unless set afterwards.
CleanupItem finding(CleanupCategory category, const QString &url, const QString &title, const QString &detail,
                    qint64 size, const CleanupItem::Status &status, bool preselected,
                    const QStringList &targets = {});

} // namespace ScanSupport

// lupdate files a call under the namespace it stands in: code in
// CleanupScanner::Scanners finds these first and is looked up there.
namespace CleanupScanner::Scanners {
QString tr(const char *text);
QString tr(const char *text, const char *comment, int n);
} // namespace CleanupScanner::Scanners
