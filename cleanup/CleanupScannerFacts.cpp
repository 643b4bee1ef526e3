// One walk per item for the three facts the checks ask of it (allocated
// size, newest change, protection), kept for the rest of a scan, and walks of
// many items at once.
#include "CleanupScanner.h"

#include "TreeWalk.h"
#include "VolumeBounds.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

#include <fcntl.h>

#include <sys/stat.h>
#include <unistd.h>

namespace CleanupScanner {

// The facts of one scan, shared by the threads that measure for it.
class FactCache
{
public:
    std::optional<Facts> find(const QString &path)
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_facts.constFind(path);
        if (it == m_facts.cend())
            return std::nullopt;
        return *it;
    }
    void insert(const QString &path, const Facts &facts)
    {
        QMutexLocker lock(&m_mutex);
        m_facts.insert(path, facts);
    }

private:
    QMutex m_mutex;
    QHash<QString, Facts> m_facts;
};

namespace {

// Newest change and protection look at the item and at most this many
// entries below it; the size counts everything.
constexpr int kEntryBound = 5000;

QDateTime modificationOfCleanupScannerFacts(const struct stat &st)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000, Qt::UTC);
}

bool isLater(const struct timespec &a, const struct timespec &b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

bool isImmutable(const char *path)
{
    struct statx sx{};
    if (::statx(AT_FDCWD, path, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, 0, &sx) != 0)
        return false;
    return (sx.stx_attributes_mask & STATX_ATTR_IMMUTABLE) && (sx.stx_attributes & STATX_ATTR_IMMUTABLE);
}

// A file with more than one name, as a walk of one item meets it.
struct Linked
{
    nlink_t names = 0; // found inside the item
    nlink_t links = 0; // it has in all
    qint64 bytes = 0;
};

// Notes one name of a hard-linked file; true for the first, which counts.
bool countLink(QHash<QPair<quint64, quint64>, Linked> &seen, const struct stat &st)
{
    Linked &l = seen[{quint64(st.st_dev), quint64(st.st_ino)}];
    l.links = st.st_nlink;
    l.bytes = qint64(st.st_blocks) * 512;
    return ++l.names == 1;
}

std::atomic_int &spareThreads()
{
    static std::atomic_int spare{std::max(0, QThread::idealThreadCount() - 1)};
    return spare;
}

Facts measure(const QString &path)
{
    Facts facts;
    const QByteArray encoded = QFile::encodeName(path);
    struct stat st{};
    if (path.isEmpty() || ::lstat(encoded.constData(), &st) != 0) {
        facts.newest.complete = false; // nothing there: no date that proves an age
        return facts;
    }
    const uid_t me = ::getuid();
    facts.isProtected = st.st_uid != me || isImmutable(encoded.constData());
    // A mount of its own (or an item on another file system than its folder)
    // is left whole by every removal: none of it is freeable, and its date
    // proves no age.
    if (!VolumeBounds::mayEnter(VolumeBounds::judgeTopPath(path))) {
        facts.newest.newest = modificationOfCleanupScannerFacts(st);
        facts.newest.complete = false;
        return facts;
    }
    if (!S_ISDIR(st.st_mode)) {
        facts.size = S_ISLNK(st.st_mode) ? 0 : qint64(st.st_blocks) * 512;
        facts.freeable = st.st_nlink > 1 ? 0 : facts.size;
        facts.newest.newest = modificationOfCleanupScannerFacts(st);
        return facts;
    }

    // Hard-linked files count once per item; only they go into the table,
    // with the names of theirs found inside: one with a name outside frees
    // nothing.
    QHash<QPair<quint64, quint64>, Linked> seen;
    struct timespec newest = st.st_mtim;
    int count = 0;
    bool protectedBelow = false;
    qint64 size = 0;
    // Past the entries that decide date and protection only the size is
    // wanted: the folders still to come are summed on several threads.
    QList<QByteArray> rest;
    // A volume or a bind mount inside is not the item's: a removal leaves it
    // alone, so what it shows is no part of the size.
    const dev_t device = st.st_dev;
    const auto outside = [device](const TreeWalk::Entry &e) {
        return !VolumeBounds::mayEnter(VolumeBounds::judge(e.st, e.attributes, device));
    };
    const TreeWalk::Result walk = TreeWalk::walk(path, [&](const TreeWalk::Entry &e) {
        if (outside(e))
            return TreeWalk::Step::skip;
        if (++count <= kEntryBound) {
            if (isLater(e.st.st_mtim, newest))
                newest = e.st.st_mtim;
            if (!protectedBelow && (e.st.st_uid != me || e.isImmutable()))
                protectedBelow = true;
        } else if (e.isDirectory()) {
            size += qint64(e.st.st_blocks) * 512;
            rest << e.folder + '/' + e.name;
            return TreeWalk::Step::skip;
        }
        if (e.st.st_nlink > 1 && !e.isDirectory() && !countLink(seen, e.st))
            return TreeWalk::Step::enter;
        size += qint64(e.st.st_blocks) * 512;
        return TreeWalk::Step::enter;
    });
    if (!rest.isEmpty()) {
        const WalkThreads threads(QThread::idealThreadCount());
        std::atomic<qint64> restSize{0};
        QMutex seenMutex;
        TreeWalk::walkParallel(rest, [&](const TreeWalk::Entry &e) {
            if (outside(e))
                return TreeWalk::Step::skip;
            if (e.st.st_nlink > 1 && !e.isDirectory()) {
                QMutexLocker lock(&seenMutex);
                if (!countLink(seen, e.st))
                    return TreeWalk::Step::enter;
            }
            restSize.fetch_add(qint64(e.st.st_blocks) * 512, std::memory_order_relaxed);
            return TreeWalk::Step::enter;
        }, threads.count());
        size += restSize;
    }
    facts.size = size;
    qint64 keptElsewhere = 0;
    for (const Linked &l : std::as_const(seen)) {
        if (l.names < l.links)
            keptElsewhere += l.bytes;
    }
    facts.freeable = size - keptElsewhere;
    facts.isProtected = facts.isProtected || protectedBelow;
    struct stat dated = st;
    dated.st_mtim = newest;
    facts.newest.newest = modificationOfCleanupScannerFacts(dated);
    // More below than was looked at, or a folder that could not be read: the
    // date proves no age.
    facts.newest.complete = count <= kEntryBound && walk.rootOpened && walk.unreadable == 0;
    return facts;
}

thread_local FactCache *t_cache = nullptr;

} // namespace

WalkThreads::WalkThreads(int wanted)
    : m_extra(0)
{
    std::atomic_int &spare = spareThreads();
    int have = spare.load();
    while (have > 0 && wanted > 1) {
        const int take = std::min(wanted - 1, have);
        if (spare.compare_exchange_weak(have, have - take)) {
            m_extra = take;
            break;
        }
    }
}

WalkThreads::~WalkThreads() { spareThreads() += m_extra; }

ScanFacts::ScanFacts()
    : m_cache(t_cache ? nullptr : new FactCache)
{
    if (m_cache)
        t_cache = m_cache;
}

ScanFacts::~ScanFacts()
{
    if (m_cache) {
        t_cache = nullptr;
        delete m_cache;
    }
}

Facts facts(const QString &path)
{
    FactCache *cache = t_cache;
    if (cache) {
        if (std::optional<Facts> known = cache->find(path))
            return *known;
    }
    const Facts measured = measure(path);
    if (cache)
        cache->insert(path, measured);
    return measured;
}

void forEachAtOnce(qsizetype count, const std::function<void(qsizetype)> &fn, qsizetype batch)
{
    if (count <= 0)
        return;
    const qsizetype kBatch = std::max<qsizetype>(1, batch);
    const WalkThreads budget(int(std::min<qsizetype>((count + kBatch - 1) / kBatch, QThread::idealThreadCount())));
    FactCache *cache = t_cache;
    std::atomic<qsizetype> next{0};
    auto work = [&] {
        for (qsizetype from = next.fetch_add(kBatch); from < count; from = next.fetch_add(kBatch)) {
            for (qsizetype i = from; i < std::min(count, from + kBatch); ++i)
                fn(i);
        }
    };
    std::vector<std::thread> threads;
    for (int i = 1; i < budget.count(); ++i) {
        threads.emplace_back([&work, cache] {
            t_cache = cache;
            work();
            t_cache = nullptr;
        });
    }
    work();
    for (std::thread &t : threads)
        t.join();
}

void prefetch(const QStringList &paths)
{
    FactCache *cache = t_cache;
    if (!cache || paths.isEmpty())
        return;
    forEachAtOnce(paths.size(), [&](qsizetype i) {
        const QString &p = paths.at(i);
        if (!cache->find(p))
            cache->insert(p, measure(p));
    });
}

void together(const QList<std::function<void()>> &jobs)
{
    // Threads of the walk budget, not one per job: a Downloads folder with a
    // hundred installers must not start a hundred threads.
    forEachAtOnce(jobs.size(), [&jobs](qsizetype i) { jobs.at(i)(); });
}

void togetherWaiting(const QList<std::function<void()>> &jobs)
{
    constexpr qsizetype kWaitingThreads = 8;
    std::atomic<qsizetype> next{0};
    auto work = [&] {
        for (qsizetype i = next++; i < jobs.size(); i = next++)
            jobs.at(i)();
    };
    std::vector<std::thread> threads;
    for (qsizetype i = 1; i < std::min(kWaitingThreads, jobs.size()); ++i)
        threads.emplace_back(work);
    work();
    for (std::thread &t : threads)
        t.join();
}

void rememberFile(const QString &path, const struct stat &st, bool immutable)
{
    FactCache *cache = t_cache;
    if (!cache || S_ISDIR(st.st_mode))
        return;
    Facts f;
    f.size = S_ISLNK(st.st_mode) ? 0 : qint64(st.st_blocks) * 512;
    f.freeable = st.st_nlink > 1 ? 0 : f.size;
    f.newest.newest = modificationOfCleanupScannerFacts(st);
    f.isProtected = st.st_uid != ::getuid() || immutable;
    cache->insert(path, f);
}

NewestChange newestChange(const QString &folder) { return facts(folder).newest; }

bool isProtected(const QString &path) { return facts(path).isProtected; }

} // namespace CleanupScanner
