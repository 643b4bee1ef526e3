#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class Workspace;

// Whether the user granted the application Full Disk Access, and the ways to
// get it granted. On Linux the probe is the same file under the system root:
// readable means granted.
namespace FullDiskAccess {

// "/Library/Application Support/com.apple.TCC/TCC.db" under the system root.
QString probeFile();

// True when the probe file can be opened for reading (closed again at once,
// nothing read). Not cached; callable from any thread.
bool isGranted();

// Whether the user's Trash ("~/.Trash") can be listed: what the hint about
// the missing access is about. Where the system has no such permission (no
// probe file, as on Linux) this decides alone whether anything is withheld.
// A missing Trash counts as readable. The testing check is asked for the
// Trash folder too.
bool trashReadable();

// The same for every place of the home that the missing access hides from an
// uninstall's search: the Trash, "Library/Containers", "Library/Group
// Containers", "Library/Mail", "Library/Safari" and "Library/Messages". True
// when each can be listed or is missing.
bool protectedPlacesReadable();

// The access as the app's screens count it: granted, or every protected
// place of the home readable (protectedPlacesReadable), which decides alone
// where the system has no such grant (Linux, the demo). What the
// permissions page shows, so that it never calls missing what the cleanup and
// uninstall screens find readable.
bool hasAccess();

// While not granted, lists "Library/Safari", "Library/Mail" and
// "Library/Messages" below the home folder, ignoring every error; the attempt
// is what gets the application listed. Returns the folders it tried.
QStringList ensureListed();

// ensureListed(), then opens the Full Disk Access pane: the current settings
// address, else the older one. Failures are silent.
void openSettings(Workspace &workspace);
void openSettings();

// Shows the application bundle selected in the file manager.
void revealApp(Workspace &workspace);
void revealApp();

// The addresses of the pane, in the order tried.
QString settingsAddress();
QString legacySettingsAddress();

// Replaces the readability check (tests); an empty function restores open().
void setOpenCheckForTesting(std::function<bool(const QString &path)> check);

} // namespace FullDiskAccess
