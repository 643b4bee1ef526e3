/*
 * Qt Test suite that runs CleanupRunner::run on findings placed in a RunTree and checks three
 * results against each other: the returned report, the lines of the log, and what is still present
 * on disk. Each test builds its own tree, creates files or fake tools in it, wraps them in
 * CleanupItems and only then starts the run. The tables vary category, settings and tool
 * behaviour, while the single tests cover odd names, dead links, vanished targets and the restart
 * of a helper process. Expected texts are German and compared literally, so wording, padding and
 * line order in the log are part of what is fixed here.
 */
#include "CleanupRunner.h"
#include "CleanupTimeouts.h"
#include "Paths.h"
#include "RunnerTestSupport.h"
#include "TrashLedger.h"

#include <QRegularExpression>
#include <QTest>

#include <cerrno>
#include <cstring>

namespace {

using C = CleanupCategory;

class TestRunner : public QObject
{
    Q_OBJECT

private slots:
    // Set once for the whole process and not put back, so every test formats dates the German way.
    void initTestCase() { QLocale::setDefault(QLocale(QStringLiteral("de_DE"))); }
    // Qt Test calls this before every test function and every data row. At 0.05 a timeout lasts a
    // twentieth of its normal length, which keeps the row with a hanging lsof short; cleanup()
    // restores 1 even after a failed row.
    void init() { CleanupTimeouts::setScale(0.05); }
    void cleanup() { CleanupTimeouts::setScale(1); }

    // A run without findings must return a default report and still write its header, so that the
    // log shows the run took place.
    void emptyRunStillLogs()
    {
        RunTree t;
        const CleanupRunner::Report report = CleanupRunner::run({}, true);
        QCOMPARE(report, CleanupRunner::Report{});
        QFile log(CleanupRunner::logFile());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        QVERIFY(text.startsWith("\n=== Bereinigen "));
        QVERIFY(text.endsWith(" ===\n"));
        // The numeric date has all four digits of the year.
        const QString year = QString::number(QDate::currentDate().year());
        // Without the multiline option ^ matches only at the start of the text, so the header has
        // to come first. \S* takes day and month and the year must end at a word boundary: in
        // 2031, "05.03.2031" matches but "05.03.31" does not.
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("^\n=== Bereinigen \\S*") + year + QStringLiteral("\\b"))),
                 qPrintable(text));
    }

    // Where a finding ends, per category and settings.
    void removalTable_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("where");      // below the home
        QTest::addColumn<bool>("permanent");     // cleanupDeletesPermanently
        QTest::addColumn<bool>("emptiesOwnTrash");
        // Spaces count in these strings: the tags are padded to eleven characters, so GELÖSCHT is
        // followed by three spaces, GELEERT by four and PAPIERKORB by one.
        QTest::addColumn<QStringList>("lines");  // tag, then "url" or "trash" for the item's place in the Trash
        QTest::addColumn<int>("permanentCount");
        QTest::addColumn<int>("trashedCount");
        QTest::addColumn<bool>("freedNow");
        QTest::addColumn<bool>("inTrashAfter");
        QTest::newRow("cache") << int(C::caches) << "Library/Caches/com.example.a" << true << true
                               << QStringList{"GELÖSCHT   url"} << 1 << 0 << true << false;
        QTest::newRow("installer to trash") << int(C::installers) << "Downloads/Tool" << false << false
                                            << QStringList{"PAPIERKORB url"} << 0 << 1 << false << true;
        // Two log lines but one count: the finding is booked by where it ends up, so a move that
        // is emptied again is permanent 1 and trashed 0.
        QTest::newRow("installer emptied again")
            << int(C::installers) << "Downloads/Tool" << false << true
            << QStringList{"PAPIERKORB url", "GELEERT    trash"} << 1 << 0 << true << false;
        QTest::newRow("installer deleted") << int(C::installers) << "Downloads/Tool" << true << true
                                           << QStringList{"GELÖSCHT   url"} << 1 << 0 << true << false;
        // emptiesOwnTrash is on here as well, yet a large file is left in the Trash, unlike the
        // installer in the row above with the same settings.
        QTest::newRow("large file stays in trash") << int(C::largeFiles) << "Movies/Old" << false << true
                                                   << QStringList{"PAPIERKORB url"} << 0 << 1 << false << true;
        // Counts as permanent but not as freedNow; its size is expected in emptiedTrash instead.
        QTest::newRow("trash entry") << int(C::trash) << ".Trash/Old" << false << false
                                     << QStringList{"GELEERT    url"} << 1 << 0 << false << false;
        QTest::newRow("logs ignore the setting") << int(C::logs) << "Library/Logs/Tool" << false << false
                                                 << QStringList{"GELÖSCHT   url"} << 1 << 0 << true << false;
    }
    void removalTable()
    {
        QFETCH(int, category);
        QFETCH(QString, where);
        QFETCH(bool, permanent);
        QFETCH(bool, emptiesOwnTrash);
        QFETCH(QStringList, lines);
        QFETCH(int, permanentCount);
        QFETCH(int, trashedCount);
        QFETCH(bool, freedNow);
        QFETCH(bool, inTrashAfter);
        RunTree t;
        // Has to be stored before the run starts, because the setting is not passed to run() as an
        // argument.
        t.set("cleanupDeletesPermanently", permanent);
        const QString url = t.folder(where);
        const CleanupItem item = fileFinding(C(category), url);
        // With a size of 0 the comparisons of freed and freedNow below would hold even if nothing
        // had been counted.
        QVERIFY(item.size > 0);
        QList<QPair<int, int>> progress;
        const CleanupRunner::Report report =
            CleanupRunner::run({item}, emptiesOwnTrash, [&](int done, int total) { progress << qMakePair(done, total); });

        const QString inTrash = t.home(".Trash") + "/" + QFileInfo(url).fileName();
        QStringList expected;
        // The placeholder is matched with its leading space, so the padding before it survives:
        // "GELEERT    trash" becomes the tag, four spaces and the path in the Trash. l is a copy
        // because replace() changes the string in place.
        for (QString l : lines)
            expected << l.replace(" url", " " + url).replace(" trash", " " + inTrash);
        QCOMPARE(t.lastRun(), expected);
        QCOMPARE(report.permanent, permanentCount);
        QCOMPARE(report.trashed, trashedCount);
        // freed is the full size wherever the item ends; freedNow is the full size only in rows
        // where it counts as released by this run, and 0 for items left in the Trash.
        QCOMPARE(report.freed, item.size);
        QCOMPARE(report.freedNow, freedNow ? item.size : 0);
        QVERIFY(report.skipped.isEmpty());
        // One finding gives two calls: 0 of 1 before it and 1 of 1 once it is done.
        QCOMPARE(progress, (QList<QPair<int, int>>{{0, 1}, {1, 1}}));
        QVERIFY(!present(url));
        // A finding of category trash already lies in the Trash, so inTrash and url are the same
        // path there.
        QCOMPARE(present(inTrash) && C(category) != C::trash, inTrashAfter);
        // The ledger may list the path only while the item stays in the Trash; once emptied again,
        // the entry has to be gone.
        QCOMPARE(TrashLedger().recentPaths().contains(inTrash), inTrashAfter);
        if (C(category) == C::trash)
            QCOMPARE(report.emptiedTrash, (QList<CleanupRunner::TrashEntry>{{url, item.size}}));
        else
            QVERIFY(report.emptiedTrash.isEmpty());
    }

    void partialFailureCountsWhatWent_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("where");
        QTest::newRow("deleted") << int(C::caches) << "Library/Caches/com.example.b";
        QTest::newRow("moved and emptied") << int(C::installers) << "Downloads/Pack";
    }
    // One finding with three targets: a can go, b is locked and "gone" was never created. The run
    // must carry on past the failure, count the bytes of a, and blame b alone, since a missing
    // target is no failure.
    void partialFailureCountsWhatWent()
    {
        QFETCH(int, category);
        QFETCH(QString, where);
        RunTree t;
        const QString folder = t.folder(where);
        const QString first = folder + "/a", stuck = folder + "/b";
        if (!t.lock(stuck))
            QSKIP("this file system keeps no immutable flag (chattr failed)");
        // Measured before the run, because the file no longer exists afterwards.
        const qint64 firstBytes = DiskSize::of(first);
        const CleanupItem item = fileFinding(C(category), folder, {first, stuck, folder + "/gone"});
        const CleanupRunner::Report report = CleanupRunner::run({item}, true);

        QCOMPARE(report.freed, firstBytes);
        QCOMPARE(report.freedNow, firstBytes);
        // A partly cleaned finding adds to neither count although its bytes are in freed, so the
        // counts cover only findings that went completely.
        QCOMPARE(report.permanent + report.trashed, 0);
        // Partly cleaned, never "nothing changed": the target that stayed,
        // German with its path; the system's reason only in the log.
        QVERIFY(report.skipped.isEmpty());
        const QString reason = "„" + Paths::macPath(stuck) + "“ ließ sich nicht "
            + (C(category) == C::caches ? "löschen." : "in den Papierkorb legen.");
        QCOMPARE(report.partial, (QList<CleanupRunner::Partial>{{item.title, {{stuck, reason}}}}));
        // The system's text is taken from strerror instead of being written out, so the test does
        // not depend on the language of the C library.
        const QString failed = "FEHLER " + item.title + ": " + reason + " (" + QString::fromLocal8Bit(strerror(EPERM)) + ")";
        // A deletion's lines are written before it starts (a run cut off
        // there has logged what it was deleting), the failure follows; a
        // move is logged once it happened.
        const QStringList log = t.lastRun();
        if (C(category) == C::caches) {
            QCOMPARE(log, (QStringList{"GELÖSCHT   " + first, "GELÖSCHT   " + stuck,
                                       "BLEIBT     " + stuck + ": " + reason, failed}));
        } else {
            // The emptying comes last, after the failure line: what did reach the Trash is emptied
            // even though the finding as a whole failed. The entry there is named a, after the
            // target and not after its folder.
            QCOMPARE(log, (QStringList{"PAPIERKORB " + first, failed, "GELEERT    " + t.home(".Trash") + "/a"}));
        }
        QVERIFY(!present(first));
        QVERIFY(present(stuck));
    }

    void furtherFailuresAreCounted_data()
    {
        QTest::addColumn<int>("stuck");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("one") << 1 << "";
        QTest::newRow("three") << 3 << " (und 2 weitere)";
    }
    // Every target is locked, so nothing goes and the finding belongs in skipped, not in partial.
    // The reason names the first target and counts the rest: three stuck files give the first path
    // and "2 weitere", a single one gets no suffix.
    void furtherFailuresAreCounted()
    {
        QFETCH(int, stuck);
        QFETCH(QString, suffix);
        RunTree t;
        QStringList targets;
        for (int i = 0; i < stuck; ++i) {
            targets << t.file("Library/Caches/com.example.c/f" + QString::number(i));
            if (!t.lock(targets.last()))
                QSKIP("this file system keeps no immutable flag (chattr failed)");
        }
        const CleanupItem item = fileFinding(C::caches, t.home("Library/Caches/com.example.c"), targets);
        const CleanupRunner::Report report = CleanupRunner::run({item}, false);
        // QCOMPARE leaves the function on a mismatch, so first() below is not reached with an
        // empty list.
        QCOMPARE(report.skipped.size(), 1);
        const QString reason = report.skipped.first().reason;
        // Named as the list names it, by its Mac path.
        QCOMPARE(reason, "„" + Paths::macPath(targets.first()) + "“ ließ sich nicht löschen." + suffix);
    }

    // The link's target does not exist, so a check that follows links would take the finding for
    // already vanished. The link itself has to be deleted, counted and logged.
    void danglingLinkIsRemoved()
    {
        RunTree t;
        const QString link = t.tree.symlink(t.home("nowhere"), "/Users/tester/Library/Caches/com.example.link");
        const CleanupItem item = fileFinding(C::caches, link);
        const CleanupRunner::Report report = CleanupRunner::run({item}, false);
        QCOMPARE(report.permanent, 1);
        QVERIFY(!present(link));
        QCOMPARE(t.lastRun(), QStringList{"GELÖSCHT   " + link});
    }

    // A name with a line feed or other control characters cannot forge a
    // line of its own: it is written escaped, as the screens show it.
    void namesAreLoggedOnOneLine()
    {
        RunTree t;
        const QString forged = QStringLiteral("Bericht\nGELÖSCHT   wichtig.mov");
        const QString folder = t.home("Library/Caches/com.example.Jäger");
        const QString file = t.file("Library/Caches/com.example.Jäger/" + forged);
        // Covers a tab and an escape sequence besides the line feed; the hex escape ends at the
        // bracket, which is no hex digit.
        const QString tab = t.file("Library/Caches/com.example.Jäger/Spalte\t\x1b[2Jrot");
        CleanupItem removed = fileFinding(C::caches, folder, {file, tab});
        CleanupItem held = fileFinding(C::logs, t.file("Library/Logs/" + forged));
        // The title is replaced as well, because the line for a skipped finding prints the title
        // and not the path.
        held.title = forged;
        held.status = CleanupItem::Status::blocked(QStringLiteral("läuft"));
        const CleanupRunner::Report report = CleanupRunner::run({removed, held}, false);
        // Two files went but the count is 1: it counts findings, not targets.
        QCOMPARE(report.permanent, 1);
        QVERIFY(!present(file));
        const QString shown = QStringLiteral("Bericht\\nGELÖSCHT   wichtig.mov");
        // Control characters appear as visible escapes, the line feed as a backslash and n, while
        // the umlaut in the folder name stays as it is. The blocked finding is logged with a
        // general reason, not with its own "läuft".
        QCOMPARE(t.lastRun(), (QStringList{"GELÖSCHT   " + folder + "/" + shown,
                                           "GELÖSCHT   " + folder + "/Spalte\\t\\x1B[2Jrot",
                                           "AUSGELASSEN " + shown + ": Nicht auswählbar"}));
        QFile log(CleanupRunner::logFile());
        QVERIFY(log.open(QIODevice::ReadOnly));
        // Looks at the raw bytes of the whole log, independently of how lastRun() splits and
        // selects lines.
        for (const QByteArray &line : log.readAll().split('\n'))
            QVERIFY2(!line.startsWith("GELÖSCHT   wichtig"), line.constData());
    }

    // y was never created. Its absence must not keep the finding from counting as fully removed,
    // but no line may claim that it was deleted.
    void vanishedTargetsCountWithoutLines()
    {
        RunTree t;
        const QString kept = t.file("Library/Caches/com.example.d/x");
        CleanupItem item = fileFinding(C::caches, t.home("Library/Caches/com.example.d"),
                                       {kept, t.home("Library/Caches/com.example.d/y")});
        const CleanupRunner::Report report = CleanupRunner::run({item}, false);
        QCOMPARE(report.permanent, 1);
        QCOMPARE(t.lastRun(), QStringList{"GELÖSCHT   " + kept});
    }

    // Without a full list of open files no file finding goes; simulators do.
    void lsofMissingRemovesNothing_data()
    {
        QTest::addColumn<QByteArray>("lsof");
        QTest::newRow("fails") << QByteArray("exit 1\n");
        // exec lets sleep take over the shell's process, so ending the tool on timeout leaves no
        // sleeping child behind.
        QTest::newRow("times out") << QByteArray("exec sleep 30\n");
    }
    void lsofMissingRemovesNothing()
    {
        QFETCH(QByteArray, lsof);
        RunTree t;
        t.tree.fakeToolScript("/usr/sbin/lsof", lsof);
        t.tree.fakeTool("/usr/bin/xcrun");
        const QString cache = t.folder("Library/Caches/com.example.e");
        // Built by hand because a simulator is removed through its action and not as a file; no
        // folder is created for its url.
        CleanupItem sim;
        sim.category = C::developer;
        sim.url = t.home("Library/Developer/CoreSimulator/Devices/ABC");
        sim.title = "iPhone 8";
        sim.size = 1000;
        sim.action = CleanupItem::Action::simulator("ABC");
        const CleanupRunner::Report report = CleanupRunner::run({fileFinding(C::caches, cache), sim}, false);
        const QString text = "Geöffnete Dateien ließen sich nicht prüfen – bitte erneut bereinigen.";
        QCOMPARE(report.skipped, (QList<CleanupRunner::Skipped>{{"com.example.e", text}}));
        QVERIFY(present(cache + "/a"));
        // The one permanent removal is the simulator: a failed lsof holds back the file finding
        // but does not end the run.
        QCOMPARE(report.permanent, 1);
        QCOMPARE(t.lastRun(), (QStringList{"AUSGELASSEN com.example.e: " + text, "SIMULATOR  iPhone 8 (ABC)"}));
    }

    void simulatorsGoThroughXcrun_data()
    {
        QTest::addColumn<bool>("runtime");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("exitCode");
        // What xcrun must have been called with; an empty list stands for no call at all.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("line");
        QTest::newRow("device") << false << "UDID-1" << 0 << QStringList{"simctl", "delete", "UDID-1"}
                                << "SIMULATOR  Alt (UDID-1)";
        QTest::newRow("runtime") << true << "RT-1" << 0 << QStringList{"simctl", "runtime", "delete", "RT-1"}
                                 << "LAUFZEIT   Alt (RT-1)";
        QTest::newRow("device fails") << false << "UDID-2" << 1 << QStringList{"simctl", "delete", "UDID-2"}
                                      << "FEHLER Alt: Simulator ließ sich nicht entfernen.";
        QTest::newRow("runtime fails") << true << "RT-2" << 3 << QStringList{"simctl", "runtime", "delete", "RT-2"}
                                       << "FEHLER Alt: Die Simulator-Laufzeit ließ sich nicht entfernen.";
        // An id with a leading dash could be read as an option by simctl, so it has to be refused
        // before xcrun starts. The exit code is 0 to show that the failure does not come from the
        // tool.
        QTest::newRow("option-like id") << false << "-rf" << 0 << QStringList{}
                                        << "FEHLER Alt: Simulator ließ sich nicht entfernen.";
    }
    void simulatorsGoThroughXcrun()
    {
        QFETCH(bool, runtime);
        QFETCH(QString, id);
        QFETCH(int, exitCode);
        QFETCH(QStringList, args);
        QFETCH(QString, line);
        RunTree t;
        t.tree.fakeTool("/usr/bin/xcrun", {}, exitCode);
        CleanupItem item;
        item.category = C::developer;
        item.url = t.home("Library/Developer/CoreSimulator/Devices/" + id);
        item.title = "Alt";
        item.size = 5000;
        item.status = CleanupItem::Status::likely();
        item.action = runtime ? CleanupItem::Action::simulatorRuntime(id) : CleanupItem::Action::simulator(id);
        const CleanupRunner::Report report = CleanupRunner::run({item}, false);
        // The empty case needs its own branch: a list holding one empty argument list would mean
        // one call without arguments, not no call.
        QCOMPARE(t.tree.calls("/usr/bin/xcrun"), args.isEmpty() ? QList<QStringList>{} : QList<QStringList>{args});
        QCOMPARE(t.lastRun(), QStringList{line});
        // Success is read from the tag of the expected line; rows beginning with FEHLER must free
        // and count nothing.
        const bool ok = line.startsWith("SIMULATOR") || line.startsWith("LAUFZEIT");
        QCOMPARE(report.freedNow, ok ? 5000 : 0);
        QCOMPARE(report.permanent, ok ? 1 : 0);
    }

    // Two lists are removed in one run, but the process that keeps them may be restarted only
    // once, hence a single NEUSTART line.
    void recentItemsRestartTheirKeeperOnce()
    {
        RunTree t;
        const QString keeper = t.temporary() + "/sharedfilelistd";
        // A copy of sleep under the daemon's name gives the run a harmless process to find. It
        // must be running before the run starts.
        QVERIFY(QFile::copy("/bin/sleep", keeper));
        QFile(keeper).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QProcess child;
        child.start(keeper, {"600"});
        QVERIFY(child.waitForStarted());
        const QString lists = "Library/Application Support/com.apple.sharedfilelist/";
        const CleanupItem a = fileFinding(C::privacy, t.file(lists + "com.apple.LSSharedFileList.RecentDocuments.sfl3"));
        const CleanupItem b = fileFinding(C::privacy, t.file(lists + "com.apple.LSSharedFileList.RecentServers.sfl3"));
        const CleanupRunner::Report report = CleanupRunner::run({a, b}, false);
        QCOMPARE(report.trashed, 2);
        QCOMPARE(t.lastRun().filter("NEUSTART"), QStringList{"NEUSTART  sharedfilelistd (Listen „Zuletzt benutzt“)"});
        // The child would sleep for 600 seconds, so finishing within 30 shows that the run ended
        // it. Should a check above fail, the destructor of QProcess kills it.
        QVERIFY(child.waitForFinished(30000));
    }
};

} // namespace

// Runs with a QCoreApplication, so no display is needed. The moc include below is required because
// a class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestRunner)
#include "tst_runner.moc"
