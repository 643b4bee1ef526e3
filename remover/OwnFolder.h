#pragma once

#include <QString>

#include <optional>

// The temporary folder the remover was started from, and its removal. The
// remover deletes that one folder and nothing else: the folder that holds its
// own bundle, only when it is exactly what the app makes for the hand-over.
namespace OwnFolder {

// The folder around "<folder>/Quorvel Entfernen.app/Contents/MacOS/<exe>",
// when it lies directly in `tempDir` and is named "Quorvel-Entfernen-" and an
// upper-case UUID; nullopt otherwise (e.g. the remover runs from the app's own
// bundle).
std::optional<QString> find(const QString &executablePath, const QString &tempDir);

// Removes `folder` after checking it again at the open parent: a real folder
// (not a link, no mount of its own), mode 0700, owned by this user. Never
// follows a link inside, never enters another volume or a mount inside it.
// Nothing on success, else why it (or what is mounted inside) stayed.
std::optional<QString> remove(const QString &folder);

// The remover's own files under "<home>/Library" (saved state, preferences,
// caches, web storage), each removed where it lies: no link on the way is
// followed and a link in their place goes as a link. Errors are ignored.
void removeOwnTraces(const QString &home);

} // namespace OwnFolder
