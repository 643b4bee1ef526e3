#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// What an installer holds, and the readers of the tools that open one. The
// parsers are pure; the other functions run hdiutil or pkgutil (through the
// tool table) and block: call them off the GUI thread.
namespace CleanupScanner {

// One application found inside a disk image or declared by a package.
struct BundleInfo
{
    QString id;
    std::optional<QString> version; // CFBundleShortVersionString, when stated

    bool operator==(const BundleInfo &) const = default;
};

// The image files `hdiutil info -plist` lists as attached (cleaned paths).
// Output of another shape gives the empty set: then nothing counts as attached.
QSet<QString> parseAttachedImages(const QByteArray &plistOutput);

// The <bundle id="…" CFBundleShortVersionString="…"> declarations of one
// package description ("PackageInfo" or "Distribution"), in text order.
QList<BundleInfo> parsePackageDescription(const QString &text);

// The applications of an app bundle folder (never read through a link).
std::optional<BundleInfo> bundleInfo(const QString &appPath);

// hdiutil info: the attached image files right now (physical paths).
QSet<QString> mountedImagePaths();

// Attaches the image read-only at a private mount point, reads the
// applications at its top level, one folder down, and inside the packages
// found there, then detaches. Empty when encrypted, unreadable or a tool fails.
QList<BundleInfo> bundlesInImage(const QString &imagePath);

// Expands the package into a private folder and reads its descriptions.
QList<BundleInfo> bundlesInPackage(const QString &packagePath);

} // namespace CleanupScanner
