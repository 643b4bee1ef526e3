/*
 * Removes confirmed local snapshots and measures the space gained, and checks the startup disk
 * with a way to cancel. Both jobs are coroutines on the GUI thread that claim m_running before
 * their first wait and release it on each way out; blocking work goes to workers. The disk check
 * shares a ToolHandle between its worker, the model and the cancel timer. cancelCurrent() sets a
 * flag and signals that handle, and the check reads the flag after the countdown and again after
 * the tool has ended.
 */
#include "MaintenanceCenter.h"

#include "SavingsCenter.h"
#include "Shell.h"
#include "SystemStatus.h"
#include "ToolHandle.h"
#include "WaitingWork.h"


#include <csignal>

// The purgeable-space job, the startup-disk check and its cancel.

QFuture<void> MaintenanceCenter::freePurgeable() { return freePurgeableTask(status().snapshots()).future; }

QFuture<void> MaintenanceCenter::freePurgeable(const QList<LocalSnapshot> &confirmed)
{
    return freePurgeableTask(confirmed).future;
}

// Takes the list by value, because the coroutine outlives the call and a reference to the caller's
// list could dangle after the first wait. An empty list skips the deletion but still measures and
// reports.
Async::Task<> MaintenanceCenter::freePurgeableTask(QList<LocalSnapshot> confirmed)
{
    if (m_running)
        co_return;
    setRunning(Job::purgeable);
    auto beforeReading = WaitingWork::run(status().diskReader());
    // Read before anything is deleted, as the baseline for the gain.
    const std::optional<DiskStats> before = co_await Async::on(this, beforeReading);

    bool deleted = false;
    if (!confirmed.isEmpty()) {
        // The answer covers the snapshots it showed: read them again right
        // before the step, and any difference (one more, one fewer, another
        // one) removes nothing.
        auto reading = WaitingWork::run(status().snapshotReader());
        const QList<LocalSnapshot> present = co_await Async::on(this, reading);
        // QList compares element by element in order, so the same snapshots in another order count
        // as a difference too.
        if (present != confirmed) {
            auto refresh = status().refreshDisk();
            co_await Async::on(this, refresh);
            const QString text = tr("Die Liste der lokalen Schnappschüsse hat sich geändert – es wurde nichts entfernt.");
            setOutcome(Job::purgeable, Outcome{Job::purgeable, false, text, true});
            log(QStringLiteral("ABBRUCH purgeable: ") + text);
            setRunning(std::nullopt);
            // Emitted last, after the refresh and with no job running, so a listener can show the
            // new list and start the job again at once.
            emit snapshotsChangedBeforeRemoval();
            co_return;
        }
        // One by name each, never "all of the volume".
        QList<PrivilegedOp> ops;
        // A name that occurs twice in the list yields one operation; all operations then go into a
        // single admin() call.
        QSet<QString> named;
        for (const LocalSnapshot &s : std::as_const(confirmed)) {
            if (!named.contains(s.name)) {
                named.insert(s.name);
                ops.append(PrivilegedOp::deleteLocalSnapshots(s.name));
            }
        }
        auto deletion = admin(ops, tr("Quorvel möchte die lokalen Time-Machine-Schnappschüsse entfernen."));
        const std::optional<Privileged::Failure> failure = co_await Async::on(this, deletion);
        if (failure) {
            auto refresh = status().refreshAll();
            co_await Async::on(this, refresh);
            finish(Job::purgeable, false, failure->message);
            setRunning(std::nullopt);
            co_return;
        }
        deleted = true;
    }

    // The freed space shows with a delay; stop as soon as it is there.
    std::optional<DiskStats> after;
    // At most 6 rounds of 500 ms, so 3 s of pauses plus the readings. With 50.00 GB free before,
    // 50.08 GB goes on waiting and 50.12 GB ends the loop, as the gain must exceed 100 MB. A
    // failed reading just uses up its round.
    for (int round = 0; round < purgeableRounds; ++round) {
        co_await Async::sleep(this, *m_env.clock, purgeableRoundMs);
        auto afterReading = WaitingWork::run(status().diskReader());
        after = co_await Async::on(this, afterReading);
        if (before && after && after->available - before->available > immediateGainBytes)
            break;
    }
    // Must come before purgeableMessage(), which takes the remaining purgeable space from the
    // status.
    auto refresh = status().refreshAll();
    co_await Async::on(this, refresh);

    // A gain needs both readings; a missing one would count all free space.
    const qint64 freed = before && after ? after->available - before->available : 0;
    const QString message = purgeableMessage(freed);
    // Only a deletion that happened can have freed anything of ours.
    if (deleted && freed >= 1)
        m_env.savings().add(SavingsCenter::Source::purgeable, freed, tr("Lokale Schnappschüsse entfernt"));
    status().changed(SystemStatus::Change::disk);
    finish(Job::purgeable, true, message);
    setRunning(std::nullopt);
}

// Both limits are strict: exactly 100 MB freed still reads as no extra space, and so does a
// negative value. With 55 GB available and 60 GB including purgeable space, the second sentence
// names the remaining 5 GB; without a disk reading it is left out.
QString MaintenanceCenter::purgeableMessage(qint64 freed) const
{
    QString message = freed > immediateGainBytes ? tr("%1 sofort frei.").arg(byteText(freed))
                                                 : tr("Kein zusätzlicher Platz sofort frei.");
    if (const std::optional<DiskStats> &disk = status().disk()) {
        const qint64 rest = disk->availableIncludingPurgeable - disk->available;
        if (rest > remainderWorthMentioning)
            message += QLatin1Char(' ')
                + tr("Die übrigen %1 gibt macOS selbst frei, sobald Platz gebraucht wird.").arg(byteText(rest));
    }
    return message;
}

QFuture<void> MaintenanceCenter::verifyDisk() { return verifyDiskTask().future; }

Async::Task<> MaintenanceCenter::verifyDiskTask()
{
    if (m_running)
        co_return;
    setRunning(Job::verifyDisk);
    const QString volume = m_env.hasDataVolume() ? QStringLiteral("/System/Volumes/Data") : QStringLiteral("/");
    // Cleared before the job becomes cancellable; a flag left from an earlier check would
    // otherwise end this one after its countdown.
    m_cancelRequestedForJob = false;
    setCancellable(Job::verifyDisk);

    auto countdown = m_env.announceFreeze(freezeCountdown);
    co_await Async::on(this, countdown);
    // During the countdown no handle exists yet, so a cancel shows only in this flag.
    if (m_cancelRequestedForJob) {
        setCancellable(std::nullopt);
        setOutcome(Job::verifyDisk,
                   Outcome{Job::verifyDisk, false,
                           tr("Prüfung abgebrochen, bevor sie begonnen hat – es wurde nichts verändert."), true});
        m_env.hideFreeze();
        setRunning(std::nullopt);
        co_return;
    }

    // Shared ownership keeps the handle valid for the worker and for a pending cancel timer after
    // m_cancelProcess is reset.
    auto handle = std::make_shared<ToolHandle>();
    m_cancelProcess = handle;
    // The tool leads a group of its own: a cancel reaches what it starts.
    auto check = WaitingWork::run([runTool = m_env.runGroupTool, handle, volume] {
        // The worker uses copies of the runner, handle and volume and never touches the model,
        // which belongs to the GUI thread.
        const Shell::Result result = runTool(
            QStringLiteral("/usr/sbin/diskutil"), {QStringLiteral("verifyVolume"), volume}, verifyTimeoutSeconds,
            [handle](qint64 pgid) { handle->adopt(pgid); }, [handle] { handle->end(); });
        handle->end();
        return result;
    });
    const Shell::Result r = co_await Async::on(this, check);
    // From here cancelCurrent() returns early, so the privileged retry below cannot be cancelled
    // through it.
    setCancellable(std::nullopt);
    m_cancelProcess.reset();

    // A cancel wins over whatever the tool reported.
    if (m_cancelRequestedForJob) {
        setOutcome(Job::verifyDisk,
                   Outcome{Job::verifyDisk, false,
                           tr("Prüfung abgebrochen – es wurde nichts verändert. Du kannst sie jederzeit neu starten."),
                           true});
        log(QStringLiteral("ABBRUCH verifyDisk"));
        m_env.hideFreeze();
        setRunning(std::nullopt);
        co_return;
    }

    const QString healthy = tr("Keine Fehler gefunden – das Dateisystem des Startlaufwerks ist in Ordnung.");
    if (r.status == 0) {
        finish(Job::verifyDisk, true, healthy);
    } else {
        // A non-zero status alone is no verdict. Both output streams are searched in lower case,
        // so "Corrupt" matches as well, and only a match reports damage without a second run.
        const QString said = (r.output + r.error).toLower();
        if (said.contains(QLatin1String("corrupt")) || said.contains(QLatin1String("needs to be repaired"))
            || said.contains(QLatin1String("error: "))) {
            finish(Job::verifyDisk, false,
                   tr("Die Prüfung hat Fehler gefunden. Bitte sichere deine Daten (Time Machine) und repariere das "
                      "Laufwerk mit dem Festplattendienstprogramm › Erste Hilfe – für das Startlaufwerk am besten im "
                      "Wiederherstellungsmodus."));
        } else {
            // No verdict (refused, timed out, not started): once more with rights.
            auto retry = admin({PrivilegedOp::verifyStartupDisk()}, tr("Quorvel möchte das Startlaufwerk prüfen (nur lesend)."));
            const std::optional<Privileged::Failure> failure = co_await Async::on(this, retry);
            // A clean retry counts as healthy. A prompt the user dismissed shows just its own
            // message, without the advice to back up data.
            if (!failure)
                finish(Job::verifyDisk, true, healthy);
            else if (failure->cancelled)
                finish(Job::verifyDisk, false, failure->message);
            else
                finish(Job::verifyDisk, false,
                       tr("Die Prüfung meldet Probleme oder ließ sich nicht abschließen (%1). Bitte sichere deine Daten "
                          "(Time Machine) und prüfe das Laufwerk im Festplattendienstprogramm › Erste Hilfe.")
                           .arg(failure->message));
        }
    }
    m_env.hideFreeze();
    setRunning(std::nullopt);
}

bool MaintenanceCenter::hasCancellableProcess() const { return m_cancelProcess && m_cancelProcess->isRunning(); }

// Works in two steps: SIGINT at once, then SIGTERM after 3 s if the tool is still running. It does
// nothing unless the running job is also the cancellable one.
void MaintenanceCenter::cancelCurrent()
{
    if (!m_cancellable || !m_running || *m_cancellable != *m_running)
        return;
    m_cancelRequestedForJob = true;
    const std::shared_ptr<ToolHandle> handle = m_cancelProcess;
    // Before the tool has started there is nothing to signal: the flag alone
    // stops the check.
    if (!handle || !handle->signal(SIGINT))
        return;
    // The timer holds the handle of this run instead of reading m_cancelProcess later, so it
    // cannot hit a check started in the meantime.
    ClockTimer::singleShot(*m_env.clock, terminateGraceMs, this, [handle] {
        if (handle->isRunning())
            handle->signal(SIGTERM);
    });
}
