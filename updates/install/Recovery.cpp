#include "UpdateSafety.h"

#include "AppRecords.h"
#include "Restore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace UpdateSafety {

namespace {

bool isFolderNoLink(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

void recoverInterrupted()
{
    const QStringList names = QDir(root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                                                     QDir::Unsorted);
    for (const QString &bundleID : names) {
        const std::optional<Backup> backup = existingBackup(bundleID);
        if (!backup || recordFault(*backup))
            continue;
        const QString target = backup->originalPath;
        const QFileInfo info(target);
        const QString hidden = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".quorvel-neu");
        // Only an empty place with the hidden copy beside it is a cut-off
        // replacement; an app the user removed is left removed.
        if (occupied(target) || !isFolderNoLink(hidden))
            continue;
        const QByteArray name = backup->name.toUtf8();
        if (Leftover::needsAdmin(target)) {
            qWarning("UpdateSafety: Unterbrochener Austausch von „%s“ (%s) braucht Administratorrechte; die Sicherung "
                     "bleibt unter %s",
                     name.constData(), qUtf8Printable(target), qUtf8Printable(root() + QLatin1Char('/') + bundleID));
            continue;
        }
        if (!problem(hidden, backup->bundleID, false) && renameNoReplace(hidden, target)) {
            qInfo("UpdateSafety: Unterbrochener Austausch von „%s“ abgeschlossen – die neue Version liegt unter %s",
                  name.constData(), qUtf8Printable(target));
            continue;
        }
        removeItem(hidden);
        if (const std::optional<Failure> failed = restore(*backup)) {
            qWarning("UpdateSafety: Unterbrochener Austausch von „%s“: die Sicherung ließ sich nicht zurücklegen: %s", name.constData(),
                     qUtf8Printable(failed->message));
            continue;
        }
        qInfo("UpdateSafety: Unterbrochener Austausch von „%s“ rückgängig gemacht – die bisherige Version wurde nach %s zurückgelegt", name.constData(),
              qUtf8Printable(target));
    }
}

} // namespace UpdateSafety
