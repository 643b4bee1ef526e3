#include "NestedFindings.h"

#include "CleanupGuard.h"
#include "CleanupScanner.h"
#include "scanners/ScanSupport.h"

#include <QDir>
#include <QMap>

#include <algorithm>
#include <sys/stat.h>

namespace NestedFindings {

namespace {

struct Claim
{
    QString path;
    CleanupCategory category;
    qsizetype index = 0; // in its category's list
};

struct Key
{
    CleanupCategory category;
    qsizetype index;
    bool operator==(const Key &) const = default;
};

size_t qHash(const Key &k, size_t seed = 0) { return qHashMulti(seed, int(k.category), k.index); }

QString cleaned(const QString &path)
{
    QString p = QDir::cleanPath(path);
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

bool isBelow(const QString &path, const QString &folder)
{
    return path.size() > folder.size() + 1 && path.startsWith(folder) && path.at(folder.size()) == QLatin1Char('/');
}

bool isRealFolder(const QString &path)
{
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What `folder` holds besides the inner paths: its entries, and the entries
// of those that hold an inner path in turn. Empty when it cannot be split
// (not a real folder, not readable): then nothing of it is offered.
QStringList pieces(const QString &folder, const QStringList &inner, CleanupCategory category)
{
    if (!isRealFolder(folder))
        return {};
    bool readable = false;
    const QList<ScanSupport::Entry> entries = ScanSupport::list(folder, &readable);
    if (!readable)
        return {};
    QStringList out;
    for (const ScanSupport::Entry &e : entries) {
        const QString child = cleaned(e.path);
        if (inner.contains(child))
            continue;
        QStringList below;
        for (const QString &p : inner)
            if (isBelow(p, child))
                below << p;
        if (below.isEmpty()) {
            // The outer finding's own rules still hold for the pieces.
            if (!CleanupGuard::violation(child, category))
                out << child;
            continue;
        }
        out += pieces(child, below, category);
    }
    return out;
}

} // namespace

QSet<CleanupCategory> resolve(Found &found)
{
    QList<Claim> claims;
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        for (qsizetype i = 0; i < it->size(); ++i) {
            for (const QString &p : it->at(i).paths())
                claims.append({cleaned(p), it.key(), i});
        }
    }
    std::sort(claims.begin(), claims.end(), [](const Claim &a, const Claim &b) {
        if (a.path != b.path)
            return a.path < b.path;
        if (a.category != b.category)
            return int(a.category) < int(b.category);
        return a.index < b.index;
    });

    auto item = [&found](const Claim &c) -> const CleanupItem & { return found[c.category].at(c.index); };
    auto splittable = [&](const Claim &c) {
        const CleanupItem &i = item(c);
        return i.status.isSelectable() && i.isFileFinding();
    };
    // Within one category the scanner's own list holds (it may name one
    // finding twice, once held back); only categories are told apart here.
    auto same = [](const Claim &a, const Claim &b) { return a.category == b.category; };

    // Per finding: paths it leaves out whole, and folders it keeps only around inner paths.
    QHash<Key, QSet<QString>> dropped;
    QHash<Key, QMap<QString, QStringList>> split;
    for (qsizetype k = 0; k < claims.size(); ++k) {
        const Claim &outer = claims.at(k);
        const Key outerKey{outer.category, outer.index};
        // The same path in two findings: one keeps it.
        for (qsizetype j = k + 1; j < claims.size() && claims.at(j).path == outer.path; ++j) {
            const Claim &other = claims.at(j);
            if (same(outer, other))
                continue;
            const bool otherHeld = !item(other).status.isSelectable();
            const bool outerHeld = !item(outer).status.isSelectable();
            // Sorted by category and index: `outer` is the earlier one.
            const Claim &loser = otherHeld && !outerHeld ? outer : other;
            dropped[Key{loser.category, loser.index}].insert(loser.path);
        }
        // Paths of other findings below this one. Sorted, they follow it.
        const QString prefix = outer.path == QLatin1String("/") ? outer.path : outer.path + QLatin1Char('/');
        auto it = std::lower_bound(claims.cbegin(), claims.cend(), prefix,
                                   [](const Claim &c, const QString &p) { return c.path < p; });
        for (; it != claims.cend() && it->path.startsWith(prefix); ++it) {
            const Claim &inner = *it;
            if (same(outer, inner))
                continue;
            if (splittable(outer))
                split[outerKey][outer.path].append(inner.path);
            else if (item(outer).status.isSelectable())
                // Removed by a tool as a whole: what lies inside leaves it.
                dropped[Key{inner.category, inner.index}].insert(inner.path);
        }
    }

    QSet<CleanupCategory> changed;
    QHash<CleanupCategory, QSet<qsizetype>> gone;
    QSet<Key> touched;
    for (auto it = dropped.cbegin(); it != dropped.cend(); ++it)
        touched.insert(it.key());
    for (auto it = split.cbegin(); it != split.cend(); ++it)
        touched.insert(it.key());
    for (const Key &key : std::as_const(touched)) {
        CleanupItem &finding = found[key.category][key.index];
        const QSet<QString> leaveOut = dropped.value(key);
        const QMap<QString, QStringList> around = split.value(key);
        QStringList targets;
        for (const QString &path : finding.paths()) {
            const QString p = cleaned(path);
            if (leaveOut.contains(p))
                continue;
            if (around.contains(p)) {
                QStringList inner = around.value(p);
                inner.removeDuplicates();
                targets += pieces(p, inner, finding.category);
                continue;
            }
            targets << path;
        }
        targets.removeDuplicates();
        changed.insert(key.category);
        if (targets.isEmpty()) {
            gone[key.category].insert(key.index);
            continue;
        }
        finding.targets = targets;
        qint64 size = 0;
        for (const QString &t : std::as_const(targets))
            size = ScanSupport::saturatingAdd(size, CleanupScanner::facts(t).size);
        finding.size = size;
    }
    for (auto it = gone.cbegin(); it != gone.cend(); ++it) {
        QList<CleanupItem> &list = found[it.key()];
        QList<CleanupItem> kept;
        for (qsizetype i = 0; i < list.size(); ++i)
            if (!it->contains(i))
                kept << list.at(i);
        list = kept;
    }
    // Largest first, as the scan orders them; the Trash's notes stay in front.
    for (CleanupCategory c : std::as_const(changed)) {
        QList<CleanupItem> &list = found[c];
        const auto isNote = [](const CleanupItem &i) {
            return i.category == CleanupCategory::trash && !i.status.isSelectable() && i.targets.isEmpty();
        };
        std::stable_sort(list.begin(), list.end(), [&isNote](const CleanupItem &a, const CleanupItem &b) {
            if (isNote(a) != isNote(b))
                return isNote(a);
            return !isNote(a) && a.size > b.size;
        });
    }
    return changed;
}

} // namespace NestedFindings
