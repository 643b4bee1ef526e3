#include "RootTrust.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace RootTrust {

std::optional<QString> changeableByOthers(const QString &path)
{
    if (path.isEmpty())
        return path;
    // Links resolved: what is judged is what runs.
    QString at = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    QString real = QFileInfo(at).canonicalFilePath();
    while (real.isEmpty() && at != QLatin1String("/")) {
        at = QFileInfo(at).path();
        real = QFileInfo(at).canonicalFilePath();
    }
    if (real.isEmpty())
        return path;
    for (QString item = real;;) {
        struct stat st{};
        if (::lstat(QFile::encodeName(item).constData(), &st) != 0 || st.st_uid != 0)
            return item;
        // Others may add entries to a sticky folder: never to the first one,
        // whose entry is (or would be) the very item.
        const bool othersWrite = st.st_mode & (S_IWGRP | S_IWOTH);
        const bool sticky = S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) && item != real;
        if (othersWrite && !sticky)
            return item;
        if (item == QLatin1String("/"))
            return std::nullopt;
        item = QFileInfo(item).path();
    }
}

} // namespace RootTrust
