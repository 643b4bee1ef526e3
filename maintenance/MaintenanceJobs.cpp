/*
 * Runs the jobs that free memory, flush DNS, rebuild the Launch Services database, reset Quick
 * Look and reindex Spotlight. Each coroutine claims m_running before its first wait, sends the
 * blocking work off the GUI thread, reports through finish() and only then clears m_running.
 * Memory, DNS and Spotlight go through admin(); the other two run their tools directly on a
 * worker. A call made while another job runs returns without an outcome.
 */
#include "MaintenanceCenter.h"

#include "Paths.h"
#include "Shell.h"
#include "SystemStatus.h"
#include "WaitingWork.h"

#include <QFileInfo>

// The memory, DNS, Launch Services, Quick Look and Spotlight jobs. Each
// starts only when no job runs, and ends through finish().

QFuture<void> MaintenanceCenter::freeMemory() { return freeMemoryTask().future; }

Async::Task<> MaintenanceCenter::freeMemoryTask()
{
    if (m_running)
        co_return;
    setRunning(Job::memory);
    // Taken before the purge as the baseline for the gain.
    const std::optional<MemoryStats> before = status().readMemory();
    // Temporaries of a co_await expression live in the coroutine frame;
    // g++ 12 cannot put arrays there, so the arguments are built first.
    auto purge = admin({PrivilegedOp::purgeMemory()}, tr("Quorvel möchte den Arbeitsspeicher freigeben."));
    const std::optional<Privileged::Failure> failure = co_await Async::on(this, purge);
    if (failure) {
        finish(Job::memory, false, failure->message);
        setRunning(std::nullopt);
        co_return;
    }
    // Waits 300 ms so that the figures can settle before the second reading.
    co_await Async::sleep(this, *m_env.clock, purgeSettleMs);
    // Sent before memory() is read below, so that a reading renewed by this notice is the one
    // compared.
    status().changed(SystemStatus::Change::memory);
    const std::optional<MemoryStats> &after = status().memory();
    // A gain needs both readings: a missing one would show all free memory as freed.
    const qint64 freed = before && after ? after->free - before->free : 0;
    // Up to and including 50 MB, and for a zero or negative difference, the text names no amount:
    // 30 MB gives the "hardly anything" message, 1.2 GB is named.
    finish(Job::memory, true,
           freed <= hardlyCachedBytes ? tr("Arbeitsspeicher freigegeben – es war kaum etwas zwischengespeichert.")
                                      : tr("%1 Arbeitsspeicher freigegeben.").arg(byteText(freed)));
    setRunning(std::nullopt);
}

QFuture<void> MaintenanceCenter::flushDNS()
{
    return privilegedJob(Job::dns, PrivilegedOp::flushDNS(), tr("Quorvel möchte den DNS-Cache leeren."),
                         tr("DNS-Cache geleert – Adressen werden ab jetzt neu abgefragt."))
        .future;
}

QFuture<void> MaintenanceCenter::reindexSpotlight()
{
    return privilegedJob(Job::spotlight, PrivilegedOp::reindexSpotlight(),
                         tr("Quorvel möchte den Spotlight-Index neu aufbauen."),
                         tr("Neuaufbau gestartet. macOS erledigt ihn jetzt selbst im Hintergrund – je nach Datenmenge "
                            "bis zu einige Stunden; bis dahin findet die Suche noch nicht alles. Du kannst Quorvel dabei "
                            "ganz normal weiter benutzen oder beenden."))
        .future;
}

// Shared course of the DNS and Spotlight jobs. The arguments are taken by value because the
// coroutine still needs them after the wait, when the caller's temporaries are gone.
Async::Task<> MaintenanceCenter::privilegedJob(Job job, PrivilegedOp op, QString prompt, QString successText)
{
    if (m_running)
        co_return;
    setRunning(job);
    auto call = admin({op}, prompt);
    const std::optional<Privileged::Failure> failure = co_await Async::on(this, call);
    if (!failure && job == Job::spotlight) {
        // The index rebuilds in the background; look at the volume again a
        // little later, without holding the job.
        ClockTimer::singleShot(*m_env.clock, spotlightRefreshDelayMs, this, [this] { status().refreshDisk(); });
    }
    // On failure the helper's message replaces the success text. For Spotlight, success means only
    // that the rebuild was started.
    finish(job, !failure, failure ? failure->message : successText);
    setRunning(std::nullopt);
}

QFuture<void> MaintenanceCenter::rebuildLaunchServices() { return rebuildLaunchServicesTask().future; }

Async::Task<> MaintenanceCenter::rebuildLaunchServicesTask()
{
    if (m_running)
        co_return;
    setRunning(Job::launchServices);
    QStringList args = {QStringLiteral("-kill"), QStringLiteral("-seed"), QStringLiteral("-r"), QStringLiteral("-f")};
    // Only folders that exist are passed on, so a user without an Applications folder of their own
    // does not hand the tool a missing path.
    for (const QString &folder :
         {Paths::applications(), Paths::system(QStringLiteral("/System/Applications")), Paths::userApplications()}) {
        if (QFileInfo::exists(folder))
            args.append(folder);
    }
    // The worker gets copies of the runner and the arguments, and the tool has 900 s, a quarter of
    // an hour, before it times out.
    auto run = WaitingWork::run([runTool = m_env.runTool, args] { return runTool(lsregisterTool(), args, 900, {}); });
    const Shell::Result r = co_await Async::on(this, run);
    if (r.status == 0) {
        finish(Job::launchServices, true,
               tr("Programm-Datenbank neu aufgebaut. Doppelte oder veraltete Einträge im Menü „Öffnen mit“ sind "
                  "verschwunden – bei geöffneten Finder-Fenstern evtl. erst nach einem Neustart des Finders."));
    } else {
        // The number shown to the user is the tool's status, unchanged.
        finish(Job::launchServices, false,
               tr("Die Programm-Datenbank ließ sich nicht neu aufbauen (Fehler %1).").arg(r.status));
    }
    setRunning(std::nullopt);
}

QFuture<void> MaintenanceCenter::resetQuickLook() { return resetQuickLookTask().future; }

Async::Task<> MaintenanceCenter::resetQuickLookTask()
{
    if (m_running)
        co_return;
    setRunning(Job::quickLook);
    // Both runs share one worker call, one after the other, with 120 s each, so the job can take
    // up to about four minutes.
    auto runs = WaitingWork::run([runTool = m_env.runTool] {
        const QString tool = QStringLiteral("/usr/bin/qlmanage");
        // The second run goes ahead whatever the first gave.
        const bool cache = runTool(tool, {QStringLiteral("-r"), QStringLiteral("cache")}, 120, {}).status == 0;
        // Kept in a variable of its own: joined to the first call with &&, this run would be
        // skipped after a failure. Statuses 0 and 1 make the job fail, although the second run
        // took place.
        const bool reset = runTool(tool, {QStringLiteral("-r")}, 120, {}).status == 0;
        return cache && reset;
    });
    const bool ok = co_await Async::on(this, runs);
    // Sent whatever the result, since one of the two runs may have worked even when the job counts
    // as failed.
    status().changed(SystemStatus::Change::disk);
    finish(Job::quickLook, ok,
           ok ? tr("Vorschaubilder werden neu erzeugt – im Finder erscheinen sie beim nächsten Anzeigen wieder.")
              : tr("Der Vorschaubilder-Cache ließ sich nicht leeren."));
    setRunning(std::nullopt);
}
