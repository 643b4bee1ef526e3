#include "OwnFolder.h"

#include "FdWalk.h"
#include "RemoverLayout.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

namespace OwnFolder {

std::optional<QString> find(const QString &executablePath, const QString &tempDir)
{
    const QFileInfo exe(executablePath);
    // The executable path comes from the kernel: already free of links.
    QDir dir = exe.absoluteDir();
    const QString expected[] = {QStringLiteral("MacOS"), QStringLiteral("Contents"), RemoverLayout::bundleName()};
    for (const QString &name : expected) {
        if (dir.dirName() != name || !dir.cdUp())
            return std::nullopt;
    }
    const QString name = dir.dirName();
    if (!name.startsWith(RemoverLayout::folderPrefix()))
        return std::nullopt;
    const QString uuid = name.mid(RemoverLayout::folderPrefix().size());
    const QUuid parsed = QUuid::fromString(uuid);
    if (parsed.isNull() || parsed.toString(QUuid::WithoutBraces).toUpper() != uuid)
        return std::nullopt;

    const QString folder = dir.absolutePath();
    const QString temp = QDir(tempDir).canonicalPath();
    if (temp.isEmpty() || QFileInfo(folder).absolutePath() != temp)
        return std::nullopt;
    return folder;
}

std::optional<QString> remove(const QString &folder)
{
    const QFileInfo info(folder);
    FdWalk::Error error;
    const FdWalk::Fd parent = FdWalk::openDirectory(info.absolutePath(), false, &error);
    if (!parent.valid())
        return error.text();

    struct stat st {};
    const QString name = info.fileName();
    if (!FdWalk::statAt(parent.get(), name, &st))
        return std::nullopt; // already gone
    if (!S_ISDIR(st.st_mode) || (st.st_mode & 07777) != 0700 || st.st_uid != ::geteuid())
        return FdWalk::changedText(folder);
    if (const FdWalk::Error e = FdWalk::removeTree(parent.get(), name, folder))
        return e.text();
    return std::nullopt;
}

} // namespace OwnFolder
