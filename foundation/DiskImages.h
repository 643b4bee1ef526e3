#pragma once

#include "ItemIdentity.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The attached disk images (through hdiutil) and the installer files an update
// leaves behind. Every function blocks while the tool runs: call them off the
// GUI thread. Paths are physical paths.
namespace DiskImages {

struct AttachedImage
{
    std::optional<QString> file; // the image file
    QStringList mounts;          // mount points below /Volumes
    bool operator==(const AttachedImage &) const = default;
};

// One running application, as far as the image checks need it.
struct RunningApp
{
    QString bundleID;
    QString bundlePath;
    QString executablePath;
    bool operator==(const RunningApp &) const = default;
};

// The attached images that hold an application with this identifier (at the
// top of a volume or one folder down), in hdiutil's order.
QList<AttachedImage> images(const QString &bundleID);

// Detaches those images and returns the files to remove: their .dmg files and
// the matching installer downloads since one day before `since`, each once.
QStringList cleanUp(const QString &bundleID, const QString &appName, const QDateTime &since);

// Whether the macOS Installer runs, or anything started from one of the
// application's images.
bool routineStillRunning(const QString &bundleID);
bool routineStillRunning(const QString &bundleID, const QList<RunningApp> &running);
// Every process of this user, from the one list of RunningApplications.
QList<RunningApp> runningApplications();

// True unless hdiutil says plainly that the image is not encrypted.
bool isEncrypted(const QString &imagePath);

// Moves each file to the Trash; returns those that stayed, in input order.
QStringList trash(const QStringList &paths);

// A file to trash as it was when it was recorded.
struct SeenFile
{
    QString path;
    ItemIdentity seen;
    bool operator==(const SeenFile &) const = default;
};
struct Trashed
{
    QStringList stayed;  // the move failed, in input order
    QStringList changed; // no longer the file recorded (replaced, rewritten, a folder now): left where it is
    bool operator==(const Trashed &) const = default;
};
// Moves each file to the Trash when it is still the file recorded, compared
// right before its move and the move bound to that very file. A file that is
// gone is in neither list.
Trashed trash(const QList<SeenFile> &files);

// Downloads (.dmg in ~/Downloads) whose name names the application, dated
// from one day before `since` on.
QStringList downloads(const QString &appName, const QDateTime &since);

// Whether a file name names the application: the application's letters and
// digits must appear as whole words of the file name (case-insensitive;
// words split at non-alphanumerics, case changes and letter/digit changes),
// so "Notes" matches "Notes-2.1.dmg" but not "releasenotes.dmg".
bool nameMatches(const QString &appName, const QString &fileName);

// Lower case, letters and digits only ("Disk Utility 2" -> "diskutility2").
QString normalized(const QString &text);

} // namespace DiskImages
