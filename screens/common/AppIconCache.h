#pragma once

#include <QImage>
#include <QString>

// The icons of application bundles, for AppIcon: the bundle's
// Contents/Info.plist names its icon file (CFBundleIconFile, ".icns" added
// when missing) in Contents/Resources, read through Qt's ICNS plugin. Only
// regular files are read, never through a link, each at most 8 MiB; a FIFO
// or device is refused before it is opened. Whatever cannot be read gives
// the generic application icon, never an empty image and never a wait.
//
// Kept for the life of the process per path and pixel size; a path with
// nothing at it is not kept, so an app installed later gets its own icon.
// A second size of a path is scaled from a larger one already kept, so an
// icon file is decoded once. Thread-safe; decoding blocks, so callers off
// the GUI thread only (AppIconProvider).
namespace AppIconCache {

inline constexpr qint64 maxFileBytes = 8 << 20;

// The icon of the item at `path`, `pixels` wide and high; drawn without
// colour when `grey`.
QImage icon(const QString &path, int pixels, bool grey = false);

// The icon every unreadable item gets, at that size.
QImage generic(int pixels);

// How many icon files were decoded since the start (or the last reset).
int decodeCount();
// Forgets every kept icon and the count (tests).
void resetForTesting();

} // namespace AppIconCache
