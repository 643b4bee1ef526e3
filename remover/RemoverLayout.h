#pragma once

#include <QString>

// Where the remover and the removal script live, in the app bundle and in the
// temporary folder the app hands them over in. The app and the remover both
// rely on these names.
namespace RemoverLayout {

// In the app's Contents/Resources and in the temporary folder.
inline QString bundleName() { return QStringLiteral("Quorvel Entfernen.app"); }
inline QString scriptName() { return QStringLiteral("uninstall_quorvel.sh"); }
inline QString iconName() { return QStringLiteral("AppIcon.icns"); }
// The program inside the remover bundle.
inline QString executableInBundle() { return QStringLiteral("Contents/MacOS/QuorvelRemover"); }

// The temporary folder: this prefix and a UUID in upper case, directly in the
// user's temporary directory, mode 0700.
inline QString folderPrefix() { return QStringLiteral("Quorvel-Entfernen-"); }

} // namespace RemoverLayout
