/*
 * Runs the maintenance center against a fixture with fake tools, scripted admin answers, a
 * countdown and a clock moved by hand, then checks what a pass or a single job leaves behind:
 * summary, outcomes, log lines, tool calls and glows. A test sets f.answer to decide how an admin
 * request ends, starts a job or runAll, and waits for the future with f.finish, while f.drive
 * waits for a condition in the middle of a run. Answers that change the fixture's memory figures
 * take f.lock. A semaphore inside an answer holds a job open, so that a stop or a second start
 * falls into it. Glows come with a delay, so the clock has to be advanced before they are checked.
 */
#include "MaintenanceFixture.h"
#include "WaitingWork.h"

#include <QtTest>

namespace {

using Job = MaintenanceCenter::Job;
using Failure = Privileged::Failure;

namespace {

// Expected log lines are compared whole, time included. The log checks therefore come before a
// test advances the clock itself.
const QString stamp = QStringLiteral("01.01.2026, 12:00:00 ");
const QString dnsDone = QStringLiteral("DNS-Cache geleert – Adressen werden ab jetzt neu abgefragt.");
// Expected for a gain of up to 50,000,000 bytes, for a loss, and when there was no reading before;
// the rows of memoryGain fix that limit.
const QString hardlyCached = QStringLiteral("Arbeitsspeicher freigegeben – es war kaum etwas zwischengespeichert.");
const QString cancelledPass = QStringLiteral("Abgebrochen – kein Admin-Passwort eingegeben.");

// Settings that select exactly these jobs. The order given here does not decide the order of the
// run, which passLogsEveryJob checks.
QVariantMap custom(const QStringList &jobs)
{
    // The selection is stored as a list of single variants, not as one variant holding a
    // QStringList.
    QVariantList list;
    for (const QString &j : jobs)
        list.append(j);
    return {{"maintenanceProfile", "custom"}, {"maintenanceCustomSelection", list}};
}

// Flattens the admin calls into one list in call order. One call can carry several operations, so
// the result does not show where one call ends and the next begins.
QList<PrivilegedOp::Kind> kinds(const QList<MaintenanceFixture::AdminCall> &calls)
{
    QList<PrivilegedOp::Kind> k;
    for (const auto &c : calls) {
        for (const PrivilegedOp &op : c.ops)
            k.append(op.kind());
    }
    return k;
}

} // namespace

class TestPass : public QObject
{
    Q_OBJECT

private slots:
    void passLogsEveryJob()
    {
        // Deliberately not the order of the run: the log below expects memory, dns, quickLook.
        MaintenanceFixture f(custom({"quickLook", "dns", "memory"}));
        f.allTools();
        // Returning no failure means the admin request succeeded. Memory rises by 30,000,000 bytes
        // while the purge is being answered, which stays below the 50,000,000 limit, hence the
        // "hardly anything cached" message.
        f.answer = [&f](const QList<PrivilegedOp> &ops) -> std::optional<Failure> {
            if (ops.first().kind() == PrivilegedOp::Kind::purgeMemory) {
                QMutexLocker l(&f.lock);
                f.freeMemory += 30000000;
            }
            return std::nullopt;
        };
        QFuture<void> pass = f.center->runAll();
        // Holds as soon as runAll returns, before the event loop has turned.
        QVERIFY(f.center->isRunningAll());
        // A second pass, or a job, while one runs: nothing.
        QVERIFY(f.center->runAll().isFinished());
        QVERIFY(f.finish(pass));

        QCOMPARE(f.logLines(), (QStringList{
                                   stamp + "DURCHGANG memory, dns, quickLook",
                                   stamp + "OK     memory: " + hardlyCached,
                                   stamp + "OK     dns: " + dnsDone,
                                   stamp + "OK     quickLook: Vorschaubilder werden neu erzeugt – im Finder erscheinen "
                                           "sie beim nächsten Anzeigen wieder.",
                               }));
        // The three figures are jobs done, jobs failed and jobs that were stopped or not started.
        QCOMPARE(f.center->summary(), std::optional(MaintenanceCenter::Summary{3, 0, 0}));
        // The index ends at the number of jobs although the queue itself has been emptied by then.
        QCOMPARE(f.center->queueIndex(), 3);
        QVERIFY(f.center->queue().isEmpty());
        QVERIFY(!f.center->isRunningAll());
        // quickLook does not appear here: it runs its tool without an admin request.
        QCOMPARE(kinds(f.adminCalls), (QList{PrivilegedOp::Kind::purgeMemory, PrivilegedOp::Kind::flushDNS}));
        QCOMPARE(f.adminCalls.at(0).prompt, QStringLiteral("Quorvel möchte den Arbeitsspeicher freigeben."));
        QCOMPARE(f.adminCalls.at(1).prompt, QStringLiteral("Quorvel möchte den DNS-Cache leeren."));
        QCOMPARE(f.tree.calls("/usr/bin/qlmanage"), (QList<QStringList>{{"-r", "cache"}, {"-r"}}));
        for (Job j : {Job::memory, Job::dns, Job::quickLook})
            QVERIFY(f.center->lastRun(j).has_value());

        // One glow for the pass, none per job.
        f.clock.advanceMs(2000);
        // 2000 ms is far past the 300 ms after which a single job's glow shows, so a glow per job
        // would have turned up in this count as well.
        QCOMPARE(f.rewards.size(), 1);
        QCOMPARE(f.rewards.first().symbol, QStringLiteral("checkmark.seal.fill"));
        QCOMPARE(f.rewards.first().title, QStringLiteral("Wartung abgeschlossen"));
        QCOMPARE(f.rewards.first().subtitle, std::optional<QString>("3 Aufgaben erledigt"));
    }

    // Holds dns inside its admin request, asks for a stop there, and then lets dns fail. The
    // running job still ends with its own result, and the two after it are not started: one done,
    // one failed, two stopped.
    void stopAfterTheSecondOfFour()
    {
        MaintenanceFixture f(custom({"memory", "dns", "launchServices", "quickLook"}));
        f.allTools();
        QSemaphore dnsMayEnd;
        f.answer = [&dnsMayEnd](const QList<PrivilegedOp> &ops) -> std::optional<Failure> {
            if (ops.first().kind() != PrivilegedOp::Kind::flushDNS)
                return std::nullopt;
            // Blocks the thread that asks for the answer until the test releases it. This needs a
            // thread other than the test's, which goes on to drive the event loop meanwhile.
            dnsMayEnd.acquire();
            return Failure{QStringLiteral("kaputt"), false};
        };
        QFuture<void> pass = f.center->runAll();
        // The second recorded admin call means that dns has reached its answer. The list is filled
        // while the pass runs, so it is read under the lock.
        QVERIFY(f.drive([&] {
            QMutexLocker l(&f.lock);
            return f.adminCalls.size() == 2;
        }));
        // Counted from zero: 1 is dns, the second job.
        QCOMPARE(f.center->queueIndex(), 1);
        // The stop has to be requested before the release. The other way round, dns could end and
        // the pass could move on to launchServices first.
        f.center->setCancelRequested(true);
        dnsMayEnd.release();
        QVERIFY(f.finish(pass));

        QCOMPARE(f.center->summary(), std::optional(MaintenanceCenter::Summary{1, 1, 2}));
        // Jobs that were not started are counted too, so the index still reaches the full 4.
        QCOMPARE(f.center->queueIndex(), 4);
        // The request stays set after the pass has ended; starting the next one clears it.
        QVERIFY(f.center->cancelRequested());
        // Jobs that were not started leave no line in the log.
        QCOMPARE(f.logLines(), (QStringList{stamp + "DURCHGANG memory, dns, launchServices, quickLook",
                                            stamp + "OK     memory: " + hardlyCached, stamp + "FEHLER dns: kaputt"}));
        QVERIFY(f.tree.calls(MaintenanceCenter::tools(Job::launchServices).first()).isEmpty());
        QCOMPARE(f.outcome(Job::dns), std::optional(MaintenanceCenter::Outcome{Job::dns, false, "kaputt"}));
        // A pass with a failure or a stop is not celebrated.
        f.clock.advanceMs(2000);
        QVERIFY(f.rewards.isEmpty());

        // The next pass starts afresh and clears the old outcomes of its jobs.
        f.answer = {};
        // The answer had to be emptied first: the old one would wait on the semaphore again, whose
        // single permit is already used up.
        QFuture<void> again = f.center->runAll();
        // Checked before the event loop turns, so runAll has to clear the request and the old
        // outcomes before it returns.
        QVERIFY(!f.center->cancelRequested());
        QVERIFY(!f.center->outcomes().contains(Job::dns));
        QVERIFY(f.finish(again));
        QCOMPARE(f.center->summary(), std::optional(MaintenanceCenter::Summary{4, 0, 0}));
    }

    void failingPassShowsNoGlow()
    {
        // One job fails at the password prompt and one finds nothing to do. A dismissed prompt
        // counts as failed, not as stopped, which gives 1, 1, 0.
        MaintenanceFixture f(custom({"dns", "purgeable"}));
        f.allTools();
        f.answer = [](const QList<PrivilegedOp> &) { return std::optional(Failure{cancelledPass, true}); };
        QVERIFY(f.finish(f.center->runAll()));
        // Without snapshots purgeable runs nothing and counts as done.
        QCOMPARE(f.center->summary(), std::optional(MaintenanceCenter::Summary{1, 1, 0}));
        QCOMPARE(f.outcome(Job::purgeable)->message,
                 QStringLiteral("Keine lokalen Schnappschüsse – nichts zu tun. Den übrigen löschbaren Speicher gibt macOS "
                                "selbst frei."));
        // A last run is noted for success, even when there was nothing to do, but not for the
        // failed job.
        QVERIFY(f.center->lastRun(Job::purgeable).has_value());
        QVERIFY(!f.center->lastRun(Job::dns).has_value());
        f.clock.advanceMs(1000);
        QVERIFY(f.rewards.isEmpty());

        // The same with no successful job at all: neither a mixed pass nor one that failed
        // completely may glow.
        MaintenanceFixture g(custom({"dns"}));
        g.allTools();
        // The answer captures nothing, so both fixtures can use it.
        g.answer = f.answer;
        QVERIFY(g.finish(g.center->runAll()));
        QCOMPARE(g.center->summary(), std::optional(MaintenanceCenter::Summary{0, 1, 0}));
        g.clock.advanceMs(1000);
        QVERIFY(g.rewards.isEmpty());
    }

    // Every job of the default set, two of them failing: four done, two with
    // a problem, and no glow that calls it done.
    void twoOfSixFailed()
    {
        // Without settings the default selection applies.
        MaintenanceFixture f;
        f.allTools();
        // Exit status 1 makes launchServices fail through its tool, while dns fails through the
        // admin answer below. Both ways count as failed: 6 jobs, 2 failed, 4 done.
        f.tree.fakeTool(MaintenanceCenter::lsregisterTool(), {}, 1);
        f.answer = [](const QList<PrivilegedOp> &ops) -> std::optional<Failure> {
            if (ops.first().kind() == PrivilegedOp::Kind::flushDNS)
                return Failure{QStringLiteral("kaputt"), false};
            return std::nullopt;
        };
        QCOMPARE(f.center->selectedJobs().size(), 6);
        QFuture<void> pass = f.center->runAll();
        // The pass reaches a job that waits for a countdown; the test ends it by hand instead of
        // letting the time pass.
        QVERIFY(f.drive([&] { return bool(f.countdown); }));
        f.countdown->finish();
        QVERIFY(f.finish(pass));
        QCOMPARE(f.center->summary(), std::optional(MaintenanceCenter::Summary{4, 2, 0}));
        f.clock.advanceMs(2000);
        QVERIFY(f.rewards.isEmpty());
    }

    // The disk check of a pass stopped before its tool starts by the card's
    // "Abbrechen" during its countdown. It did not run, so it counts as
    // stopped, never as done.
    void diskCheckStoppedInItsCountdown()
    {
        MaintenanceFixture f(custom({"dns", "verifyDisk"}));
        f.allTools();
        QFuture<void> pass = f.center->runAll();
        QVERIFY(f.drive([&] { return bool(f.countdown); }));
        QCOMPARE(f.center->running(), std::optional(Job::verifyDisk));
        // cancelCurrent is aimed at the job in progress, unlike setCancelRequested, which lets
        // that job finish. It must come before the countdown ends, since the end would otherwise
        // start the tool.
        f.center->cancelCurrent();
        f.countdown->finish();
        QVERIFY(f.finish(pass));

        QVERIFY(f.tree.calls(QStringLiteral("/usr/sbin/diskutil")).isEmpty());
        QCOMPARE(f.center->summary(), std::optional(MaintenanceCenter::Summary{1, 0, 1}));
        const auto checked = f.outcome(Job::verifyDisk);
        // Unlike a job that was never reached, the stopped check leaves an outcome, marked as
        // cancelled and not successful.
        QVERIFY(checked && !checked->success && checked->cancelled);
        QCOMPARE(f.center->lastRun(Job::verifyDisk), std::nullopt);
        f.clock.advanceMs(2000);
        QVERIFY(f.rewards.isEmpty());
    }

    // "Anhalten" in the bar during the disk check's countdown stops the pass
    // after the check: the check that has begun runs to its end, as the bar
    // says ("Eine begonnene Aufgabe wird immer zu Ende geführt.").
    void stopDuringTheCountdownLetsTheCheckFinish()
    {
        MaintenanceFixture f(custom({"dns", "verifyDisk"}));
        f.allTools();
        QFuture<void> pass = f.center->runAll();
        QVERIFY(f.drive([&] { return bool(f.countdown); }));
        QCOMPARE(f.center->running(), std::optional(Job::verifyDisk));
        // The same moment as in the test above, but with the request to stop the pass. The check
        // was the last job, so nothing is left to be stopped and the summary is 2, 0, 0.
        f.center->setCancelRequested(true);
        f.countdown->finish();
        QVERIFY(f.finish(pass));

        QCOMPARE(f.tree.calls(QStringLiteral("/usr/sbin/diskutil")).size(), 1);
        QCOMPARE(f.center->summary(), std::optional(MaintenanceCenter::Summary{2, 0, 0}));
        const auto checked = f.outcome(Job::verifyDisk);
        QVERIFY(checked && checked->success && !checked->cancelled);
    }

    // "Anhalten" during the short pause before a job: that job does not start.
    void stopDuringThePauseBeforeAJob()
    {
        MaintenanceFixture f(custom({"dns", "quickLook"}));
        f.allTools();
        QFuture<void> pass = f.center->runAll();
        // The index moves to the next job before the pause, and running is set after it. Index 1
        // with nothing running is therefore the pause before quickLook.
        QVERIFY(f.drive([&] { return f.center->queueIndex() == 1; }));
        QCOMPARE(f.center->running(), std::nullopt);
        f.center->setCancelRequested(true);
        QVERIFY(f.finish(pass));
        QVERIFY(f.tree.calls(QStringLiteral("/usr/bin/qlmanage")).isEmpty());
        QCOMPARE(f.center->summary(), std::optional(MaintenanceCenter::Summary{1, 0, 1}));
    }

    void glowForSingleJobs_data()
    {
        QTest::addColumn<bool>("rewardsOn");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("glows");
        QTest::newRow("success") << true << false << 1;
        QTest::newRow("glow switched off") << false << false << 0;
        // Rewards are on in this row, so the missing glow comes from the failure alone.
        QTest::newRow("prompt dismissed") << true << true << 0;
    }

    void glowForSingleJobs()
    {
        QFETCH(bool, rewardsOn);
        QFETCH(bool, fails);
        QFETCH(int, glows);
        MaintenanceFixture f;
        f.allTools();
        f.rewardsOn = rewardsOn;
        if (fails)
            f.answer = [](const QList<PrivilegedOp> &) { return std::optional(Failure{cancelledPass, true}); };
        // Started directly, not through a pass, so the job may show a glow of its own.
        QVERIFY(f.finish(f.center->flushDNS()));
        QCOMPARE(f.outcome(Job::dns), std::optional(MaintenanceCenter::Outcome{Job::dns, !fails, fails ? cancelledPass : dnsDone}));
        QCOMPARE(f.logLines().last(), stamp + (fails ? "FEHLER dns: " + cancelledPass : "OK     dns: " + dnsDone));
        // Pins the delay: no glow after 299 ms, and the one at 300 ms if the row expects it.
        f.clock.advanceMs(299);
        QVERIFY(f.rewards.isEmpty());
        f.clock.advanceMs(1);
        QCOMPARE(f.rewards.size(), glows);
        if (glows) {
            QCOMPARE(f.rewards.first().symbol, QStringLiteral("network"));
            QCOMPARE(f.rewards.first().title, QStringLiteral("DNS-Cache geleert"));
            // A single job has no subtitle; the count of finished tasks belongs to a pass.
            QCOMPARE(f.rewards.first().subtitle, std::nullopt);
        }
    }

    void oneJobAtATime()
    {
        MaintenanceFixture f;
        f.allTools();
        QSemaphore release;
        // Keeps dns running until the test releases it, so the calls below find the center busy.
        f.answer = [&release](const QList<PrivilegedOp> &) -> std::optional<Failure> {
            release.acquire();
            return std::nullopt;
        };
        QFuture<void> dns = f.center->flushDNS();
        // Set before flushDNS returns; otherwise a second start right after it could slip through.
        QCOMPARE(f.center->running(), std::optional(Job::dns));
        // Started meanwhile: dropped without a trace; not cancellable either.
        QVERIFY(f.center->freeMemory().isFinished());
        QVERIFY(f.center->verifyDisk().isFinished());
        f.center->cancelCurrent();
        QVERIFY(f.center->runAll().isFinished());
        // One permit is enough because one admin request is expected. A job wrongly started
        // meanwhile would show in the outcomes or calls below.
        release.release();
        QVERIFY(f.finish(dns));
        QCOMPARE(f.center->outcomes().keys(), QList{Job::dns});
        QCOMPARE(f.adminCalls.size(), 1);
        QCOMPARE(f.center->running(), std::nullopt);
    }

    void memoryGain_data()
    {
        QTest::addColumn<bool>("beforeMissing");
        QTest::addColumn<qint64>("gain");
        QTest::addColumn<QString>("message");
        QTest::newRow("30,000,000") << false << qint64(30000000) << hardlyCached;
        // The limit itself still counts as hardly anything; one byte more names the amount.
        // Amounts are decimal and rounded: 50,000,001 bytes give 50 MB, 2,500,000,000 give 2,5 GB.
        QTest::newRow("50,000,000") << false << qint64(50000000) << hardlyCached;
        QTest::newRow("50,000,001") << false << qint64(50000001) << "50 MB Arbeitsspeicher freigegeben.";
        QTest::newRow("2,500,000,000") << false << qint64(2500000000) << "2,5 GB Arbeitsspeicher freigegeben.";
        QTest::newRow("less than before") << false << qint64(-5000000) << hardlyCached;
        // Not the whole free memory counted as freed.
        QTest::newRow("no reading before") << true << qint64(0) << hardlyCached;
    }

    void memoryGain()
    {
        QFETCH(bool, beforeMissing);
        QFETCH(qint64, gain);
        QFETCH(QString, message);
        MaintenanceFixture f;
        // Set before the job starts, so its first reading finds nothing; the answer then makes
        // readings possible again for the second.
        f.memoryMissing = beforeMissing;
        // Runs between the job's two readings, so the change made here is the gain the job
        // reports.
        f.answer = [&f, gain](const QList<PrivilegedOp> &) -> std::optional<Failure> {
            QMutexLocker l(&f.lock);
            f.memoryMissing = false;
            f.freeMemory += gain;
            return std::nullopt;
        };
        QSignalSpy published(f.status.get(), &SystemStatus::memoryChanged);
        QVERIFY(f.finish(f.center->freeMemory()));
        QCOMPARE(f.outcome(Job::memory), std::optional(MaintenanceCenter::Outcome{Job::memory, true, message}));
        // The status shows the new reading.
        QCOMPARE(published.count(), gain != 0 ? 1 : 0);
    }

    // Rebuilding the index is followed by a fresh disk reading 2000 ms after the job, not at its
    // end.
    void spotlightLooksAgainLater()
    {
        MaintenanceFixture f;
        QVERIFY(f.finish(f.center->reindexSpotlight()));
        QVERIFY(f.outcome(Job::spotlight)->success);
        QCOMPARE(f.adminCalls.first().prompt, QStringLiteral("Quorvel möchte den Spotlight-Index neu aufbauen."));
        // Waits for work already handed to the pool, so that a reading begun too early would be
        // counted and not merely missed.
        WaitingWork::pool().waitForDone();
        QCOMPARE(f.diskReads, 0);
        f.clock.advanceMs(1999);
        WaitingWork::pool().waitForDone();
        QCOMPARE(f.diskReads, 0);
        f.clock.advanceMs(1);
        // The reading arrives asynchronously, so the event loop is driven until the status holds
        // it.
        QVERIFY(f.drive([&f] { return f.status->lastDiskRefresh().has_value(); }));
        QCOMPARE(f.diskReads, 1);
    }
};

} // namespace

// The .moc include below is needed because a class with Q_OBJECT is declared in a .cpp file.
MAINTENANCE_TEST_MAIN(TestPass)

#include "tst_pass.moc"
