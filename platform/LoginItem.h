#pragma once

#include <QString>

#include <optional>

// The application's own login item. On Linux it is the XDG autostart entry
// com.pelkam.Quorvel.desktop in $XDG_CONFIG_HOME/autostart (the freedesktop
// rule; ~/.config/autostart when the variable is unset, empty or not an
// absolute path), which starts the executable with launchArgument() when the
// user logs in. The variable belongs to the environment's home: with a home
// set in-process (Paths::setHome, a test's tree) the entry stays below it.
namespace LoginItem {

enum class Status { notRegistered, enabled, requiresApproval, notFound };

// Registered for this executable and not switched off in the entry.
Status status();

// Registers (true) or unregisters (false) the login item. Nothing on success,
// else "Das hat nicht geklappt: <reason>. Tipp: Quorvel zuerst in den
// Programme-Ordner legen."
std::optional<QString> setEnabled(bool on);

// Where the entry lives, and the configuration folder it lies in.
QString entryPath();
QString configHome();
// The argument a start as login item carries.
QString launchArgument();

// The program the entry starts: the running executable unless overridden
// (tests; an empty string restores it).
QString executable();
void setExecutableForTesting(const QString &path);

// Opens the folder of the autostart entries (the login-items settings).
void openSystemSettings();

} // namespace LoginItem
