// Keeping the model in step with the cleanup settings: the delayed rescan
// after a change, switching single categories on and off, reveal requests.
#include "CleanupCenter.h"

#include "CleanupCenterAsync.h"
#include "CleanupPrefs.h"

#include <coroutine>
#include <memory>
#include <utility>

using namespace CleanupCenterAsync;
using Context = CleanupScanner::Context;

// Async::sleep gives its frame up when the model goes first: the timer, a
// child of the model, dies with the handle that would resume it. The delayed
// rescan waits after every settings change, often into the app's quit, so
// its waits own the frame instead, and a model destroyed meanwhile destroys
// the frame with the timer. The frame then holds only values.
// Named types, not file-local ones: the awaiter lives in the coroutine's
// frame, whose type has linkage.
namespace CleanupCenterAsync {

struct OwnedRescanFrame
{
    explicit OwnedRescanFrame(std::coroutine_handle<> h) : handle(h) {}
    OwnedRescanFrame(const OwnedRescanFrame &) = delete;
    OwnedRescanFrame &operator=(const OwnedRescanFrame &) = delete;
    ~OwnedRescanFrame()
    {
        if (handle)
            handle.destroy();
    }

    std::coroutine_handle<> handle;
};

struct OwnedRescanSleep
{
    QObject *context;
    const Clock &clock;
    qint64 ms;

    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        auto frame = std::make_shared<OwnedRescanFrame>(handle);
        ClockTimer::singleShot(clock, ms, context, [frame] { std::exchange(frame->handle, {}).resume(); });
    }
    void await_resume() const {}
};

} // namespace CleanupCenterAsync

void CleanupCenter::settingsChanged(bool windowClosing)
{
    // While the settings window is open the user is still choosing; its
    // closing catches up on everything at once.
    if (!windowClosing && settingsWindowOpen())
        return;
    if (CleanupPrefs::enabledCategories() != m_enabledCategories)
        syncEnabledCategories();
    if (assign(m_showsBlocked, CleanupPrefs::showsBlocked(), &CleanupCenter::showsBlockedChanged))
        emit itemsChanged();
    if (CleanupPrefs::signature() == m_scannedWith)
        return;
    runDelayedRescan(++m_rescanTicket, windowClosing);
}

Task<void> CleanupCenter::runDelayedRescan(quint64 ticket, bool windowClosing)
{
    co_await OwnedRescanSleep{this, m_clock, windowClosing ? settingsClosedDelayMs : settingsDelayMs};
    if (ticket != m_rescanTicket)
        co_return;
    // Changed back within the delay, or recorded by a scan or a switch meanwhile.
    if (CleanupPrefs::signature() == m_scannedWith)
        co_return;
    while (m_isScanning || m_isCleaning) {
        co_await OwnedRescanSleep{this, m_clock, busyStepMs};
        if (ticket != m_rescanTicket)
            co_return;
    }
    // Started, not awaited: nothing waits for this job, and the scan is a
    // job of its own.
    if (m_lastScan) {
        scan(Priority::userInitiated, m_scannedCompletely);
    } else {
        setEstimate(std::nullopt);
        m_scannedWith = CleanupPrefs::signature();
        estimateQuickly();
    }
}

void CleanupCenter::syncEnabledCategories()
{
    const QList<CleanupCategory> next = CleanupPrefs::enabledCategories();
    QSet<CleanupCategory> activating = m_activating;
    std::optional<CleanupCategory> first;
    for (CleanupCategory category : next) {
        if (m_enabledCategories.contains(category))
            continue;
        activating.insert(category);
        if (!first)
            first = category;
    }
    setActivating(activating);
    if (first)
        setJustActivated(first);
    setEnabledCategories(next);
}

QFuture<void> CleanupCenter::activate(CleanupCategory category) { return runActivation(category).future; }

Task<void> CleanupCenter::runActivation(CleanupCategory category)
{
    assign(m_justDeactivated, std::optional<CleanupCategory>(), &CleanupCenter::justDeactivatedChanged);
    CleanupPrefs::setEnabled(CleanupPrefs::enabledSet() + QSet<CleanupCategory>{category});
    // Recorded before the (queued) settings notification arrives, so the
    // switch itself never starts the delayed rescan.
    m_scannedWith = CleanupPrefs::signature();
    syncEnabledCategories();
    while (m_isScanning || m_isCleaning)
        co_await sleep(this, m_clock, busyStepMs);

    // An activation always lets the scanner try the protected folders;
    // without access they simply yield nothing.
    const QFuture<Context> building = contextOff(Priority::userInitiated, true, true);
    const Context context = co_await on(this, building);
    const QFuture<QList<CleanupItem>> scanning = scanOff(Priority::userInitiated, category, context);
    const QList<CleanupItem> list = co_await on(this, scanning);

    setFoundEntry(category, list);
    selectProposed(list);
    // Its findings may lie inside those of other categories, or hold them.
    const Found merged = m_found;
    const QFuture<Found> nesting = nestedOff(merged);
    const Found resolved = co_await on(this, nesting);
    applyNested(merged, resolved);
    QSet<CleanupCategory> activating = m_activating;
    activating.remove(category);
    setActivating(activating);
    ++m_generation;
    setEstimate(suggestedSize());

    co_await sleep(this, m_clock, justActivatedMs);
    if (m_justActivated == category)
        setJustActivated(std::nullopt);
}

void CleanupCenter::deactivate(CleanupCategory category)
{
    QSet<CleanupCategory> enabled = CleanupPrefs::enabledSet();
    enabled.remove(category);
    CleanupPrefs::setEnabled(enabled);
    m_scannedWith = CleanupPrefs::signature();

    QSet<QString> selected = settled();
    for (const CleanupItem &item : m_found.value(category))
        selected.remove(item.id());
    setSelected(selected);
    if (m_found.remove(category) > 0) {
        indexEntry(category);
        pruneHeldBack();
        emit itemsChanged();
    }
    QSet<CleanupCategory> activating = m_activating;
    activating.remove(category);
    setActivating(activating);
    if (m_justActivated == category)
        setJustActivated(std::nullopt);
    assign(m_justDeactivated, std::optional<CleanupCategory>(category), &CleanupCenter::justDeactivatedChanged);
    setEnabledCategories(CleanupPrefs::enabledCategories());
    ++m_generation;
    setEstimate(suggestedSize());
}

void CleanupCenter::requestReveal(CleanupCategory category)
{
    ++m_revealCount;
    const Reveal request{category, m_revealCount};
    assign(m_reveal, std::optional<Reveal>(request), &CleanupCenter::revealChanged);
    setJustActivated(category);
    ClockTimer::singleShot(m_clock, revealMs, this, [this, request] {
        if (m_reveal != request)
            return;
        assign(m_reveal, std::optional<Reveal>(), &CleanupCenter::revealChanged);
        if (m_justActivated == request.category)
            setJustActivated(std::nullopt);
    });
}
