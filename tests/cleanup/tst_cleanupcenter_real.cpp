// The cleanup model with the real scanners and the real removal run over a
// small Mac tree: scan, clean, report, savings, reward and the rescan after
// it, down to the lines of "Bereinigen.log".
#include "AppInfo.h"
#include "CleanupCenter.h"
#include "CleanupPrefs.h"
#include "CleanupTimeouts.h"
#include "DisplayText.h"
#include "FileAge.h"
#include "RewardCenter.h"
#include "OwnProcesses.h"
#include "RunnerTestSupport.h"
#include "SavingsCenter.h"
#include "SystemStatusLink.h"
#include "TrashLedger.h"

#include <QTest>

namespace {

using C = CleanupCategory;
using Kind = CleanupItem::Status::Kind;

namespace {

// What a screen shows of a finding.
struct Shown
{
    // Only these four values are compared, so the expected lists need no paths, sizes or
    // identifiers; those are checked separately.
    C category;
    QString title;
    Kind kind;
    bool proposed;
    bool operator==(const Shown &) const = default;
};

// Found by Qt Test through the namespace of Shown, so a failed list comparison prints readable
// values. The returned string is allocated, and Qt Test frees it.
char *toString(const Shown &s)
{
    return QTest::toString(QStringLiteral("%1|%2|%3|%4")
                               .arg(CleanupCategories::rawValue(s.category), s.title)
                               .arg(int(s.kind))
                               .arg(s.proposed));
}

// A finding counts as proposed only when it is preselected and its status also allows selection,
// so a preselected but blocked one shows as false.
QList<Shown> shown(const QList<CleanupItem> &items)
{
    QList<Shown> out;
    for (const CleanupItem &i : items)
        out << Shown{i.category, i.title, i.status.kind, i.preselected && i.status.isSelectable()};
    return out;
}

// Points into the list passed in, so it must not be used after that list is gone or changed; null
// when no title matches.
const CleanupItem *titled(const QList<CleanupItem> &items, const QString &title)
{
    for (const CleanupItem &i : items)
        if (i.title == title)
            return &i;
    return nullptr;
}

template<typename T>
bool finishes(const QFuture<T> &future)
{
    // Keeps the event loop running while it waits, which work finishing on the main thread depends
    // on. After two minutes it gives up and returns false.
    return QTest::qWaitFor([&] { return future.isFinished(); }, 120000);
}

} // namespace

class TestCleanupCenterReal : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The scale is shared by the whole process, so cleanup() puts it back to 1 after each
        // test.
        CleanupTimeouts::setScale(0.2);
        // The expected titles, messages and log lines below are the German texts, so the language
        // must not depend on the machine.
        AppInfo::setLanguageCodeForTesting(QStringLiteral("de"));
        RewardCenter::shared().setCurrent(std::nullopt);
    }
    void cleanup() { CleanupTimeouts::setScale(1); }

    void scanCleanReportRescan()
    {
        RunTree t;
        const OwnProcesses own(t.tree);
        MacTree &tree = t.tree;
        // With these apps installed, the two cache folders named after their identifiers appear as
        // "Editor" and "Notes Pro". The folder "mystery-tool-cache" matches no app and ends up as
        // likely, not proposed.
        tree.makeApp("/Applications/Editor.app", "com.example.editor", "1.0");
        tree.makeApp("/Applications/Notes Pro.app", "com.example.notes", "1.0");
        const QString editorCache = t.home("Library/Caches/com.example.editor");
        FileAge::allocate(editorCache + "/a", 64 * 1024);
        FileAge::allocate(editorCache + "/b", 32 * 1024);
        const QString notesCache = t.home("Library/Caches/com.example.notes");
        FileAge::allocate(notesCache + "/x", 16 * 1024);
        const QString mystery = t.home("Library/Caches/mystery-tool-cache");
        FileAge::allocate(mystery + "/z", 8 * 1024);
        const QString toolLogs = t.home("Library/Logs/Tool");
        FileAge::allocate(toolLogs + "/old.log", 12 * 1024);
        // Log and downloads are dated ten days back, since fresh ones count as still in use and
        // would not be offered.
        QVERIFY(FileAge::setTree(toolLogs, 10 * FileAge::day));
        const QString trashed = FileAge::allocate(t.home(".Trash/Old.txt"), 20 * 1024);
        const QString download = FileAge::allocate(t.home("Downloads/movie.mp4.crdownload"), 24 * 1024);
        QVERIFY(FileAge::set(download, 10 * FileAge::day));
        const QString partial = FileAge::allocate(t.home("Downloads/song.mp3.part"), 12 * 1024);
        QVERIFY(FileAge::set(partial, 10 * FileAge::day));
        CleanupPrefs::setEnabled({C::caches, C::trash, C::logs, C::abortedDownloads});

        QList<SystemStatusLink::Changes> statusChanges;
        // The receiver is shared and holds a reference to this local list, which is why it is
        // replaced by an empty one at the end of the test.
        SystemStatusLink::setReceiver([&](SystemStatusLink::Changes c) { statusChanges << c; });
        ManualClock clock;
        CleanupCenter::Services services = CleanupCenter::Services::standard();
        // The one service that is replaced; it keeps the result independent of the permissions the
        // test process happens to have.
        services.fullDiskAccess = [] { return true; };
        CleanupCenter center(services, clock);

        QVERIFY(finishes(center.scan(CleanupCenter::Priority::userInitiated, true)));
        const QList<CleanupItem> found = center.allItems();
        QCOMPARE(shown(found), (QList<Shown>{{C::caches, "Editor", Kind::safe, true},
                                             {C::caches, "Notes Pro", Kind::safe, true},
                                             {C::caches, "mystery-tool-cache", Kind::likely, false},
                                             {C::trash, "Papierkorb", Kind::safe, true},
                                             {C::logs, "Tool", Kind::safe, true},
                                             {C::abortedDownloads, "movie.mp4", Kind::safe, true},
                                             {C::abortedDownloads, "song.mp3", Kind::safe, true}}));
        // Copied out of the list, because sizes and targets are still needed after the clean, when
        // the rescan has replaced the model's findings.
        const CleanupItem editor = *titled(found, "Editor");
        const CleanupItem notes = *titled(found, "Notes Pro");
        const CleanupItem trash = *titled(found, "Papierkorb");
        const CleanupItem logs = *titled(found, "Tool");
        const CleanupItem aborted = *titled(found, "movie.mp4");
        const CleanupItem song = *titled(found, "song.mp3");
        QCOMPARE(editor.size, DiskSize::of(editorCache + "/a") + DiskSize::of(editorCache + "/b"));
        QCOMPARE(center.estimate(), std::optional<qint64>(center.suggestedSize()));
        // The six proposed findings make up the sum; the likely one is left out of both the
        // suggestion and the estimate.
        QCOMPARE(center.suggestedSize(),
                 editor.size + notes.size + trash.size + logs.size + aborted.size + song.size);

        // The user keeps one proposed cache; a download goes on before the clean.
        center.set(notes, false);
        // Makes the unfinished download look freshly written. The model does not notice and keeps
        // it selected; only the check during the run holds it back.
        QVERIFY(FileAge::set(partial, 0));
        QCOMPARE(center.selectedItems(), (QList<CleanupItem>{editor, trash, logs, aborted, song}));

        QVERIFY(finishes(center.clean()));
        CleanupRunner::Report expected;
        // Four of the five selected findings: the song is skipped, and the notes cache was taken
        // out of the selection.
        expected.freed = editor.size + trash.size + logs.size + aborted.size;
        expected.permanent = 4; // the download went to the Trash and, as the Trash is emptied, on
        expected.trashed = 0;
        // What the run itself removed, without the old contents of the Trash. Those are listed in
        // emptiedTrash, and the two together give freed.
        expected.freedNow = editor.size + logs.size + aborted.size;
        expected.emptiedTrash = {{trashed, trash.size}};
        expected.skipped = {{"song.mp3", "Hat sich seit dem Suchen geändert – bitte erneut prüfen."}};
        QVERIFY(center.report());
        const CleanupRunner::Report &report = *center.report();
        QCOMPARE(report.skipped, expected.skipped);
        QCOMPARE(report.permanent, expected.permanent);
        QCOMPARE(report.trashed, expected.trashed);
        QCOMPARE(report.freed, expected.freed);
        QCOMPARE(report.freedNow, expected.freedNow);
        QCOMPARE(report.emptiedTrash, expected.emptiedTrash);
        // A skipped finding counts as dealt with, so the progress reaches 5 of 5 although only 4
        // entries were removed.
        QCOMPARE(center.cleanProgress(), (CleanupCenter::CleanProgress{5, 5}));

        QStringList lines;
        for (const QString &target : editor.targets)
            lines << "GELÖSCHT   " + target;
        // The lines follow the run: the old Trash contents, the log, the download moved to the
        // Trash and the skipped song. The Trash is emptied of that download only after all
        // findings, so its second line comes last.
        lines << "GELEERT    " + trashed << "GELÖSCHT   " + toolLogs + "/old.log" << "PAPIERKORB " + download
              << "AUSGELASSEN song.mp3: Hat sich seit dem Suchen geändert – bitte erneut prüfen."
              << "GELEERT    " + t.home(".Trash/movie.mp4.crdownload");
        QCOMPARE(t.lastRun(), lines);
        QFile log(CleanupRunner::logFile());
        QVERIFY(log.open(QIODevice::ReadOnly));
        // Each run's header starts with an empty line, which sets it apart from the run before.
        QVERIFY(log.readAll().startsWith("\n=== Bereinigen "));

        // Where each item ended.
        QVERIFY(!present(editorCache + "/a") && !present(editorCache + "/b") && present(editorCache));
        QVERIFY(!present(trashed) && !present(download) && !present(t.home(".Trash/movie.mp4.crdownload")));
        QVERIFY(!present(toolLogs + "/old.log"));
        // The three that had to survive: the deselected cache, the one that was only likely, and
        // the download that went on.
        QVERIFY(present(notesCache + "/x") && present(mystery + "/z") && present(partial));
        // The download was in the Trash only for a moment, so no recent path may remain recorded
        // for it.
        QCOMPARE(TrashLedger().recentPaths(), QSet<QString>());

        // Savings: what left the disk plus the emptied Trash, as one entry.
        const QList<SavingsCenter::Entry> entries = SavingsCenter::shared().store().entries;
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().source, SavingsCenter::Source::cleanup);
        // The same total as freed. The download that passed through the Trash is already in
        // freedNow and must not be added again for being emptied.
        QCOMPARE(entries.first().bytes, expected.freedNow + trash.size);
        QCOMPARE(entries.first().title, QStringLiteral("Bereinigung"));
        QCOMPARE(statusChanges, QList<SystemStatusLink::Changes>{SystemStatusLink::Change::disk});

        const std::optional<Reward> reward = RewardCenter::shared().current();
        QVERIFY(reward);
        QCOMPARE(reward->symbol, QStringLiteral("sparkles"));
        QCOMPARE(reward->title, QStringLiteral("freigegeben"));
        // Counts the 4 removed entries; the skipped song is left out.
        QCOMPARE(reward->subtitle, std::optional<QString>(QStringLiteral("4 Einträge bereinigt")));
        QCOMPARE(reward->bytes, std::optional<qint64>(expected.freed));

        // The rescan shows what stayed (the download is recent now); the
        // rescanned categories are proposed afresh.
        QVERIFY(!center.isScanning() && !center.isCleaning());
        QCOMPARE(shown(center.allItems()), (QList<Shown>{{C::caches, "Notes Pro", Kind::safe, true},
                                                         {C::caches, "mystery-tool-cache", Kind::likely, false}}));
        // The notes cache was deselected before the clean and is selected again, because its
        // category was rescanned.
        QCOMPARE(center.selected(), QSet<QString>{notes.id()});
        QCOMPARE(center.estimate(), std::optional<qint64>(notes.size));
        SystemStatusLink::setReceiver({});
    }

    // "~/Library/Caches/Google" (Caches) holds Chrome's cache folders
    // (Browser-Caches): offered once, the browser keeping its folders and
    // the Caches entry what lies beside them, whether both come from one
    // scan or the browsers are switched on later. Sums count each byte
    // once, and the run ends every finding in the report and the log.
    void nestedFindingsAreOfferedOnce_data()
    {
        // Both rows must end with the same two findings; they differ only in when the browser
        // category is switched on.
        QTest::addColumn<bool>("activatedLater");
        QTest::newRow("one scan") << false;
        QTest::newRow("browsers switched on later") << true;
    }
    void nestedFindingsAreOfferedOnce()
    {
        QFETCH(bool, activatedLater);
        RunTree t;
        const OwnProcesses own(t.tree);
        const QString google = t.home("Library/Caches/Google");
        const QString chrome = google + "/Chrome/Default";
        FileAge::allocate(chrome + "/Cache/data_1", 64 * 1024);
        FileAge::allocate(chrome + "/Code Cache/js/ä 1", 32 * 1024);
        // A line break in a folder name is allowed on disk and tests both the splitting of targets
        // and the one-line form in the log.
        FileAge::allocate(chrome + "/Zustand\nalt/x", 16 * 1024);
        FileAge::allocate(google + "/Update/Paket 2.bin", 8 * 1024);
        CleanupPrefs::setEnabled(activatedLater ? QSet<C>{C::caches} : QSet<C>{C::caches, C::browserCaches});
        ManualClock clock;
        CleanupCenter::Services services = CleanupCenter::Services::standard();
        services.fullDiskAccess = [] { return true; };
        CleanupCenter center(services, clock);
        QVERIFY(finishes(center.scan(CleanupCenter::Priority::userInitiated, true)));
        if (activatedLater) {
            // The targets are copied within the same expression, so the pointer from titled() is
            // not kept. Alone, the Caches entry covers the whole Chrome folder and the Update
            // folder.
            QStringList whole = titled(center.allItems(), "Google")->targets;
            whole.sort();
            QCOMPARE(whole, (QStringList{google + "/Chrome", google + "/Update"}));
            const QFuture<void> activation = center.activate(C::browserCaches);
            // The scan of the new category has to end before the clock moves; only then does the
            // remaining delay of the activation run on it.
            QTRY_VERIFY_WITH_TIMEOUT(!center.activating().contains(C::browserCaches), 120000);
            clock.advanceMs(CleanupCenter::justActivatedMs);
            QVERIFY(finishes(activation));
        }

        const QList<CleanupItem> found = center.allItems();
        QCOMPARE(found.size(), 2);
        const CleanupItem outer = *titled(found, "Google");
        const CleanupItem inner = *titled(found, "Google Chrome");
        QCOMPARE(inner.targets, (QStringList{chrome + "/Cache", chrome + "/Code Cache"}));
        QStringList pieces = outer.targets;
        pieces.sort();
        // Chrome's folder is no longer a target as a whole: its two cache folders belong to the
        // browser, which leaves only the odd folder beside them and Update. Sorted because their
        // order does not matter.
        QCOMPARE(pieces, (QStringList{chrome + "/Zustand\nalt", google + "/Update"}));
        QCOMPARE(outer.size, DiskSize::of(chrome + "/Zustand\nalt") + DiskSize::of(google + "/Update"));
        QCOMPARE(inner.size, DiskSize::of(chrome + "/Cache") + DiskSize::of(chrome + "/Code Cache"));

        // Set explicitly, as the test needs both in the run whether or not the scan proposed them.
        center.set(outer, true);
        center.set(inner, true);
        const CleanupCenter::Tallies tallies = center.selectionTallies();
        QCOMPARE(tallies[size_t(C::caches)].size + tallies[size_t(C::browserCaches)].size, outer.size + inner.size);
        // Counting the Cache folder in both findings would add its 64 KiB a second time; the sum
        // has to stay below the whole folder plus that second share.
        QVERIFY(outer.size + inner.size < DiskSize::of(google) + DiskSize::of(chrome + "/Cache"));

        QVERIFY(finishes(center.clean()));
        const CleanupRunner::Report &report = *center.report();
        // Every finding must end as either removed or skipped; the next check then shows that none
        // was skipped.
        QCOMPARE(report.removedCount() + int(report.skipped.size()), 2);
        QCOMPARE(report.skipped, QList<CleanupRunner::Skipped>{});
        QCOMPARE(report.freed, outer.size + inner.size);
        const QStringList lines = t.lastRun();
        // The line break in the folder's name would split the log line, so the target is looked up
        // in its one-line form.
        for (const QString &target : outer.targets + inner.targets)
            QVERIFY2(lines.contains("GELÖSCHT   " + DisplayText::oneLine(target)), qPrintable(lines.join('\n')));
        // Two targets for each of the two findings, and no further line: nothing was removed twice
        // or logged as skipped.
        QCOMPARE(lines.size(), 4);
        QVERIFY(!present(chrome + "/Cache") && !present(chrome + "/Zustand\nalt") && !present(google + "/Update"));
        // The profile folder around the removed caches stays, since it was never a target itself.
        QVERIFY(present(chrome));
    }
};

} // namespace

QTEST_GUILESS_MAIN(TestCleanupCenterReal)
#include "tst_cleanupcenter_real.moc"
