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
    // A mount made on it between the look and the open shows the same item
    // only where a folder is bound on itself: its content is not this tree's.
    if (!VolumeBounds::mayEnter(VolumeBounds::judgeOpen(fd->get(), now, st.st_dev, dirFd)))
        return EXDEV;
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

int CountedLinks::unlink(int dirFd, const QByteArray &name, const struct stat &st, bool *freed)
{
    *freed = false;
    if (st.st_nlink <= 1) {
        if (::unlinkat(dirFd, name.constData(), 0) != 0)
            return errno;
        *freed = true;
        return 0;
    }
    // Held across the unlink: its count of names afterwards tells whether
    // this was the last one, whoever took the others.
    const FdWalk::Fd held(::openat(dirFd, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (::unlinkat(dirFd, name.constData(), 0) != 0)
        return errno;
    struct stat after{};
    if (!held.valid() || ::fstat(held.get(), &after) != 0 || after.st_nlink != 0)
        return 0;
    std::lock_guard lock(m_mutex);
    *freed = !m_freed.contains({quint64(st.st_dev), quint64(st.st_ino)});
    m_freed.insert({quint64(st.st_dev), quint64(st.st_ino)});
    return 0;
}

// Deletes `name` in `dirFd` (the item `st`), adding to `*bytes` what each
// removed item freed: the top folder itself not, a top link nothing, a file
// only when its last name went. Stops at the first failure: 0 or the error number,
// with the path it happened at in `*where`.
int removeCounted(int dirFd, const QByteArray &name, const struct stat &st, const QString &display, qint64 *bytes,
                  QString *where, CountedLinks *links, int depth, const struct timespec *since, KeptInside *kept,
                  bool topByTime)
{
    *where = display;
    KeptInside ownKept;
    KeptInside &stayed = kept ? *kept : ownKept;
    // The item itself first: a mount of its own, or on another file system
    // than its folder, stays whole.
    if (const VolumeBounds::Verdict top = VolumeBounds::judgeTop(dirFd, name.constData(), st);
        !VolumeBounds::mayEnter(top)) {
        stayed.join(KeptInside::mount(top, display, st.st_mode));
        return kept ? 0 : EXDEV;
    }
    const auto stays = [since, &stayed](const struct stat &item) {
        if (!since || !changedSince(item, *since))
            return false;
        stayed.changed = true;
        return true;
    };
    if (!S_ISDIR(st.st_mode)) {
        if (topByTime && stays(st))
            return 0;
        CountedLinks own;
        bool freed = false;
        if (const int error = (links ? *links : own).unlink(dirFd, name, st, &freed))
            return error == ENOENT ? 0 : error;
        // A link given as the target counts nothing, as its size did not.
        if (freed && !S_ISLNK(st.st_mode))
            *bytes += qint64(st.st_blocks) * 512;
        return 0;
    }

    CountedLinks own;
    CountedLinks &counted = links ? *links : own;

    std::vector<Level> levels;
    levels.emplace_back();
    if (const int error = openLevel(dirFd, name, st, &levels.back())) {
        if (error == EXDEV) {
            stayed.join(KeptInside::mount(VolumeBounds::Verdict::mountRoot, display));
            return kept ? 0 : EXDEV;
        }
        return error == ENOENT ? 0 : error;
    }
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
        // Another volume, or a bind mount, inside: neither entered nor removed.
        if (const VolumeBounds::Verdict verdict = VolumeBounds::judgeAt(level.fd.get(), child.constData(), cs, st.st_dev);
            !VolumeBounds::mayEnter(verdict)) {
            stayed.join(KeptInside::mount(verdict, shown(display, levels, child), cs.st_mode));
            level.kept = true;
            continue;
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
                if (error == EXDEV) {
                    stayed.join(KeptInside::mount(VolumeBounds::Verdict::mountRoot, shown(display, levels, child)));
                    level.kept = true;
                    continue;
                }
                *where = shown(display, levels, child);
                return error;
            }
            levels.push_back(std::move(next));
            continue;
        }
        bool freed = false;
        if (const int error = counted.unlink(level.fd.get(), child, cs, &freed)) {
            if (error == ENOENT)
                continue;
            *where = shown(display, levels, child);
            return error;
        }
        if (freed)
            *bytes += qint64(cs.st_blocks) * 512;
    }
    return 0;
}

} // namespace CleanupRunner::Steps
