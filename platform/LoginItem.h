#pragma once

#include <QString>

#include <optional>

// The application's own login item. On Linux it is the XDG autostart entry
// ~/.config/autostart/com.pelkam.Quorvel.desktop (below Paths::home()), which
// starts the executable with launchArgument() when the user logs in.
namespace LoginItem {

enum class Status { notRegistered, enabled, requiresApproval, notFound };

// Registered for this executable and not switched off in the entry.
Status status();

// Registers (true) or unregisters (false) the login item. Nothing on success,
// else "Das hat nicht geklappt: <reason>. Tipp: Quorvel zuerst in den
// Programme-Ordner legen."
std::optional<QString> setEnabled(bool on);

// Where the entry lives.
QString entryPath();
// The argument a start as login item carries.
QString launchArgument();

// The program the entry starts: the running executable unless overridden
// (tests; an empty string restores it).
QString executable();
void setExecutableForTesting(const QString &path);

// Opens the folder of the autostart entries (the login-items settings).
void openSystemSettings();

} // namespace LoginItem
