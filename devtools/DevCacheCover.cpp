#include "DevCacheCover.h"

#include "FdWalk.h"
#include "Paths.h"
#include "TreeWalk.h"
#include "VolumeBounds.h"

#include <QFile>
#include <QHash>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DevCacheCover {

namespace {

qint64 nanos(const struct timespec &t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; }

Item itemOf(const QByteArray &path, const struct stat &st, int target)
{
    Item i;
    i.path = path;
    i.seen = ItemIdentity::of(st);
    i.mtimeNs = nanos(st.st_mtim);
    i.target = target;
    return i;
}

// Still the item the question covered. A folder changes its times with every
// name added or removed, so only its identity counts; what it holds is judged
// item by item, and a folder that still holds anything is not removed.
bool unchanged(const struct stat &st, const Item &item)
{
    const ItemIdentity now = ItemIdentity::of(st);
    if (item.seen.type == S_IFDIR)
        return item.seen.matches(now, ItemIdentity::sameItem);
    return item.seen.matches(now, ItemIdentity::unchanged) && nanos(st.st_mtim) == item.mtimeNs;
}

std::pair<QByteArray, QByteArray> split(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return {slash <= 0 ? QByteArray("/") : path.left(slash), path.mid(slash + 1)};
}

using Key = QPair<quint64, quint64>;

// What is left below a target that was not covered, or was covered and has
// changed since: it stays, and the result says so. A volume mounted inside
// is neither entered nor counted among those: it is named on its own.
void leftIn(const QByteArray &root, const QSet<Key> &goneOrCovered, bool rootCovered, Result *result)
{
    struct stat st{};
    if (::lstat(root.constData(), &st) != 0)
        return;
    if (!S_ISDIR(st.st_mode)) {
        ++result->kept;
        return;
    }
    if (!rootCovered)
        ++result->kept;
    const dev_t device = st.st_dev;
    TreeWalk::Options options;
    options.sameDevice = true;
    TreeWalk::walk(QFile::decodeName(root), [&](const TreeWalk::Entry &e) {
        if (!VolumeBounds::mayEnter(VolumeBounds::judge(e.st, e.attributes, device))) {
            ++result->otherVolumes;
            return TreeWalk::Step::skip;
        }
        if (!e.isDirectory() || !goneOrCovered.contains(Key{quint64(e.st.st_dev), quint64(e.st.st_ino)}))
            ++result->kept;
        return TreeWalk::Step::enter;
    }, options);
}

} // namespace

QList<Finding> take(const QList<CleanupItem> &findings)
{
    QList<Finding> out;
    for (const CleanupItem &finding : findings) {
        Finding f;
        f.id = finding.id();
        f.title = finding.title;
        f.bundleID = finding.requiresClosed.value(0);
        f.safe = finding.status.kind == CleanupItem::Status::Kind::safe;
        f.targets = finding.paths();
        QSet<Key> counted;
        for (int t = 0; t < f.targets.size(); ++t) {
            const QByteArray root = QFile::encodeName(f.targets.at(t));
            struct stat st{};
            // A target that is a mount of its own is no part of the cache:
            // not covered, not measured (the removal says why it stays).
            if (::lstat(root.constData(), &st) != 0
                || !VolumeBounds::mayEnter(VolumeBounds::judgeTopPath(f.targets.at(t))))
                continue;
            Item top = itemOf(root, st, t);
            // A folder's own entry is not counted, as the scan measures sizes.
            if (!S_ISDIR(st.st_mode)) {
                top.bytes = qint64(st.st_blocks) * 512;
                f.bytes += top.bytes;
                f.items << top;
                continue;
            }
            f.items << top;
            const dev_t device = st.st_dev;
            TreeWalk::Options options;
            options.sameDevice = true;
            TreeWalk::walk(QFile::decodeName(root), [&](const TreeWalk::Entry &e) {
                // Another volume mounted inside (a bind mount of the same one
                // too) is not the cache's: not covered, not entered.
                if (!VolumeBounds::mayEnter(VolumeBounds::judge(e.st, e.attributes, device)))
                    return TreeWalk::Step::skip;
                Item i = itemOf(e.folder + '/' + e.name, e.st, t);
                const Key key{quint64(e.st.st_dev), quint64(e.st.st_ino)};
                if (e.isDirectory() || e.st.st_nlink < 2 || !counted.contains(key)) {
                    counted.insert(key);
                    i.bytes = qint64(e.st.st_blocks) * 512;
                }
                f.bytes += i.bytes;
                f.items << i;
                return TreeWalk::Step::enter;
            }, options);
        }
        out << f;
    }
    return out;
}

Result remove(const QList<Finding> &covered, const QSet<QString> &safeNow, const Progress &progress)
{
    Result result;
    QList<const Finding *> taken;
    for (const Finding &f : covered) {
        bool safe = false;
        for (const QString &t : f.targets) {
            safe = safe || safeNow.contains(t);
            // A mount of its own now, whether before the question or since:
            // whole, and said so even where the check before the removal
            // already held it back.
            struct stat seen{};
            const VolumeBounds::Verdict top = VolumeBounds::judgeTopPath(t, &seen);
            if (!VolumeBounds::mayEnter(top)) {
                const QString why = VolumeBounds::keptText(top, Paths::macPath(t), seen.st_mode);
                if (!result.keptWhole.contains(why))
                    result.keptWhole << why;
            }
        }
        if (safe)
            taken << &f;
    }
    const int all = int(taken.size());
    int done = 0;
    if (progress)
        progress(0, all);
    for (const Finding *f : std::as_const(taken)) {
        bool went = false;
        for (int t = 0; t < f->targets.size(); ++t) {
            if (!safeNow.contains(f->targets.at(t)))
                continue;
            // Judged again right before the removal: a mount made meanwhile stays whole.
            struct stat seen{};
            const VolumeBounds::Verdict top = VolumeBounds::judgeTopPath(f->targets.at(t), &seen);
            if (!VolumeBounds::mayEnter(top)) {
                const QString why = VolumeBounds::keptText(top, Paths::macPath(f->targets.at(t)), seen.st_mode);
                if (!result.keptWhole.contains(why))
                    result.keptWhole << why;
                continue;
            }
            QHash<QByteArray, const Item *> byPath;
            QSet<Key> goneOrCovered;
            QList<const Item *> mine;
            for (const Item &i : f->items) {
                if (i.target != t)
                    continue;
                mine << &i;
                byPath.insert(i.path, &i);
                goneOrCovered.insert(Key{i.seen.device, i.seen.inode});
            }
            if (mine.isEmpty())
                continue;
            // Walk order puts a folder before what it holds: backwards, each
            // folder comes after its content.
            QByteArray openPath;
            FdWalk::Fd dir;
            for (qsizetype k = mine.size() - 1; k >= 0; --k) {
                const Item &item = *mine.at(k);
                const auto [parent, name] = split(item.path);
                if (parent != openPath) {
                    openPath = parent;
                    FdWalk::Error error;
                    // From "/" without following a link at any step.
                    dir = FdWalk::openDirectory(QFile::decodeName(parent), false, &error);
                    struct stat pst{};
                    const Item *above = byPath.value(parent);
                    if (dir.valid() && above
                        && (::fstat(dir.get(), &pst) != 0 || !ItemIdentity::of(pst).isSameFile(above->seen)))
                        dir = FdWalk::Fd();
                }
                if (!dir.valid())
                    continue;
                struct stat st{};
                if (::fstatat(dir.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !unchanged(st, item))
                    continue;
                const bool isRoot = k == 0;
                if (item.seen.type == S_IFDIR) {
                    // Fails while it still holds what stays.
                    if (::unlinkat(dir.get(), name.constData(), AT_REMOVEDIR) != 0)
                        continue;
                    if (!isRoot)
                        result.freed += qint64(st.st_blocks) * 512;
                } else {
                    if (::unlinkat(dir.get(), name.constData(), 0) != 0)
                        continue;
                    // The data stays while another name holds it.
                    if (st.st_nlink == 1)
                        result.freed += qint64(st.st_blocks) * 512;
                }
                went = true;
            }
            leftIn(mine.first()->path, goneOrCovered, mine.first()->seen.type == S_IFDIR, &result);
        }
        if (went)
            ++result.count;
        ++done;
        if (progress)
            progress(done, all);
    }
    return result;
}

} // namespace DevCacheCover
