// The maintenance screen's view model on the real maintenance model over a
// Mac tree with fake tools at their macOS paths, a recorded administrator
// prompt and a manual clock: a pass stopped after its second job, the
// confirmations (also when only the snapshot switch asks), the dismissals of
// the result box and of the outcome notes, and what the screen does when it
// comes and goes.
#include "DialogRequest.h"
#include "JobStripIconModel.h"
#include "LayoutModel.h"
#include "MaintenanceCardModel.h"
#include "MaintenanceTexts.h"
#include "MaintenanceViewModel.h"
#include "Workspace.h"
#include "WaitingWork.h"
#include "maintenance/MaintenanceFixture.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTest>

namespace tst_maintenance_flows {

using Job = MaintenanceCenter::Job;
using Failure = Privileged::Failure;

QVariantMap settings(const QStringList &jobs, const QVariantMap &more = {})
{
    QVariantList list;
    for (const QString &j : jobs)
        list.append(j);
    QVariantMap map{{"maintenanceProfile", "custom"}, {"maintenanceCustomSelection", list}};
    for (auto it = more.begin(); it != more.end(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

// Lets the status pick up the fixture's snapshot list.
bool readSnapshots(MaintenanceFixture &f, const QList<LocalSnapshot> &snapshots)
{
    {
        QMutexLocker l(&f.lock);
        f.snapshots = snapshots;
    }
    return f.finish(f.status->refreshDisk());
}

QList<PrivilegedOp::Kind> adminKinds(MaintenanceFixture &f)
{
    QMutexLocker l(&f.lock);
    QList<PrivilegedOp::Kind> kinds;
    for (const auto &call : f.adminCalls)
        for (const PrivilegedOp &op : call.ops)
            kinds.append(op.kind());
    return kinds;
}

QStringList cardStates(const MaintenanceViewModel &vm)
{
    QStringList states;
    for (QObject *o : vm.cards()) {
        auto *c = qobject_cast<MaintenanceCardModel *>(o);
        QString s = c->job() + QLatin1Char(':') + c->area();
        if (c->isCurrent())
            s += QStringLiteral(" current");
        if (c->dimmed())
            s += QStringLiteral(" dimmed");
        if (c->buttonEnabled())
            s += QStringLiteral(" enabled");
        if (c->hasOutcome())
            s += QLatin1Char(' ') + c->outcomeTone();
        states << s;
    }
    return states;
}

QStringList stripStates(const MaintenanceViewModel &vm)
{
    QStringList states;
    for (QObject *o : vm.stripIcons()) {
        auto *i = qobject_cast<JobStripIconModel *>(o);
        if (i->shown())
            states << QStringLiteral("%1:%2:%3").arg(i->slot()).arg(i->job(), i->state());
    }
    return states;
}

const LocalSnapshot snapshot{QStringLiteral("com.apple.TimeMachine.2026-01-01-110000.local"),
                             QDateTime(QDate(2026, 1, 1), QTime(11, 0), Qt::UTC)};


class TestMaintenanceFlows : public QObject
{
    Q_OBJECT

private slots:
    void passStoppedAfterTheSecondJob()
    {
        MaintenanceFixture f(settings({"memory", "dns", "quickLook"}, {{"asksBeforeMaintenance", false}}));
        f.allTools();
        QSemaphore gate;
        auto open = qScopeGuard([&] { gate.release(100); });
        f.answer = [&](const QList<PrivilegedOp> &ops) -> std::optional<Failure> {
            if (ops.first().kind() == PrivilegedOp::Kind::flushDNS)
                gate.acquire();
            return std::nullopt;
        };
        MaintenanceViewModel vm(*f.center);
        QSignalSpy scrolls(&vm, &MaintenanceViewModel::scrollRequested);
        QCOMPARE(vm.countLine(), QStringLiteral("3 Aufgaben"));
        QVERIFY(vm.runAllEnabled());

        vm.runAll();
        QVERIFY(!vm.dialog()->isOpen());
        QVERIFY(f.drive([&] { return f.center->running() == Job::dns; }));
        QCOMPARE(vm.passLine(), QStringLiteral("Aufgabe 2 von 3: DNS-Cache"));
        QCOMPARE(vm.progressLabel(), QStringLiteral("1 von 3 erledigt"));
        QCOMPARE(vm.stopNote(), QStringLiteral("Eine begonnene Aufgabe wird immer zu Ende geführt."));
        QCOMPARE(cardStates(vm), (QStringList{"memory:button success", "purgeable:button dimmed", "dns:running current",
                                              "launchServices:button dimmed", "quickLook:waiting",
                                              "spotlight:button dimmed", "verifyDisk:button dimmed"}));
        QCOMPARE(stripStates(vm), (QStringList{"0:memory:done", "1:dns:running", "2:quickLook:waiting"}));
        QCOMPARE(scrolls.size(), 2);
        QCOMPARE(scrolls.at(1).at(0).toString(), QStringLiteral("dns"));
        // During a pass taps change nothing.
        vm.card(Job::quickLook)->toggle();
        vm.stripIcon(Job::launchServices)->click();
        QCOMPARE(f.center->selectedJobs(), (QList<Job>{Job::memory, Job::dns, Job::quickLook}));

        vm.stopPass();
        QCOMPARE(vm.stopNote(), QStringLiteral("Hält nach dieser Aufgabe an …"));
        QVERIFY(!vm.stopEnabled());
        gate.release();
        QVERIFY(f.drive([&] { return !f.center->isRunningAll(); }));

        QVERIFY(vm.summaryShown());
        QVERIFY(!vm.summaryAllGood());
        QCOMPARE(vm.summaryText(),
                 QStringLiteral("Wartung abgeschlossen: 2 Aufgaben erledigt · 1 angehalten, nicht ausgeführt."));
        // Without snapshots the purgeable card stays off.
        QCOMPARE(cardStates(vm), (QStringList{"memory:button enabled success", "purgeable:button",
                                              "dns:button enabled success", "launchServices:button enabled",
                                              "quickLook:button enabled", "spotlight:button enabled",
                                              "verifyDisk:button enabled"}));
        QCOMPARE(stripStates(vm).size(), 7);
        QCOMPARE(adminKinds(f), (QList{PrivilegedOp::Kind::purgeMemory, PrivilegedOp::Kind::flushDNS}));
        QCOMPARE(f.tree.calls("/usr/bin/qlmanage"), QList<QStringList>{});
        // The box of a stopped pass stays; the jobs' success notes go after 8 s.
        f.clock.advanceMs(MaintenanceCardModel::outcomeDelayMs);
        QVERIFY(!vm.card(Job::memory)->hasOutcome());
        QVERIFY(!vm.card(Job::dns)->hasOutcome());
        f.clock.advanceMs(30000);
        QVERIFY(vm.summaryShown());
        vm.dismissSummary();
        QVERIFY(!vm.summaryShown());
    }

    // A disk check stopped in its countdown by the card's "Abbrechen": its
    // card says it was stopped, the box counts it as not done. "Anhalten" in
    // the bar meanwhile lets the check run to its end, as the bar promises.
    void diskCheckInItsCountdown_data()
    {
        QTest::addColumn<bool>("byStopButton");
        QTest::newRow("Abbrechen") << false;
        QTest::newRow("Anhalten") << true;
    }
    void diskCheckInItsCountdown()
    {
        QFETCH(bool, byStopButton);
        MaintenanceFixture f(settings({"dns", "verifyDisk"}, {{"asksBeforeMaintenance", false}}));
        f.allTools();
        MaintenanceViewModel vm(*f.center);
        vm.runAll();
        QVERIFY(f.drive([&] { return bool(f.countdown); }));
        QVERIFY(vm.card(Job::verifyDisk)->showsCancel());
        if (byStopButton)
            vm.stopPass();
        else
            vm.card(Job::verifyDisk)->cancel();
        f.countdown->finish();
        QVERIFY(f.drive([&] { return vm.summaryShown(); }));
        MaintenanceCardModel *check = vm.card(Job::verifyDisk);
        QVERIFY(check->hasOutcome());
        if (byStopButton) {
            QCOMPARE(f.tree.calls(QStringLiteral("/usr/sbin/diskutil")).size(), 1);
            QVERIFY(vm.summaryAllGood());
            QVERIFY(check->lastRunText() != QStringLiteral("noch nie"));
            return;
        }
        QVERIFY(f.tree.calls(QStringLiteral("/usr/sbin/diskutil")).isEmpty());
        QVERIFY(!vm.summaryAllGood());
        QCOMPARE(vm.summaryText(),
                 QStringLiteral("Wartung abgeschlossen: 1 Aufgaben erledigt · 1 angehalten, nicht ausgeführt."));
        QCOMPARE(check->outcomeTone(), QStringLiteral("hint"));
        QCOMPARE(check->lastRunText(), QStringLiteral("noch nie"));
    }

    // A job the pass reached while another one ran did not run: its icon
    // shows the problem, not a tick.
    void aJobThatDidNotRunIsNotShownDone()
    {
        MaintenanceFixture f(settings({"memory", "dns", "quickLook"}, {{"asksBeforeMaintenance", false}}));
        f.allTools();
        QSemaphore dnsMayEnd;
        auto open = qScopeGuard([&] { dnsMayEnd.release(100); });
        f.answer = [&](const QList<PrivilegedOp> &ops) -> std::optional<Failure> {
            if (ops.first().kind() == PrivilegedOp::Kind::flushDNS)
                dnsMayEnd.acquire();
            return std::nullopt;
        };
        MaintenanceViewModel vm(*f.center);
        vm.runAll();
        // Between the jobs the developer tools flush DNS on their own.
        QVERIFY(f.drive([&] { return f.center->queueIndex() == 1 && !f.center->running(); }));
        QFuture<void> alone = f.center->flushDNS();
        QVERIFY(f.drive([&] { return f.center->queueIndex() == 2; }));
        QCOMPARE(stripStates(vm), (QStringList{"0:memory:done", "1:dns:failed", "2:quickLook:running"}));
        // The lone job ends before the pass's pause does (the clock stands still).
        dnsMayEnd.release();
        QTRY_VERIFY_WITH_TIMEOUT(alone.isFinished(), 30000);
        QVERIFY(f.drive([&] { return vm.summaryShown(); }));
        QCOMPARE(f.center->summary(), std::optional(MaintenanceCenter::Summary{2, 1, 0}));
    }

    // Run-all asks when either switch asks: the snapshot question counts
    // while purgeable is selected and snapshots exist. Wrong types read as on.
    void runAllAsksWhenEitherSwitchAsks_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QStringList>("jobs");
        QTest::addColumn<bool>("snapshots");
        QTest::addColumn<bool>("asks");
        const QStringList both{"purgeable", "dns"};
        QTest::newRow("both missing") << QVariantMap{} << both << true << true;
        QTest::newRow("only snapshots ask") << QVariantMap{{"asksBeforeMaintenance", false}} << both << true << true;
        QTest::newRow("snapshots stored as text")
            << QVariantMap{{"asksBeforeMaintenance", false}, {"asksBeforeSnapshots", "false"}} << both << true << true;
        QTest::newRow("maintenance stored as text")
            << QVariantMap{{"asksBeforeMaintenance", "nein"}, {"asksBeforeSnapshots", false}} << both << true << true;
        QTest::newRow("neither asks")
            << QVariantMap{{"asksBeforeMaintenance", false}, {"asksBeforeSnapshots", false}} << both << true << false;
        QTest::newRow("no snapshots") << QVariantMap{{"asksBeforeMaintenance", false}} << both << false << false;
        QTest::newRow("purgeable not chosen")
            << QVariantMap{{"asksBeforeMaintenance", false}} << QStringList{"dns"} << true << false;
    }
    void runAllAsksWhenEitherSwitchAsks()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QStringList, jobs);
        QFETCH(bool, snapshots);
        QFETCH(bool, asks);
        MaintenanceFixture f(settings(jobs, stored));
        f.allTools();
        QVERIFY(readSnapshots(f, snapshots ? QList<LocalSnapshot>{snapshot} : QList<LocalSnapshot>{}));
        MaintenanceViewModel vm(*f.center);

        vm.runAll();
        QCOMPARE(vm.dialog()->isOpen(), asks);
        if (asks) {
            QVERIFY(!f.center->isRunningAll());
            DialogRequest *request = vm.dialog()->request();
            QCOMPARE(request->title(), QStringLiteral("Alle ausgewählten Wartungsaufgaben ausführen?"));
            QCOMPARE(request->message(), vm.runAllMessage());
            QCOMPARE(request->buttons(), (QStringList{"Alle ausführen", "Abbrechen"}));
            request->choose(1);
            QVERIFY(!f.center->isRunningAll());
            QVERIFY(adminKinds(f).isEmpty());
            vm.runAll();
            vm.dialog()->request()->choose(0);
        }
        QVERIFY(f.center->isRunningAll());
        QVERIFY(f.drive([&] { return !f.center->isRunningAll(); }));
        QCOMPARE(adminKinds(f).contains(PrivilegedOp::Kind::deleteLocalSnapshots),
                 snapshots && jobs.contains(QStringLiteral("purgeable")));
    }

    // A confirmation covers what it showed: a selection changed meanwhile
    // (from the settings window) asks again with the new list.
    void changedSelectionAsksAgain()
    {
        MaintenanceFixture f(settings({"dns"}));
        f.allTools();
        MaintenanceViewModel vm(*f.center);
        vm.runAll();
        QCOMPARE(vm.dialog()->request()->message(), QStringLiteral("1. DNS-Cache\n\nFür einige Aufgaben fragt macOS "
                                                                   "nach dem Admin-Passwort."));
        f.center->setSelected(Job::quickLook, true);
        vm.dialog()->request()->choose(0);
        QVERIFY(!f.center->isRunningAll());
        QVERIFY(vm.dialog()->isOpen());
        QVERIFY(vm.dialog()->request()->message().startsWith(
            QStringLiteral("Inzwischen hat sich etwas geändert – bitte prüfe es noch einmal.\n\n1. DNS-Cache\n"
                           "2. Vorschaubilder\n")));
        vm.dialog()->request()->choose(0);
        QVERIFY(f.center->isRunningAll());
        QVERIFY(f.drive([&] { return !f.center->isRunningAll(); }));
    }

    // "Passwort nötig" follows the helper as soon as its status changes (the
    // offer's "Einmal freigeben", the permissions page): no job has to end
    // first. Back on the screen, the status is read afresh too.
    void passwordNoteFollowsTheHelper()
    {
        MaintenanceFixture f(settings({"dns"}));
        f.allTools();
        MaintenanceViewModel vm(*f.center);
        vm.appear(nullptr);
        const QString note = QStringLiteral(" · Passwort nötig");
        QVERIFY(f.drive([&] { return vm.selectionLine().endsWith(note); }));
        QSignalSpy changed(&vm, &MaintenanceViewModel::stateChanged);
        {
            QMutexLocker l(&f.lock);
            f.helper = Privileged::HelperStatus::enabled;
        }
        // Announced from a worker, as the registration does.
        QThreadPool::globalInstance()->start([] { Privileged::HelperStatusNotice::announce(); });
        QVERIFY(f.drive([&] { return !vm.selectionLine().endsWith(note); }));
        QVERIFY(!changed.isEmpty());
        QVERIFY(f.adminCalls.isEmpty());
        QVERIFY(!f.center->running());

        // Removed while the screen was away: read again when it comes back.
        vm.disappear();
        {
            QMutexLocker l(&f.lock);
            f.helper = Privileged::HelperStatus::notRegistered;
        }
        vm.appear(nullptr);
        QVERIFY(f.drive([&] { return vm.selectionLine().endsWith(note); }));
        vm.disappear();

        // A bundle a user could change: the note says why instead of where
        // to approve what cannot be approved.
        const QString why = QStringLiteral("Der Hilfsdienst lässt sich von hier aus nicht einrichten: „/Users/ich/Quorvel.app“ "
                                           "kann von anderen Benutzern als root verändert werden – dafür muss Quorvel an "
                                           "einem Ort liegen, den nur ein Administrator ändern kann.");
        QVERIFY2(vm.noteText().contains(QStringLiteral("Einstellungen › Berechtigungen")), qPrintable(vm.noteText()));
        {
            QMutexLocker l(&f.lock);
            f.helper = Privileged::HelperStatus::unavailable;
            f.helperRefusal = why;
        }
        vm.appear(nullptr);
        QVERIFY(f.drive([&] { return vm.noteText().contains(why); }));
        QVERIFY(!vm.noteText().contains(QStringLiteral("Einstellungen › Berechtigungen")));
        QVERIFY(vm.selectionLine().endsWith(note));
        QVERIFY(!f.helperAskedOn.contains(QThread::currentThread()));
        vm.disappear();
    }

    // The run-all confirmation covers what it showed, compared by content
    // when it is answered: a change landing while it is open (a refresh that
    // replaced the snapshots under the same count, the profile switched with
    // the same jobs, a job added, the helper approved) runs nothing and asks
    // again; the second answer runs what it showed.
    void runAllConfirmationCoversWhatItShowed_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("asksAgain");
        QTest::newRow("nothing") << "nothing" << false;
        QTest::newRow("snapshot replaced by a refresh") << "snapshot" << true;
        QTest::newRow("profile switched, same jobs") << "profile" << true;
        QTest::newRow("job added") << "job" << true;
        QTest::newRow("helper approved") << "helper" << true;
    }
    void runAllConfirmationCoversWhatItShowed()
    {
        QFETCH(QString, change);
        QFETCH(bool, asksAgain);
        MaintenanceFixture f(settings({"memory", "purgeable", "dns", "quickLook"}));
        f.allTools();
        QVERIFY(readSnapshots(f, {snapshot}));
        MaintenanceViewModel vm(*f.center);
        vm.runAll();
        QVERIFY(vm.dialog()->isOpen());
        const QString shown = vm.dialog()->request()->message();
        QVERIFY(shown.contains(QStringLiteral("Löschbarer Speicher: 1 lokale")));

        if (change == QLatin1String("snapshot")) {
            const LocalSnapshot newer{QStringLiteral("com.apple.TimeMachine.2026-01-01-120000.local"),
                                      QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC)};
            QVERIFY(readSnapshots(f, {newer}));
            QCOMPARE(vm.runAllMessage(), shown);
        } else if (change == QLatin1String("profile")) {
            // The settings page's way: the same four jobs, now as the quick profile.
            for (Job j : {Job::memory, Job::dns, Job::quickLook})
                f.center->setJob(j, MaintenanceCenter::Profile::quick, true);
            f.center->setJob(Job::purgeable, MaintenanceCenter::Profile::quick, true);
            f.center->setProfile(MaintenanceCenter::Profile::quick);
            QCOMPARE(f.center->selectedJobs(), (QList{Job::memory, Job::purgeable, Job::dns, Job::quickLook}));
        } else if (change == QLatin1String("job")) {
            f.center->setSelected(Job::launchServices, true);
        } else if (change == QLatin1String("helper")) {
            {
                QMutexLocker l(&f.lock);
                f.helper = Privileged::HelperStatus::enabled;
            }
            QVERIFY(f.finish(f.center->refreshHelperStatus()));
        }
        vm.dialog()->request()->choose(0);
        QCOMPARE(f.center->isRunningAll(), !asksAgain);
        QCOMPARE(vm.dialog()->isOpen(), asksAgain);
        if (asksAgain) {
            QVERIFY(adminKinds(f).isEmpty());
            QCOMPARE(vm.dialog()->request()->title(), QStringLiteral("Alle ausgewählten Wartungsaufgaben ausführen?"));
            QVERIFY(vm.dialog()->request()->message().endsWith(vm.runAllMessage()));
            vm.dialog()->request()->choose(0);
            QVERIFY(f.center->isRunningAll());
        }
        QVERIFY(f.drive([&] { return !f.center->isRunningAll(); }));
        QVERIFY(adminKinds(f).contains(PrivilegedOp::Kind::deleteLocalSnapshots));
    }

    void cardConfirmations()
    {
        MaintenanceFixture f;
        f.allTools();
        MaintenanceViewModel vm(*f.center);
        // Without snapshots the purgeable button cannot be pressed.
        MaintenanceCardModel *purgeable = vm.card(Job::purgeable);
        QVERIFY(!purgeable->buttonEnabled());
        QCOMPARE(purgeable->buttonTooltip(),
                 QStringLiteral("Keine lokalen Schnappschüsse – den übrigen löschbaren Speicher gibt macOS selbst frei."));
        purgeable->pressAction();
        QVERIFY(!vm.dialog()->isOpen());

        QVERIFY(readSnapshots(f, {snapshot, snapshot}));
        QVERIFY(purgeable->buttonEnabled());
        QCOMPARE(purgeable->buttonTooltip(), QString());
        purgeable->pressAction();
        QCOMPARE(vm.dialog()->request()->title(), QStringLiteral("Lokale Time-Machine-Schnappschüsse entfernen?"));
        QVERIFY(vm.dialog()->request()->message().startsWith(
            QStringLiteral("2 lokale Schnappschüsse werden mit „tmutil“ von macOS entfernt.")));
        // A refresh replacing one of the two while the dialog is open: the
        // same count, other snapshots; nothing is removed, it asks again.
        QVERIFY(readSnapshots(f, {snapshot, LocalSnapshot{QStringLiteral("com.apple.TimeMachine.2026-01-02-090000.local"),
                                                          std::nullopt}}));
        vm.dialog()->request()->choose(0);
        QVERIFY(!f.center->running());
        QVERIFY(vm.dialog()->isOpen());
        vm.dialog()->request()->cancel();
        QVERIFY(!f.center->running());
        QVERIFY(adminKinds(f).isEmpty());

        vm.card(Job::spotlight)->pressAction();
        QCOMPARE(vm.dialog()->request()->title(), QStringLiteral("Spotlight-Index neu aufbauen?"));
        vm.dialog()->request()->choose(1);
        vm.card(Job::verifyDisk)->pressAction();
        QCOMPARE(vm.dialog()->request()->title(), QStringLiteral("Startlaufwerk prüfen?"));
        QVERIFY(vm.dialog()->request()->message().contains(QStringLiteral("einige Minuten.\n\nWichtig: ")));
        vm.dialog()->request()->choose(1);
        QVERIFY(!f.center->running());
        QVERIFY(adminKinds(f).isEmpty());

        // Stored off: the removal starts at once.
        f.defaults->setValue(QStringLiteral("asksBeforeSnapshots"), false);
        purgeable->pressAction();
        QVERIFY(!vm.dialog()->isOpen());
        QCOMPARE(f.center->running(), std::optional(Job::purgeable));
        QVERIFY(!vm.card(Job::dns)->buttonEnabled());
        QVERIFY(!vm.runAllEnabled());
        QVERIFY(f.drive([&] { return !f.center->running(); }));
        // One removal each, by name.
        QCOMPARE(adminKinds(f), (QList{PrivilegedOp::Kind::deleteLocalSnapshots, PrivilegedOp::Kind::deleteLocalSnapshots}));
    }

    // The snapshot tool's list changes after the question was answered and
    // before the privileged step (the card's reading still the old one):
    // one more, one fewer, another one under the same count. Nothing is
    // removed and the question comes again with the new list; its answer
    // removes what it showed. Unchanged, the confirmed snapshots go.
    void snapshotsChangedBeforeTheStepAskAgain_data()
    {
        const LocalSnapshot second{QStringLiteral("com.apple.TimeMachine.2026-01-02-090000.local"),
                                   QDateTime(QDate(2026, 1, 2), QTime(9, 0), Qt::UTC)};
        const LocalSnapshot third{QStringLiteral("com.apple.TimeMachine.2026-01-03-090000.local"),
                                  QDateTime(QDate(2026, 1, 3), QTime(9, 0), Qt::UTC)};
        QTest::addColumn<QList<LocalSnapshot>>("present");
        QTest::addColumn<bool>("pass");
        for (bool pass : {false, true}) {
            const QByteArray how = pass ? " (pass)" : " (card)";
            QTest::newRow("unchanged" + how) << QList<LocalSnapshot>{snapshot, second} << pass;
            QTest::newRow("one added" + how) << QList<LocalSnapshot>{snapshot, second, third} << pass;
            QTest::newRow("one removed" + how) << QList<LocalSnapshot>{second} << pass;
            QTest::newRow("one replaced" + how) << QList<LocalSnapshot>{snapshot, third} << pass;
        }
    }
    void snapshotsChangedBeforeTheStepAskAgain()
    {
        QFETCH(QList<LocalSnapshot>, present);
        QFETCH(bool, pass);
        const QList<LocalSnapshot> shown{snapshot, {QStringLiteral("com.apple.TimeMachine.2026-01-02-090000.local"),
                                                    QDateTime(QDate(2026, 1, 2), QTime(9, 0), Qt::UTC)}};
        MaintenanceFixture f(settings({"purgeable", "dns"}));
        f.allTools();
        QVERIFY(readSnapshots(f, shown));
        MaintenanceViewModel vm(*f.center);
        if (pass)
            vm.runAll();
        else
            vm.card(Job::purgeable)->pressAction();
        QVERIFY(vm.dialog()->isOpen());
        {
            QMutexLocker l(&f.lock);
            f.snapshots = present;
        }
        vm.dialog()->request()->choose(0);
        QVERIFY(f.drive([&] { return !f.center->running() && !f.center->isRunningAll(); }));

        if (present == shown) {
            QVERIFY(!vm.dialog()->isOpen());
            QCOMPARE(adminKinds(f).count(PrivilegedOp::Kind::deleteLocalSnapshots), 2);
            return;
        }
        QCOMPARE(adminKinds(f).count(PrivilegedOp::Kind::deleteLocalSnapshots), 0);
        QCOMPARE(f.status->snapshots(), present);
        QCOMPARE(vm.card(Job::purgeable)->outcomeMessage(),
                 QStringLiteral("Die Liste der lokalen Schnappschüsse hat sich geändert – es wurde nichts entfernt."));
        QVERIFY(vm.dialog()->isOpen());
        DialogRequest *again = vm.dialog()->request();
        QCOMPARE(again->title(), QStringLiteral("Lokale Time-Machine-Schnappschüsse entfernen?"));
        QCOMPARE(again->message(),
                 QStringLiteral("Die Liste der lokalen Schnappschüsse hat sich geändert, seit du gefragt wurdest – es "
                                "wurde nichts entfernt. Bitte prüfe sie noch einmal.\n\n")
                     + MaintenanceTexts::snapshotMessage(int(present.size())));
        again->choose(0);
        QVERIFY(f.drive([&] { return !f.center->running(); }));
        QCOMPARE(adminKinds(f).count(PrivilegedOp::Kind::deleteLocalSnapshots), present.size());
    }

    // The success box goes 10 s after it came, never under the pointer; a
    // newer box gets its own full wait. Success notes go after 8 s, failure
    // notes stay until "OK"; a job's newer result outlives the old wait.
    void dismissals()
    {
        MaintenanceFixture f(settings({"dns"}, {{"asksBeforeMaintenance", false}}));
        f.allTools();
        bool fails = false;
        f.answer = [&](const QList<PrivilegedOp> &) -> std::optional<Failure> {
            QMutexLocker l(&f.lock);
            if (fails)
                return Failure{QStringLiteral("Abgebrochen\n<b>kein</b> Passwort"), true};
            return std::nullopt;
        };
        MaintenanceViewModel vm(*f.center);
        vm.runAll();
        QVERIFY(f.drive([&] { return vm.summaryShown(); }));
        QVERIFY(vm.summaryAllGood());
        vm.setSummaryHovered(true);
        f.clock.advanceMs(15000);
        QVERIFY(vm.summaryShown());
        vm.setSummaryHovered(false);
        f.clock.advanceMs(5000);
        // A new pass replaces the box; its own wait starts when it comes.
        vm.runAll();
        QVERIFY(f.drive([&] { return !f.center->isRunningAll(); }));
        f.clock.advanceMs(6000);
        QVERIFY(vm.summaryShown());
        QVERIFY(vm.isSummaryDismissalWaiting());
        f.clock.advanceMs(4000);
        QVERIFY(!vm.summaryShown());

        MaintenanceCardModel *dns = vm.card(Job::dns);
        QVERIFY(!dns->hasOutcome());
        dns->pressAction();
        QVERIFY(f.drive([&] { return dns->hasOutcome(); }));
        QCOMPARE(dns->outcomeTone(), QStringLiteral("success"));
        QCOMPARE(dns->lastRunText(), QStringLiteral("zuletzt gerade eben"));
        dns->setOutcomeHovered(true);
        f.clock.advanceMs(20000);
        QVERIFY(dns->hasOutcome());
        dns->setOutcomeHovered(false);
        f.clock.advanceMs(3000);
        {
            QMutexLocker l(&f.lock);
            fails = true;
        }
        dns->pressAction();
        QVERIFY(f.drive([&] { return dns->hasOutcome() && dns->outcomeTone() == QLatin1String("danger"); }));
        QCOMPARE(dns->outcomeMessage(), QStringLiteral("Abgebrochen\\n<b>kein</b> Passwort"));
        f.clock.advanceMs(60000);
        QVERIFY(dns->hasOutcome());
        dns->dismissOutcome();
        QVERIFY(!dns->hasOutcome());
    }

    // A screen left open keeps its disk readings fresh: a snapshot made
    // meanwhile shows within about 30 s and arms the purgeable card; free
    // space too.
    void readingsStayFreshWhileShown()
    {
        MaintenanceFixture f;
        f.allTools();
        LayoutModel layout;
        MaintenanceViewModel vm(*f.center);
        vm.appear(&layout);
        // The clock stands still while the first readings come in.
        QTRY_VERIFY(vm.hasDisk());
        WaitingWork::pool().waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(vm.snapshotSummary(), QStringLiteral("keine"));
        QVERIFY(!vm.card(Job::purgeable)->buttonEnabled());
        const QString freeBefore = vm.availableText();
        const QDateTime read = *f.status->lastDiskRefresh();
        {
            QMutexLocker l(&f.lock);
            f.snapshots = {snapshot};
            f.diskReadings = {DiskStats{1000000000000, 200000000000, 260000000000}};
            f.diskReads = 0;
        }
        auto step = [&f] {
            f.clock.advanceMs(2000);
            WaitingWork::pool().waitForDone();
            QCoreApplication::processEvents();
        };
        while (read.msecsTo(f.clock.now()) < 30000) {
            step();
            QVERIFY(!vm.card(Job::purgeable)->buttonEnabled());
        }
        // Within the next tick or two after 30 s.
        step();
        step();
        QTRY_VERIFY(vm.card(Job::purgeable)->buttonEnabled());
        QVERIFY(vm.snapshotSummary().startsWith(QStringLiteral("1 – vom ")));
        QVERIFY(vm.availableText() != freeBefore);
        vm.disappear();
    }

    void appearAndLeave()
    {
        MaintenanceFixture f;
        f.allTools();
        QFile::remove(f.tree.path(QStringLiteral("/usr/sbin/purge")));
        RecordingWorkspace workspace;
        Workspace::setCurrent(&workspace);
        auto restore = qScopeGuard([] { Workspace::setCurrent(nullptr); });
        LayoutModel layout;
        MaintenanceViewModel vm(*f.center);
        vm.appear(&layout);
        QCOMPARE(layout.detailWidth(), 760.0);
        QVERIFY(f.status->isTimerRunning());
        // No purge tool: no memory card and no memory icon.
        QCOMPARE(qobject_cast<MaintenanceCardModel *>(vm.cards().first())->jobValue(), Job::purgeable);
        QVERIFY(!vm.stripIcon(Job::memory)->shown());
        vm.stripIcon(Job::memory)->click();
        QVERIFY(!f.center->selection().contains(Job::memory));
        // A click in the strip leaves the profile on custom.
        vm.stripIcon(Job::spotlight)->click();
        QCOMPARE(f.center->profile(), MaintenanceCenter::Profile::custom);
        QVERIFY(f.center->selection().contains(Job::spotlight));
        QCOMPARE(vm.stripIcon(Job::spotlight)->state(), QStringLiteral("on"));

        QVERIFY(!vm.logExists());
        vm.openLog();
        QVERIFY(workspace.opened().isEmpty());
        vm.card(Job::quickLook)->pressAction();
        QVERIFY(f.drive([&] { return !f.center->running(); }));
        QVERIFY(vm.logExists());
        vm.openLog();
        QCOMPARE(workspace.opened(), QList{QUrl::fromLocalFile(MaintenanceCenter::logFile())});

        vm.disappear();
        QVERIFY(!f.status->isTimerRunning());
    }
};

} // namespace tst_maintenance_flows

MAINTENANCE_TEST_MAIN(tst_maintenance_flows::TestMaintenanceFlows)
#include "tst_maintenance_flows.moc"
