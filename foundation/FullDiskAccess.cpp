/*
 * Finds out whether protected places can be read by trying to read them, and leads the user to the
 * matching settings pane. hasAccess() asks for the probe file first and lists the folders of the
 * home only if that fails. A check set for testing replaces both kinds of attempt, opening the
 * file and listing a folder. openSettings() makes its attempts on the protected folders before it
 * opens the pane.
 */
#include "FullDiskAccess.h"

#include "AppInfo.h"
#include "Paths.h"
#include "Workspace.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QUrl>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

QMutex g_mutex;
// Guarded by g_mutex. Empty means that the real file system is asked.
std::function<bool(const QString &)> g_check;

bool canOpenForReading(const QString &path)
{
    // A probe file that does not exist fails here like a forbidden one, so both count as not
    // granted.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);  // a close error does not change the answer
    return true;
}

} // namespace

namespace FullDiskAccess {

QString probeFile() { return Paths::system(QStringLiteral("/Library/Application Support/com.apple.TCC/TCC.db")); }

QString settingsAddress()
{
    return QStringLiteral("x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_AllFiles");
}

QString legacySettingsAddress()
{
    return QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles");
}

bool isGranted()
{
    std::function<bool(const QString &)> check;
    {
        // Copies the check under the lock and calls it after the lock is released. A slow check
        // then holds up no other thread, and a check that itself calls setOpenCheckForTesting()
        // does not deadlock.
        QMutexLocker lock(&g_mutex);
        check = g_check;
    }
    const QString probe = probeFile();
    return check ? check(probe) : canOpenForReading(probe);
}

namespace {

bool listable(const QString &folder)
{
    std::function<bool(const QString &)> check;
    {
        QMutexLocker lock(&g_mutex);
        check = g_check;
    }
    if (check)
        return check(folder);
    // Opening the folder is the whole test; no entry is read. A missing folder withholds nothing
    // and counts as listable, while any other error, such as a refused permission, does not.
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return errno == ENOENT;
    ::closedir(dir);
    return true;
}

} // namespace

bool trashReadable() { return listable(Paths::user(QStringLiteral(".Trash"))); }

bool protectedPlacesReadable()
{
    // Stops at the first folder that cannot be listed.
    for (const char *folder : {".Trash", "Library/Containers", "Library/Group Containers", "Library/Mail",
                               "Library/Safari", "Library/Messages"})
        if (!listable(Paths::user(QLatin1String(folder))))
            return false;
    return true;
}

bool hasAccess() { return isGranted() || protectedPlacesReadable(); }

QStringList ensureListed()
{
    if (isGranted())
        return {};
    QStringList tried;
    for (const char *folder : {"Library/Safari", "Library/Mail", "Library/Messages"}) {
        const QString path = Paths::user(QLatin1String(folder));
        tried << path;
        // The listing is made for its attempt alone, so its result is dropped.
        QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    return tried;
}

void openSettings(Workspace &workspace)
{
    ensureListed();
    // Strict parsing lets a malformed address fail isValid(), and the older address is then used
    // just as when openUrl() returns false.
    const QUrl first(settingsAddress(), QUrl::StrictMode);
    if (first.isValid() && workspace.openUrl(first))
        return;
    workspace.openUrl(QUrl(legacySettingsAddress()));
}

void openSettings() { openSettings(Workspace::current()); }

void revealApp(Workspace &workspace) { workspace.reveal({AppInfo::bundlePath()}); }

void revealApp() { revealApp(Workspace::current()); }

void setOpenCheckForTesting(std::function<bool(const QString &)> check)
{
    QMutexLocker lock(&g_mutex);
    g_check = std::move(check);
}

} // namespace FullDiskAccess
