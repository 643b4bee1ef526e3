#pragma once

#include "InstallStep.h"

#include <QSet>
#include <QString>

#include <optional>

// Unpacking a downloaded update inside the run's work folder. Every call
// blocks its caller (tools up to 120 s for an attach, 600 s for a copy); call
// it from the install run's worker, never the GUI thread.
namespace UpdateInstaller {

// The package found in `archive`, copied or unpacked under folder/"paket".
std::optional<QString> extractPackage(const QString &archive, const QString &folder, InstallError *error);
// The application with `bundleID` found in `archive`, under folder/"entpackt".
std::optional<QString> extractApp(const QString &archive, const QString &folder, const QString &bundleName,
                                  const QString &bundleID, InstallError *error);

// First item below `folder` (four levels, hidden items and package contents
// skipped) whose lower-cased extension is in `extensions`.
std::optional<QString> findItem(const QString &folder, const QSet<QString> &extensions);
// The shallowest ".app" below `folder` (four levels, hidden items, links and
// package contents skipped) whose Info.plist names `bundleID`. None, with
// `refusal` set to a German sentence, when two lie at that level or when a
// bundle's Contents or Info.plist is a link leading out of `folder`.
std::optional<QString> findApp(const QString &folder, const QString &bundleID, QString *refusal = nullptr);

// Moves the package into a new folder of its own under the kept packages of
// the Caches; returns the new package path and sets `keptFolder`.
std::optional<QString> keepPackage(const QString &package, QString *keptFolder, QString *error);

} // namespace UpdateInstaller

// In-process unpacking of untrusted zip and tar archives: files, folders and
// symbolic links only, no path outside the target, no set-id bits, and never
// below `reserveBytes` of free space. None on success, else a detail text.
namespace UpdateArchive {
std::optional<QString> unpack(const QString &archive, bool isZip, const QString &target);
}
