#pragma once

#include <QString>

// Every macOS location, computed from two roots: the system root (default "/",
// overridable by QUORVEL_ROOT) and the home folder (default $HOME). Models keep
// physical paths; only rules that compare against macOS locations use macPath().
namespace Paths {

QString systemRoot();
QString home();

// Overrides for tests and the helper's --sysroot; an empty string restores the
// environment's value.
void setSystemRoot(const QString &root);
void setHome(const QString &home);

// "/Applications" -> physical path under the system root.
QString system(const QString &macPath);
// "Library/Caches" -> physical path below the home folder ("" gives the home).
QString user(const QString &relative = {});

// Physical path -> the path as macOS would name it: the home folder becomes its
// place below "/Users/", the system root becomes "/". A path outside both is
// returned cleaned but otherwise unchanged.
QString macPath(const QString &physical);
// The inverse of macPath(): "/Users/<name>/…" of our home and system paths.
QString physical(const QString &macPath);

// The home folder as macOS names it ("/Users/<name>").
QString macHome();
QString userName();

// Locations used across the app.
QString applications();          // /Applications
QString userApplications();      // ~/Applications
QString userLibrary();           // ~/Library
QString userTrash();             // ~/.Trash
QString volumes();               // /Volumes
QString receipts();              // /private/var/db/receipts
QString appSupport();            // ~/Library/Application Support/Quorvel
QString appCaches();             // ~/Library/Caches/com.pelkam.Quorvel
QString appLogs();               // ~/Library/Logs/Quorvel
QString preferencesFile();       // ~/Library/Preferences/com.pelkam.Quorvel.plist

// True when `path` equals `prefix` or lies below it (component-wise, cleaned).
bool isWithin(const QString &path, const QString &prefix);

} // namespace Paths
