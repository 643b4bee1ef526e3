// One walk that deletes a target for good and counts what it frees, in
// place of a size walk followed by a removal walk over the same tree.
#include "RunnerSteps.h"

#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace CleanupRunner::Steps {

namespace {

// A folder being emptied: kept open (the walk never goes back up by "..").
struct Level
{
    FdWalk::Fd fd;
    QByteArray name;
    struct stat st{};
    QList<QByteArray> names;
    qsizetype next = 0;
    bool kept = false; // something in it changed since the scan and stays
};

bool sameItem(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

int openLevel(int dirFd, const QByteArray &name, const struct stat &st, Level *level)
{
    level->name = name;
    level->st = st;
    return openListed(dirFd, name, st, &level->fd, &level->names);
}

QString shown(const QString &display, const std::vector<Level> &levels, const QByteArray &child)
{
    QString path = display;
    for (size_t i = 1; i < levels.size(); ++i)
        path += QLatin1Char('/') + QFile::decodeName(levels[i].name);
    return child.isEmpty() ? path : path + QLatin1Char('/') + QFile::decodeName(child);
}

} // namespace

// Opens the folder `name` in `dirFd` without following a link; it must be
// the item `st` describes. 0 or the error number.
int openListed(int dirFd, const QByteArray &name, const struct stat &st, FdWalk::Fd *fd, QList<QByteArray> *names)
{
    *fd = FdWalk::Fd(::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd->valid())
        return errno;
    struct stat now{};
    if (::fstat(fd->get(), &now) != 0)
        return errno;
    if (!sameItem(now, st))
        return ESTALE;
    // The names are read before any goes: removing while a listing is read
    // may skip entries.
    const int listFd = ::openat(fd->get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        const int error = errno;
        if (listFd >= 0)
            ::close(listFd);
        return error;
    }
    errno = 0;
    while (const dirent *e = ::readdir(dir)) {
        if (!(e->d_name[0] == '.' && (e->d_name[1] == '\0' || (e->d_name[1] == '.' && e->d_name[2] == '\0'))))
            *names << QByteArray(e->d_name);
        errno = 0;
    }
    const int error = errno;
    ::closedir(dir);
    return error;
}

bool CountedLinks::counts(const struct stat &st)
{
    const QPair<quint64, quint64> key{quint64(st.st_dev), quint64(st.st_ino)};
    std::lock_guard lock(m_mutex);
    // Once its other names went it shows one name, and is still the one
    // already counted.
    if (st.st_nlink > 1)
        return !std::exchange(m_seen[key], true);
    return !m_seen.contains(key);
}

// Deletes `name` in `dirFd` (the item `st`), adding to `*bytes` what each
// removed item held as DiskSize counts it: the top folder itself not, a top
// link nothing, a file with several names once. Stops at the first failure: 0 or
// the error number, with the path it happened at in `*where`.
int removeCounted(int dirFd, const QByteArray &name, const struct stat &st, const QString &display, qint64 *bytes,
                  QString *where, CountedLinks *links, int depth, const struct timespec *since, bool *kept)
{
    *where = display;
    const auto stays = [since, kept](const struct stat &item) {
        if (!since || !changedSince(item, *since))
            return false;
        if (kept)
            *kept = true;
        return true;
    };
    if (!S_ISDIR(st.st_mode)) {
        if (stays(st))
            return 0;
        if (::unlinkat(dirFd, name.constData(), 0) != 0)
            return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(st.st_mode))
            *bytes += qint64(st.st_blocks) * 512;
        return 0;
    }

    CountedLinks own;
    CountedLinks &counted = links ? *links : own;
    std::vector<Level> levels;
    levels.emplace_back();
    if (const int error = openLevel(dirFd, name, st, &levels.back()))
        return error == ENOENT ? 0 : error;
    while (!levels.empty()) {
        Level &level = levels.back();
        if (level.next == level.names.size()) {
            // Emptied: it goes from the folder above.
            const QByteArray done = level.name;
            const struct stat doneSt = level.st;
            const bool isTop = levels.size() == 1;
            const bool keptHere = level.kept;
            levels.pop_back();
            // Holding what changed since the scan: it stays, and so do the
            // folders above it.
            if (keptHere) {
                if (!levels.empty())
                    levels.back().kept = true;
                continue;
            }
            const int above = levels.empty() ? dirFd : levels.back().fd.get();
            if (::unlinkat(above, done.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
                *where = isTop ? display : shown(display, levels, done);
                return errno;
            }
            if (!isTop)
                *bytes += qint64(doneSt.st_blocks) * 512;
            continue;
        }
        const QByteArray child = level.names.at(level.next++);
        struct stat cs{};
        if (::fstatat(level.fd.get(), child.constData(), &cs, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                continue;
            *where = shown(display, levels, child);
            return errno;
        }
        if (stays(cs)) {
            level.kept = true;
            continue;
        }
        if (S_ISDIR(cs.st_mode)) {
            if (int(levels.size()) + depth > FdWalk::maxDepth) {
                *where = shown(display, levels, child);
                return ELOOP;
            }
            Level next;
            if (const int error = openLevel(level.fd.get(), child, cs, &next)) {
                if (error == ENOENT)
                    continue;
                *where = shown(display, levels, child);
                return error;
            }
            levels.push_back(std::move(next));
            continue;
        }
        // Asked before it goes: another thread may take its other name meanwhile.
        const bool counts = counted.counts(cs);
        if (::unlinkat(level.fd.get(), child.constData(), 0) != 0) {
            if (errno == ENOENT)
                continue;
            *where = shown(display, levels, child);
            return errno;
        }
        if (counts)
            *bytes += qint64(cs.st_blocks) * 512;
    }
    return 0;
}

} // namespace CleanupRunner::Steps
