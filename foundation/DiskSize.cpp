#include "DiskSize.h"

#include "TreeWalk.h"
#include "VolumeBounds.h"

#include <QFile>
#include <QSet>

#include <sys/stat.h>

namespace DiskSize {

qint64 of(const QString &path, const std::atomic_bool *cancel)
{
    struct stat st{};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0 || S_ISLNK(st.st_mode))
        return 0;
    // What a removal leaves is not the item's: a target that is a mount of
    // its own (a volume, or something bound there) frees nothing.
    if (!VolumeBounds::mayEnter(VolumeBounds::judgeTopPath(path)))
        return 0;
    if (!S_ISDIR(st.st_mode))
        return qint64(st.st_blocks) * 512;

    // Only items with more than one name go into the set: the common case
    // stays a plain sum without memory per entry.
    QSet<QPair<quint64, quint64>> seen;
    qint64 sum = 0;
    TreeWalk::Options options;
    options.cancel = cancel;
    options.sameDevice = true;
    const TreeWalk::Result result = TreeWalk::walk(path, [&](const TreeWalk::Entry &e) {
        // A volume or a bind mount inside is not the item's: a removal leaves it.
        if (e.otherVolume)
            return TreeWalk::Step::skip;
        if (e.st.st_nlink > 1 && !e.isDirectory()) {
            const QPair<quint64, quint64> key{quint64(e.st.st_dev), quint64(e.st.st_ino)};
            if (seen.contains(key))
                return TreeWalk::Step::enter;
            seen.insert(key);
        }
        sum += qint64(e.st.st_blocks) * 512;
        return TreeWalk::Step::enter;
    }, options);
    return result.cancelled ? 0 : sum;
}

} // namespace DiskSize
