// The full scan, the quick estimate, the background refresh and the rescan
// after a clean.
#include "CleanupCenter.h"

#include "CleanupCenterAsync.h"
#include "CleanupPrefs.h"

#include <malloc.h>

using namespace CleanupCenterAsync;
using Context = CleanupScanner::Context;

namespace {

// The categories cheap enough for the dashboard's first figure.
const QSet<CleanupCategory> &quickCategories()
{
    static const QSet<CleanupCategory> set{
        CleanupCategory::caches,          CleanupCategory::temporary,        CleanupCategory::trash,
        CleanupCategory::logs,            CleanupCategory::installers,       CleanupCategory::macosInstallers,
        CleanupCategory::abortedDownloads, CleanupCategory::mailDownloads,   CleanupCategory::deviceFirmware,
        CleanupCategory::developer,       CleanupCategory::devPackages,
    };
    return set;
}

} // namespace

QFuture<void> CleanupCenter::scan(Priority priority, bool interactive) { return runScan(priority, interactive).future; }
QFuture<void> CleanupCenter::estimateQuickly() { return runEstimate().future; }
QFuture<void> CleanupCenter::refreshInBackground() { return runRefresh().future; }
QFuture<void> CleanupCenter::rescan(const QSet<CleanupCategory> &categories) { return runRescan(categories).future; }

Task<void> CleanupCenter::runScan(Priority priority, bool interactive)
{
    if (m_isScanning || m_isCleaning)
        co_return;
    const bool allowProtected = interactive || m_services.fullDiskAccess();
    m_scannedWith = CleanupPrefs::signature();
    ++m_generation;
    assign(m_isScanning, true, &CleanupCenter::isScanningChanged);
    assign(m_scannedCount, 0, &CleanupCenter::scannedCountChanged);
    setFound({});
    setSelected({});
    const QList<CleanupCategory> categories = CleanupPrefs::enabledCategories();

    const QFuture<Context> building = contextOff(priority, true, allowProtected);
    const Context context = co_await on(this, building);
    m_lastContext = context;

    // The categories are scanned at once, and their findings taken in their
    // order, as if one scan followed the other.
    QList<QFuture<QList<CleanupItem>>> scans;
    for (CleanupCategory category : categories)
        scans << scanOff(priority, category, context);
    for (qsizetype i = 0; i < categories.size(); ++i) {
        const CleanupCategory category = categories.at(i);
        setScanning(category);
        const QList<CleanupItem> list = co_await on(this, scans.at(i));
        setFoundEntry(category, list);
        selectProposed(list);
        assign(m_scannedCount, m_scannedCount + 1, &CleanupCenter::scannedCountChanged);
    }
    // Findings inside findings of other categories are offered once.
    const Found scannedFound = m_found;
    const QFuture<Found> nesting = nestedOff(scannedFound);
    const Found resolved = co_await on(this, nesting);
    applyNested(scannedFound, resolved);
    pruneHeldBack();

    setScanning(std::nullopt);
    setLastScanNow();
    // The walks' threads leave freed memory in their heaps; the app stays
    // resident for hours and gives it back after the scan.
    ::malloc_trim(0);
    setActivating({});
    if (const std::optional<CleanupCategory> held = m_justActivated) {
        ClockTimer::singleShot(m_clock, justActivatedMs, this, [this, held] {
            if (m_justActivated == held)
                setJustActivated(std::nullopt);
        });
    }
    assign(m_scannedCompletely, allowProtected, &CleanupCenter::scannedCompletelyChanged);
    assign(m_isScanning, false, &CleanupCenter::isScanningChanged);
    setEstimate(suggestedSize());
}

Task<void> CleanupCenter::runEstimate()
{
    if (m_isEstimating || m_isScanning)
        co_return;
    assign(m_isEstimating, true, &CleanupCenter::isEstimatingChanged);
    QList<CleanupCategory> categories;
    for (CleanupCategory category : CleanupPrefs::enabledCategories()) {
        if (quickCategories().contains(category))
            categories.append(category);
    }
    const bool allowProtected = m_services.fullDiskAccess();
    const QFuture<qint64> summing = estimateOff(categories, allowProtected);
    const qint64 sum = co_await on(this, summing);
    // A full scan that started meanwhile sets the estimate itself.
    if (!m_isScanning)
        setEstimate(sum);
    assign(m_isEstimating, false, &CleanupCenter::isEstimatingChanged);
}

Task<void> CleanupCenter::runRefresh()
{
    // Counted before the wait: a direct clean that starts meanwhile makes
    // the result stale as well. One that runs already is waited for.
    const quint64 directCleans = m_directCleanStarts;
    while (m_isScanning || m_isCleaning || m_isEstimating || m_directCleaning)
        co_await sleep(this, m_clock, refreshStepMs);
    if (!m_lastScan) {
        if (m_estimate) {
            const QFuture<void> estimating = estimateQuickly();
            co_await on(this, estimating);
        }
        co_return;
    }
    const int generation = m_generation;
    const bool allowProtected = m_scannedCompletely || m_services.fullDiskAccess();
    assign(m_isEstimating, true, &CleanupCenter::isEstimatingChanged);
    const QList<CleanupCategory> categories = CleanupPrefs::enabledCategories();

    const QFuture<Found> scanning = refreshOff(categories, allowProtected);
    const Found fresh = co_await on(this, scanning);

    // Anything else that replaced findings, or removed files beside the
    // model (a direct clean), makes this result stale.
    if (generation != m_generation || m_isScanning || m_isCleaning || directCleans != m_directCleanStarts
        || m_directCleaning) {
        assign(m_isEstimating, false, &CleanupCenter::isEstimatingChanged);
        co_return;
    }

    // The selection as it stands now: the user may have changed it while the
    // refresh scanned, and a copy from before would select again what they
    // just deselected. Known findings keep their state, new ones follow
    // their proposal.
    QSet<QString> known;
    for (const QList<CleanupItem> &list : std::as_const(m_found)) {
        for (const CleanupItem &item : list)
            known.insert(item.id());
    }
    QSet<QString> selected;
    for (const QList<CleanupItem> &list : fresh) {
        for (const CleanupItem &item : list) {
            if (!item.status.isSelectable())
                continue;
            const QString id = item.id();
            if (known.contains(id) ? settled().contains(id) : item.preselected)
                selected.insert(id);
        }
    }
    setFound(fresh);
    pruneHeldBack();
    setSelected(selected);
    setLastScanNow();
    setEstimate(suggestedSize());
    assign(m_isEstimating, false, &CleanupCenter::isEstimatingChanged);
}

Task<void> CleanupCenter::runRescan(QSet<CleanupCategory> categories)
{
    if (m_isScanning || m_isCleaning)
        co_return;
    ++m_generation;
    assign(m_isScanning, true, &CleanupCenter::isScanningChanged);
    assign(m_scannedCount, 0, &CleanupCenter::scannedCountChanged);

    const QFuture<Context> building = refreshedOff(m_lastContext);
    const Context context = co_await on(this, building);
    m_lastContext = context;

    for (CleanupCategory category : CleanupPrefs::enabledCategories()) {
        if (!categories.contains(category))
            continue;
        setScanning(category);
        const QFuture<QList<CleanupItem>> scanning = scanOff(Priority::userInitiated, category, context);
        const QList<CleanupItem> list = co_await on(this, scanning);
        QSet<QString> next = settled();
        for (const CleanupItem &item : m_found.value(category))
            next.remove(item.id());
        for (const CleanupItem &item : list) {
            if (isProposed(item))
                next.insert(item.id());
        }
        setFoundEntry(category, list);
        setSelected(next);
        assign(m_scannedCount, m_scannedCount + 1, &CleanupCenter::scannedCountChanged);
    }
    const Found rescanned = m_found;
    const QFuture<Found> nesting = nestedOff(rescanned);
    const Found resolved = co_await on(this, nesting);
    applyNested(rescanned, resolved);
    pruneHeldBack();

    setScanning(std::nullopt);
    setLastScanNow();
    assign(m_isScanning, false, &CleanupCenter::isScanningChanged);
    setEstimate(suggestedSize());
}
