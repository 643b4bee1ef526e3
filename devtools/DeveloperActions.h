#pragma once

#include "Async.h"
#include "BrowserControl.h"
#include "CleanupCenter.h"
#include "DevCacheCover.h"
#include "Clock.h"
#include "DevPorts.h"
#include "DevProcess.h"
#include "DevProcesses.h"
#include "DevProfiles.h"
#include "FolderChooser.h"

#include <QFuture>
#include <QList>
#include <QObject>

#include <functional>

class MaintenanceCenter;
class SavingsCenter;

// Runs every developer tool as one process on the DevProcess: it measures,
// asks once, works and reports. A tool starts only while the process is free
// and stays silent otherwise. Keeps the last port and helper scans for the
// screens. GUI thread only; scans and removals run on worker threads.
class DeveloperActions : public QObject
{
    Q_OBJECT

public:
    // What the tools talk to; the defaults are the app's own services.
    struct Environment
    {
        std::function<DevProcess &()> process;            // DevProcess::shared()
        std::function<CleanupCenter &()> cleanup;         // CleanupCenter::shared()
        std::function<MaintenanceCenter &()> maintenance; // MaintenanceCenter::shared()
        std::function<SavingsCenter &()> savings;         // SavingsCenter::shared()
        const Clock *clock = &Clock::system();            // the checks while a process ends
        // Blocking; called on a worker thread.
        std::function<DevPorts::Scan(const QList<int> &)> listeners;  // DevPorts::listeners
        std::function<QList<DevProcesses::Helper>()> helpers;         // DevProcesses::helpers
        // The findings of one category as a scan on a fresh context finds them now.
        std::function<QList<CleanupItem>(CleanupCategory)> scan;      // CleanupScanner::scan
        // What a cache question covered, removed as far as it is still so.
        std::function<DevCacheCover::Result(const QList<DevCacheCover::Finding> &, const QSet<QString> &,
                                            const DevCacheCover::Progress &)>
            removeCovered; // DevCacheCover::remove
        // Not owned. Without browsers none counts as running; without a
        // chooser the project tool cannot start.
        BrowserControl *browsers = nullptr;
        FolderChooser *chooser = nullptr;
    };

    static DeveloperActions &shared();
    explicit DeveloperActions(Environment environment, QObject *parent = nullptr);

    // The running-browsers service and the folder chooser of the shell (not owned).
    void setBrowsers(BrowserControl *browsers) { m_env.browsers = browsers; }
    void setChooser(FolderChooser *chooser) { m_env.chooser = chooser; }
    FolderChooser *chooser() const { return m_env.chooser; }

    const QList<DevPorts::Listener> &listeners() const { return m_listeners; }
    const QList<DevProcesses::Helper> &helpers() const { return m_helpers; }

    // Each future finishes when the run has ended (at once when it did not start).
    QFuture<void> run(const DevTile &tile);
    void showModels();
    QFuture<void> handlePorts();
    QFuture<void> handleHelpers();
    QFuture<void> cleanBrowserCaches();
    QFuture<void> cleanAITools();
    QFuture<void> run(const DevProfile &profile);
    QFuture<void> freshStart();
    QFuture<void> cleanProject();

    // "%1 Min." below two hours, else "%1 Std.".
    static QString laufzeit(double seconds);
    // A name from disk or a process as it goes into a question or summary:
    // escaped on one line, so only the tool's own sentences break lines.
    static QString shown(const QString &name);

signals:
    void listenersChanged();
    void helpersChanged();

private:
    Async::Task<> portsRun();
    Async::Task<> helpersRun();
    Async::Task<> browserRun();
    Async::Task<> aiToolsRun();
    Async::Task<> profileRun(DevProfile profile);
    Async::Task<> projectRun();

    // What a cache question measured: the safe size, the blocked findings
    // and every finding as it was then, for the removal to hold to.
    struct Measured
    {
        qint64 safe = 0;
        QList<CleanupCenter::BlockedEntry> blockiert;
        QList<DevCacheCover::Finding> findings;
    };

    DevProcess &process() const { return m_env.process(); }
    CleanupCenter &cleanup() const { return m_env.cleanup(); }
    // Finishes the run as a dry run from step `from` on when "devDryRun" is on.
    bool stopptBeiTrockenlauf(DevRun &run, const QString &found, int from);
    // The scan (step 0) is done with `detail`: its status line goes.
    void scanned(DevRun &run, const QString &detail);
    // Marks every step from `from` on and finishes.
    void finishRest(DevRun &run, int from, DevProcess::StepState state, const QString &detail,
                    DevProcess::Outcome outcome, const QString &summary);
    QFuture<Measured> measure(CleanupCategory category);
    // The findings of `measured` the question covers: the safe ones, and the
    // blocked ones of the browsers in `quitting`.
    static QList<DevCacheCover::Finding> coveredBy(const Measured &measured, const QList<BrowserControl::Running> &quitting);
    // The running browsers among the blocked findings.
    QFuture<QList<BrowserControl::Running>> runningBrowsers(const QList<CleanupCenter::BlockedEntry> &blocked);
    // Removes what the question covered of one category, as the working
    // step `step`; nothing when a clean is already at work and this one
    // does not start.
    QFuture<std::optional<DevCacheCover::Result>> cleanStep(const DevRun &run, CleanupCategory category,
                                                            const QList<DevCacheCover::Finding> &covered, int step,
                                                            bool countsInDetail);
    // The run fails: a clean is at work already, so nothing of `what` went.
    void finishBusy(DevRun &run, const QString &what);
    // The sentences on what stayed of the findings: what came or changed
    // after the question, and volumes mounted inside; empty when neither.
    static QString keptText(int kept, int otherVolumes, const QStringList &keptWhole = {});
    void setListeners(const QList<DevPorts::Listener> &list);
    void setHelpers(const QList<DevProcesses::Helper> &list);

    Environment m_env;
    QList<DevPorts::Listener> m_listeners;
    QList<DevProcesses::Helper> m_helpers;
    // Progress counts only for the step still working in the current run.
    int m_workingStep = -1;
    // Cache removals still at work, also those of runs closed meanwhile.
    int m_removing = 0;
};
