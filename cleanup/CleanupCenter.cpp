/*
 * Holds the cleanup findings per category and the selection among them, and derives from both the
 * lists, sums and property values that screens read. New findings enter through setFound() or
 * setFoundEntry(), which rebuild an index beside each list; single changes of a finding's
 * selection go through mark(), which moves the category's sums along. The selection lives twice,
 * in the indexed facts and in m_selected, and after a whole-category change the set lags behind
 * until settled() or settle() catches it up. Blocking work is packed into futures on the worker
 * pool, with copies of its input.
 */
#include "CleanupCenter.h"
#include "NestedFindings.h"

#include "CleanupCenterAsync.h"
#include "CleanupPrefs.h"
#include "Defaults.h"
#include "FullDiskAccess.h"
#include "scanners/ScanSupport.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <limits>

#if defined(__GLIBC__)
// glibc gives each thread that allocates an arena of its own (up to eight a
// core) and keeps in it what it once held: on a large machine the scan's
// many threads, which mostly wait on the disk, kept far more than the scan
// uses. A few shared arenas do. Set while the program loads, before any
// thread: glibc fixes the limit when it makes its second arena.
[[maybe_unused]] static const bool fewArenas = mallopt(M_ARENA_MAX, 4) == 1;
#endif

CleanupCenter::Services CleanupCenter::Services::standard()
{
    Services s;
    s.context = [](bool known, bool allowProtected) { return CleanupScanner::context(known, allowProtected); };
    s.refreshed = [](const CleanupScanner::Context &c) { return CleanupScanner::refreshed(c); };
    s.scan = [](CleanupCategory category, const CleanupScanner::Context &c) { return CleanupScanner::scan(category, c); };
    s.run = [](const QList<CleanupItem> &items, bool emptiesOwnTrash, const CleanupRunner::Progress &progress) {
        return CleanupRunner::run(items, emptiesOwnTrash, progress);
    };
    s.fullDiskAccess = [] { return FullDiskAccess::isGranted(); };
    return s;
}

CleanupCenter &CleanupCenter::shared()
{
    // Created once, by whichever thread asks first, as a function-local static is initialised
    // under a lock. The object is never deleted, so its destructor does not run at exit.
    static CleanupCenter *center = [] {
        auto *c = new CleanupCenter(Services::standard(), Clock::system());
        // The first caller may be a worker thread; moving the model makes its queued calls arrive
        // on the application's thread. Without an application object it stays with the thread that
        // created it.
        if (QCoreApplication *app = QCoreApplication::instance())
            c->moveToThread(app->thread());
        return c;
    }();
    return *center;
}

CleanupCenter::CleanupCenter(Services services, const Clock &clock, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_clock(clock)
{
    // Scans, the context and the removal run block on files, tools and the
    // helper; several may wait at once (a refresh beside an activation).
    m_pool.setObjectName(QStringLiteral("Quorvel cleanup"));
    // At least four threads even on a machine with fewer cores, since the steps mostly wait: 2
    // cores give 4 threads, 16 cores give 16.
    m_pool.setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
    m_showsBlocked = CleanupPrefs::showsBlocked();
    m_enabledCategories = CleanupPrefs::enabledCategories();
    // The stored signature is the baseline for later settings changes, so it is read together with
    // the settings it stands for, before the connection below can report a change.
    m_scannedWith = CleanupPrefs::signature();

    // Queued, as the settings writes of activate() and deactivate() must be
    // mirrored before the notification is looked at.
    Defaults &defaults = Defaults::shared();
    connect(&defaults, &Defaults::changed, this, [this] { settingsChanged(false); }, Qt::QueuedConnection);
}

// Blocks without a time limit until the queued and running worker steps have returned, a removal
// run included.
CleanupCenter::~CleanupCenter()
{
    // Workers only hold values; their results are no longer wanted.
    m_pool.waitForDone();
}

void CleanupCenter::setWindowWatch(WindowWatch *watch)
{
    m_windowWatch = watch;
    if (!watch)
        return;
    // The watch keeps the callback and may call it after the model is gone, so the callback holds
    // a guarded pointer instead of `this`.
    QPointer<CleanupCenter> self(this);
    watch->watchClosing([self](const QString &title) {
        if (!self)
            return;
        // Queued, so that settingsChanged() runs after the closing call has returned and not in
        // the middle of it; the pointer is tested again because the model may have gone in
        // between.
        QMetaObject::invokeMethod(
            self.data(),
            [self, title] {
                // The window is recognised by its title alone: it must carry the same translated
                // text that tr() gives here and in settingsWindowOpen(), or its closing goes
                // unnoticed.
                if (self && !title.isEmpty() && title == tr("Einstellungen"))
                    self->settingsChanged(true);
            },
            Qt::QueuedConnection);
    });
}

bool CleanupCenter::settingsWindowOpen() const
{
    if (!m_windowWatch)
        return false;
    return m_windowWatch->visibleWindowTitles().contains(tr("Einstellungen"));
}

// ---- worker steps ----

QFuture<CleanupScanner::Context> CleanupCenter::contextOff(Priority priority, bool includeKnown, bool allowProtected)
{
    // The worker gets its own copy of the services and does not reach into the model's members
    // from another thread. The other worker steps that call services do the same.
    const Services s = m_services;
    return detached(priority, [s, includeKnown, allowProtected] { return s.context(includeKnown, allowProtected); });
}

// Builds on the last context when there is one. Without one it makes a full context, with the
// known bundle identifiers and protected places included, so callers need not tell the two cases
// apart.
QFuture<CleanupScanner::Context> CleanupCenter::refreshedOff(const std::optional<CleanupScanner::Context> &last)
{
    const Services s = m_services;
    return detached(Priority::userInitiated, [s, last] { return last ? s.refreshed(*last) : s.context(true, true); });
}

QFuture<QList<CleanupItem>> CleanupCenter::scanOff(Priority priority, CleanupCategory category,
                                                   const CleanupScanner::Context &context, bool safeOnly)
{
    const Services s = m_services;
    return detached(priority, [s, category, context, safeOnly] {
        QList<CleanupItem> list = s.scan(category, context);
        if (safeOnly) {
            // Filtered on the worker, so the caller receives nothing but findings whose status is
            // safe; blocked and other kinds are gone before the future finishes.
            list.removeIf([](const CleanupItem &item) { return item.status.kind != CleanupItem::Status::Kind::safe; });
        }
        return list;
    });
}

// The list and the progress callback are copied into the work, so a change of the findings or the
// selection during the run does not alter what the run takes.
QFuture<CleanupRunner::Report> CleanupCenter::runOff(const QList<CleanupItem> &items, bool emptiesOwnTrash,
                                                     const CleanupRunner::Progress &progress)
{
    const Services s = m_services;
    return detached(Priority::userInitiated,
                    [s, items, emptiesOwnTrash, progress] { return s.run(items, emptiesOwnTrash, progress); });
}

// Sums the proposed findings without storing any of them. The context is made without known bundle
// identifiers and the lists are not passed through NestedFindings::resolve, so the figure can
// differ from what a full scan proposes.
QFuture<qint64> CleanupCenter::estimateOff(const QList<CleanupCategory> &categories, bool allowProtected)
{
    const Services s = m_services;
    return detached(Priority::utility, [s, categories, allowProtected] {
        const CleanupScanner::Context context = s.context(false, allowProtected);
        qint64 total = 0;
        for (CleanupCategory category : categories) {
            for (const CleanupItem &item : s.scan(category, context)) {
                // The saturating addition keeps a sum of huge sizes at the largest value instead
                // of letting it overflow, which would be undefined for a signed type.
                if (CleanupCenterAsync::isProposed(item))
                    total = ScanSupport::saturatingAdd(total, item.size);
            }
        }
        return total;
    });
}

QFuture<CleanupCenter::Found> CleanupCenter::refreshOff(const QList<CleanupCategory> &categories, bool allowProtected)
{
    const Services s = m_services;
    return detached(Priority::utility, [s, categories, allowProtected] {
        const CleanupScanner::Context context = s.context(true, allowProtected);
        Found result;
        // One context serves all the scans. Each category asked for gets an entry, an empty one
        // when nothing was found, so the caller can tell "scanned, nothing there" from "not
        // scanned".
        for (CleanupCategory category : categories)
            result.insert(category, s.scan(category, context));
        // Resolving compares findings across categories, so it has to wait until the last list is
        // in.
        NestedFindings::resolve(result);
        return result;
    });
}

QFuture<CleanupCenter::Found> CleanupCenter::nestedOff(const Found &found)
{
    return detached(Priority::userInitiated, [found] {
        // The captured hash is constant inside the lambda, so the work needs a copy it can change.
        // The copy shares its data with the model until resolve() writes, and that happens on the
        // worker.
        Found resolved = found;
        NestedFindings::resolve(resolved);
        return resolved;
    });
}

void CleanupCenter::applyNested(const Found &before, const Found &after)
{
    // A copy, as the removals below are collected and handed to setSelected() in one go, which
    // gives one notification for all categories.
    QSet<QString> selected = settled();
    bool dropped = false;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const auto now = m_found.constFind(it.key());
        // Skips a category that is gone, one whose list was replaced while the worker ran, and one
        // the resolving left as it was. Only a list equal to the snapshot may take the result, or
        // newer findings would be overwritten by older ones.
        if (now == m_found.cend() || *now != before.value(it.key()) || *now == *it)
            continue;
        QSet<QString> kept;
        for (const CleanupItem &item : *it)
            kept.insert(item.id());
        // Example: the list held A and B, both selected, and the result holds A. B is not in
        // `kept`, so it leaves the selection; A stays selected.
        for (const CleanupItem &item : *now) {
            if (!kept.contains(item.id()) && selected.remove(item.id()))
                dropped = true;
        }
        setFoundEntry(it.key(), *it);
    }
    if (dropped)
        setSelected(selected);
}

// ---- stored fields ----

void CleanupCenter::setFound(const Found &found)
{
    if (m_found == found)
        return;
    // Whole-category changes may so far exist only in the facts. They must reach m_selected before
    // the index is cleared, or a select-all would be lost with it.
    settled();
    m_found = found;
    // The loop below visits only categories of the new findings, so the index and sums of
    // categories that dropped out are cleared here.
    m_index.clear();
    m_sums = {};
    for (auto it = m_found.cbegin(); it != m_found.cend(); ++it)
        indexEntry(it.key());
    emit itemsChanged();
}

void CleanupCenter::setFoundEntry(CleanupCategory category, const QList<CleanupItem> &list)
{
    auto it = m_found.constFind(category);
    // An empty list for a category without an entry still counts as a change, as the entry itself
    // is new.
    if (it != m_found.constEnd() && *it == list)
        return;
    // m_found already has the new list when indexEntry() starts, but m_index still describes the
    // old one; that is what lets indexEntry() settle the old facts first.
    m_found.insert(category, list);
    indexEntry(category);
    emit itemsChanged();
}

void CleanupCenter::pruneHeldBack()
{
    for (auto it = m_heldBack.begin(); it != m_heldBack.end();) {
        // An identifier starts with its category's raw value, up to the first '|'. One whose
        // prefix names no category can match no finding and is dropped as well.
        const auto category = CleanupCategories::fromRawValue(it->section(QLatin1Char('|'), 0, 0));
        if (!category || positionOf(*category, *it) < 0)
            it = m_heldBack.erase(it);
        else
            ++it;
    }
}

// ---- the selection's index ----

void CleanupCenter::indexEntry(CleanupCategory category)
{
    // Has to come first: it writes the old facts into m_selected, from which the new facts are
    // then filled. Identifiers in the set that no finding carries stay there, and a later list
    // that holds them again shows them as selected.
    settle(category);
    m_sums[size_t(category)] = {};
    const auto found = m_found.constFind(category);
    if (found == m_found.constEnd()) {
        m_index.remove(category);
        return;
    }
    Index &index = m_index[category];
    index.ids.clear();
    index.ids.reserve(found->size());
    // Fresh facts start as not chosen. Together with the zeroed sums this lets mark() below count
    // each selected finding exactly once.
    index.facts.assign(size_t(found->size()), Fact{});
    QSet<QString> seen;
    seen.reserve(found->size());
    index.hasTwins = false;
    for (qsizetype i = 0; i < found->size(); ++i) {
        const CleanupItem &item = found->at(i);
        Fact &fact = index.facts[size_t(i)];
        // A negative size counts as 0 here, so it can neither lower the category's sum nor come
        // back out wrong when the finding is deselected.
        fact.size = std::max<qint64>(0, item.size);
        fact.selectable = item.status.isSelectable();
        fact.blocked = item.status.kind == CleanupItem::Status::Kind::blocked;
        index.ids.append(item.id());
        const QString &id = index.ids.constLast();
        // A set that does not grow has met the identifier before. For a, b, a its size goes 1, 2,
        // 2, so the third finding sets hasTwins.
        const qsizetype known = seen.size();
        seen.insert(id);
        index.hasTwins = index.hasTwins || seen.size() == known;
        if (m_selected.contains(id))
            mark(category, fact, true);
    }
}

// Returns the live set, not a copy. A later setAll() can leave its content behind the facts again,
// so call this anew for each read instead of keeping the reference.
const QSet<QString> &CleanupCenter::settled() const
{
    for (size_t c = 0; c < m_unsettled.size(); ++c) {
        if (m_unsettled[c])
            settle(CleanupCategory(c));
    }
    return m_selected;
}

void CleanupCenter::settle(CleanupCategory category) const
{
    if (!m_unsettled[size_t(category)])
        return;
    m_unsettled[size_t(category)] = false;
    const auto found = m_index.constFind(category);
    if (found == m_index.cend())
        return;
    const Index &index = *found;
    // Unsettled categories list no identifier twice: one chosen fact, one identifier.
    m_selected.reserve(m_selected.size() + m_sums[size_t(category)].all.count);
    // Removing matters as much as inserting: a category cleared at once still has its old
    // identifiers in the set. Identifiers not in this index are left as they are.
    for (qsizetype i = 0; i < index.ids.size(); ++i) {
        if (index.facts[size_t(i)].chosen)
            m_selected.insert(index.ids.at(i));
        else
            m_selected.remove(index.ids.at(i));
    }
}

// A linear search, so toggle() and set() look the place up once and pass it on to selectedAt() and
// setFinding().
qsizetype CleanupCenter::positionOf(CleanupCategory category, const QString &id) const
{
    const auto found = m_index.constFind(category);
    if (found == m_index.cend())
        return -1;
    return found->ids.indexOf(id);
}

bool CleanupCenter::selectedAt(CleanupCategory category, const QString &id, qsizetype at) const
{
    // The facts answer only for an indexed finding. An identifier the category does not list (-1)
    // is in no fact, so m_selected is right for it even while the category is unsettled.
    if (m_unsettled[size_t(category)] && at >= 0)
        return m_index.constFind(category)->facts[size_t(at)].chosen;
    return m_selected.contains(id);
}

bool CleanupCenter::isSelected(CleanupCategory category, const QString &id) const
{
    // Only an unsettled category needs the finding's place.
    return selectedAt(category, id, m_unsettled[size_t(category)] ? positionOf(category, id) : -1);
}

void CleanupCenter::recountSelection()
{
    for (auto it = m_index.begin(); it != m_index.end(); ++it) {
        Index &index = it.value();
        // The sums start again from zero, so `chosen` is reset directly below and not through
        // mark(), which would subtract from sums that are already empty. m_selected must be up to
        // date for all categories here.
        m_sums[size_t(it.key())] = {};
        for (qsizetype i = 0; i < index.ids.size(); ++i) {
            Fact &fact = index.facts[size_t(i)];
            fact.chosen = false;
            if (m_selected.contains(index.ids.at(i)))
                mark(it.key(), fact, true);
        }
    }
}

// Changes one fact and the sums with it; the caller must update m_selected or flag the category as
// unsettled. A fact already in the wanted state is left alone, so repeated calls do not count
// twice.
void CleanupCenter::mark(CleanupCategory category, Fact &fact, bool selected)
{
    if (fact.chosen == selected)
        return;
    fact.chosen = selected;
    Sums &sums = m_sums[size_t(category)];
    const qint64 step = selected ? 1 : -1;
    // The wide type keeps the sum exact beyond 64 bits. Two findings of 6e18 bytes add up to
    // 12e18, above the qint64 limit of about 9.2e18, and deselecting one still leaves exactly
    // 6e18; a clamped sum could not be undone.
    const __int128 size = selected ? __int128(fact.size) : -__int128(fact.size);
    sums.all.count += step;
    sums.all.size += size;
    // A blocked finding is counted in both sums, so selectionTallies() can subtract the blocked
    // part when those findings are hidden.
    if (fact.blocked) {
        sums.blocked.count += step;
        sums.blocked.size += size;
    }
}

// Replaces the whole selection. Identifiers without a finding are kept in the set but add nothing
// to the sums.
void CleanupCenter::setSelected(const QSet<QString> &selected)
{
    if (settled() == selected)
        return;
    m_selected = selected;
    m_unsettled.fill(false);
    recountSelection();
    emit selectedChanged();
}

void CleanupCenter::setLastScanNow()
{
    // assign() deduces one type from the field and the value, so the time has to be wrapped in an
    // optional first.
    assign(m_lastScan, std::optional<QDateTime>(m_clock.now()), &CleanupCenter::lastScanChanged);
}

void CleanupCenter::selectProposed(const QList<CleanupItem> &list)
{
    // Starts from the present selection, so this adds to what the user chose and takes nothing
    // away.
    QSet<QString> next = settled();
    for (const CleanupItem &item : list) {
        if (CleanupCenterAsync::isProposed(item))
            next.insert(item.id());
    }
    setSelected(next);
}

// ---- derived views ----

QHash<CleanupCategory, QList<CleanupItem>> CleanupCenter::items() const
{
    if (m_showsBlocked)
        return m_found;
    Found shown;
    // A category whose findings are all blocked keeps its key with an empty list.
    for (auto it = m_found.cbegin(); it != m_found.cend(); ++it) {
        QList<CleanupItem> list;
        for (const CleanupItem &item : it.value()) {
            if (item.status.kind != CleanupItem::Status::Kind::blocked)
                list.append(item);
        }
        shown.insert(it.key(), list);
    }
    return shown;
}

QList<CleanupItem> CleanupCenter::allItems() const
{
    const Found shown = items();
    QList<CleanupItem> all;
    for (CleanupCategory category : m_enabledCategories)
        all += shown.value(category);
    return all;
}

QList<CleanupItem> CleanupCenter::selectedItems() const
{
    QList<CleanupItem> chosen;
    for (CleanupCategory category : m_enabledCategories) {
        const auto found = m_found.constFind(category);
        if (found == m_found.constEnd())
            continue;
        // Every key of m_found has an index entry of the same length, so neither the lookup nor
        // the position needs a check. The facts are current even in an unsettled category, so
        // reading them spares settling the set.
        const Index &index = *m_index.constFind(category);
        for (qsizetype i = 0; i < found->size(); ++i) {
            const CleanupItem &item = found->at(i);
            if (index.facts[size_t(i)].chosen && (m_showsBlocked || item.status.kind != CleanupItem::Status::Kind::blocked))
                chosen.append(item);
        }
    }
    return chosen;
}

CleanupCenter::Tallies CleanupCenter::selectionTallies() const
{
    Tallies out{};
    for (CleanupCategory category : m_enabledCategories) {
        const Sums &sums = m_sums[size_t(category)];
        // With 5 findings selected, 2 of them blocked and hidden, the tally is 3. Categories that
        // are not enabled keep a count and size of 0.
        const qint64 count = sums.all.count - (m_showsBlocked ? 0 : sums.blocked.count);
        const __int128 size = sums.all.size - (m_showsBlocked ? 0 : sums.blocked.size);
        out[size_t(category)] = {int(count), size > std::numeric_limits<qint64>::max()
                                                 ? std::numeric_limits<qint64>::max()
                                                 : qint64(size)};
    }
    return out;
}

QHash<CleanupCategory, QStringList> CleanupCenter::foundIds() const
{
    QHash<CleanupCategory, QStringList> out;
    for (auto it = m_index.cbegin(); it != m_index.cend(); ++it)
        out.insert(it.key(), it->ids);
    return out;
}

bool CleanupCenter::hasTwins(CleanupCategory category) const
{
    const auto found = m_index.constFind(category);
    return found != m_index.cend() && found->hasTwins;
}

QHash<CleanupCategory, QStringList> CleanupCenter::itemIds() const
{
    QHash<CleanupCategory, QStringList> out;
    for (auto it = m_index.cbegin(); it != m_index.cend(); ++it) {
        if (m_showsBlocked) {
            out.insert(it.key(), it->ids);
            continue;
        }
        const QList<CleanupItem> list = m_found.value(it.key());
        QStringList ids;
        for (qsizetype i = 0; i < list.size(); ++i) {
            // The position in the findings is also the position in the identifiers, which is why
            // both must be replaced together.
            if (list[i].status.kind != CleanupItem::Status::Kind::blocked)
                ids.append(it->ids[i]);
        }
        out.insert(it.key(), ids);
    }
    return out;
}

// `visit` must not change the findings or the enabled categories: the loops hold iterators into
// both.
void CleanupCenter::forEachShown(const std::function<void(const CleanupItem &)> &visit) const
{
    for (CleanupCategory category : m_enabledCategories) {
        const auto found = m_found.constFind(category);
        if (found == m_found.constEnd())
            continue;
        for (const CleanupItem &item : found.value()) {
            if (m_showsBlocked || item.status.kind != CleanupItem::Status::Kind::blocked)
                visit(item);
        }
    }
}

// Goes by each finding's own preselected mark; what the user has selected plays no part.
qint64 CleanupCenter::suggestedSize() const
{
    qint64 sum = 0;
    forEachShown([&sum](const CleanupItem &item) {
        if (item.preselected)
            sum = ScanSupport::saturatingAdd(sum, item.size);
    });
    return sum;
}

bool CleanupCenter::needsScan() const
{
    if (m_isScanning || m_isCleaning)
        return false;
    return isOutdatedScan(needsScanAfterSeconds, true);
}

// Before the first scan the model counts as outdated only if an estimate exists, as there is
// otherwise no figure that could have aged. needsScan() answers yes in that case regardless.
bool CleanupCenter::isOutdated(qint64 seconds) const { return isOutdatedScan(seconds, m_estimate.has_value()); }

bool CleanupCenter::isOutdatedScan(qint64 seconds, bool withoutScan) const
{
    if (!m_lastScan)
        return withoutScan;
    // Exactly the limit is not yet outdated: with 1800 seconds the answer turns true from
    // 1,800,001 ms on. A clock set back gives a negative distance and so reads as fresh.
    return m_lastScan->msecsTo(m_clock.now()) > seconds * 1000;
}

// ---- selection ----

void CleanupCenter::toggle(const CleanupItem &item)
{
    if (!item.status.isSelectable())
        return;
    // The identifier is made once: it is built from the category's name.
    const QString id = item.id();
    const qsizetype at = positionOf(item.category, id);
    setFinding(item, id, !selectedAt(item.category, id, at), at);
}

void CleanupCenter::set(const CleanupItem &item, bool selected)
{
    if (!item.status.isSelectable())
        return;
    const QString id = item.id();
    setFinding(item, id, selected, positionOf(item.category, id));
}

void CleanupCenter::setFinding(const CleanupItem &item, const QString &id, bool selected, qsizetype at)
{
    if (selectedAt(item.category, id, at) == selected)
        return;
    // In an unsettled category the facts of its indexed findings are the selection.
    const bool byFacts = m_unsettled[size_t(item.category)] && at >= 0;
    // An unlisted finding (at -1) is recorded in the set alone, and the sums stay as they are. For
    // an indexed finding of an unsettled category the set is left behind on purpose, as settle()
    // will write it from the facts.
    if (!byFacts) {
        if (selected)
            m_selected.insert(id);
        else
            m_selected.remove(id);
    }
    // Every finding of that identifier follows (a scanner may list one twice).
    if (at >= 0) {
        Index &index = m_index[item.category];
        for (qsizetype i = at; i < index.ids.size(); ++i) {
            if (index.ids.at(i) == id)
                mark(item.category, index.facts[size_t(i)], selected);
        }
    }
    emit selectedChanged();
}

void CleanupCenter::set(const QSet<QString> &ids, bool selected)
{
    if (ids.isEmpty())
        return;
    bool changed = false;
    for (auto it = m_found.cbegin(); it != m_found.cend(); ++it) {
        Index &index = m_index[it.key()];
        bool touched = false;
        for (qsizetype i = 0; i < index.ids.size(); ++i) {
            Fact &fact = index.facts[size_t(i)];
            const QString &id = index.ids.at(i);
            // The cheap tests come first, so the identifier is looked up only for findings that
            // would really change.
            if (!fact.selectable || fact.chosen == selected || !ids.contains(id))
                continue;
            if (!m_unsettled[size_t(it.key())]) {
                if (selected)
                    m_selected.insert(id);
                else
                    m_selected.remove(id);
            }
            mark(it.key(), fact, selected);
            touched = true;
        }
        // A twin that cannot be selected was passed over above although it shares the changed
        // identifier. Indexing again from m_selected makes all twins agree; the set is current
        // there, as setAll() never leaves a category with twins unsettled.
        if (touched && index.hasTwins)
            indexEntry(it.key());
        changed = changed || touched;
    }
    if (changed)
        emit selectedChanged();
}

void CleanupCenter::setAll(const QList<CleanupCategory> &categories, bool selected)
{
    bool changed = false;
    for (CleanupCategory category : categories) {
        // A category without findings is passed over, and one named twice finds nothing left to
        // change the second time.
        const auto found = m_index.find(category);
        if (found == m_index.end())
            continue;
        Index &index = *found;
        // Twins follow each other through the set (indexEntry below); every
        // other category changes its facts only and is settled when read.
        const bool eager = index.hasTwins;
        if (eager)
            settle(category);
        bool touched = false;
        for (qsizetype i = 0; i < index.ids.size(); ++i) {
            Fact &fact = index.facts[size_t(i)];
            if (!fact.selectable || fact.chosen == selected)
                continue;
            if (eager) {
                if (selected)
                    m_selected.insert(index.ids.at(i));
                else
                    m_selected.remove(index.ids.at(i));
            }
            mark(category, fact, selected);
            touched = true;
        }
        // Without twins the facts alone carry the change: selecting 10,000 findings sets 10,000
        // flags and touches no string until settled() is called. An untouched category keeps
        // whatever state it had.
        if (touched && eager)
            indexEntry(category);
        else if (touched)
            m_unsettled[size_t(category)] = true;
        changed = changed || touched;
    }
    if (changed)
        emit selectedChanged();
}

// m_reportSerial keeps its value, so the next report gets a serial that no earlier one had.
void CleanupCenter::clearReport() { assign(m_report, std::optional<CleanupRunner::Report>(), &CleanupCenter::reportChanged); }

void CleanupCenter::clearReport(quint64 serial)
{
    if (serial == m_reportSerial)
        clearReport();
}

QList<CleanupItem> CleanupCenter::selectable(CleanupCategory category) const
{
    // Blocked findings are never selectable: what items() hides does not matter here.
    QList<CleanupItem> list;
    for (const CleanupItem &item : m_found.value(category)) {
        if (item.status.isSelectable())
            list.append(item);
    }
    return list;
}

bool CleanupCenter::emptiesTrashWithRun(const QList<CleanupItem> &items) const
{
    return emptiesTrashWithRun(std::any_of(items.cbegin(), items.cend(), [](const CleanupItem &item) {
        return item.category == CleanupCategory::trash;
    }));
}

bool CleanupCenter::emptiesTrashWithRun(bool runHoldsTrash) const
{
    // Asks the stored settings and not m_enabledCategories, which is a mirror and can be a queued
    // notification behind.
    if (!CleanupPrefs::enabledSet().contains(CleanupCategory::trash))
        return false;
    const QList<CleanupItem> trash = m_found.value(CleanupCategory::trash);
    // Also holds for an empty list. So with no selectable Trash finding the answer is yes; with at
    // least one it depends on whether the run takes Trash findings, and leaving them unselected
    // keeps the Trash as it is.
    if (std::none_of(trash.cbegin(), trash.cend(), [](const CleanupItem &item) { return item.status.isSelectable(); }))
        return true;
    return runHoldsTrash;
}

// ---- property forms ----

static QString nameOf(std::optional<CleanupCategory> category)
{
    return category ? CleanupCategories::rawValue(*category) : QString();
}

static QStringList namesOf(const QList<CleanupCategory> &categories)
{
    QStringList names;
    for (CleanupCategory category : categories)
        names.append(CleanupCategories::rawValue(category));
    return names;
}

QString CleanupCenter::scanningName() const { return nameOf(m_scanning); }
QString CleanupCenter::justActivatedName() const { return nameOf(m_justActivated); }
QString CleanupCenter::justDeactivatedName() const { return nameOf(m_justDeactivated); }
QStringList CleanupCenter::enabledNames() const { return namesOf(m_enabledCategories); }

QStringList CleanupCenter::activatingNames() const
{
    QList<CleanupCategory> ordered;
    // A QSet has no dependable order; walking the full category list gives the names a fixed one.
    for (CleanupCategory category : CleanupCategories::all()) {
        if (m_activating.contains(category))
            ordered.append(category);
    }
    return namesOf(ordered);
}

QStringList CleanupCenter::selectedList() const
{
    const QSet<QString> &selected = settled();
    QStringList list(selected.cbegin(), selected.cend());
    // Sorted because the set's order can differ between equal selections; equal selections thus
    // give equal lists.
    list.sort();
    return list;
}

QVariant CleanupCenter::estimateVariant() const { return m_estimate ? QVariant(*m_estimate) : QVariant(); }

QVariantMap CleanupCenter::cleanProgressMap() const
{
    return {{QStringLiteral("done"), m_cleanProgress.done}, {QStringLiteral("total"), m_cleanProgress.total}};
}

QVariant CleanupCenter::reportVariant() const
{
    // No report gives an invalid QVariant, which readers can tell from a report that freed 0
    // bytes; estimateVariant() and revealVariant() use the same form for "none".
    if (!m_report)
        return {};
    QVariantList skipped;
    for (const CleanupRunner::Skipped &s : m_report->skipped)
        skipped.append(QVariantMap{{QStringLiteral("title"), s.title}, {QStringLiteral("reason"), s.reason}});
    return QVariantMap{{QStringLiteral("freed"), m_report->freed},
                       {QStringLiteral("permanent"), m_report->permanent},
                       {QStringLiteral("trashed"), m_report->trashed},
                       {QStringLiteral("freedNow"), m_report->freedNow},
                       {QStringLiteral("skipped"), skipped}};
}

QVariant CleanupCenter::revealVariant() const
{
    if (!m_reveal)
        return {};
    return QVariantMap{{QStringLiteral("category"), CleanupCategories::rawValue(m_reveal->category)},
                       {QStringLiteral("id"), m_reveal->id}};
}

#include "moc_CleanupCenter.cpp"
