#include "TreeOwner.h"

#include "FileTarget.h"
#include "VolumeBounds.h"

#include <QFile>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TreeOwner {

namespace {

FdWalk::Error failure(int code, const QString &path) { return FdWalk::Error{code, path, {}}; }

FdWalk::Error kept(VolumeBounds::Verdict verdict, const QString &path)
{
    // Only folders come here: a file goes to chownTree's own judgement.
    FdWalk::Error e{EXDEV, path, VolumeBounds::keptText(verdict, path, S_IFDIR)};
    e.otherVolume = true;
    return e;
}

} // namespace

FdWalk::Error change(int dirFd, const QString &name, uid_t uid, gid_t gid, uid_t client,
                     const QString &displayPath)
{
    const QByteArray top = FdWalk::encode(name);
    struct stat st;
    if (::fstatat(dirFd, top.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode))
        return FdWalk::chownTree(dirFd, name, uid, gid, client, displayPath);
    // A target that is a mount of its own is another's: nothing in it changes hands.
    if (const VolumeBounds::Verdict verdict = VolumeBounds::judgeTop(dirFd, top.constData(), st);
        !VolumeBounds::mayEnter(verdict))
        return kept(verdict, displayPath);

    FdWalk::Fd folder(::openat(dirFd, top.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid()) {
        if (errno == ENOENT)
            return {};
        // A link or a file where a folder was a moment ago.
        if (errno == ELOOP || errno == ENOTDIR)
            return FdWalk::Error{-1, displayPath, FdWalk::changedText(displayPath)};
        return failure(errno, displayPath);
    }
    // The folder opened is the one judged.
    struct stat opened;
    if (::fstat(folder.get(), &opened) != 0)
        return failure(errno, displayPath);
    if (opened.st_dev != st.st_dev || opened.st_ino != st.st_ino)
        return FdWalk::Error{-1, displayPath, FdWalk::changedText(displayPath)};
    if (const VolumeBounds::Verdict verdict = VolumeBounds::judgeOpen(folder.get(), opened, st.st_dev, dirFd);
        !VolumeBounds::mayEnter(verdict))
        return kept(verdict, displayPath);
    QList<QByteArray> names;
    if (FdWalk::Error e = FdWalk::listNames(folder.get(), &names, displayPath))
        return e;

    // Each item a walk of its own, taken in listing order by whichever thread
    // is free; the folder stays open and keeps its owner until all are done.
    std::atomic<qsizetype> next{0};
    std::atomic<bool> failed{false};
    std::mutex firstMutex;
    qsizetype firstIndex = names.size();
    FdWalk::Error first;
    const auto work = [&] {
        for (;;) {
            const qsizetype i = next.fetch_add(1);
            if (i >= names.size() || failed.load())
                return;
            const QString child = QFile::decodeName(names.at(i));
            // A volume mounted right here, or a folder or file bound here
            // from elsewhere, is another's: left as it is.
            struct stat childSt;
            if (::fstatat(folder.get(), names.at(i).constData(), &childSt, AT_SYMLINK_NOFOLLOW) == 0
                && !VolumeBounds::mayEnter(VolumeBounds::judgeAt(folder.get(), names.at(i).constData(), childSt, st.st_dev)))
                continue;
            FdWalk::Error e = FdWalk::chownTree(folder.get(), child, uid, gid, client,
                                                FileTarget::childPath(displayPath, child));
            // Mounted there since the look above: left as it is too, and the
            // rest of the tree still changes hands.
            if (e && e.otherVolume)
                continue;
            if (e) {
                failed.store(true);
                std::lock_guard lock(firstMutex);
                if (i < firstIndex) {
                    firstIndex = i;
                    first = std::move(e);
                }
            }
        }
    };
    const int threads = int(qMin<qsizetype>(names.size(), qMin(maxThreads, QThread::idealThreadCount())));
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error &) {
            break; // no thread to be had: the ones there are do it all
        }
    }
    work();
    for (std::thread &h : helpers)
        h.join();
    if (first)
        return first;
    if (::fchown(folder.get(), uid, gid) != 0)
        return failure(errno, displayPath);
    return {};
}

} // namespace TreeOwner
