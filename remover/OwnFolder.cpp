/*
 * Recognises the temporary folder around the running bundle, deletes it, and clears a fixed list
 * of leftovers under the home's Library. find() judges by path names and returns a folder;
 * remove() does not rely on that verdict and examines the entry again through a descriptor of its
 * open parent. Both kinds of deletion end in FdWalk::removeTree(), which gets a parent descriptor
 * and an entry name. No state is kept between calls.
 */
#include "OwnFolder.h"

#include "FdWalk.h"
#include "RemoverLayout.h"
#include "VolumeBounds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OwnFolder {

std::optional<QString> find(const QString &executablePath, const QString &tempDir)
{
    const QFileInfo exe(executablePath);
    // The executable path comes from the kernel: already free of links.
    QDir dir = exe.absoluteDir();
    // Listed from the inside out: each round compares the innermost name and then climbs one
    // level, so after three rounds `dir` is the folder that holds the bundle.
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
    // QUuid::fromString() also takes other spellings, such as braces or lower case. Printing the
    // parsed value back and comparing it lets only the bare upper-case form through.
    if (parsed.isNull() || parsed.toString(QUuid::WithoutBraces).toUpper() != uuid)
        return std::nullopt;

    const QString folder = dir.absolutePath();
    // Resolves links so that both sides compare as real paths: on macOS "/var/…" becomes
    // "/private/var/…". The result is empty when the directory does not exist, and then no folder
    // matches.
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
    // Something mounted on it is not the folder the app made.
    const QByteArray encoded = FdWalk::encode(name);
    // Judged before mode and owner, so that a mount is reported with its own text and not as a
    // changed folder.
    if (const VolumeBounds::Verdict verdict = VolumeBounds::judgeTop(parent.get(), encoded.constData(), st);
        !VolumeBounds::mayEnter(verdict))
        return VolumeBounds::keptText(verdict, folder, st.st_mode);
    // The mask 07777 takes in the setuid, setgid and sticky bits, so 01700 is refused just as 0750
    // is.
    if (!S_ISDIR(st.st_mode) || (st.st_mode & 07777) != 0700 || st.st_uid != ::geteuid())
        return FdWalk::changedText(folder);
    if (const FdWalk::Error e = FdWalk::removeTree(parent.get(), name, folder))
        return e.text();
    return std::nullopt;
}

void removeOwnTraces(const QString &home)
{
    static const char *const traces[][2] = {
        {"Saved Application State", "com.pelkam.Quorvel.Remover.savedState"},
        {"Preferences", "com.pelkam.Quorvel.Remover.plist"},
        {"Caches", "com.pelkam.Quorvel.Remover"},
        {"HTTPStorages", "com.pelkam.Quorvel.Remover"},
    };
    if (!QDir::isAbsolutePath(home))
        return;
    // O_NOFOLLOW guards only the last component of a path. That is why "Library" and each folder
    // in it are opened one at a time with openat() and not as one joined path.
    const int nofollow = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    // The home itself may be reached through a link; nothing below it is.
    const FdWalk::Fd homeFd(::open(QFile::encodeName(home).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!homeFd.valid())
        return;
    const FdWalk::Fd library(::openat(homeFd.get(), "Library", nofollow));
    if (!library.valid())
        return;
    // The entries are independent: a missing folder or a failed removal does not keep the later
    // ones from being tried.
    for (const auto &trace : traces) {
        const FdWalk::Fd parent(::openat(library.get(), trace[0], nofollow));
        const QString name = QString::fromUtf8(trace[1]);
        struct stat st {};
        if (parent.valid() && FdWalk::statAt(parent.get(), name, &st))
            FdWalk::removeTree(parent.get(), name,
                               home + QStringLiteral("/Library/") + QString::fromUtf8(trace[0]) + QLatin1Char('/') + name);
    }
}

} // namespace OwnFolder
