// Deleting a finding's targets for good on a few threads: each target, and
// each folder met inside one, is a piece of work the next free thread takes.
// A folder goes from its parent once everything it held went, so no thread
// ever removes what another still empties.
#include "RunnerSteps.h"

#include "FileStep.h"
#include "Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace CleanupRunner::Steps {

namespace {

// Folders held open while what they hold goes, at most; past that a thread
// empties a folder it meets on its own.
constexpr int kOpenFolders = 64;

QString nameOf(const QString &path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

struct Target
{
    QString path; // cleaned
    const Seen *seen = nullptr;
    FdWalk::Fd folder; // a copy of the judged folder's descriptor
    std::atomic<qint64> bytes{0};
    std::atomic<bool> failed{false};
    dev_t device = 0; // the target's volume: nothing on another is touched
    CountedLinks links;
    bool vanished = false;
    bool replaced = false;
    std::mutex mutex; // guards the first failure below
    int error = 0;
    QString where;
    bool inWalk = false; // failed while removing, not while looking
    KeptInside kept;     // guarded by `mutex`: what stays inside

    void keep(const KeptInside &inside)
    {
        std::lock_guard lock(mutex);
        kept.join(inside);
    }

    void fail(int code, const QString &at, bool walking = true)
    {
        std::lock_guard lock(mutex);
        if (!error) {
            error = code;
            where = at;
            inWalk = walking;
        }
        failed.store(true);
    }
};

// A folder being emptied: it goes from its parent (for the top, the
// target's folder) once `pending` is down to 0.
struct Node
{
    Target *target = nullptr;
    std::shared_ptr<Node> parent;
    QByteArray name;
    struct stat st{};
    QString display;
    int depth = 1;
    FdWalk::Fd fd;
    QList<QByteArray> names;
    std::atomic<int> pending{1}; // its own listing, and each folder below it not yet gone
    std::atomic<bool> kept{false}; // holds what stays: it stays too
};

class Spread
{
public:
    Spread(std::vector<std::unique_ptr<Target>> &targets, Folders &folders, const struct timespec *since)
        : m_targets(targets), m_folders(folders), m_since(since)
    {
    }

    void run()
    {
        const int threads = int(std::clamp<qsizetype>(std::min(deletionThreads, QThread::idealThreadCount()), 1,
                                                      deletionThreads));
        std::vector<std::thread> helpers;
        for (int t = 1; t < threads; ++t) {
            try {
                helpers.emplace_back([this] { work(); });
            } catch (const std::system_error &) {
                break; // no thread to be had: the ones there are do it all
            }
        }
        work();
        for (std::thread &h : helpers)
            h.join();
    }

private:
    void work()
    {
        for (;;) {
            std::shared_ptr<Node> node;
            qsizetype target = -1;
            {
                std::unique_lock lock(m_mutex);
                for (;;) {
                    // Folders first: they hold descriptors open.
                    if (!m_stack.empty()) {
                        node = std::move(m_stack.back());
                        m_stack.pop_back();
                        break;
                    }
                    if (m_next < qsizetype(m_targets.size())) {
                        target = m_next++;
                        break;
                    }
                    if (m_busy == 0) {
                        m_wake.notify_all();
                        return;
                    }
                    m_wake.wait(lock);
                }
                ++m_busy;
            }
            if (node)
                empty(std::move(node));
            else
                start(*m_targets[target]);
            std::lock_guard lock(m_mutex);
            if (--m_busy == 0 && m_stack.empty())
                m_wake.notify_all();
        }
    }

    void push(std::shared_ptr<Node> node)
    {
        std::lock_guard lock(m_mutex);
        m_stack.push_back(std::move(node));
        m_wake.notify_one();
    }

    // The target re-checked at its folder right before it goes: still there,
    // still the item the re-check saw.
    void start(Target &t)
    {
        // The folder's copy is closed once the target is done with: a finding
        // may hold thousands of targets. A folder target closes it when it goes.
        struct Closing
        {
            Target &t;
            bool handedOn = false;
            ~Closing()
            {
                if (!handedOn)
                    t.folder = FdWalk::Fd();
            }
        } closing{t};
        const Seen &seen = *t.seen;
        {
            std::lock_guard lock(m_foldersMutex);
            const int at = seen.folder ? m_folders.fdOf(seen.folder) : -1;
            if (at >= 0) {
                t.folder = FdWalk::Fd(::fcntl(at, F_DUPFD_CLOEXEC, 0));
                if (!t.folder.valid()) {
                    t.fail(errno, t.path, false);
                    return;
                }
            }
        }
        struct stat st{};
        if (!t.folder.valid() || ::fstatat(t.folder.get(), seen.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (t.folder.valid() && errno != ENOENT && errno != ENOTDIR)
                t.fail(errno, t.path, false);
            else
                t.vanished = true;
            return;
        }
        if (st.st_dev != seen.st.st_dev || st.st_ino != seen.st.st_ino) {
            t.replaced = true;
            return;
        }
        // A target that is a mount of its own, or on another file system
        // than its folder, stays whole.
        if (const VolumeBounds::Verdict top = VolumeBounds::judgeTop(t.folder.get(), seen.name.constData(), st);
            !VolumeBounds::mayEnter(top)) {
            t.keep(KeptInside::mount(top, t.path, st.st_mode));
            return;
        }
        t.device = st.st_dev;
        FileStep::before("delete", t.path);
        if (!S_ISDIR(st.st_mode)) {
            qint64 bytes = 0;
            QString where;
            KeptInside kept;
            if (const int error = removeCounted(t.folder.get(), seen.name, st, t.path, &bytes, &where, &t.links, 0,
                                                m_since, &kept))
                t.fail(error, where);
            t.keep(kept);
            t.bytes += bytes;
            return;
        }
        auto node = std::make_shared<Node>();
        node->target = &t;
        node->name = seen.name;
        node->st = st;
        node->display = t.path;
        if (const int error = openListed(t.folder.get(), seen.name, st, &node->fd, &node->names)) {
            if (error == EXDEV)
                t.keep(KeptInside::mount(VolumeBounds::Verdict::mountRoot, t.path));
            else if (error != ENOENT)
                t.fail(error, t.path);
            return;
        }
        ++m_openNodes;
        closing.handedOn = true;
        empty(std::move(node));
    }

    void empty(std::shared_ptr<Node> node)
    {
        Target &t = *node->target;
        for (const QByteArray &child : std::as_const(node->names)) {
            if (t.failed.load())
                break;
            const QString at = node->display + QLatin1Char('/') + QFile::decodeName(child);
            struct stat cs{};
            if (::fstatat(node->fd.get(), child.constData(), &cs, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == ENOENT)
                    continue;
                t.fail(errno, at);
                break;
            }
            // Another volume, or a bind mount, inside: neither entered nor removed.
            if (const VolumeBounds::Verdict verdict = VolumeBounds::judgeAt(node->fd.get(), child.constData(), cs, t.device);
                !VolumeBounds::mayEnter(verdict)) {
                node->kept = true;
                t.keep(KeptInside::mount(verdict, at, cs.st_mode));
                continue;
            }
            // Changed since the scan: it stays, with the folders holding it.
            if (m_since && changedSince(cs, *m_since)) {
                node->kept = true;
                t.keep(KeptInside{true, {}});
                continue;
            }
            if (S_ISDIR(cs.st_mode)) {
                if (node->depth > FdWalk::maxDepth) {
                    t.fail(ELOOP, at);
                    break;
                }
                if (m_openNodes.load() < kOpenFolders) {
                    auto next = std::make_shared<Node>();
                    next->target = &t;
                    next->parent = node;
                    next->name = child;
                    next->st = cs;
                    next->display = at;
                    next->depth = node->depth + 1;
                    if (const int error = openListed(node->fd.get(), child, cs, &next->fd, &next->names)) {
                        if (error == ENOENT)
                            continue;
                        if (error == EXDEV) {
                            node->kept = true;
                            t.keep(KeptInside::mount(VolumeBounds::Verdict::mountRoot, at));
                            continue;
                        }
                        t.fail(error, at);
                        break;
                    }
                    ++m_openNodes;
                    ++node->pending;
                    push(std::move(next));
                    continue;
                }
                qint64 bytes = 0;
                QString where;
                KeptInside kept;
                const int error =
                    removeCounted(node->fd.get(), child, cs, at, &bytes, &where, &t.links, node->depth, m_since, &kept);
                if (kept.any()) {
                    node->kept = true;
                    t.keep(kept);
                }
                // The folder itself counts, as every folder below the top does
                // (when it went).
                t.bytes += bytes + (error || kept.any() ? 0 : qint64(cs.st_blocks) * 512);
                if (error) {
                    t.fail(error, where);
                    break;
                }
                continue;
            }
            bool counts = false;
            if (const int error = t.links.unlink(node->fd.get(), child, cs, &counts)) {
                if (error == ENOENT)
                    continue;
                t.fail(error, at);
                break;
            }
            if (counts)
                t.bytes += qint64(cs.st_blocks) * 512;
        }
        node->names = {};
        finish(std::move(node));
    }

    // One piece of `node` done: the last one removes it from its parent, and
    // so on up.
    void finish(std::shared_ptr<Node> node)
    {
        while (node && --node->pending == 0) {
            Target &t = *node->target;
            std::shared_ptr<Node> parent = std::move(node->parent);
            const int above = parent ? parent->fd.get() : t.folder.get();
            if (node->kept.load()) {
                if (parent)
                    parent->kept = true;
            } else if (!t.failed.load()) {
                if (::unlinkat(above, node->name.constData(), AT_REMOVEDIR) != 0) {
                    if (errno != ENOENT)
                        t.fail(errno, node->display);
                } else if (parent) {
                    t.bytes += qint64(node->st.st_blocks) * 512;
                }
            }
            node->fd = FdWalk::Fd();
            --m_openNodes;
            if (!parent)
                t.folder = FdWalk::Fd();
            node = std::move(parent);
        }
    }

    std::vector<std::unique_ptr<Target>> &m_targets;
    Folders &m_folders;
    const struct timespec *m_since = nullptr;
    std::mutex m_foldersMutex;
    std::mutex m_mutex; // guards the stack, the next target and the busy count
    std::condition_variable m_wake;
    std::vector<std::shared_ptr<Node>> m_stack;
    qsizetype m_next = 0;
    int m_busy = 0;
    std::atomic<int> m_openNodes{0};
};

// Whether one target's real place lies at or below another's: then the
// order of the removals decides which of them finds what.
bool anyNested(const QStringList &paths, const QList<const Seen *> &seen)
{
    QStringList real;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const Seen &s = *seen.at(i);
        real << (s.folder ? QDir::cleanPath(s.folder->resolved + QLatin1Char('/') + QFile::decodeName(s.name))
                          : QDir::cleanPath(paths.at(i)));
    }
    std::sort(real.begin(), real.end());
    for (qsizetype i = 0; i < real.size(); ++i) {
        if (i + 1 < real.size() && real.at(i + 1) == real.at(i))
            return true;
        const QString prefix = real.at(i) == QLatin1String("/") ? real.at(i) : real.at(i) + QLatin1Char('/');
        const auto below = std::lower_bound(real.cbegin(), real.cend(), prefix);
        if (below != real.cend() && below->startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace

QList<Deletion> deleteAllSeenForGood(const QStringList &paths, const QList<const Seen *> &seen, Folders &folders,
                                     const struct timespec *since)
{
    QList<Deletion> results(paths.size());
    if (paths.size() < 1)
        return results;
    if (anyNested(paths, seen)) {
        for (qsizetype i = 0; i < paths.size(); ++i) {
            Deletion &d = results[i];
            d.error = deleteSeenForGood(paths.at(i), *seen.at(i), folders, &d.bytes, &d.vanished, &d.detail, since,
                                        &d.kept);
        }
        return results;
    }

    std::vector<std::unique_ptr<Target>> targets;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        auto t = std::make_unique<Target>();
        t->path = QDir::cleanPath(paths.at(i));
        t->seen = seen.at(i);
        targets.push_back(std::move(t));
    }
    Spread(targets, folders, since).run();

    for (qsizetype i = 0; i < paths.size(); ++i) {
        const Target &t = *targets[i];
        Deletion &d = results[i];
        d.bytes = t.bytes.load();
        d.vanished = t.vanished;
        d.kept = t.kept;
        if (t.replaced) {
            d.error = QCoreApplication::translate("CleanupRunner", "„%1“ wurde inzwischen ersetzt – nichts wurde gelöscht.")
                          .arg(nameOf(t.path));
        } else if (t.error) {
            d.detail = t.inWalk && t.error == ESTALE ? FdWalk::changedText(t.where)
                                                     : QString::fromLocal8Bit(std::strerror(t.error));
            d.error = QCoreApplication::translate("CleanupRunner", "„%1“ ließ sich nicht löschen.").arg(Paths::macPath(t.path));
        }
    }
    return results;
}

} // namespace CleanupRunner::Steps
