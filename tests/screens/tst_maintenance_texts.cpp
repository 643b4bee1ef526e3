// The maintenance screen's texts with the examples its rules give, and the
// looks of a card and of the job strip, each decided from the model's pass
// fields alone: one table each.
#include "Format.h"
#include "MaintenanceLooks.h"
#include "MaintenanceTexts.h"

#include <QTest>

// Feeds hand-built values to the functions of MaintenanceTexts and MaintenanceLooks and compares
// the results with exact German texts or expected looks. Most tests are a pair: a data method
// fills a table of named rows, and the method it is named after fetches one row at a time and
// compares. The two builders at the top make the inputs and expectations of the card and strip
// tables: one puts together the fields of a running pass, the other a complete card. The test
// methods share no mutable state beyond the default locale, which is set before the first of them.
// These metatype declarations let the project's own types travel through table columns.
Q_DECLARE_METATYPE(MaintenanceCenter::Summary)
Q_DECLARE_METATYPE(MaintenanceLooks::PassState)
Q_DECLARE_METATYPE(MaintenanceLooks::Card)

namespace tst_maintenance_texts {

using Job = MaintenanceCenter::Job;
using Summary = MaintenanceCenter::Summary;
using Outcome = MaintenanceCenter::Outcome;
using Looks = MaintenanceLooks::PassState;
using Card = MaintenanceLooks::Card;
using Area = MaintenanceLooks::Card::Area;
using IconState = MaintenanceLooks::StripIcon::State;

const QList<Job> allButSpotlight{Job::memory, Job::purgeable, Job::dns, Job::launchServices, Job::quickLook,
                                 Job::verifyDisk};

using Result = MaintenanceCenter::PassResult;

// Builds the state of a pass in progress from the few values that differ between rows. An empty
// running value stands for the pause between two jobs, and index may equal the queue size once the
// last job is over. Outcomes and results are separate arguments so that a row can supply one
// without the other. Fields not set here, such as cancellable, keep their defaults.
Looks pass(const QList<Job> &queue, int index, std::optional<Job> running,
           const QHash<Job, Outcome> &outcomes = {}, const QHash<Job, Result> &results = {})
{
    Looks s;
    s.passResults = results;
    s.isRunningAll = true;
    s.queue = queue;
    s.queueIndex = index;
    s.running = running;
    s.outcomes = outcomes;
    // Each queued job counts as selected, so cards of the pass are expected with isSelected true.
    // A set drops repeats: the queue dns, memory, dns gives a selection of two.
    s.selection = QSet<Job>(queue.begin(), queue.end());
    return s;
}

// Spells out a whole expected card, because the test compares all of it. The flags are positional
// bools, so a swapped pair still compiles; read them in the order enabled, current, queued,
// toggle, selected, dimmed, cancel. For example, (button, true, false, false, true, true, false)
// is an enabled, selectable and selected card that is neither dimmed nor part of a pass.
Card look(Area area, bool enabled, bool current, bool queued, bool toggle, bool selected, bool dimmed,
          bool cancel = false)
{
    Card c;
    c.area = area;
    c.buttonEnabled = enabled;
    c.isCurrent = current;
    c.isQueued = queued;
    c.canToggle = toggle;
    c.isSelected = selected;
    c.dimmed = dimmed;
    c.showsCancel = cancel;
    return c;
}


// Qt Test finds the tests through the meta-object, so each must be a private slot. A slot ending
// in _data is not a test itself: it fills the table for the slot with the same name before the
// suffix. Renaming only one of the pair leaves the test without its rows, and its QFETCH calls
// then fail.
class TestMaintenanceTexts : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once before the first test. Code that builds a QLocale without
    // arguments then gets German on any machine, which the expected texts rely on.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void durationText_data()
    {
        // Column types must match what the rows stream in. A plain string literal fits a QString
        // column because Qt Test converts it.
        QTest::addColumn<QList<Job>>("jobs");
        QTest::addColumn<bool>("snapshots");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QList<Job>{} << true << "unter 1 Min.";
        QTest::newRow("12 s") << QList<Job>{Job::memory, Job::dns, Job::quickLook} << true << "unter 1 Min.";
        // Rounding goes to the nearest minute with halves up: 90 s gives 2, 330 s gives 6 and 270
        // s gives 5. The last one rules out rounding halves to the even number, which would give
        // 4.
        QTest::newRow("1.5 min rounds up") << QList<Job>{Job::launchServices} << false << "ca. 2 Min.";
        QTest::newRow("5.5 min") << QList<Job>{Job::launchServices, Job::verifyDisk} << false << "ca. 6 Min.";
        const QList<Job> four{Job::memory, Job::purgeable, Job::quickLook, Job::verifyDisk};
        QTest::newRow("4.5 min with snapshots") << four << true << "ca. 5 Min.";
        // Only the snapshot flag differs from the row before: 270 s drops to 251 s, from 4.5 to
        // about 4.2 minutes, so the text falls from 5 to 4. The same 19 s separate the next two
        // rows, 362 s and 343 s, but there both round to 6.
        QTest::newRow("251 s without") << four << false << "ca. 4 Min.";
        QTest::newRow("all but spotlight, 362 s") << allButSpotlight << true << "ca. 6 Min.";
        QTest::newRow("all but spotlight, 343 s") << allButSpotlight << false << "ca. 6 Min.";
    }
    void durationText()
    {
        QFETCH(QList<Job>, jobs);
        QFETCH(bool, snapshots);
        QFETCH(QString, text);
        QCOMPARE(MaintenanceTexts::durationText(jobs, snapshots), text);
        // The bar's second line: the duration, the password note, or the hint.
        QCOMPARE(MaintenanceTexts::selectionLine(jobs, snapshots, true),
                 jobs.isEmpty() ? QStringLiteral("Symbole anklicken") : text + QStringLiteral(" · Passwort nötig"));
    }

    void runAllMessage_data()
    {
        QTest::addColumn<QList<Job>>("jobs");
        QTest::addColumn<int>("snapshots");
        QTest::addColumn<bool>("helper");
        QTest::addColumn<QString>("message");
        // The message has up to three blocks parted by a blank line: the numbered jobs, the notes
        // on single jobs, and the password sentence. Here all three appear.
        QTest::newRow("memory, purgeable, 2 snapshots")
            << QList<Job>{Job::memory, Job::purgeable} << 2 << false
            << "1. Arbeitsspeicher\n2. Löschbarer Speicher\n\nLöschbarer Speicher: 2 lokale Time-Machine-"
               "Schnappschüsse werden entfernt – die Backups auf dem Time-Machine-Laufwerk bleiben.\n\nFür einige "
               "Aufgaben fragt macOS nach dem Admin-Passwort.";
        // The snapshot count is 3, but purgeable is not in the list, so no note mentions
        // snapshots. Neither job asks for the password either, which leaves the bare list although
        // no helper is approved.
        QTest::newRow("two jobs without rights") << QList<Job>{Job::launchServices, Job::quickLook} << 3 << false
                                                 << "1. „Öffnen mit“-Menü reparieren\n2. Vorschaubilder";
        // With a count of 0 the purgeable note is left out while the password sentence stays, so
        // the two depend on different conditions.
        QTest::newRow("purgeable without snapshots")
            << QList<Job>{Job::purgeable} << 0 << false
            << "1. Löschbarer Speicher\n\nFür einige Aufgaben fragt macOS nach dem Admin-Passwort.";
        // The notes stand apart from the numbered list, never as one more line of it.
        QTest::newRow("spotlight and disk, helper approved")
            << QList<Job>{Job::spotlight, Job::verifyDisk} << 0 << true
            << "1. Spotlight neu aufbauen\n2. Laufwerk prüfen\n\nSpotlight: Der Suchindex wird neu aufgebaut – das "
               "dauert bis zu einige Stunden.\nLaufwerk prüfen: Mauszeiger und Fenster können dabei einige Sekunden "
               "stocken – das ist normal, der Mac reagiert danach von selbst wieder.";
        // Two notes and the password sentence together: a single line break parts the notes from
        // each other, a blank line parts them from the password sentence.
        QTest::newRow("every job but spotlight, 1 snapshot")
            << QList<Job>{Job::memory, Job::purgeable, Job::dns, Job::launchServices, Job::quickLook, Job::verifyDisk}
            << 1 << false
            << "1. Arbeitsspeicher\n2. Löschbarer Speicher\n3. DNS-Cache\n4. „Öffnen mit“-Menü reparieren\n"
               "5. Vorschaubilder\n6. Laufwerk prüfen\n\nLöschbarer Speicher: 1 lokale Time-Machine-Schnappschüsse "
               "werden entfernt – die Backups auf dem Time-Machine-Laufwerk bleiben.\nLaufwerk prüfen: Mauszeiger und "
               "Fenster können dabei einige Sekunden stocken – das ist normal, der Mac reagiert danach von selbst "
               "wieder.\n\nFür einige Aufgaben fragt macOS nach dem Admin-Passwort.";
    }
    void runAllMessage()
    {
        QFETCH(QList<Job>, jobs);
        QFETCH(int, snapshots);
        QFETCH(bool, helper);
        QFETCH(QString, message);
        QCOMPARE(MaintenanceTexts::runAllMessage(jobs, snapshots, helper), message);
    }

    void summaryText_data()
    {
        QTest::addColumn<Summary>("summary");
        QTest::addColumn<QString>("text");
        const QString prefix = QStringLiteral("Wartung abgeschlossen: ");
        // The three numbers are done, failed and stopped, in the order of the text. A failed or
        // stopped count of zero drops its part together with the separator, as the next rows show.
        QTest::newRow("3 1 2") << Summary{3, 1, 2}
                               << prefix + "3 Aufgaben erledigt · 1 mit Problem – siehe die jeweilige Karte · 2 "
                                           "angehalten, nicht ausgeführt.";
        QTest::newRow("7 done") << Summary{7, 0, 0} << prefix + "7 Aufgaben erledigt.";
        QTest::newRow("5 done, 2 stopped") << Summary{5, 0, 2}
                                           << prefix + "5 Aufgaben erledigt · 2 angehalten, nicht ausgeführt.";
        // The done count is written even at zero, unlike the other two, so the sentence keeps its
        // beginning.
        QTest::newRow("all failed") << Summary{0, 3, 0}
                                    << prefix + "0 Aufgaben erledigt · 3 mit Problem – siehe die jeweilige Karte.";
    }
    void summaryText()
    {
        QFETCH(Summary, summary);
        QFETCH(QString, text);
        QCOMPARE(MaintenanceTexts::summaryText(summary), text);
    }

    void snapshotTexts_data()
    {
        QTest::addColumn<QList<LocalSnapshot>>("snapshots");
        QTest::addColumn<QString>("summary");
        const QDateTime march(QDate(2026, 3, 5), QTime(14, 30));
        const QDateTime april(QDate(2026, 4, 9), QTime(8, 0));
        const LocalSnapshot undated{QStringLiteral("com.apple.TimeMachine.kaputt"), std::nullopt};
        QTest::newRow("none") << QList<LocalSnapshot>{} << "keine";
        QTest::newRow("one undated") << QList<LocalSnapshot>{undated} << "1 – vom unbekannten Datum";
        QTest::newRow("one dated") << QList<LocalSnapshot>{{QStringLiteral("a"), march}} << "1 – vom 5. März 2026 14:30";
        // The count covers all three snapshots, but the range uses only those with a date. With
        // one date left, both ends are the same day.
        QTest::newRow("three, one dated") << QList<LocalSnapshot>{undated, {QStringLiteral("a"), march}, undated}
                                          << "3 – 5. März 2026 bis 5. März 2026";
        // The later snapshot comes first in the input, so a range taken from the first and last
        // entry would run backwards. Ranges also leave out the time of day that a single dated
        // snapshot shows.
        QTest::newRow("oldest first") << QList<LocalSnapshot>{{QStringLiteral("b"), april}, {QStringLiteral("a"), march}}
                                      << "2 – 5. März 2026 bis 9. Apr. 2026";
        QTest::newRow("three undated") << QList<LocalSnapshot>{undated, undated, undated} << "3";
    }
    void snapshotTexts()
    {
        QFETCH(QList<LocalSnapshot>, snapshots);
        QFETCH(QString, summary);
        QCOMPARE(MaintenanceTexts::snapshotSummary(snapshots, QLocale(QLocale::German, QLocale::Germany)), summary);
        // Checks only the opening of the message, with a fixed count of 2; the row's data plays no
        // part in it.
        QVERIFY(MaintenanceTexts::snapshotMessage(2).startsWith(
            QStringLiteral("2 lokale Schnappschüsse werden mit „tmutil“ von macOS entfernt. ")));
    }

    // Sizes never negative; used memory leaves the cache out; tool texts on one line.
    void panelsAndTools()
    {
        MemoryStats m;
        // Used memory is app + wired + compressed: 1,000,000,000 + 2,000,000,000 + 500,000,000 =
        // 3,500,000,000. Adding the cache would give 7,500,000,000 and fail both texts below.
        m.total = 16000000000;
        m.app = 1000000000;
        m.wired = 2000000000;
        m.compressed = 500000000;
        m.cached = 4000000000;
        // A negative value on purpose: memoryValue must show it as 0 Byte.
        m.free = -5;
        m.pressure = MemoryStats::Pressure::warning;
        QCOMPARE(MaintenanceTexts::pressureLine(m), QStringLiteral("Speicherdruck: erhöht · %1 von %2 benutzt")
                                                         .arg(Format::bytes(3500000000), Format::bytes(16000000000)));
        QCOMPARE(MaintenanceTexts::memoryValue(m), QStringLiteral("%1 benutzt, %2 Zwischenspeicher, 0 Byte frei")
                                                       .arg(Format::bytes(3500000000), Format::bytes(4000000000)));
        // The size is the third value minus the second: 400 - 500 is negative and becomes 0, while
        // 2500 - 500 gives 2000 below. That second result is not capped by the first value, 1000.
        QCOMPARE(MaintenanceTexts::purgeableSize(DiskStats{1000, 500, 400}), QStringLiteral("0 Byte"));
        QCOMPARE(MaintenanceTexts::purgeableSize(DiskStats{1000, 500, 2500}), Format::bytes(2000));

        // The line break in the tool's answer must come out as a visible backslash and n, so the
        // panel text stays on one line.
        QCOMPARE(MaintenanceTexts::spotlightLine(QStringLiteral("Indizierung\naktiviert")),
                 QStringLiteral("Startlaufwerk: Indizierung\\naktiviert"));
        // Without an answer the whole line is empty, prefix included. QCOMPARE treats a null and
        // an empty QString as equal here.
        QCOMPARE(MaintenanceTexts::spotlightLine(std::nullopt), QString());

        // The current time is passed in as a fixed value, so the relative texts do not depend on
        // the clock. UTC has no daylight saving shifts, so three days back are exactly 72 hours.
        const QDateTime now(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);
        const QLocale de(QLocale::German, QLocale::Germany);
        QCOMPARE(MaintenanceTexts::lastRunText(std::nullopt, now, de), QStringLiteral("noch nie"));
        QCOMPARE(MaintenanceTexts::lastRunText(now.addSecs(-20), now, de), QStringLiteral("zuletzt gerade eben"));
        QCOMPARE(MaintenanceTexts::lastRunText(now.addDays(-3), now, de), QStringLiteral("zuletzt vor 3 Tagen"));
    }

    void passTexts_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("fraction");
        // The index is zero-based while the line counts from one, so index 0 reads as job 1 with 0
        // done. The fraction starts at 0.02 instead of 0.
        QTest::newRow("start") << 0 << "Aufgabe 1 von 3: Arbeitsspeicher" << "0 von 3 erledigt" << 0.02;
        QTest::newRow("second") << 1 << "Aufgabe 2 von 3: DNS-Cache" << "1 von 3 erledigt" << 1.0 / 3;
        QTest::newRow("at the end") << 3 << "Abgeschlossen" << "3 von 3 erledigt" << 1.0;
        // An index beyond the queue is held at its size: 5 with three jobs still gives 3 of 3 and
        // a fraction of 1.0, not 5/3.
        QTest::newRow("past the end") << 5 << "Abgeschlossen" << "3 von 3 erledigt" << 1.0;
    }
    void passTexts()
    {
        QFETCH(int, index);
        QFETCH(QString, line);
        QFETCH(QString, label);
        QFETCH(double, fraction);
        const QList<Job> queue{Job::memory, Job::dns, Job::quickLook};
        QCOMPARE(MaintenanceTexts::passLine(queue, index), line);
        QCOMPARE(MaintenanceTexts::progressLabel(queue, index), label);
        // QCOMPARE compares doubles with a small relative tolerance, so a third need not match to
        // the last bit.
        QCOMPARE(MaintenanceTexts::progressFraction(queue, index), fraction);
        // An empty queue has index equal to size, yet it must give the starting fraction and not
        // 1.0, and there must be no division by zero.
        QCOMPARE(MaintenanceTexts::progressFraction({}, 0), 0.02);
    }

    void cardStates_data()
    {
        QTest::addColumn<MaintenanceLooks::PassState>("state");
        // The job travels as an int and is cast back to Job in the test.
        QTest::addColumn<int>("job");
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<MaintenanceLooks::Card>("card");
        Looks idle;
        idle.selection = {Job::dns};
        QTest::newRow("idle, selected") << idle << int(Job::dns) << false
                                        << look(Area::button, true, false, false, true, true, false);
        // An unavailable job loses only its button; its card can still be toggled.
        QTest::newRow("not available") << idle << int(Job::purgeable) << true
                                       << look(Area::button, false, false, false, true, false, false);
        Looks alone = idle;
        alone.running = Job::dns;
        // isCurrent stays false although the job runs, since it marks the current job of a pass.
        // Outside a pass, cards also stay selectable while a job is running.
        QTest::newRow("running alone") << alone << int(Job::dns) << false
                                       << look(Area::running, false, false, false, true, true, false);
        QTest::newRow("another runs alone") << alone << int(Job::memory) << false
                                            << look(Area::button, false, false, false, true, false, false);
        Looks disk = idle;
        disk.running = Job::verifyDisk;
        disk.cancellable = Job::verifyDisk;
        QTest::newRow("cancellable check") << disk << int(Job::verifyDisk) << false
                                           << look(Area::running, false, false, false, true, false, false, true);
        const QList<Job> queue{Job::memory, Job::dns, Job::quickLook};
        // The state shared by the next four rows: memory at position 0 is over, dns at 1 runs,
        // quickLook at 2 waits, and spotlight is not in the queue. No card can be toggled during a
        // pass, and only the one outside the queue is dimmed.
        const Looks second = pass(queue, 1, Job::dns, {{Job::memory, {Job::memory, true, QStringLiteral("ok")}}});
        QTest::newRow("done earlier in the pass") << second << int(Job::memory) << false
                                                  << look(Area::button, false, false, false, false, true, false);
        QTest::newRow("current in the pass") << second << int(Job::dns) << false
                                             << look(Area::running, false, true, false, false, true, false);
        QTest::newRow("queued in the pass") << second << int(Job::quickLook) << false
                                            << look(Area::waiting, false, false, true, false, true, false);
        QTest::newRow("not part of the pass") << second << int(Job::spotlight) << false
                                              << look(Area::button, false, false, false, false, false, true);
        // Between two jobs nothing runs: the next job still waits.
        QTest::newRow("pause before the job") << pass(queue, 1, std::nullopt) << int(Job::dns) << false
                                              << look(Area::button, false, false, false, false, true, false);
        // The first position of a job decides. dns stands at 0 and again at 2; with the index at 1
        // the first one is already past, so the card does not show as waiting.
        QTest::newRow("repeated job seen first before the index")
            << pass({Job::dns, Job::memory, Job::dns}, 1, Job::memory) << int(Job::dns) << false
            << look(Area::button, false, false, false, false, true, false);
    }
    void cardStates()
    {
        QFETCH(MaintenanceLooks::PassState, state);
        QFETCH(int, job);
        QFETCH(bool, disabled);
        QFETCH(MaintenanceLooks::Card, card);
        const Card got = MaintenanceLooks::card(state, Job(job), disabled);
        // Compared by name first, so a wrong area is reported as readable text; the QVERIFY below
        // would only say that the cards differ.
        QCOMPARE(MaintenanceLooks::areaName(got.area), MaintenanceLooks::areaName(card.area));
        QVERIFY(got == card);
    }

    void stripStates_data()
    {
        QTest::addColumn<MaintenanceLooks::PassState>("state");
        QTest::addColumn<QList<Job>>("supported");
        // Per job in Job order: "-" hidden, else "<slot>:<state>".
        QTest::addColumn<QStringList>("icons");
        const QList<Job> all = MaintenanceCenter::allJobs();
        Looks idle;
        idle.selection = {Job::memory, Job::dns};
        QTest::newRow("selection") << idle << all
                                   << QStringList{"0:on", "1:off", "2:on", "3:off", "4:off", "5:off", "6:off"};
        // Dropping the first supported job hides memory even though it is selected. Slots are
        // counted over the shown icons only, so purgeable moves to 0 and dns from 2 to 1.
        QTest::newRow("no purge tool") << idle << all.mid(1)
                                       << QStringList{"-", "0:off", "1:on", "2:off", "3:off", "4:off", "5:off"};
        const QList<Job> queue{Job::memory, Job::dns, Job::quickLook};
        const Outcome failed{Job::memory, false, QStringLiteral("nein")};
        // During a pass only queued jobs are shown: memory, dns and quickLook take slots 0, 1 and
        // 2, although they stand at 0, 2 and 4 in the list.
        QTest::newRow("first failed, second runs")
            << pass(queue, 1, Job::dns, {{Job::memory, failed}}, {{Job::memory, Result::failed}}) << all
            << QStringList{"0:failed", "-", "1:running", "-", "2:waiting", "-", "-"};
        // As the pass counted them, whatever note a card still keeps.
        QTest::newRow("past the last job")
            << pass(queue, 3, std::nullopt, {},
                    {{Job::memory, Result::done}, {Job::dns, Result::stopped}, {Job::quickLook, Result::failed}})
            << all << QStringList{"0:done", "-", "1:stopped", "-", "2:failed", "-", "-"};
        // No outcome is given for memory, only a pass result. The icon must still read done, so it
        // cannot be derived from the outcomes.
        QTest::newRow("done, its note dismissed")
            << pass(queue, 1, Job::dns, {}, {{Job::memory, Result::done}}) << all
            << QStringList{"0:done", "-", "1:running", "-", "2:waiting", "-", "-"};
    }
    void stripStates()
    {
        QFETCH(MaintenanceLooks::PassState, state);
        QFETCH(QList<Job>, supported);
        QFETCH(QStringList, icons);
        QStringList got;
        // The strip returns an entry for hidden jobs too, so the list has the same length in every
        // row and a position always means the same job.
        for (const MaintenanceLooks::StripIcon &i : MaintenanceLooks::strip(state, supported))
            got << (i.shown ? QStringLiteral("%1:%2").arg(i.slot).arg(MaintenanceLooks::stateName(i.state))
                            : QStringLiteral("-"));
        QCOMPARE(got, icons);
    }
};

} // namespace tst_maintenance_texts

// Provides a main with a QCoreApplication, so the tests run without a display. The .moc include
// after it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_maintenance_texts::TestMaintenanceTexts)
#include "tst_maintenance_texts.moc"
