// The clean of the selection, the developer tools' direct clean of one
// category and their preview.
#include "CleanupCenter.h"

#include "CleanupCenterAsync.h"
#include "CleanupPrefs.h"
#include "RewardCenter.h"
#include "SavingsCenter.h"
#include "SystemStatusLink.h"
#include "scanners/ScanSupport.h"

#include <QMutex>

#include <memory>

using namespace CleanupCenterAsync;
using Context = CleanupScanner::Context;

namespace CleanupCenterAsync {

// The last progress a run reported from its thread. A type of its own, not
// one local to the job: the job's coroutine frame, whose type has linkage,
// holds it.
struct LatestCleanProgress
{
    QMutex mutex;
    std::optional<CleanupCenter::CleanProgress> value;
};

} // namespace CleanupCenterAsync

QFuture<void> CleanupCenter::clean() { return QFuture<void>(runClean(std::nullopt).future); }

QFuture<bool> CleanupCenter::clean(const Plan &confirmed) { return runClean(confirmed).future; }

CleanupCenter::Plan CleanupCenter::plan() const
{
    const QList<CleanupItem> items = selectedItems();
    Plan out;
    out.entries.reserve(items.size());
    for (const CleanupItem &item : items)
        out.entries.append({item.id(), item.size, item.status, item.paths(), item.action});
    out.permanent = CleanupPrefs::deletesPermanently();
    out.emptiesTrash = emptiesTrashWithRun(items);
    return out;
}

QFuture<CleanupCenter::DirectResult> CleanupCenter::cleanDirectly(CleanupCategory category,
                                                                  CleanupRunner::Progress progress)
{
    return runDirectClean(category, std::move(progress)).future;
}

QFuture<CleanupCenter::Preview> CleanupCenter::preview(CleanupCategory category)
{
    return runPreview(category).future;
}

Task<bool> CleanupCenter::runClean(std::optional<Plan> confirmed)
{
    if (selectedItems().isEmpty() || m_isCleaning)
        co_return false;
    // A direct clean removes files of the same categories: two runs at once
    // would remove the same items and count their savings twice.
    while (m_directCleaning)
        co_await sleep(this, m_clock, busyStepMs);
    const QList<CleanupItem> chosen = selectedItems();
    if (chosen.isEmpty() || m_isCleaning)
        co_return false;
    // Compared here, right before the run takes the findings: a refresh may
    // have replaced them while the dialog was open or the run waited.
    if (confirmed && plan() != *confirmed)
        co_return false;

    ++m_generation;
    assign(m_isCleaning, true, &CleanupCenter::isCleaningChanged);
    assign(m_cleanProgress, CleanProgress{0, int(chosen.size())}, &CleanupCenter::cleanProgressChanged);
    const bool emptiesOwnTrash = emptiesTrashWithRun(chosen);

    // The run reports from its thread; the last report is also kept here,
    // so the progress is complete when the run's end arrives before the
    // queued reports do.
    const auto latest = std::make_shared<LatestCleanProgress>();
    QPointer<CleanupCenter> self(this);
    const CleanupRunner::Progress progress = [self, latest](int done, int total) {
        {
            QMutexLocker lock(&latest->mutex);
            latest->value = CleanProgress{done, total};
        }
        // The model outlives its runs (its destructor waits for the pool).
        QMetaObject::invokeMethod(
            self.data(),
            [self, done, total] {
                if (self && self->m_isCleaning)
                    self->assign(self->m_cleanProgress, CleanProgress{done, total}, &CleanupCenter::cleanProgressChanged);
            },
            Qt::QueuedConnection);
    };
    const QFuture<CleanupRunner::Report> running = runOff(chosen, emptiesOwnTrash, progress);
    const CleanupRunner::Report report = co_await on(this, running);
    {
        QMutexLocker lock(&latest->mutex);
        if (latest->value)
            assign(m_cleanProgress, *latest->value, &CleanupCenter::cleanProgressChanged);
    }

    // What the run held back, failed on or left in part stays listed while
    // scans find it; a finding cleaned now is no longer held back.
    for (const CleanupItem &item : chosen)
        m_heldBack.remove(item.id());
    for (const QString &id : report.skippedIds + report.partialIds)
        m_heldBack.insert(id);
    assign(m_isCleaning, false, &CleanupCenter::isCleaningChanged);
    // Stored and announced even when equal to the last one: it is a new report.
    m_report = report;
    ++m_reportSerial;
    emit reportChanged();
    recordSavings(report);
    SystemStatusLink::changed(SystemStatusLink::Change::disk);

    QSet<CleanupCategory> affected{CleanupCategory::trash};
    for (const CleanupItem &item : chosen)
        affected.insert(item.category);
    const QFuture<void> rescanning = rescan(affected);
    co_await on(this, rescanning);

    setReward(report);
    co_return true;
}

void CleanupCenter::recordSavings(const CleanupRunner::Report &report) const
{
    QList<SavingsCenter::TrashItem> emptied;
    for (const CleanupRunner::TrashEntry &entry : report.emptiedTrash)
        emptied.append({entry.path, entry.bytes});
    SavingsCenter::shared().recordCleanup(report.freedNow, emptied);
}

void CleanupCenter::setReward(const CleanupRunner::Report &report)
{
    const int removed = report.removedCount();
    if (removed < 1 || !RewardCenter::isEnabled())
        return;
    QString subtitle = tr("%n Einträge bereinigt", nullptr, removed);
    if (report.trashed >= 1)
        subtitle += tr(" · teils im Papierkorb");
    const bool freedBytes = report.freed >= 1;
    RewardCenter::shared().setCurrent(Reward::make(QStringLiteral("sparkles"),
                                                   freedBytes ? tr("freigegeben") : tr("Bereinigt"), subtitle,
                                                   freedBytes ? std::optional<qint64>(report.freed) : std::nullopt));
}

Task<CleanupCenter::DirectResult> CleanupCenter::runDirectClean(CleanupCategory category,
                                                                CleanupRunner::Progress progress)
{
    if (m_isCleaning)
        co_return DirectResult{};
    while (m_directCleaning)
        co_await sleep(this, m_clock, busyStepMs);
    if (m_isCleaning)
        co_return DirectResult{};
    m_directCleaning = true;
    ++m_directCleanStarts;

    const QFuture<Context> building = contextOff(Priority::userInitiated, true, true);
    const Context context = co_await on(this, building);
    // Only what is safe goes without the user looking at it.
    const QFuture<QList<CleanupItem>> scanning = scanOff(Priority::userInitiated, category, context, true);
    const QList<CleanupItem> safe = co_await on(this, scanning);
    if (safe.isEmpty()) {
        m_directCleaning = false;
        co_return DirectResult{};
    }
    const QFuture<CleanupRunner::Report> running = runOff(safe, false, progress);
    const CleanupRunner::Report report = co_await on(this, running);
    recordSavings(report);
    SystemStatusLink::changed(SystemStatusLink::Change::disk);
    // The findings no longer match the disk: the next settings check rescans.
    m_scannedWith.clear();
    m_directCleaning = false;
    co_return DirectResult{report.freed, report.removedCount()};
}

Task<CleanupCenter::Preview> CleanupCenter::runPreview(CleanupCategory category)
{
    const QFuture<Context> building = contextOff(Priority::userInitiated, true, true);
    const Context context = co_await on(this, building);
    const QFuture<QList<CleanupItem>> scanning = scanOff(Priority::userInitiated, category, context);
    const QList<CleanupItem> list = co_await on(this, scanning);
    Preview preview;
    for (const CleanupItem &item : list) {
        if (item.status.kind == CleanupItem::Status::Kind::safe)
            preview.safe = ScanSupport::saturatingAdd(preview.safe, item.size);
        else if (item.status.kind == CleanupItem::Status::Kind::blocked && !item.requiresClosed.isEmpty())
            preview.blockiert.append({item.title, item.requiresClosed.first(), item.size});
    }
    co_return preview;
}
