// The folders of a finding, opened once each from their opened parent.
#include "RunnerSteps.h"

#include "ResolvedPath.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace CleanupRunner::Steps {

namespace {

// Descriptors a finding keeps open at most: its folders are many when its
// targets are spread over a tree, and a Mac allows a process 256 by default.
constexpr qsizetype kOpenFolders = 32;

bool isSame(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Opens the folder by path as the guard resolves it (a link on the way).
void openByPath(Folder *folder, const QString &path)
{
    folder->parent.reset();
    folder->resolved = ResolvedPath::of(path, true);
    FdWalk::Error error;
    folder->fd = FdWalk::openDirectory(folder->resolved, false, &error);
    folder->exists = folder->fd.valid() && ::fstat(folder->fd.get(), &folder->st) == 0;
    if (!folder->exists)
        folder->fd = FdWalk::Fd();
}

} // namespace

std::shared_ptr<Folder> Folders::at(const QString &path)
{
    if (const auto it = m_folders.constFind(path); it != m_folders.cend())
        return *it;
    auto folder = std::make_shared<Folder>();
    if (path == QLatin1String("/")) {
        folder->resolved = path;
        folder->fd = FdWalk::Fd(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        folder->exists = folder->fd.valid() && ::fstat(folder->fd.get(), &folder->st) == 0;
    } else {
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        const std::shared_ptr<Folder> parent = at(slash <= 0 ? QStringLiteral("/") : path.left(slash));
        const QByteArray name = QFile::encodeName(path.mid(slash + 1));
        const int parentFd = fdOf(parent);
        struct stat st{};
        // A real folder in a real folder: its real path is its parent's and
        // its name. Anything else (a link, nothing) is resolved by path.
        if (parentFd >= 0 && ::fstatat(parentFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISDIR(st.st_mode)) {
            makeRoom(parent.get());
            folder->fd = FdWalk::Fd(::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            struct stat now{};
            if (folder->fd.valid() && ::fstat(folder->fd.get(), &now) == 0 && isSame(now, st)) {
                folder->resolved = parent->resolved == QLatin1String("/")
                    ? QLatin1Char('/') + path.mid(slash + 1)
                    : parent->resolved + QLatin1Char('/') + path.mid(slash + 1);
                folder->st = now;
                folder->exists = true;
                folder->parent = parent;
                folder->name = name;
            } else {
                openByPath(folder.get(), path);
            }
        } else {
            makeRoom(parent.get());
            openByPath(folder.get(), path);
        }
    }
    if (folder->fd.valid())
        m_open << folder;
    m_folders.insert(path, folder);
    return folder;
}

int Folders::fdOf(const std::shared_ptr<Folder> &folder)
{
    if (!folder->exists)
        return -1;
    if (folder->fd.valid())
        return folder->fd.get();
    // Closed to make room: reopened where it was found, and only when it is
    // still the folder that was judged.
    FdWalk::Fd fd;
    if (folder->parent) {
        const int parentFd = fdOf(folder->parent);
        if (parentFd < 0)
            return -1;
        makeRoom(folder->parent.get());
        fd = FdWalk::Fd(::openat(parentFd, folder->name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    } else {
        makeRoom(nullptr);
        FdWalk::Error error;
        fd = FdWalk::openDirectory(folder->resolved, false, &error);
    }
    struct stat now{};
    if (!fd.valid() || ::fstat(fd.get(), &now) != 0 || !isSame(now, folder->st))
        return -1;
    folder->fd = std::move(fd);
    m_open << folder;
    return folder->fd.get();
}

void Folders::makeRoom(const Folder *keep)
{
    if (m_open.size() < kOpenFolders)
        return;
    // All go but `keep` and the folders above it: they are the way to the
    // one being opened.
    QList<std::shared_ptr<Folder>> kept;
    for (const std::shared_ptr<Folder> &f : std::as_const(m_open)) {
        bool onTheWay = false;
        for (const Folder *k = keep; k && !onTheWay; k = k->parent.get())
            onTheWay = k == f.get();
        if (onTheWay)
            kept << f;
        else
            f->fd = FdWalk::Fd();
    }
    m_open = kept;
}

} // namespace CleanupRunner::Steps
