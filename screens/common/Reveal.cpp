/*
 * Chooses between opening a folder and selecting an item, then asks the workspace to do it. show()
 * queues the request on a one-thread pool, where showNow() cleans the path, lets decide() look at
 * the disk and makes the call.
 */
#include "Reveal.h"

#include "Workspace.h"
#include "scanners/ScanSupport.h"

#include <QDir>
#include <QFile>
#include <QThreadPool>

#include <sys/stat.h>

namespace Reveal {

namespace {

// One thread: requests reach the file manager in the order the user made them.
QThreadPool &revealPool()
{
    // Allocated once and not destroyed at exit, so shutdown does not wait in the pool's
    // destructor.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setObjectName(QStringLiteral("Quorvel reveal"));
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

} // namespace

Action decide(const QString &path)
{
    struct stat st{};
    // Drops a trailing slash: lstat on "link/" would follow the link and report the folder behind
    // it.
    const QString clean = QDir::cleanPath(path);
    if (clean.isEmpty() || ::lstat(QFile::encodeName(clean).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return Action::select;
    return ScanSupport::isPackage(ScanSupport::lastComponent(clean)) ? Action::select : Action::open;
}

void showNow(const QString &path, Workspace &workspace)
{
    const QString clean = QDir::cleanPath(path);
    if (decide(clean) == Action::open)
        workspace.showFolder(clean);
    else
        workspace.reveal({clean});
}

void show(const QString &path, Workspace &workspace)
{
    // The path is copied, but the workspace is held by pointer and must outlive the queued
    // request.
    revealPool().start([path, w = &workspace] { showNow(path, *w); });
}

void show(const QString &path) { show(path, Workspace::current()); }

} // namespace Reveal

#include "moc_Reveal.cpp"
