#pragma once

#include "CleanupCategory.h"
#include "CleanupItem.h"
#include "CleanupRunner.h"
#include "CleanupScanner.h"
#include "Clock.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace Async {
template<typename T>
struct Task;
}

// The cleanup model: findings per category, the selection, the estimate, the
// scan and clean state the screens show, and the reactions to settings,
// category switches and disk changes. One instance (shared()), created on
// first use, living on the GUI thread and used there only. Scans, the
// removal run and the context run on the model's worker pool and hand their
// values back; every wait goes through the model's clock. Operations that
// take time return a QFuture that finishes when they have ended (or at once
// when refused). Nothing here reports an error: scanners and the runner return
// what they could do.
class CleanupCenter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool showsBlocked READ showsBlocked NOTIFY showsBlockedChanged FINAL)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged FINAL)
    // Raw value of the category in work, empty when none.
    Q_PROPERTY(QString scanning READ scanningName NOTIFY scanningChanged FINAL)
    Q_PROPERTY(int scannedCount READ scannedCount NOTIFY scannedCountChanged FINAL)
    // Invalid before the first scan.
    Q_PROPERTY(QDateTime lastScan READ lastScanValue NOTIFY lastScanChanged FINAL)
    Q_PROPERTY(QStringList selected READ selectedList NOTIFY selectedChanged FINAL)
    // Bytes, or null before the first scan or estimate.
    Q_PROPERTY(QVariant estimate READ estimateVariant NOTIFY estimateChanged FINAL)
    Q_PROPERTY(bool isEstimating READ isEstimating NOTIFY isEstimatingChanged FINAL)
    Q_PROPERTY(bool isCleaning READ isCleaning NOTIFY isCleaningChanged FINAL)
    // {done, total}
    Q_PROPERTY(QVariantMap cleanProgress READ cleanProgressMap NOTIFY cleanProgressChanged FINAL)
    // {freed, permanent, trashed, freedNow, skipped: [{title, reason}]} or null.
    Q_PROPERTY(QVariant report READ reportVariant NOTIFY reportChanged FINAL)
    Q_PROPERTY(QStringList enabledCategories READ enabledNames NOTIFY enabledCategoriesChanged FINAL)
    Q_PROPERTY(QStringList activating READ activatingNames NOTIFY activatingChanged FINAL)
    Q_PROPERTY(QString justActivated READ justActivatedName NOTIFY justActivatedChanged FINAL)
    Q_PROPERTY(QString justDeactivated READ justDeactivatedName NOTIFY justDeactivatedChanged FINAL)
    // {category, id} or null.
    Q_PROPERTY(QVariant reveal READ revealVariant NOTIFY revealChanged FINAL)
    Q_PROPERTY(bool scannedCompletely READ scannedCompletely NOTIFY scannedCompletelyChanged FINAL)
    // Sum of the proposed findings shown.
    Q_PROPERTY(qint64 suggestedSize READ suggestedSize NOTIFY itemsChanged FINAL)

public:
    // A request that the cleanup screen scroll to a category; every request
    // carries a new id, so two for one category still differ.
    struct Reveal
    {
        CleanupCategory category = CleanupCategory::caches;
        int id = 0;
        bool operator==(const Reveal &) const = default;
    };

    struct CleanProgress
    {
        int done = 0;
        int total = 0;
        bool operator==(const CleanProgress &) const = default;
    };

    // What a selection holds of one category: how many findings and their
    // size (a negative size counts as 0; the sum stops at the largest count).
    struct Tally
    {
        int count = 0;
        qint64 size = 0;
        bool operator==(const Tally &) const = default;
    };
    // One per category, indexed by the category's value.
    using Tallies = std::array<Tally, 18>;

    // What the developer tools get back from a direct clean and a preview.
    struct DirectResult
    {
        qint64 freed = 0;
        int count = 0;
        bool operator==(const DirectResult &) const = default;
    };
    struct BlockedEntry
    {
        QString name;
        QString bundleID;
        qint64 size = 0;
        bool operator==(const BlockedEntry &) const = default;
    };
    struct Preview
    {
        qint64 safe = 0;
        QList<BlockedEntry> blockiert;
        bool operator==(const Preview &) const = default;
    };

    // What a confirmation of a clean covers: per selected finding what it is,
    // what it measured and what the removal acts on (for the Trash its
    // entries), and where the run puts things. A refresh may replace findings
    // under the same identifiers; the plan tells them apart by content.
    struct Plan
    {
        struct Entry
        {
            QString id;
            qint64 size = 0;
            CleanupItem::Status status;
            QStringList targets;
            CleanupItem::Action action;
            bool operator==(const Entry &) const = default;
        };
        QList<Entry> entries; // in the order the run takes them
        bool permanent = false;
        bool emptiesTrash = false;
        bool operator==(const Plan &) const = default;
    };

    // Queue priority of the worker steps (the dashboard's scans yield to the
    // user's).
    enum class Priority { utility, userInitiated };

    // Where the model learns which windows are open and which one closes. The
    // application shell fills it; without one no settings window counts as
    // open and no close is reported.
    class WindowWatch
    {
    public:
        virtual ~WindowWatch() = default;
        // Titles of the application's visible windows, in window-list order.
        virtual QStringList visibleWindowTitles() const = 0;
        // `closing` is called on the GUI thread with the title of each window
        // about to close (empty for a window without title).
        virtual void watchClosing(std::function<void(const QString &title)> closing) = 0;
    };

    // The work the model hands to its workers. Defaults: CleanupScanner,
    // CleanupRunner, FullDiskAccess. Called on worker threads (fullDiskAccess
    // on the GUI thread); they must not touch the model.
    struct Services
    {
        std::function<CleanupScanner::Context(bool includeKnownBundleIDs, bool allowProtected)> context;
        std::function<CleanupScanner::Context(const CleanupScanner::Context &)> refreshed;
        std::function<QList<CleanupItem>(CleanupCategory, const CleanupScanner::Context &)> scan;
        std::function<CleanupRunner::Report(const QList<CleanupItem> &, bool emptiesOwnTrash,
                                            const CleanupRunner::Progress &)>
            run;
        std::function<bool()> fullDiskAccess;

        static Services standard();
    };

    // Wait lengths, in milliseconds of the model's clock.
    static constexpr qint64 settingsDelayMs = 700;
    static constexpr qint64 settingsClosedDelayMs = 150;
    static constexpr qint64 busyStepMs = 300;
    static constexpr qint64 refreshStepMs = 500;
    static constexpr qint64 justActivatedMs = 2500;
    static constexpr qint64 revealMs = 5000;
    static constexpr qint64 needsScanAfterSeconds = 1800;

    static CleanupCenter &shared();

    // A model of its own (tests): observes the current Defaults::shared().
    CleanupCenter(Services services, const Clock &clock, QObject *parent = nullptr);
    ~CleanupCenter() override;

    // The clock every wait of the model runs on (screens time their own waits by it).
    const Clock &clock() const { return m_clock; }

    // Not owned; must outlive the model or be replaced first. Null: none.
    void setWindowWatch(WindowWatch *watch);

    // --- state (see the properties) ---
    bool showsBlocked() const { return m_showsBlocked; }
    bool isScanning() const { return m_isScanning; }
    std::optional<CleanupCategory> scanning() const { return m_scanning; }
    int scannedCount() const { return m_scannedCount; }
    std::optional<QDateTime> lastScan() const { return m_lastScan; }
    const QSet<QString> &selected() const { return settled(); }
    // Whether the finding of that category and identifier is selected; the
    // same answer as selected().contains(id), without making the set.
    bool isSelected(CleanupCategory category, const QString &id) const;
    std::optional<qint64> estimate() const { return m_estimate; }
    bool isEstimating() const { return m_isEstimating; }
    bool isCleaning() const { return m_isCleaning; }
    CleanProgress cleanProgress() const { return m_cleanProgress; }
    const std::optional<CleanupRunner::Report> &report() const { return m_report; }
    // Counts the reports a clean stored; two equal reports of two runs still differ in it.
    quint64 reportSerial() const { return m_reportSerial; }
    const QList<CleanupCategory> &enabledCategories() const { return m_enabledCategories; }
    const QSet<CleanupCategory> &activating() const { return m_activating; }
    std::optional<CleanupCategory> justActivated() const { return m_justActivated; }
    std::optional<CleanupCategory> justDeactivated() const { return m_justDeactivated; }
    std::optional<Reveal> reveal() const { return m_reveal; }
    bool scannedCompletely() const { return m_scannedCompletely; }

    // --- derived views, computed on every read ---
    // The findings per category, blocked ones left out unless showsBlocked.
    QHash<CleanupCategory, QList<CleanupItem>> items() const;
    // The findings of the enabled categories, in category order.
    QList<CleanupItem> allItems() const;
    QList<CleanupItem> selectedItems() const;
    // selectedItems() counted per category, without making the list.
    Tallies selectionTallies() const;
    // The identifiers of items(), list by list in the same order (kept with
    // the findings, not made on each read).
    QHash<CleanupCategory, QStringList> itemIds() const;
    // Every finding per category, blocked ones included, and their
    // identifiers in the same order: shared with the model, not copied.
    QHash<CleanupCategory, QList<CleanupItem>> foundItems() const { return m_found; }
    QHash<CleanupCategory, QStringList> foundIds() const;
    // Some identifier appears twice among a category's findings.
    bool hasTwins(CleanupCategory category) const;
    // Identifiers of findings a clean held back or failed on that scans still
    // find: the screen lists them, blocked or not, with their reason.
    const QSet<QString> &heldBack() const { return m_heldBack; }
    qint64 suggestedSize() const;
    // Calls `visit` for every finding allItems() holds, in its order, without
    // copying the findings.
    void forEachShown(const std::function<void(const CleanupItem &)> &visit) const;
    bool needsScan() const;
    bool isOutdated(qint64 seconds) const;

    // --- scan and estimate ---
    QFuture<void> scan(Priority priority, bool interactive);
    QFuture<void> estimateQuickly();
    QFuture<void> refreshInBackground();
    QFuture<void> rescan(const QSet<CleanupCategory> &categories);

    // --- categories and reveal ---
    QFuture<void> activate(CleanupCategory category);
    void deactivate(CleanupCategory category);
    void requestReveal(CleanupCategory category);

    // --- selection and clean ---
    void toggle(const CleanupItem &item);
    void set(const CleanupItem &item, bool selected);
    // The same rule for every finding named in `ids` (unknown identifiers and
    // findings that cannot be selected are left alone); one change of the
    // selection, one notification.
    void set(const QSet<QString> &ids, bool selected);
    // The same rule for every finding of the given categories: what set()
    // does with all their identifiers, without naming them.
    void setAll(const QList<CleanupCategory> &categories, bool selected);
    // Closes the report box: drops the stored report. With a serial, only
    // while that report is still the one stored (a newer one stays).
    void clearReport();
    void clearReport(quint64 serial);
    QList<CleanupItem> selectable(CleanupCategory category) const;
    bool emptiesTrashWithRun(const QList<CleanupItem> &items) const;
    // The same for a run that does or does not hold findings of the Trash category.
    bool emptiesTrashWithRun(bool runHoldsTrash) const;
    QFuture<void> clean();
    // The selection and settings as a run would take them now.
    Plan plan() const;
    // clean(), but only while plan() is still `confirmed` when the run
    // starts; the future's value tells whether it ran.
    QFuture<bool> clean(const Plan &confirmed);
    // The safe findings of one category, for the developer tools: leaves the
    // model's findings, selection and clean state alone.
    QFuture<DirectResult> cleanDirectly(CleanupCategory category, CleanupRunner::Progress progress = {});
    QFuture<Preview> preview(CleanupCategory category);

    // --- property forms ---
    QString scanningName() const;
    QDateTime lastScanValue() const { return m_lastScan.value_or(QDateTime()); }
    QStringList selectedList() const;
    QVariant estimateVariant() const;
    QVariantMap cleanProgressMap() const;
    QVariant reportVariant() const;
    QStringList enabledNames() const;
    QStringList activatingNames() const;
    QString justActivatedName() const;
    QString justDeactivatedName() const;
    QVariant revealVariant() const;

signals:
    void showsBlockedChanged();
    void isScanningChanged();
    void scanningChanged();
    void scannedCountChanged();
    void lastScanChanged();
    void selectedChanged();
    void estimateChanged();
    void isEstimatingChanged();
    void isCleaningChanged();
    void cleanProgressChanged();
    void reportChanged();
    void enabledCategoriesChanged();
    void activatingChanged();
    void justActivatedChanged();
    void justDeactivatedChanged();
    void revealChanged();
    void scannedCompletelyChanged();
    // The findings or what of them is shown changed.
    void itemsChanged();

private:
    using Found = QHash<CleanupCategory, QList<CleanupItem>>;
    template<typename T>
    using Task = Async::Task<T>;

    // Stores the value and emits the signal, only when the value differs.
    template<typename T>
    bool assign(T &field, const T &value, void (CleanupCenter::*signal)());
    void setFound(const Found &found);
    void setFoundEntry(CleanupCategory category, const QList<CleanupItem> &list);
    void setSelected(const QSet<QString> &selected);
    // set() for a selectable finding whose identifier is `id`, first listed
    // at `at` in its category (-1: not listed).
    void setFinding(const CleanupItem &item, const QString &id, bool selected, qsizetype at);
    void setEstimate(std::optional<qint64> v) { assign(m_estimate, v, &CleanupCenter::estimateChanged); }
    void setScanning(std::optional<CleanupCategory> v) { assign(m_scanning, v, &CleanupCenter::scanningChanged); }
    void setJustActivated(std::optional<CleanupCategory> v)
    {
        assign(m_justActivated, v, &CleanupCenter::justActivatedChanged);
    }
    void setActivating(const QSet<CleanupCategory> &v) { assign(m_activating, v, &CleanupCenter::activatingChanged); }
    void setEnabledCategories(const QList<CleanupCategory> &v)
    {
        if (assign(m_enabledCategories, v, &CleanupCenter::enabledCategoriesChanged))
            emit itemsChanged();
    }
    void setLastScanNow();
    bool isOutdatedScan(qint64 seconds, bool withoutScan) const;
    // Adds the proposed findings' identifiers to the selection.
    void selectProposed(const QList<CleanupItem> &list);

    // Runs `work` on the worker pool; the future carries its result.
    template<typename F>
    auto detached(Priority priority, F work);
    // The worker steps. Made outside the coroutines: a lambda with captures
    // as a temporary of a co_await expression is miscompiled by g++ 12.
    QFuture<CleanupScanner::Context> contextOff(Priority priority, bool includeKnown, bool allowProtected);
    QFuture<CleanupScanner::Context> refreshedOff(const std::optional<CleanupScanner::Context> &last);
    QFuture<QList<CleanupItem>> scanOff(Priority priority, CleanupCategory category,
                                        const CleanupScanner::Context &context, bool safeOnly = false);
    QFuture<CleanupRunner::Report> runOff(const QList<CleanupItem> &items, bool emptiesOwnTrash,
                                          const CleanupRunner::Progress &progress);
    QFuture<qint64> estimateOff(const QList<CleanupCategory> &categories, bool allowProtected);
    QFuture<Found> refreshOff(const QList<CleanupCategory> &categories, bool allowProtected);
    // NestedFindings::resolve on a copy of `found`.
    QFuture<Found> nestedOff(const Found &found);
    // Takes the resolved lists of the categories that still hold what they
    // held in `before` (a category switched off meanwhile stays off), and
    // drops the selection of findings that went.
    void applyNested(const Found &before, const Found &after);

    Task<void> runScan(Priority priority, bool interactive);
    Task<void> runEstimate();
    Task<void> runRefresh();
    Task<void> runRescan(QSet<CleanupCategory> categories);
    Task<void> runActivation(CleanupCategory category);
    Task<void> runDelayedRescan(quint64 ticket, bool windowClosing);
    Task<bool> runClean(std::optional<Plan> confirmed);
    Task<DirectResult> runDirectClean(CleanupCategory category, CleanupRunner::Progress progress);
    Task<Preview> runPreview(CleanupCategory category);

    void settingsChanged(bool windowClosing);
    bool settingsWindowOpen() const;
    void syncEnabledCategories();
    void recordSavings(const CleanupRunner::Report &report) const;
    void setReward(const CleanupRunner::Report &report);

    Services m_services;
    const Clock &m_clock;
    QThreadPool m_pool;
    WindowWatch *m_windowWatch = nullptr;

    Found m_found;
    // Beside each list of m_found, in its order: the findings' identifiers
    // and whether each is in m_selected; per category the exact count and
    // size of the selected findings (blocked ones apart, as showsBlocked
    // decides whether they count). Kept in step with every change of
    // m_found and m_selected, so that a selection change costs one pass over
    // what changed.
    struct Fact
    {
        qint64 size = 0; // never below 0
        bool selectable = false;
        bool blocked = false;
        bool chosen = false; // the identifier is selected (in m_selected once settled)
    };
    struct Index
    {
        QStringList ids;
        std::vector<Fact> facts;
        bool hasTwins = false; // some identifier appears twice
    };
    struct Sum
    {
        qint64 count = 0;
        __int128 size = 0;
    };
    struct Sums
    {
        Sum all;
        Sum blocked;
    };
    QHash<CleanupCategory, Index> m_index;
    std::array<Sums, 18> m_sums{};
    void indexEntry(CleanupCategory category);
    void recountSelection();
    // A whole category selected or cleared at once changes only its facts:
    // its identifiers in m_selected are brought in line when the set is
    // read, so that a select-all costs one pass over the facts.
    const QSet<QString> &settled() const;
    void settle(CleanupCategory category) const;
    // The first finding of the category with that identifier, -1 when none.
    qsizetype positionOf(CleanupCategory category, const QString &id) const;
    // isSelected() for the finding at `at` of positionOf().
    bool selectedAt(CleanupCategory category, const QString &id, qsizetype at) const;
    void mark(CleanupCategory category, Fact &fact, bool selected);
    QSet<QString> m_heldBack;
    // Forgets held-back findings that a scan no longer found (called when
    // one has ended; a scan empties the lists while it runs).
    void pruneHeldBack();
    bool m_showsBlocked = false;
    bool m_isScanning = false;
    std::optional<CleanupCategory> m_scanning;
    int m_scannedCount = 0;
    std::optional<QDateTime> m_lastScan;
    mutable QSet<QString> m_selected;
    // Categories whose facts, not m_selected, tell which of their indexed
    // identifiers are selected (see settled()).
    mutable std::array<bool, 18> m_unsettled{};
    std::optional<qint64> m_estimate;
    bool m_isEstimating = false;
    bool m_isCleaning = false;
    CleanProgress m_cleanProgress;
    std::optional<CleanupRunner::Report> m_report;
    quint64 m_reportSerial = 0;
    QList<CleanupCategory> m_enabledCategories;
    QSet<CleanupCategory> m_activating;
    std::optional<CleanupCategory> m_justActivated;
    std::optional<CleanupCategory> m_justDeactivated;
    std::optional<Reveal> m_reveal;
    int m_revealCount = 0;
    QString m_scannedWith;
    // The pending delayed rescan is the one holding the current ticket; a new
    // settings change takes a new ticket, which ends the older task at its next check.
    quint64 m_rescanTicket = 0;
    bool m_scannedCompletely = false;
    std::optional<CleanupScanner::Context> m_lastContext;
    int m_generation = 0;
    // A direct clean runs: clean() and other direct cleans wait for it, and a
    // background refresh whose scan overlapped one drops its result. Kept
    // apart from isCleaning and generation, which the screens and the
    // developer tools read with their own meaning.
    bool m_directCleaning = false;
    quint64 m_directCleanStarts = 0;
};
