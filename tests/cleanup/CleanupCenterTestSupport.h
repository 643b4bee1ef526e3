/*
 * Lets the cleanup model run in tests on canned findings, with workers that can be stopped midway.
 * The services handed to the model record each call and wait at gates: a test closes a gate,
 * starts work, checks the state while the worker waits, then opens it. One mutex guards the fake's
 * records and is released before a worker waits, so the test can read counts and open gates
 * meanwhile. The fixture ties the fake to a temporary tree, a manual clock and the shared
 * defaults.
 */
#pragma once

#include "CleanupCenter.h"
#include "CleanupPrefs.h"
#include "Clock.h"
#include "Defaults.h"
#include "MacTree.h"
#include "SystemStatusLink.h"

#include <QCoreApplication>
#include <QFuture>
#include <QHash>
#include <QMutex>
#include <QSignalSpy>
#include <QTest>
#include <QWaitCondition>

#include <memory>

using C = CleanupCategory;
using Status = CleanupItem::Status;

// A point where a worker waits until the test opens it.
class Gate
{
public:
    void close()
    {
        QMutexLocker lock(&m_mutex);
        m_closed = true;
    }
    void open()
    {
        QMutexLocker lock(&m_mutex);
        m_closed = false;
        m_wake.wakeAll();
    }
    // Workers waiting here now.
    int waiting() const
    {
        QMutexLocker lock(&m_mutex);
        return m_waiting;
    }
    void pass()
    {
        QMutexLocker lock(&m_mutex);
        // With the gate open, the count rises and falls under one lock, so waiting() sees only
        // workers that were really held.
        ++m_waiting;
        // Checked again after each wake-up, which may be spurious or come after the gate was
        // closed again.
        while (m_closed)
            m_wake.wait(&m_mutex);
        --m_waiting;
    }

private:
    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_closed = false;
    int m_waiting = 0;
};

// Canned findings and a recording runner in place of the scanners and the
// removal run. Findings are read when a scan starts, before its gate.
struct FakeWork
{
    QMutex mutex;
    QHash<C, QList<CleanupItem>> findings;
    QList<C> scanned;
    QList<std::pair<bool, bool>> contexts; // (includeKnownBundleIDs, allowProtected)
    int refreshedContexts = 0;
    bool fullDiskAccess = false;
    QList<QList<CleanupItem>> runs;
    QList<bool> runEmptiesTrash;
    int runsAtOnce = 0;
    // Stays at 1 as long as runs never overlap.
    int mostRunsAtOnce = 0;
    std::optional<CleanupRunner::Report> cannedReport;
    bool keepsFindings = false; // a run leaves them found (an app writes them anew)
    // Held by pointer so that a gate keeps its address when the hash grows; gate() hands out
    // references.
    QHash<C, std::shared_ptr<Gate>> scanGates;
    Gate estimateContextGate; // contexts without known identifiers (the quick estimate)
    Gate runGate;

    Gate &gate(C category)
    {
        QMutexLocker lock(&mutex);
        // Created open on first use, so it does not matter whether the test or a worker asks
        // first.
        auto &g = scanGates[category];
        if (!g)
            g = std::make_shared<Gate>();
        return *g;
    }
    void openAll()
    {
        QMutexLocker lock(&mutex);
        for (auto &g : scanGates)
            g->open();
        estimateContextGate.open();
        runGate.open();
    }
    void set(C category, const QList<CleanupItem> &list)
    {
        QMutexLocker lock(&mutex);
        findings[category] = list;
    }
    QList<C> scannedSoFar()
    {
        QMutexLocker lock(&mutex);
        return scanned;
    }
    int contextCount()
    {
        QMutexLocker lock(&mutex);
        return int(contexts.size()) + refreshedContexts;
    }
    int runCount()
    {
        QMutexLocker lock(&mutex);
        return int(runs.size());
    }

    // Removes what it is given (from the canned findings) and reports it as
    // deleted for good, unless a report is canned.
    CleanupRunner::Report run(const QList<CleanupItem> &items, bool emptiesTrash, const CleanupRunner::Progress &progress)
    {
        {
            QMutexLocker lock(&mutex);
            runs.append(items);
            runEmptiesTrash.append(emptiesTrash);
            // Raised and compared under one lock: a second run starting during the first makes
            // both numbers 2.
            mostRunsAtOnce = std::max(mostRunsAtOnce, ++runsAtOnce);
        }
        // The run is recorded by now, so runCount() includes a run held here, while its findings
        // are still there for a scan.
        runGate.pass();
        CleanupRunner::Report report;
        for (int i = 0; i < items.size(); ++i) {
            // Findings of 100 and 50 bytes give freed and freedNow 150, permanent 2 and progress
            // (1, 2), then (2, 2).
            report.freed += items[i].size;
            report.freedNow += items[i].size;
            ++report.permanent;
            if (progress)
                progress(i + 1, int(items.size()));
        }
        QMutexLocker lock(&mutex);
        for (const CleanupItem &item : items)
            if (!keepsFindings)
                findings[item.category].removeAll(item);
        --runsAtOnce;
        // A canned report replaces only the result; progress was reported and the findings were
        // removed as usual.
        return cannedReport.value_or(report);
    }

    CleanupCenter::Services services()
    {
        // The lambdas capture this, so the fake must outlive the model that uses them.
        CleanupCenter::Services s;
        s.context = [this](bool known, bool allowProtected) {
            {
                QMutexLocker lock(&mutex);
                contexts.append({known, allowProtected});
            }
            // Recorded before the wait, so contextCount() already includes a context held here.
            if (!known)
                estimateContextGate.pass();
            CleanupScanner::Context c;
            c.allowProtected = allowProtected;
            return c;
        };
        s.refreshed = [this](const CleanupScanner::Context &c) {
            QMutexLocker lock(&mutex);
            ++refreshedContexts;
            return c;
        };
        s.scan = [this](C category, const CleanupScanner::Context &) {
            QList<CleanupItem> list;
            {
                QMutexLocker lock(&mutex);
                scanned.append(category);
                // A copy: set() called while the scan waits at its gate shows only in the next
                // scan.
                list = findings.value(category);
            }
            gate(category).pass();
            return list;
        };
        s.run = [this](const QList<CleanupItem> &items, bool emptiesTrash, const CleanupRunner::Progress &progress) {
            return run(items, emptiesTrash, progress);
        };
        s.fullDiskAccess = [this] {
            QMutexLocker lock(&mutex);
            return fullDiskAccess;
        };
        return s;
    }
};

// A finding of the canned kind: url /findings/<category>/<name>.
inline CleanupItem finding(C category, const QString &name, qint64 size, Status status = Status::safe(),
                           bool preselected = true)
{
    CleanupItem item;
    item.category = category;
    item.url = QStringLiteral("/findings/") + CleanupCategories::rawValue(category) + QLatin1Char('/') + name;
    item.title = name;
    item.size = size;
    item.status = status;
    item.preselected = preselected;
    item.reason = CleanupScanner::reasonText(status);
    return item;
}

// One model on a manual clock over a temporary Mac tree; its settings are
// the tree's defaults.
struct ModelFixture
{
    MacTree tree;
    ManualClock clock;
    FakeWork work;
    QList<SystemStatusLink::Changes> statusChanges;
    std::unique_ptr<CleanupCenter> center;

    ModelFixture()
    {
        // The tree is made current before the shared defaults are reset, and the model is built
        // last, on top of both.
        tree.activate();
        Defaults::resetShared();
        SystemStatusLink::setReceiver([this](SystemStatusLink::Changes c) { statusChanges.append(c); });
        center = std::make_unique<CleanupCenter>(work.services(), clock);
    }
    ~ModelFixture()
    {
        // Opened before the model goes, since a worker held at a closed gate could never finish.
        work.openAll();
        center.reset();
        // The receiver captures this fixture, so it must be cleared before the members are
        // destroyed.
        SystemStatusLink::setReceiver({});
        Defaults::resetShared();
    }

    Defaults &defaults() { return Defaults::shared(); }
    void enable(const QList<C> &categories)
    {
        CleanupPrefs::setEnabled(QSet<C>(categories.cbegin(), categories.cend()));
    }
    // Delivers what this thread posted already (the queued settings notification).
    static void settle() { QCoreApplication::processEvents(); }
    // Keeps the event loop running while it waits, so work queued to this thread still gets done;
    // false after 20 seconds.
    template<typename T>
    static bool finishes(const QFuture<T> &future)
    {
        return QTest::qWaitFor([&] { return future.isFinished(); }, 20000);
    }
};

// For comparisons that ignore order; findings with equal ids collapse into one entry.
inline QSet<QString> ids(const QList<CleanupItem> &items)
{
    QSet<QString> set;
    for (const CleanupItem &item : items)
        set.insert(item.id());
    return set;
}
