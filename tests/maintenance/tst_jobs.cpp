/*
 * Runs the maintenance jobs end to end against fake tools and checks what each one calls, reports,
 * logs and books as saved. Most tests follow one path: build a fixture, script the tools or the
 * privileged answer, start the job, let it finish, then compare the whole outcome including its
 * German text. The disk check has an extra stage, a freeze countdown that the test must end before
 * the tool starts. Jobs that wait are driven by the manual clock, and the tests of a running tool
 * hold that clock still to tell a signal's effect from that of a timer.
 */
#include "MaintenanceFixture.h"

#include "support/OneCpuPainter.h"

#include <QtTest>

#include <csignal>

namespace {

using Job = MaintenanceCenter::Job;
using Failure = Privileged::Failure;

namespace {

const QString lsregister = MaintenanceCenter::lsregisterTool();
const QString diskutil = QStringLiteral("/usr/sbin/diskutil");
const QString healthy = QStringLiteral("Keine Fehler gefunden – das Dateisystem des Startlaufwerks ist in Ordnung.");
const QString foundErrors = QStringLiteral(
    "Die Prüfung hat Fehler gefunden. Bitte sichere deine Daten (Time Machine) und repariere das Laufwerk mit dem "
    "Festplattendienstprogramm › Erste Hilfe – für das Startlaufwerk am besten im Wiederherstellungsmodus.");
// Serves on both sides: the tests hand it in as the privileged client's failure text and expect
// the job to pass it on unchanged as its message.
const QString cancelled = QStringLiteral("Abgebrochen – kein Admin-Passwort eingegeben.");
const QString nothingFreed = QStringLiteral("Kein zusätzlicher Platz sofort frei.");

LocalSnapshot aSnapshot() { return {QStringLiteral("com.apple.TimeMachine.2025-03-01-101530.local"), std::nullopt}; }

// The pid a fake tool wrote, 0 while there is none.
qint64 readPid(const QString &file)
{
    QFile f(file);
    // An empty or half-written file also gives 0, since the conversion fails, and isAlive() takes
    // 0 as no process.
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
}

// Runs or sleeps; a zombie waiting for its reaper counts as ended.
bool isAlive(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stat = f.readAll();
    // The state letter follows the program name, which stands in parentheses and may itself
    // contain spaces or parentheses, so the search runs from the last one. In "123 (sleep) S 1"
    // the closing one is at index 10 and the state at 12.
    const QByteArray state = stat.mid(stat.lastIndexOf(')') + 2, 1);
    return state != "Z" && state != "X";
}

} // namespace

// Each test builds its own fixture, so recorded calls, disk readings and outcomes never carry over
// between tests or data rows.
class TestJobs : public QObject
{
    Q_OBJECT

private slots:
    void launchServicesArguments_data()
    {
        QTest::addColumn<bool>("homeApplications");
        QTest::newRow("with ~/Applications") << true;
        QTest::newRow("without") << false;
    }

    void launchServicesArguments()
    {
        QFETCH(bool, homeApplications);
        MaintenanceFixture f;
        f.tree.fakeTool(lsregister);
        f.tree.mkdir("/System/Applications");
        QStringList expected = {"-kill", "-seed", "-r", "-f", f.tree.path("/Applications"),
                                f.tree.path("/System/Applications")};
        // Created in both cases to learn its path, then removed again for the second row. The job
        // must name the user's folder only when it exists: seven arguments with it, six without.
        const QString home = f.tree.mkdir("/Users/tester/Applications");
        if (homeApplications)
            expected.append(home);
        else
            QVERIFY(QDir(home).removeRecursively());
        QVERIFY(f.finish(f.center->rebuildLaunchServices()));
        // Comparing the full list of calls also proves that the tool ran exactly once.
        QCOMPARE(f.tree.calls(lsregister), QList<QStringList>{expected});
        QVERIFY(f.outcome(Job::launchServices)->success);
    }

    void launchServicesStatus_data()
    {
        QTest::addColumn<QString>("tool"); // "exit N", "missing", "timeout"
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        QTest::newRow("0") << "exit 0" << true
                           << "Programm-Datenbank neu aufgebaut. Doppelte oder veraltete Einträge im Menü „Öffnen mit“ "
                              "sind verschwunden – bei geöffneten Finder-Fenstern evtl. erst nach einem Neustart des "
                              "Finders.";
        QTest::newRow("1") << "exit 1" << false << "Die Programm-Datenbank ließ sich nicht neu aufbauen (Fehler 1).";
        QTest::newRow("missing") << "missing" << false
                                 << "Die Programm-Datenbank ließ sich nicht neu aufbauen (Fehler -1).";
        QTest::newRow("time-out") << "timeout" << false
                                  << "Die Programm-Datenbank ließ sich nicht neu aufbauen (Fehler -2).";
    }

    // The exit status becomes the number in the message. For "missing" no fake tool is set up, and
    // the real runner then reports -1; a time-out is -2.
    void launchServicesStatus()
    {
        QFETCH(QString, tool);
        QFETCH(bool, success);
        QFETCH(QString, message);
        MaintenanceFixture f;
        if (tool.startsWith("exit"))
            f.tree.fakeTool(lsregister, {}, tool.mid(5).toInt());
        // Filled in every row, also where the tool is missing, so the check below shows a single
        // run with a limit of 900 s.
        QList<double> timeouts;
        f.runTool = [&](const QString &t, const QStringList &a, double timeout, const std::function<void(qint64)> &s) {
            timeouts.append(timeout);
            // The runner's answer after 900 s without an end.
            return tool == "timeout" ? Shell::Result{-2, {}, QStringLiteral("Zeitüberschreitung")} : Shell::run(t, a, timeout, s);
        };
        QVERIFY(f.finish(f.center->rebuildLaunchServices()));
        QCOMPARE(f.outcome(Job::launchServices), std::optional(MaintenanceCenter::Outcome{Job::launchServices, success, message}));
        QCOMPARE(timeouts, QList<double>{900});
        // Cuts off the date and the time, the first two fields between spaces, and keeps the rest
        // with its padding. "OK" is filled up to the width of "FEHLER" so that job names line up.
        QCOMPARE(f.logLines().last().section(QLatin1Char(' '), 2),
                 (success ? QStringLiteral("OK     launchServices: ") : QStringLiteral("FEHLER launchServices: ")) + message);
    }

    void quickLookSecondRunFollowsAFailure()
    {
        MaintenanceFixture f;
        // Only the call with "cache" as its second argument fails. The plain reset after it still
        // runs and succeeds, yet the job counts as failed because of the first.
        f.tree.fakeToolScript("/usr/bin/qlmanage", "[ \"$2\" = cache ] && exit 1\nexit 0\n");
        QVERIFY(f.finish(f.center->resetQuickLook()));
        QCOMPARE(f.tree.calls("/usr/bin/qlmanage"), (QList<QStringList>{{"-r", "cache"}, {"-r"}}));
        QCOMPARE(f.outcome(Job::quickLook),
                 std::optional(MaintenanceCenter::Outcome{Job::quickLook, false,
                                                          "Der Vorschaubilder-Cache ließ sich nicht leeren."}));
        // The disk figures are read again anyway.
        QVERIFY(f.drive([&f] { return f.status->lastDiskRefresh().has_value(); }));
    }

    // The tool's words decide before its exit status does. A text that names damage is a final
    // verdict and must not lead to a password prompt; a failure without such words says nothing
    // about the disk, so the check is repeated with administrator rights. An empty retry column
    // means that no prompt may appear.
    void verdicts_data()
    {
        QTest::addColumn<QString>("tool"); // "exit N", "missing"
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        QTest::addColumn<QString>("retry"); // "", "ok", "cancel", "fail"
        QTest::addColumn<bool>("dataVolume");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        QTest::newRow("clean") << "exit 0" << QByteArray("Volume appears to be OK\n") << QByteArray() << "" << false
                               << true << healthy;
        QTest::newRow("data volume") << "exit 0" << QByteArray() << QByteArray() << "" << true << true << healthy;
        QTest::newRow("Error: in any case") << "exit 1" << QByteArray() << QByteArray("ERROR: bad block\n") << ""
                                            << false << false << foundErrors;
        QTest::newRow("corrupt") << "exit 1" << QByteArray("The volume is Corrupt\n") << QByteArray() << "" << false
                                 << false << foundErrors;
        QTest::newRow("needs repair") << "exit 8" << QByteArray() << QByteArray("File system NEEDS TO BE REPAIRED\n")
                                      << "" << false << false << foundErrors;
        // "error bad" lacks the colon that "ERROR: bad block" has, so it is no verdict and the
        // privileged check settles the result.
        QTest::newRow("no verdict, retry ok") << "exit 1" << QByteArray() << QByteArray("error bad\n") << "ok" << false
                                              << true << healthy;
        QTest::newRow("tool missing, retry ok") << "missing" << QByteArray() << QByteArray() << "ok" << false << true
                                                << healthy;
        QTest::newRow("retry prompt dismissed") << "exit 1" << QByteArray() << QByteArray("refused\n") << "cancel"
                                                << false << false << cancelled;
        // The failure's own text, "kaputt", shows up in parentheses in the message.
        QTest::newRow("retry fails") << "exit 1" << QByteArray() << QByteArray("refused\n") << "fail" << false << false
                                     << "Die Prüfung meldet Probleme oder ließ sich nicht abschließen (kaputt). Bitte "
                                        "sichere deine Daten (Time Machine) und prüfe das Laufwerk im "
                                        "Festplattendienstprogramm › Erste Hilfe.";
    }

    void verdicts()
    {
        QFETCH(QString, tool);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        QFETCH(QString, retry);
        QFETCH(bool, dataVolume);
        QFETCH(bool, success);
        QFETCH(QString, message);
        MaintenanceFixture f;
        if (tool.startsWith("exit"))
            f.tree.fakeTool(diskutil, out, tool.mid(5).toInt(), err);
        if (dataVolume)
            f.tree.mkdir("/System/Volumes/Data");
        // The flag in the failure tells a dismissed prompt (true) from a step that really failed
        // (false). A dismissed one shows its own text alone, without the advice to back up.
        f.answer = [retry](const QList<PrivilegedOp> &) -> std::optional<Failure> {
            if (retry == "cancel")
                return Failure{cancelled, true};
            if (retry == "fail")
                return Failure{QStringLiteral("kaputt"), false};
            return std::nullopt;
        };
        QFuture<void> check = f.center->verifyDisk();
        // Both hold as soon as verifyDisk() returns, before any event is processed: the job can be
        // cancelled and its countdown is waiting.
        QCOMPARE(f.center->cancellable(), std::optional(Job::verifyDisk));
        QVERIFY(f.countdown);
        f.countdown->finish();
        QVERIFY(f.finish(check));

        QCOMPARE(f.outcome(Job::verifyDisk), std::optional(MaintenanceCenter::Outcome{Job::verifyDisk, success, message}));
        // A missing tool leaves no record to compare. Otherwise the data volume is checked where
        // it exists, and the root volume if not.
        if (tool != "missing")
            QCOMPARE(f.tree.calls(diskutil),
                     (QList<QStringList>{{"verifyVolume", dataVolume ? "/System/Volumes/Data" : "/"}}));
        QCOMPARE(f.adminCalls.size(), retry.isEmpty() ? 0 : 1);
        if (!retry.isEmpty()) {
            QCOMPARE(f.adminCalls.first().ops.first().kind(), PrivilegedOp::Kind::verifyStartupDisk);
            QCOMPARE(f.adminCalls.first().prompt, QStringLiteral("Quorvel möchte das Startlaufwerk prüfen (nur lesend)."));
        }
        // The freeze notice goes exactly once on every path, including those through the
        // administrator step.
        QCOMPARE(f.freezeHides, 1);
        QCOMPARE(f.center->cancellable(), std::nullopt);
        QCOMPARE(f.center->running(), std::nullopt);
        // Only a success counts as a last run. After found errors or a dismissed prompt the job
        // still looks as if it had not been done.
        QCOMPARE(f.center->lastRun(Job::verifyDisk).has_value(), success);
    }

    // With one CPU the global pool has one thread, which the painter borrows
    // for each large fill and waits for: an administrator step waiting for
    // the GUI thread (the helper offer; here the next frame) runs elsewhere,
    // and the frame and the step both go on.
    void anAdministratorStepLeavesThePainterItsPool()
    {
        MaintenanceFixture f;
        f.allTools();
        OneCpuPainter painter;
        // Set on whichever thread runs the answer and read on this one, hence atomic.
        std::atomic<bool> onShared{false};
        std::atomic<bool> framed{false};
        f.answer = [&](const QList<PrivilegedOp> &) -> std::optional<Failure> {
            onShared = OneCpuPainter::onSharedPool();
            framed = painter.awaitFrame();
            return std::nullopt;
        };
        QFuture<void> job = f.center->flushDNS();
        // The fixture records the call before it runs the answer, so from here on the step is
        // under way and the painter's fill has to compete with it. The lock is needed because the
        // list grows on another thread.
        QVERIFY(f.drive([&f] {
            QMutexLocker l(&f.lock);
            return !f.adminCalls.isEmpty();
        }));
        painter.paint();
        QVERIFY(f.finish(job));
        QVERIFY(!onShared);
        // True only if the frame came while the step was still waiting for it. If both needed the
        // single shared thread, neither would get on.
        QVERIFY(framed);
        QVERIFY(f.outcome(Job::dns) && f.outcome(Job::dns)->success);
    }

    void cancelDuringTheCountdown()
    {
        MaintenanceFixture f;
        f.tree.fakeTool(diskutil);
        QFuture<void> check = f.center->verifyDisk();
        f.center->cancelCurrent();
        // Cancelling does not cut the countdown short. The job notes the wish and ends when the
        // countdown does, without having started the tool.
        QVERIFY(!check.isFinished());
        f.countdown->finish();
        QVERIFY(f.finish(check));
        // A check that did not run is no success.
        QCOMPARE(f.outcome(Job::verifyDisk),
                 std::optional(MaintenanceCenter::Outcome{
                     Job::verifyDisk, false, "Prüfung abgebrochen, bevor sie begonnen hat – es wurde nichts verändert.",
                     true}));
        QVERIFY(f.tree.calls(diskutil).isEmpty());
        // Unlike a check stopped while its tool runs, this one leaves no ABBRUCH line, since
        // nothing had begun.
        QVERIFY(f.logLines().isEmpty());
        QCOMPARE(f.center->lastRun(Job::verifyDisk), std::nullopt);
        QCOMPARE(f.freezeHides, 1);
        // Gives a reward that might be waiting on a timer a second to turn up before its absence
        // is checked.
        f.clock.advanceMs(1000);
        QVERIFY(f.rewards.isEmpty());
    }

    // The check stops with everything the tool started: a helper it forked
    // (which, started in the background by a shell, ignores the interrupt)
    // goes too.
    void cancelWhileTheToolRuns_data()
    {
        // Each script touches the marker last, after setting its trap and writing its child's pid,
        // so once the marker exists both are in place. With exec the shell becomes the sleep
        // itself and an ignored interrupt stays ignored. The sleeps outlast the 30 s the test
        // waits, so a tool that ended by itself cannot pass for one that was stopped.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ignoresInterrupt");
        QTest::newRow("ends on the interrupt") << QByteArray("touch \"$MARKER\"\nexec sleep 60\n") << false;
        QTest::newRow("needs the terminate") << QByteArray("trap '' INT\ntouch \"$MARKER\"\nexec sleep 60\n") << true;
        QTest::newRow("with a helper of its own")
            << QByteArray("sleep 600 &\necho $! > \"$CHILD\"\ntouch \"$MARKER\"\nwait\n") << false;
        QTest::newRow("helper, tool ignores the interrupt")
            << QByteArray("trap '' INT\nsleep 600 &\necho $! > \"$CHILD\"\ntouch \"$MARKER\"\nwait\n") << true;
    }

    void cancelWhileTheToolRuns()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, ignoresInterrupt);
        MaintenanceFixture f;
        const QString tmp = f.tree.mkdir("/private/tmp");
        const QString marker = tmp + QStringLiteral("/diskutil-running");
        const QString childFile = tmp + QStringLiteral("/diskutil-child");
        // Only the scripts that start a background process mention the variable, so this tells
        // whether a child pid is to be expected.
        const bool forks = body.contains("CHILD");
        f.tree.fakeToolScript(diskutil,
                              "MARKER='" + marker.toUtf8() + "'\nCHILD='" + childFile.toUtf8() + "'\n" + body);
        // Removes a child left over when a check below fails and returns early; it would sleep on
        // for up to ten minutes. Declared after the fixture, the guard runs while the tree still
        // stands.
        auto reap = qScopeGuard([&] {
            if (const qint64 child = readPid(childFile); isAlive(child))
                ::kill(pid_t(child), SIGKILL);
        });
        QFuture<void> check = f.center->verifyDisk();
        f.countdown->finish();
        // Waits in real time instead of with drive(), which would move the manual clock and spoil
        // the times checked below. The process must be known to the center and the script must
        // have reached its marker, or the cancel could come before the trap is set.
        QTRY_VERIFY_WITH_TIMEOUT(f.center->hasCancellableProcess() && QFileInfo::exists(marker), 30000);
        const qint64 child = forks ? readPid(childFile) : 0;
        QVERIFY(!forks || isAlive(child));

        f.center->cancelCurrent();
        if (ignoresInterrupt) {
            // The interrupt gets 3,000 ms before the terminate follows. At 2,999 ms a tool that
            // ignores it must still be running, and the next millisecond brings the stronger
            // signal.
            f.clock.advanceMs(2999);
            QVERIFY(f.center->hasCancellableProcess());
            f.clock.advanceMs(1);
        }
        // The clock stands still: only the signal can end the tool.
        QTRY_VERIFY_WITH_TIMEOUT(check.isFinished(), 30000);
        // Nothing of the tool outlives the check.
        if (forks)
            QVERIFY2(!isAlive(child), "the tool's helper still runs");
        QCOMPARE(f.outcome(Job::verifyDisk),
                 std::optional(MaintenanceCenter::Outcome{
                     Job::verifyDisk, false,
                     "Prüfung abgebrochen – es wurde nichts verändert. Du kannst sie jederzeit neu starten.", true}));
        // The log time comes from the manual clock: second 00 when the interrupt was enough, 03
        // after the wait for the terminate.
        QCOMPARE(f.logLines(), QStringList{QStringLiteral("01.01.2026, 12:00:0%1 ABBRUCH verifyDisk")
                                               .arg(ignoresInterrupt ? 3 : 0)});
        QCOMPARE(f.center->lastRun(Job::verifyDisk), std::nullopt);
        // A tool ended by a signal gives no verdict either, but a cancelled check must not go on
        // to the administrator step.
        QVERIFY(f.adminCalls.isEmpty());
        QCOMPARE(f.freezeHides, 1);
        QVERIFY(!f.center->hasCancellableProcess());
    }

    // The rows sit on both sides of two limits, each of which must be exceeded and not just met:
    // 100,000,000 bytes gained before the message names a gain, and 1,000,000,000 bytes of
    // remainder before it mentions what macOS frees later. The savings follow a rule of their own:
    // they take the exact gain, even one too small for the message, but only if snapshots were
    // removed.
    void gains_data()
    {
        QTest::addColumn<std::optional<qint64>>("before");
        QTest::addColumn<std::optional<qint64>>("after");
        QTest::addColumn<qint64>("remainder");
        QTest::addColumn<bool>("snapshot");
        QTest::addColumn<QString>("message");
        QTest::addColumn<qint64>("saved");
        // A gain above the limit ends the waiting early, after 4 readings in all; without one the
        // job keeps looking until it has taken 9.
        QTest::addColumn<int>("reads");
        const std::optional<qint64> gb(1000000000), none;
        QTest::newRow("100,000,000") << gb << std::optional<qint64>(1100000000) << qint64(0) << true << nothingFreed
                                     << qint64(100000000) << 9;
        QTest::newRow("100,000,001") << gb << std::optional<qint64>(1100000001) << qint64(0) << true
                                     << "100 MB sofort frei." << qint64(100000001) << 4;
        // Less free space than before counts as no gain, so the savings never get a negative
        // entry. A missing reading on either side is treated the same way.
        QTest::newRow("negative") << gb << std::optional<qint64>(900000000) << qint64(0) << true << nothingFreed
                                  << qint64(0) << 9;
        QTest::newRow("no reading before") << none << gb << qint64(0) << true << nothingFreed << qint64(0) << 9;
        QTest::newRow("no reading after") << gb << none << qint64(0) << true << nothingFreed << qint64(0) << 9;
        // The space is reported, but without a removed snapshot the job does not claim it as its
        // own saving.
        QTest::newRow("no snapshot") << gb << std::optional<qint64>(1500000000) << qint64(0) << false
                                     << "500 MB sofort frei." << qint64(0) << 4;
        QTest::newRow("remainder 1,000,000,000") << gb << gb << qint64(1000000000) << true << nothingFreed << qint64(0)
                                                 << 9;
        QTest::newRow("remainder 1,000,000,001")
            << gb << gb << qint64(1000000001) << true
            << nothingFreed + " Die übrigen 1 GB gibt macOS selbst frei, sobald Platz gebraucht wird." << qint64(0) << 9;
    }

    void gains()
    {
        QFETCH(std::optional<qint64>, before);
        QFETCH(std::optional<qint64>, after);
        QFETCH(qint64, remainder);
        QFETCH(bool, snapshot);
        QFETCH(QString, message);
        QFETCH(qint64, saved);
        QFETCH(int, reads);
        MaintenanceFixture f;
        if (snapshot) {
            f.snapshots = {aSnapshot()};
            // Brings the snapshot into the status model, where the job looks for it. This also
            // uses up a disk reading, which is why the counter is reset further down.
            QVERIFY(f.finish(f.status->refreshDisk()));
        }
        auto reading = [remainder](std::optional<qint64> available) -> std::optional<DiskStats> {
            if (!available)
                return std::nullopt;
            // The third figure includes space that can still be reclaimed, so its distance from
            // the second is the remainder the message may mention.
            return DiskStats{500000000000, *available, *available + remainder};
        };
        {
            QMutexLocker l(&f.lock);
            // The first reading is the one before the job; the second repeats for all later ones,
            // so the gain is there from the first look or never comes.
            f.diskReadings = {reading(before), reading(after)};
            f.diskReads = 0;
        }
        QVERIFY(f.finish(f.center->freePurgeable()));
        // Work left on the pool may still read the disk after the job's future has ended. Draining
        // it first makes the count final.
        WaitingWork::pool().waitForDone();

        // The job counts as a success in every row, even when nothing was freed or a reading was
        // missing.
        QCOMPARE(f.outcome(Job::purgeable), std::optional(MaintenanceCenter::Outcome{Job::purgeable, true, message}));
        QCOMPARE(f.diskReads, reads);
        QCOMPARE(f.adminCalls.size(), snapshot ? 1 : 0);
        if (snapshot) {
            QCOMPARE(f.adminCalls.first().ops.first().kind(), PrivilegedOp::Kind::deleteLocalSnapshots);
            QCOMPARE(f.adminCalls.first().prompt,
                     QStringLiteral("Quorvel möchte die lokalen Time-Machine-Schnappschüsse entfernen."));
        }
        const auto entries = f.savings->store().entries;
        QCOMPARE(entries.size(), saved ? 1 : 0);
        if (saved) {
            QCOMPARE(entries.first().bytes, saved);
            QCOMPARE(entries.first().source, SavingsCenter::Source::purgeable);
            QCOMPARE(entries.first().title, QStringLiteral("Lokale Schnappschüsse entfernt"));
        }
    }

    // The job over a fake tmutil that lists as the real one does (a header
    // line, indented names, a note after a name). A snapshot the tool lists
    // besides the confirmed ones (taken after the question), or one of them
    // gone, removes nothing and says so; with the list as confirmed exactly
    // those go, one operation each by its full name, a name listed twice once.
    void removesOnlyTheConfirmedSnapshotsByName()
    {
        MaintenanceFixture f;
        const QString list = f.tree.writeFile(QStringLiteral("/private/tmp/tmutil-list"),
                                              "Snapshots for disk /:\n"
                                              "com.apple.TimeMachine.2026-05-17-091500.local\n"
                                              "  com.apple.TimeMachine.2026-05-18-091500.local (dataless)\n"
                                              "com.apple.TimeMachine.2026-05-17-091500.local\n");
        // Answers only the exact listing call and fails for any other, so the job cannot get its
        // list, or delete anything, by another use of the tool.
        f.tree.fakeToolScript(QStringLiteral("/usr/bin/tmutil"),
                              "[ \"$1 $2\" = 'listlocalsnapshots /' ] || exit 64\ncat '" + list.toUtf8() + "'\n");
        // The snapshot reader is left unset here, so the status model gets its list from the fake
        // tmutil instead of the fixture's field. The center follows the swap because it fetches
        // the status anew at each call.
        SystemStatus::Readers readers;
        readers.memory = [] { return std::optional<MemoryStats>(); };
        readers.disk = [] { return std::optional(DiskStats{1000, 500, 500}); };
        readers.spotlight = [] { return std::optional<QString>(); };
        f.status = std::make_unique<SystemStatus>(f.clock, readers);
        QVERIFY(f.finish(f.status->refreshDisk()));
        const QList<LocalSnapshot> confirmed = f.status->snapshots();
        // The header is dropped, while the repeated name stays: three entries for two snapshots.
        // Removing the doubles is left to the deletion.
        QCOMPARE(confirmed.size(), 3);

        const QString changed =
            QStringLiteral("Die Liste der lokalen Schnappschüsse hat sich geändert – es wurde nichts entfernt.");
        auto listing = [&](const QByteArray &text) {
            QFile file(list);
            return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
        };
        // First a snapshot more than confirmed (the 19th), then one fewer (the 17th is gone).
        for (const QByteArray &now : {QByteArray("Snapshots for disk /:\n"
                                                 "com.apple.TimeMachine.2026-05-17-091500.local\n"
                                                 "com.apple.TimeMachine.2026-05-18-091500.local\n"
                                                 "com.apple.TimeMachine.2026-05-17-091500.local\n"
                                                 "com.apple.TimeMachine.2026-05-19-091500.local\n"),
                                      QByteArray("Snapshots for disk /:\n"
                                                 "com.apple.TimeMachine.2026-05-18-091500.local\n")}) {
            QVERIFY(listing(now));
            // A new spy for each round, so one signal is expected per refused attempt.
            QSignalSpy asked(f.center.get(), &MaintenanceCenter::snapshotsChangedBeforeRemoval);
            QVERIFY(f.finish(f.center->freePurgeable(confirmed)));
            QVERIFY(f.adminCalls.isEmpty());
            QCOMPARE(asked.size(), 1);
            QCOMPARE(f.outcome(Job::purgeable), std::optional(MaintenanceCenter::Outcome{Job::purgeable, false, changed, true}));
            // The refused attempt leaves the status model with the list as it is now, so a new
            // question can show the current snapshots.
            QCOMPARE(f.status->snapshots(), LocalSnapshot::parse(QString::fromUtf8(now)));
            QVERIFY(f.logLines().last().endsWith(QStringLiteral(" ABBRUCH purgeable: ") + changed));
        }

        // The same names as confirmed, this time without the indent and the "(dataless)" note: the
        // comparison goes by name, not by the tool's layout.
        QVERIFY(listing("Snapshots for disk /:\n"
                        "com.apple.TimeMachine.2026-05-17-091500.local\n"
                        "com.apple.TimeMachine.2026-05-18-091500.local\n"
                        "com.apple.TimeMachine.2026-05-17-091500.local\n"));
        QVERIFY(f.finish(f.center->freePurgeable(confirmed)));
        // The fixture keeps calls from all rounds, so a single one here means that the two refused
        // attempts asked for nothing. Both deletions share one prompt.
        QCOMPARE(f.adminCalls.size(), 1);
        QCOMPARE(f.adminCalls.first().ops,
                 (QList{PrivilegedOp::deleteLocalSnapshots(QStringLiteral("com.apple.TimeMachine.2026-05-17-091500.local")),
                        PrivilegedOp::deleteLocalSnapshots(QStringLiteral("com.apple.TimeMachine.2026-05-18-091500.local"))}));
        QVERIFY(f.outcome(Job::purgeable)->success);
    }

    void snapshotDeletionRefused()
    {
        MaintenanceFixture f;
        f.snapshots = {aSnapshot()};
        QVERIFY(f.finish(f.status->refreshDisk()));
        f.answer = [](const QList<PrivilegedOp> &) { return std::optional(Failure{cancelled, true}); };
        {
            QMutexLocker l(&f.lock);
            // Free space rises from 10 to 90 between the readings. With the deletion refused, the
            // job must neither report nor book that as its own doing.
            f.diskReadings = {DiskStats{100, 10, 10}, DiskStats{100, 90, 90}};
            f.diskReads = 0;
        }
        QVERIFY(f.finish(f.center->freePurgeable()));
        WaitingWork::pool().waitForDone();
        QCOMPARE(f.outcome(Job::purgeable), std::optional(MaintenanceCenter::Outcome{Job::purgeable, false, cancelled}));
        // Read once before, once by the status refresh; no waiting rounds and
        // no report of a change.
        QCOMPARE(f.diskReads, 2);
        QVERIFY(f.savings->store().entries.isEmpty());
    }
};

} // namespace

MAINTENANCE_TEST_MAIN(TestJobs)

#include "tst_jobs.moc"
