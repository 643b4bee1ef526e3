/*
 * Checks the last look a cleanup takes at a finding before it removes anything, and the removal
 * that follows. A test builds a finding over files in its own RunTree, then changes the disk, the
 * finding or the list of open files, and hands the result to CleanupRunner::recheck,
 * CleanupRunner::run or a single deletion step. The order matters: the finding has to exist before
 * the change, because it holds what the scan saw. Outcomes are read from the returned reason or
 * report, from what is still on disk and from the run's log. Where a removal needs the password, a
 * callback stands in for the helper and decides both what happens to the entry and which status
 * comes back.
 */
#include "CleanupGuard.h"
#include "CleanupRunner.h"
#include "CleanupTimeouts.h"
#include "DisplayText.h"
#include "RunnerSteps.h"
#include "RunnerTestSupport.h"
#include "support/MidRunMount.h"
#include "support/PromptLine.h"
#include "Trash.h"
#include "TrashLedger.h"

#include <QTest>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

using C = CleanupCategory;

namespace {

// Builds lsof's field output by hand, a "p" line for the process and an "n" line for the file
// name, so the real parser is exercised too. Process 1 is named as the holder of each path. With
// `complete` false the list counts as unfinished, so a path that is absent from it proves nothing.
CleanupGuard::OpenFiles openList(const QStringList &paths, bool complete = true)
{
    QString lsof;
    for (const QString &p : paths)
        lsof += "p1\nn" + p + "\n";
    return CleanupGuard::parseOpenFiles(lsof, complete);
}

// Sets access and modification time alike. The milliseconds become nanoseconds, so a time ending
// in .250 s gives 250 * 1000000 = 250000000 and the half-second steps in the tests survive. A link
// is stamped itself, not what it points to; the swapped-folder case depends on that.
bool setModified(const QString &path, const QDateTime &when)
{
    const timespec t{time_t(when.toSecsSinceEpoch()), long(when.time().msec()) * 1000000};
    const timespec times[2] = {t, t};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace

// Each test body makes its own RunTree, so rows share no files. Tests that need an entry the run
// cannot remove lock it first, and skip where the file system refuses the flag.
class TestRecheck : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this before and cleanup() after each row. The scale is set by a static call and
    // would outlast the test, so it has to go back to 1 even when a row fails.
    void init() { CleanupTimeouts::setScale(0.05); }
    void cleanup() { CleanupTimeouts::setScale(1); }

    void recheckTable_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected"); // "%1" stands for the first target's path
        QTest::newRow("blocked") << "blocked" << "Nicht auswählbar";
        QTest::newRow("info only") << "infoOnly" << "Nicht auswählbar";
        QTest::newRow("guard") << "guard" << "Geschützter Ordner: %1";
        QTest::newRow("in use") << "inUse" << "Wird gerade benutzt: a";
        QTest::newRow("in use before outside") << "inUseThenOutside" << "Wird gerade benutzt: a";
        QTest::newRow("open files unknown") << "incomplete"
                                            << "Geöffnete Dateien ließen sich nicht prüfen – bitte erneut bereinigen.";
        QTest::newRow("simulator ignores files") << "simulator" << "";
        QTest::newRow("log changed 1.5 s later") << "logs1500" << "Hat sich seit dem Suchen geändert – bitte erneut prüfen.";
        QTest::newRow("log changed 1.0 s later") << "logs1000" << "";
        QTest::newRow("log older") << "logsEarlier" << "";
        QTest::newRow("cache changed") << "caches1500" << "";
        QTest::newRow("no recorded date") << "noDate" << "";
        QTest::newRow("vanished target") << "vanished" << "";
    }
    // One finding in the logs folder is the starting point; each kind then spoils one thing about
    // it. The branches change either the finding, the open files or the disk, and recheck is asked
    // once at the end.
    void recheckTable()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        RunTree t;
        const QString folder = t.folder("Library/Logs/Tool");
        CleanupItem item = fileFinding(C::logs, folder, {folder + "/a", folder + "/b"});
        CleanupGuard::OpenFiles files = openList({});
        // Lies 100 s back so that the later dates, at most 1.5 s on, are still in the past and
        // cannot be taken for a wrong clock.
        const QDateTime recorded = QDateTime::currentDateTimeUtc().addSecs(-100);
        if (kind == "blocked")
            item.status = CleanupItem::Status::blocked("x");
        else if (kind == "infoOnly")
            item.status = CleanupItem::Status::infoOnly("x");
        else if (kind == "guard")
            item = fileFinding(C::caches, t.folder("Library/Caches/com.pelkam.Quorvel/old"));
        else if (kind == "inUse")
            files = openList({folder + "/a"});
        else if (kind == "inUseThenOutside") {
            // The first target is open and the second lies outside the finding's folder. Both are
            // grounds to refuse; the row expects the one about the open file.
            item.targets = {folder + "/a", t.file("Documents/elsewhere")};
            files = openList({folder + "/a"});
        } else if (kind == "incomplete" || kind == "simulator") {
            // The same unfinished list serves two rows: it stops a finding made of files, but not
            // one whose action is a simulator.
            files = openList({}, false);
            if (kind == "simulator")
                item.action = CleanupItem::Action::simulator("X");
        } else if (kind.startsWith("logs") || kind.startsWith("caches")) {
            // The finding has to be replaced before its date is set below, or the recorded date
            // would be lost with the old one.
            if (kind.startsWith("caches"))
                item = fileFinding(C::caches, t.folder("Library/Caches/com.example.f"));
            item.modified = recorded;
            // The kind's ending picks the offset in milliseconds: "logs1500" gives 1500,
            // "logs1000" gives 1000, and "logsEarlier" matches neither and gives -5000. For logs,
            // 1000 ms must still pass and 1500 ms must not, so the allowed slack ends somewhere
            // between. The cache row passes at 1500 ms.
            const int later = kind.endsWith("1500") ? 1500 : kind.endsWith("1000") ? 1000 : -5000;
            QVERIFY(setModified(item.url, recorded.addMSecs(later)));
        } else if (kind == "noDate") {
            // The file is dated a day ahead while this branch records no date in the finding, so
            // there is nothing to compare it with and no reason is expected.
            QVERIFY(setModified(item.url, QDateTime::currentDateTimeUtc().addDays(1)));
        } else if (kind == "vanished") {
            // The open list still names "a" although both targets are gone. A vanished target must
            // not be reported as in use.
            QDir(folder).removeRecursively();
            files = openList({folder + "/a"});
        }
        // No value means the finding may be cleaned. It is turned into an empty string here, which
        // is why such rows expect "".
        const std::optional<QString> reason = CleanupRunner::recheck(item, files);
        QCOMPARE(reason.value_or(QString()), QString(expected).replace("%1", item.paths().first()));
    }

    // The confirmation promises that what changed since the scan stays: for
    // every category, for a target itself (a file written, a folder swapped
    // for a link) and, as a deletion walks it, for what lies inside. Times
    // are set after the scan's start, as a write after it would leave them.
    void changedAfterTheScanStays_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("skipped");
        QTest::newRow("cache file rewritten") << int(C::caches) << "file" << true;
        QTest::newRow("cache folder swapped for a link") << int(C::caches) << "link" << true;
        // Not skipped, because the targets themselves look unchanged; only the walk inside the
        // folder can notice the new file.
        QTest::newRow("new file deep in a cache folder") << int(C::caches) << "deep" << false;
        QTest::newRow("trash entry rewritten") << int(C::trash) << "file" << true;
        QTest::newRow("log rewritten") << int(C::logs) << "file" << true;
        QTest::newRow("large file rewritten") << int(C::largeFiles) << "file" << true;
        QTest::newRow("cache unchanged") << int(C::caches) << "none" << false;
        // A date beyond now is a wrong clock, not a change since the scan.
        QTest::newRow("cache dated 2099") << int(C::caches) << "future" << false;
    }
    // Makes a finding of one file and one folder, changes one thing after the scan's start and
    // runs the cleanup. It ends in one of three ways: both targets stay, both go, or the folder is
    // partly cleaned.
    void changedAfterTheScanStays()
    {
        QFETCH(int, category);
        QFETCH(QString, change);
        QFETCH(bool, skipped);
        RunTree t;
        const QString base = C(category) == C::caches  ? QStringLiteral("Library/Caches/com.example.Jäger")
            : C(category) == C::trash                  ? QStringLiteral(".Trash")
            : C(category) == C::logs                   ? QStringLiteral("Library/Logs/Jäger Tool")
                                                       : QStringLiteral("Movies");
        const QString file = t.file(base + "/Bericht 1.txt");
        // The line break in the name is deliberate: paths go to the log through
        // DisplayText::oneLine, and a raw break would split one entry into two.
        const QString folder = t.folder(base + "/Daten\nalt");
        const QString elsewhere = t.file("Documents/Echt/wichtig.txt");
        const QString deepOld = t.file(base + "/Daten\nalt/tief/alt.bin");
        // Measured now, since the files are gone after the run. tief/alt.bin is left out because
        // in the "deep" row it stays along with its folder.
        const qint64 seenBytes = DiskSize::of(file) + DiskSize::of(folder + "/a") + DiskSize::of(folder + "/b");
        if (change == QLatin1String("future"))
            QVERIFY(setModified(file, QDateTime::currentDateTime().addYears(70)));
        CleanupItem item = fileFinding(C(category), t.home(base), {file, folder});
        // The scan began after the fixture was made.
        item.scanned = QDateTime::currentDateTime();
        // A full second after the scan's start, so the changes are clearly later and do not hang
        // on how finely the file system keeps time.
        const QDateTime later = item.scanned->addSecs(1);
        QString fresh;
        if (change == QLatin1String("file")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Append));
            f.write("neu");
            f.close();
            QVERIFY(setModified(file, later));
        } else if (change == QLatin1String("link")) {
            QVERIFY(QDir(folder).removeRecursively());
            // The link leads to the folder that holds wichtig.txt, so a deletion that followed it
            // would destroy that file. The check on `elsewhere` after the run guards against this.
            t.tree.symlink(QFileInfo(elsewhere).absolutePath(), "/Users/tester/" + base + "/Daten\nalt");
            QVERIFY(setModified(folder, later));
        } else if (change == QLatin1String("deep")) {
            fresh = t.file(base + "/Daten\nalt/tief/neu.bin");
            QVERIFY(setModified(fresh, later));
            // Adding neu.bin changes the time of "tief" but not that of the target folder above
            // it, so the target passes its own check. The stamp on "tief" is also what keeps the
            // old file in it.
            QVERIFY(setModified(folder + "/tief", later));
        }
        const CleanupRunner::Report report = CleanupRunner::run({item}, false);
        const QString changed = QStringLiteral("Hat sich seit dem Suchen geändert – bitte erneut prüfen.");
        const QList<CleanupRunner::Skipped> expected{{item.title, changed}};
        QCOMPARE(report.skipped, skipped ? expected : QList<CleanupRunner::Skipped>());
        QVERIFY(present(elsewhere));
        if (change == QLatin1String("deep")) {
            // What the user saw went; what came after stays, with its folders.
            QVERIFY(!present(file));
            QVERIFY(!present(folder + "/a"));
            QVERIFY(present(fresh));
            QVERIFY(present(deepOld));
            // Bytes of the parts that went are counted although the finding as a whole is not:
            // removedCount stays 0 for a partly cleaned one.
            QCOMPARE(report.freed, seenBytes);
            // Partly cleaned, by target: the folder stayed, and says so
            // after the line written before its deletion.
            QCOMPARE(report.partial, (QList<CleanupRunner::Partial>{{item.title, {{folder, changed}}}}));
            QCOMPARE(report.removedCount(), 0);
            QCOMPARE(t.lastRun().last(), "BLEIBT     " + DisplayText::oneLine(folder + ": " + changed));
            return;
        }
        // File and folder share one fate here: a single changed target keeps the whole finding,
        // including the target that did not change.
        QCOMPARE(present(file), skipped);
        QCOMPARE(present(folder), skipped);
        QCOMPARE(report.removedCount(), skipped ? 0 : 1);
        if (skipped)
            QCOMPARE(t.lastRun(), QStringList{"AUSGELASSEN " + DisplayText::oneLine(item.title + ": " + changed)});
    }

    // Starts a real process from inside an app bundle, because the check has to find a running
    // program and not just a file.
    void runningApplicationBlocks()
    {
        RunTree t;
        const QString app = t.tree.makeApp("/Applications/Sleeper.app", "com.example.sleeper", "1.0");
        const QString exe = app + "/Contents/MacOS/Sleeper";
        // QFile::copy never overwrites, so the bundle's own executable has to go first or the copy
        // fails.
        QFile::remove(exe);
        QVERIFY(QFile::copy("/bin/sleep", exe));
        QFile(exe).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QProcess child;
        child.start(exe, {"600"});
        QVERIFY(child.waitForStarted());
        CleanupItem item = fileFinding(C::caches, t.folder("Library/Caches/com.example.sleeper"));
        // The first identifier belongs to nothing that runs. One running application out of the
        // list is enough to block, and the message names that one.
        item.requiresClosed = {"com.example.notrunning", "com.example.sleeper"};
        // Asked repeatedly, since the new process may not be recognisable at once. The child
        // sleeps 600 s, far longer than the 30 s allowed here.
        QTRY_COMPARE_WITH_TIMEOUT(CleanupRunner::recheck(item, openList({})).value_or(QString()),
                                  QStringLiteral("„Sleeper“ läuft – bitte beenden und erneut bereinigen."), 30000);
        child.kill();
        // Waiting also collects the ended child; until then it would remain in the process table
        // and the next check could still meet it.
        child.waitForFinished();
        QCOMPARE(CleanupRunner::recheck(item, openList({})), std::nullopt);
    }

    // The removal acts on the item the re-check saw, not on one put in its place.
    void replacedItemIsNotDeleted()
    {
        RunTree t;
        const QString path = t.file("Library/Caches/com.example.g");
        const std::optional<Trash::Identity> seen = Trash::identify(path);
        // Put in its place by a rename, so it is certainly another inode.
        const QString other = t.file("Library/Caches/com.example.g.new");
        // Both files exist at the same moment, so their inodes must differ. Deleting and creating
        // anew could hand out the same number again.
        QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0);
        const auto error = CleanupRunner::Steps::deleteForGood(path, seen);
        QVERIFY(error);
        QVERIFY2(error->contains("wurde inzwischen ersetzt"), qPrintable(*error));
        QVERIFY(present(path));
        // The same path with a fresh identity is deleted, which shows that the refusal above came
        // from the identity and not from the path.
        QCOMPARE(CleanupRunner::Steps::deleteForGood(path, Trash::identify(path)), std::nullopt);
        QVERIFY(!present(path));
    }

    // Two locked entries, one directly in the Trash and one inside a folder there. Only the first
    // may be handed to the helper; the second is reported as skipped and stays.
    void systemOwnedTrashEntriesGoThroughThePrompt()
    {
        RunTree t;
        const QString top = t.file(".Trash/system-owned");
        const QString deep = t.file(".Trash/folder/inner");
        if (!t.lock(top) || !t.lock(deep))
            QSKIP("this file system keeps no immutable flag (chattr failed)");
        // The stand-in does what the helper would do with the one entry it may touch.
        t.prompt = [&](const QString &line) {
            // The entry is removed only if the command really names it. The path travels as "$1"
            // and not as part of the script, so the shell does not interpret its characters; the
            // extra "sh" fills $0.
            if (PromptLine::names(line, top))
                QProcess::execute("sh", {"-c", "chattr -i \"$1\" && rm -f \"$1\"", "sh", top});
            return 0;
        };
        const CleanupItem shallow = fileFinding(C::trash, top);
        const CleanupItem deeper = fileFinding(C::trash, deep);
        const CleanupRunner::Report report = CleanupRunner::run({shallow, deeper}, false);
        // Both findings failed, yet there is a single prompt, since only one of them qualifies for
        // it.
        QCOMPARE(t.promptCalls.size(), 1);
        QVERIFY(PromptLine::names(PromptLine::of(t.promptCalls.first()), top));
        QVERIFY(!present(top));
        QVERIFY(present(deep));
        QCOMPARE(report.permanent, 1);
        QCOMPARE(report.skipped.size(), 1);
        QCOMPARE(report.skipped.first().title, QStringLiteral("inner"));
        QCOMPARE(t.lastRun().first(), "GELEERT    " + top);
    }

    // Only what the helper reports done counts as removed by the run; a
    // failed entry that is gone all the same went without us: no bytes. (A
    // Trash entry's line was written before the run tried to delete it.)
    void vanishedFailuresCountOnlyWhenTheHelperDidIt_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("promptStatus");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("counted");
        QTest::newRow("trash entry, helper done") << int(C::trash) << 0 << "GELEERT    " << true;
        QTest::newRow("trash entry, helper failed") << int(C::trash) << 1 << "GELEERT    " << false;
        QTest::newRow("installer, helper failed") << int(C::macosInstallers) << 1 << "" << false;
    }
    void vanishedFailuresCountOnlyWhenTheHelperDidIt()
    {
        QFETCH(int, category);
        QFETCH(int, promptStatus);
        QFETCH(QString, line);
        QFETCH(bool, counted);
        RunTree t;
        const QString path = C(category) == C::trash
            ? t.file(".Trash/system-owned")
            : t.tree.makeApp("/Applications/Install macOS Test.app", "com.apple.InstallAssistant.Test", "15.0");
        if (!t.lock(path))
            QSKIP("this file system keeps no immutable flag (chattr failed)");
        const CleanupItem item = fileFinding(C(category), path);
        // With a size of 0 the counted and uncounted rows would expect the same freed bytes and
        // prove nothing.
        QVERIFY(item.size > 0);
        // Whatever the helper answers, the entry is gone afterwards.
        t.prompt = [&](const QString &) {
            QProcess::execute("sh", {"-c", "chattr -i \"$1\" && rm -rf \"$1\"", "sh", path});
            return promptStatus;
        };
        const CleanupRunner::Report report = CleanupRunner::run({item}, false);
        QCOMPARE(t.promptCalls.size(), 1);
        QVERIFY(!present(path));
        QVERIFY(report.skipped.isEmpty());
        // The tag is padded to eleven characters before the path. A Trash entry has its line even
        // when the helper failed, while the installer row expects an empty log.
        QCOMPARE(t.lastRun(), line.isEmpty() ? QStringList{} : QStringList{line + path});
        QCOMPARE(report.freed, counted ? item.size : 0);
        QCOMPARE(report.emptiedTrash.size(), counted ? 1 : 0);
        // The installer vanished without reaching the Trash, so the ledger must not claim a move
        // that could later be undone.
        QVERIFY(!TrashLedger().recentPaths().contains(t.home(".Trash/Install macOS Test.app")));
    }

    // The password way meets a mount made while it empties a Trash entry the
    // run itself could not remove: what the mount shows stays, all else of
    // the entry goes, and the finding is reported with the walk's own reason.
    void trashRetryKeepsAMountMadeMidRun_data()
    {
        QTest::addColumn<int>("mount");
        QTest::newRow("bind") << int(MidRunMount::bind);
        QTest::newRow("tmpfs") << int(MidRunMount::tmpfs);
    }
    // Fills a locked Trash entry with 2000 files and 12 folders, the folders being the places
    // where a mount may appear. The prompt callback lets MidRunMount run the helper's walk, and
    // the test then checks that what was mounted is untouched and named in the reason.
    void trashRetryKeepsAMountMadeMidRun()
    {
        QFETCH(int, mount);
        RunTree t;
        const QString entry = t.home(".Trash/Fremd Ä");
        QStringList points;
        // Padded with zeros to a fixed width: 7 gives "f0007", and in the loop below "m07". The
        // last check relies on "f0000" being one of them.
        for (int i = 0; i < 2000; ++i)
            t.file(QStringLiteral(".Trash/Fremd Ä/f%1").arg(i, 4, 10, QLatin1Char('0')));
        for (int i = 0; i < 12; ++i) {
            t.file(QStringLiteral(".Trash/Fremd Ä/m%1/platz.txt").arg(i, 2, 10, QLatin1Char('0')));
            points << entry + QStringLiteral("/m%1").arg(i, 2, 10, QLatin1Char('0'));
        }
        if (!t.lock(entry))
            QSKIP("this file system keeps no immutable flag (chattr failed)");
        MidRunMount m(MidRunMount::Kind(mount), entry, points, t.tree.root());
        QUORVEL_SKIP_WITHOUT(m);
        // Starts from the current environment and swaps only the prompt runner, so the other
        // settings stay as they were.
        Privileged::Environment env = Privileged::environment();
        env.promptRunner = [&](const QString &tool, const QStringList &args, double) {
            // This runner takes the place of the usual one and has to record the call itself, or
            // the count checked after the run would stay 0.
            t.promptCalls << (QStringList{tool} + args);
            return m.runWalkers(args);
        };
        Privileged::setEnvironment(env);

        const CleanupRunner::Report report = CleanupRunner::run({fileFinding(C::trash, entry)}, false);
        QCOMPARE(t.promptCalls.size(), 1);
        QVERIFY(m.acted());
        const QStringList mounted = m.mountedPoints();
        // With no mounted point the search through them below could not succeed, and the failure
        // would wrongly point at the reason's text.
        QVERIFY(!mounted.isEmpty());
        QVERIFY(m.untouched());
        QCOMPARE(report.skipped.size(), 1);
        const QString reason = report.skipped.first().reason;
        QVERIFY2(reason.contains(QStringLiteral("bleibt unberührt")), qPrintable(reason));
        // Which mount the walk meets first is not fixed, so it is enough that the reason quotes
        // one of them, written as macPath gives it.
        QVERIFY2(std::any_of(mounted.cbegin(), mounted.cend(),
                             [&](const QString &p) { return reason.contains(QStringLiteral("„") + Paths::macPath(p) + QStringLiteral("“")); }),
                 qPrintable(reason));
        // The mount came while the entry was unlocked: its removal found it
        // there and kept the entry whole.
        QVERIFY(present(entry + QStringLiteral("/f0000")));
    }

    void macosInstallerNeedsThePassword_data()
    {
        QTest::addColumn<bool>("permanent");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancelled") << false << true;
        QTest::newRow("deleted") << true << false;
    }
    // Covers both answers to the password prompt for an installer the run cannot remove itself.
    // The cancelled row runs with permanent deletion off, the other with it on.
    void macosInstallerNeedsThePassword()
    {
        QFETCH(bool, permanent);
        QFETCH(bool, cancel);
        RunTree t;
        t.set("cleanupDeletesPermanently", permanent);
        const QString app = t.tree.makeApp("/Applications/Install macOS Test.app", "com.apple.InstallAssistant.Test", "15.0");
        if (!t.lock(app))
            QSKIP("this file system keeps no immutable flag (chattr failed)");
        t.prompt = [&](const QString &) {
            // Returns before touching the app, as a dismissed dialog would. The run must read this
            // status as a cancellation and not as a failed removal.
            if (cancel)
                return 126;
            QProcess::execute("sh", {"-c", "chattr -i \"$1\" && rm -rf \"$1\"", "sh", app});
            return 0;
        };
        const CleanupRunner::Report report = CleanupRunner::run({fileFinding(C::macosInstallers, app)}, false);
        QCOMPARE(t.promptCalls.size(), 1);
        QVERIFY(PromptLine::names(PromptLine::of(t.promptCalls.first()), app));
        if (cancel) {
            QCOMPARE(report.skipped, (QList<CleanupRunner::Skipped>{
                                         {"Install macOS Test.app", "Abgebrochen – kein Admin-Passwort eingegeben."}}));
            QVERIFY(present(app));
            // With permanent deletion off, the helper must have been asked to move the app, not to
            // delete it. value(0) gives a default operation when the list is empty, so that case
            // fails the comparison instead of reading past the end.
            QCOMPARE(PromptLine::helperOps(PromptLine::of(t.promptCalls.first())).value(0).kind(), PrivilegedOp::Kind::move);
        } else {
            QVERIFY(report.skipped.isEmpty());
            QCOMPARE(report.permanent, 1);
            QVERIFY(!present(app));
        }
    }
};

} // namespace

// Supplies main() with a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRecheck)
#include "tst_recheck.moc"
