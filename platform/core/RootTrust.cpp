#include "RootTrust.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>

#include <sys/stat.h>
#include <unistd.h>

namespace RootTrust {

namespace {

bool othersWrite(const struct stat &st) { return st.st_mode & (S_IWGRP | S_IWOTH); }

QString joined(const QString &folder, const QString &name)
{
    return folder == QLatin1String("/") ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

std::optional<QString> changeableByOthers(const QString &path)
{
    if (path.isEmpty())
        return path;
    // Walked name by name as the kernel resolves it, links included: a link
    // is only as safe as the folder it lies in, and what it names is judged
    // in turn.
    QStringList pending = QDir::cleanPath(QDir::current().absoluteFilePath(path)).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString at = QStringLiteral("/");
    struct stat st{};
    if (::lstat("/", &st) != 0 || st.st_uid != 0 || (othersWrite(st) && !(st.st_mode & S_ISVTX)))
        return at;
    int links = 0;
    while (!pending.isEmpty()) {
        const QString name = pending.takeFirst();
        if (name == QLatin1String("."))
            continue;
        if (name == QLatin1String("..")) {
            at = QFileInfo(at).path();
            continue;
        }
        const QString next = joined(at, name);
        if (::lstat(QFile::encodeName(next).constData(), &st) != 0) {
            if (errno != ENOENT)
                return next;
            // Missing: whoever may add to its folder could put it there, a
            // sticky one too.
            struct stat folder{};
            if (::lstat(QFile::encodeName(at).constData(), &folder) != 0 || othersWrite(folder))
                return at;
            return std::nullopt;
        }
        if (S_ISLNK(st.st_mode)) {
            constexpr int maxLinks = 40; // as the kernel
            QByteArray target(PATH_MAX, '\0');
            const ssize_t n = ::readlink(QFile::encodeName(next).constData(), target.data(), size_t(target.size()));
            if (++links > maxLinks || n <= 0 || n >= target.size())
                return next;
            const QString to = QFile::decodeName(target.left(n));
            if (to.startsWith(QLatin1Char('/')))
                at = QStringLiteral("/");
            pending = to.split(QLatin1Char('/'), Qt::SkipEmptyParts) + pending;
            continue;
        }
        const bool isItem = pending.isEmpty();
        // Others may add entries to a sticky folder but not rename or remove
        // root's; never so the item itself.
        if (st.st_uid != 0 || (othersWrite(st) && (isItem || !S_ISDIR(st.st_mode) || !(st.st_mode & S_ISVTX))))
            return next;
        if (!isItem && !S_ISDIR(st.st_mode))
            return next; // a file in the middle: nothing the kernel resolves
        at = next;
    }
    return std::nullopt;
}

} // namespace RootTrust
