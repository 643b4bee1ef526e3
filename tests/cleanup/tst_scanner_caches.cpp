// Caches, temporary files and logs on a small Mac tree.
#include "cleanup/ScannerTestSupport.h"

#include "CleanupPrefs.h"
#include "scanners/CachesScanner.h"

#include <QDir>
#include <QTest>

#include <unistd.h>

namespace {

using namespace CleanupScanner;

// Checks what the cache, temporary-file and log scanners report for a small fake home folder. Each
// test builds a fresh tree, describes running apps and open files in a Context, calls one scanner
// and compares the findings. caches() and logs() are data-driven: they run once per row of their
// _data slot, and a row with an empty title expects no finding for its path. Ages matter to the
// temporary and log scans, so files are written first and dated afterwards.
class TestScannerCaches : public QObject
{
    Q_OBJECT

private slots:
    void caches_data();
    void caches();
    void updaterMapReadsOnlyRegularFiles();
    void temporaryTakesOnlyOldUnusedEntries();
    void temporaryPassesOverIncompleteWalks();
    void logs_data();
    void logs();
};

namespace {

struct CacheTree : ScanTree
{
    // Handed to scanContext() by caches(). The bundles exist in the tree as well, because the
    // updater's cache name is stated in a file inside the bundle.
    QList<InstalledApp> apps;

    CacheTree()
    {
        apps << installedApp(tree.makeApp("/Applications/Editor.app", "com.example.editor", "1.0"), "Editor",
                             "com.example.editor")
             << installedApp(tree.makeApp("/Applications/Notes Pro.app", "com.example.notes", "1.0"), "Notes Pro",
                             "com.example.notes")
             << installedApp(tree.makeApp("/Applications/Safari.app", "com.apple.Safari", "17"), "Safari",
                             "com.apple.Safari");
        const QString updatey = tree.makeApp("/Applications/Updatey.app", "com.example.updatey", "2.0");
        // Two cache names from one app: updatey-updater and Safari. The second lets a row check
        // that a folder with an Apple app's name is still credited to Updatey when its updater
        // file claims it.
        tree.writeFile("/Applications/Updatey.app/Contents/Resources/app-update.yml",
                       "provider: generic\nupdaterCacheDirName: updatey-updater\nupdaterCacheDirName: Safari\n");
        apps << installedApp(updatey, "Updatey", "com.example.updatey");

        // The part before the first slash is the entry a row asks about. com.example.editor gets
        // two files, a and b, which is why its rows expect 2 targets while the others expect 1.
        for (const char *entry : {"com.example.editor/a", "com.example.editor/b", "com.example.editor.ShipIt/x",
                                  "updatey-updater/pending.zip", "Homebrew/downloads/x", "pip/http/y",
                                  "mystery-tool-cache/z", "com.apple.Safari/db", "Safari/update.zip",
                                  "CloudKit/x", ".hidden/x",
                                  "com.pelkam.Quorvel/own"})
            file(QStringLiteral("Library/Caches/") + QLatin1String(entry));
        dir("Library/Caches/empty");
        file("Library/Caches/plain.bin");
        // The containers differ in one point each: owner installed, owner not in the app list, an
        // Apple identifier behind a "group." prefix, and no Caches folder at all.
        file("Library/Containers/com.example.notes/Data/Library/Caches/x");
        file("Library/Containers/com.other.thing/Data/Library/Caches/y");
        file("Library/Containers/group.com.apple.notes/Data/Library/Caches/z");
        file("Library/Containers/com.example.nocache/Data/Library/Preferences/p");
    }
};

} // namespace

void TestScannerCaches::caches_data()
{
    // Values in a row are matched to columns by position, so a new column needs a value at the
    // same place in every row below.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("running");
    QTest::addColumn<bool>("updater");
    QTest::addColumn<bool>("allowProtected");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("title"); // empty: no finding
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("preselected");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("targets");

    // %1 takes the finding's title, not the bare app name: a title "Updatey (Updates)" appears in
    // the reason with its suffix.
    const QString mine = QStringLiteral("Zwischenspeicher von „%1“ – wird bei Bedarf neu angelegt.");
    const QString review = QStringLiteral("Zwischenspeicher ohne eindeutig erkennbare App. Caches sind zum Neuanlegen "
                                          "gedacht – bitte trotzdem prüfen.");
    const QString updaterBusy =
        QStringLiteral("Ein Updater installiert gerade im Hintergrund – bitte später bereinigen.");
    // The kind travels through the table as int; caches() casts the finding's kind the same way
    // before comparing.
    const int safe = int(Kind::safe), likely = int(Kind::likely), blocked = int(Kind::blocked);
    const QString editor = QStringLiteral("Library/Caches/com.example.editor");

    QTest::newRow("owned idle") << editor << QStringList() << false << false << QString() << "Editor" << safe << true
                                << mine.arg("Editor") << 2;
    // A blocked finding still lists both targets. Only kind, preselection and reason change
    // compared with the idle row.
    QTest::newRow("owned running") << editor << QStringList{"com.example.editor"} << false << false << QString()
                                   << "Editor" << blocked << false
                                   << "„Editor“ läuft – zum Bereinigen bitte beenden." << 2;
    // One open file, a, blocks the whole folder although b is free.
    QTest::newRow("open inside") << editor << QStringList() << false << false << editor + "/a" << "Editor" << blocked
                                 << false << "Wird gerade von einem Programm benutzt." << 2;
    // The app list only knows com.example.editor, yet the folder with .ShipIt appended must be
    // credited to Editor. It is blocked by the updater flag alone, since no app runs in this row.
    QTest::newRow("updater busy") << "Library/Caches/com.example.editor.ShipIt" << QStringList() << true << false
                                  << QString() << "Editor" << blocked << false << updaterBusy << 1;
    QTest::newRow("updater idle") << "Library/Caches/com.example.editor.ShipIt" << QStringList() << false << false
                                  << QString() << "Editor" << safe << true << mine.arg("Editor") << 1;
    QTest::newRow("app-update.yml") << "Library/Caches/updatey-updater" << QStringList() << false << false << QString()
                                    << "Updatey (Updates)" << safe << true << mine.arg("Updatey (Updates)") << 1;
    // The title carries "(Updates)", but the reason for blocking names the app to quit, so it is
    // plain "Updatey".
    QTest::newRow("app-update.yml, app runs")
        << "Library/Caches/updatey-updater" << QStringList{"com.example.updatey"} << false << false << QString()
        << "Updatey (Updates)" << blocked << false << "„Updatey“ läuft – zum Bereinigen bitte beenden." << 1;
    // Compare com.apple.Safari further down, which must not be reported: the name Safari is
    // accepted here because Updatey's app-update.yml lists it.
    QTest::newRow("Apple's name in the updater map")
        << "Library/Caches/Safari" << QStringList() << false << false << QString() << "Updatey (Updates)" << safe
        << true << mine.arg("Updatey (Updates)") << 1;
    // No installed app stands behind Homebrew or pip, yet both must come out as safe under a
    // readable name instead of falling to the unclaimed case.
    QTest::newRow("Homebrew") << "Library/Caches/Homebrew" << QStringList() << false << false << QString()
                              << "Homebrew" << safe << true << mine.arg("Homebrew") << 1;
    QTest::newRow("pip") << "Library/Caches/pip" << QStringList() << false << false << QString() << "Python (pip)"
                         << safe << true << mine.arg("Python (pip)") << 1;
    // Without a recognised owner the finding is offered but not ticked: likely, with the text
    // asking the user to check.
    QTest::newRow("unclaimed") << "Library/Caches/mystery-tool-cache" << QStringList() << false << false << QString()
                               << "mystery-tool-cache" << likely << false << review << 1;
    QTest::newRow("plain file") << "Library/Caches/plain.bin" << QStringList() << false << false << QString()
                                << "plain.bin" << likely << false << review << 1;
    // allowProtected is true here, so a missing finding cannot be put down to that permission. The
    // zeros and false values after the empty title only fill the columns; caches() returns before
    // reading them.
    for (const char *absent : {"com.apple.Safari", "CloudKit", ".hidden", "com.pelkam.Quorvel", "empty"})
        QTest::newRow(absent) << QStringLiteral("Library/Caches/") + QLatin1String(absent) << QStringList() << false
                              << true << QString() << QString() << 0 << false << QString() << 0;
    // For sandboxed apps the finding is the Caches folder deep inside the container, and it needs
    // allowProtected: the same path gives nothing in the first row and a safe finding in the
    // second.
    const QString notes = QStringLiteral("Library/Containers/com.example.notes/Data/Library/Caches");
    QTest::newRow("sandbox, not allowed") << notes << QStringList() << false << false << QString() << QString() << 0
                                          << false << QString() << 0;
    QTest::newRow("sandbox owned") << notes << QStringList() << false << true << QString() << "Notes Pro (Sandbox)"
                                   << safe << true << mine.arg("Notes Pro (Sandbox)") << 1;
    QTest::newRow("sandbox unowned") << "Library/Containers/com.other.thing/Data/Library/Caches" << QStringList()
                                     << false << true << QString() << "com.other.thing (Sandbox)" << likely << false
                                     << review << 1;
    // Allowed by the flag and still left out, although the identifier starts with "group." and not
    // with "com.apple".
    QTest::newRow("sandbox of Apple") << "Library/Containers/group.com.apple.notes/Data/Library/Caches"
                                      << QStringList() << false << true << QString() << QString() << 0 << false
                                      << QString() << 0;
}

void TestScannerCaches::caches()
{
    QFETCH(QString, entry);
    QFETCH(QStringList, running);
    QFETCH(bool, updater);
    QFETCH(bool, allowProtected);
    QFETCH(QString, open);
    QFETCH(QString, title);

    CacheTree t;
    // An empty column has to become an empty list. Passing t.home() of an empty string would
    // declare some path open in rows that want none.
    Context c = scanContext(t.apps, running, open.isEmpty() ? QStringList() : QStringList{t.home(open)},
                            allowProtected);
    c.updaterRunning = updater;
    const QList<CleanupItem> found = Scanners::caches(c);
    const CleanupItem *item = findingAt(found, t.home(entry));
    // On failure the message lists the titles that were found, which shows whether the scan
    // returned too much or the wrong entry.
    if (title.isEmpty()) {
        QVERIFY2(!item, qPrintable(titles(found).join(", ")));
        return;
    }
    QVERIFY2(item, qPrintable(titles(found).join(", ")));
    QCOMPARE(item->title, title);
    QCOMPARE(int(item->status.kind), FETCHED(int, kind));
    QCOMPARE(item->preselected, FETCHED(bool, preselected));
    QCOMPARE(item->reason, FETCHED(QString, reason));
    QCOMPARE(item->targets.size(), FETCHED(int, targets));
    QCOMPARE(item->detail, QStringLiteral("~/") + entry);
    // The slash matters: com.example.editor.ShipIt starts with com.example.editor but does not lie
    // inside it, and a bare prefix test would accept it.
    for (const QString &target : item->targets)
        QVERIFY(target == item->url || target.startsWith(item->url + '/'));
    QVERIFY(item->size > 0);
    // The whole list passes the dispatcher's guard: nothing here is refused.
    QVERIFY(!CleanupGuard::violation(item->targets.first(), CleanupCategory::caches));
}

void TestScannerCaches::updaterMapReadsOnlyRegularFiles()
{
    ScanTree t;
    const QString fifoApp = t.tree.makeApp("/Applications/Fifo.app", "com.example.fifo", "1");
    // mkfifo() does not create parent folders, so Resources has to exist first.
    QDir().mkpath(fifoApp + "/Contents/Resources");
    // Opening a FIFO for reading normally blocks until someone writes to it. Nobody does here, so
    // a reader that opened it that way would hang instead of failing a comparison.
    QCOMPARE(::mkfifo(QFile::encodeName(fifoApp + "/Contents/Resources/app-update.yml").constData(), 0644), 0);
    const QString linkApp = t.tree.makeApp("/Applications/Link.app", "com.example.link", "1");
    // The link's target is a regular file with a valid line. If links were followed, "stolen"
    // would turn up among the keys.
    const QString elsewhere = t.tree.writeFile("/private/tmp/yml", "updaterCacheDirName: stolen\n");
    t.tree.symlink(elsewhere, "/Applications/Link.app/Contents/Resources/app-update.yml");
    const QString good = t.tree.makeApp("/Applications/Good.app", "com.example.good", "1");
    // One value with extra spaces, quotes and a carriage return, one empty value and one unrelated
    // key. Expected is a single entry: outer blanks and the line ending go, the empty value adds
    // nothing.
    t.tree.writeFile("/Applications/Good.app/Contents/Resources/app-update.yml",
                     "updaterCacheDirName:  \"good-updater\" \r\nupdaterCacheDirName:\nother: x\n");

    const QMap<QString, InstalledApp> map =
        updaterCaches({installedApp(fifoApp, "Fifo", "com.example.fifo"), installedApp(linkApp, "Link", "com.example.link"),
                       installedApp(good, "Good", "com.example.good")});
    // Comparing the complete key list also proves that neither the FIFO app nor the linked file
    // contributed.
    QCOMPARE(map.keys(), QStringList{"\"good-updater\""}); // quotes stay, as written
    QCOMPARE(map.first().bundleID, QStringLiteral("com.example.good"));
}

void TestScannerCaches::temporaryTakesOnlyOldUnusedEntries()
{
    ScanTree t;
    const QString tmp = t.temporary();
    // Between the two limits used below: 5 days is beyond the 3 days named in the finding's detail
    // and short of the 6 days set at the end.
    const qint64 old = 5 * FileAge::day;
    // Dates the whole top-level entry after writing, since creating a file renews its folder's
    // time. For "old-folder/inner/x" the section is "old-folder", so folder, subfolder and file
    // all get the age.
    auto make = [&](const QString &name, qint64 age) {
        const QString p = t.tree.writeFile(QStringLiteral("/private/var/folders/qv/x1y2/T/") + name, "x");
        FileAge::setTree(tmp + '/' + name.section('/', 0, 0), age);
        return p;
    };
    // These three are as old as old-folder and not open. Only their names set them apart, and they
    // must not appear among the targets.
    make("Quorvel-Pruefung-1A2B/x", old);
    make("com.apple.foo", old);
    make("TemporaryItems/x", old);
    make("old-folder/inner/x", old);
    make("old-file", old);
    make("held-open", old);
    const QString fresh = make("fresh-folder/new", old);
    FileAge::set(fresh, FileAge::day); // changed yesterday: the folder's newest change decides
    make("young", FileAge::day);
    make("foreign", old);
    // Giving a file to another user needs root rights. Without them this comparison fails; it does
    // not skip the test.
    QCOMPARE(::lchown(QFile::encodeName(tmp + "/foreign").constData(), 65534, 65534), 0);
    // Dated again after the change of owner, so that a renewed time cannot be the reason why the
    // entry is left out.
    FileAge::set(tmp + "/foreign", old);

    const QList<CleanupItem> found = Scanners::temporary(scanContext({}, {}, {tmp + "/held-open"}));
    // All entries share one finding: its url is the temporary folder itself, and only the targets
    // say what would go.
    QCOMPARE(found.size(), 1);
    const CleanupItem &item = found.first();
    QCOMPARE(item.url, tmp);
    // Compared as sets because the order of targets is not part of the expectation. The
    // parentheses keep the commas inside the braces from splitting the macro's arguments.
    QCOMPARE(QSet<QString>(item.targets.begin(), item.targets.end()),
             (QSet<QString>{tmp + "/old-folder", tmp + "/old-file"}));
    QCOMPARE(item.title, QStringLiteral("2 temporäre Einträge"));
    QCOMPARE(item.detail, QStringLiteral("älter als 3 Tage, von keinem Programm geöffnet"));
    QCOMPARE(item.reason, QStringLiteral("Temporär abgelegt und seit Tagen unbenutzt."));
    QVERIFY(item.preselected);
    // Space allocated on disk, not file length: x and its folder inner plus old-file. The top
    // folder old-folder is not part of the sum.
    QCOMPARE(item.size, allocated(tmp + "/old-folder/inner/x") + allocated(tmp + "/old-folder/inner")
                            + allocated(tmp + "/old-file"));

    // With a limit of 6 days nothing is old enough.
    t.set(CleanupPrefs::temporaryDaysKey, 6);
    // held-open is not declared open in this call, so here its age of 5 days is what keeps it out.
    QVERIFY(Scanners::temporary(scanContext()).isEmpty());
}

void TestScannerCaches::temporaryPassesOverIncompleteWalks()
{
    // A folder too big to look at completely may hide a fresh file beyond the
    // bound: it must not be deleted for good on an incomplete look.
    ScanTree t;
    const QString big = t.temporary() + "/big";
    QDir().mkpath(big);
    for (int i = 0; i < 5001; ++i) {
        QFile f(big + QStringLiteral("/f%1").arg(i));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // Dated once all files exist. At 10 days the folder would qualify by age, so its absence from
    // the result comes from its size alone.
    FileAge::setTree(big, 10 * FileAge::day);
    // The counterpart: same age, one file. It shows that the scan goes on past the big folder and
    // still reports the rest.
    const QString small = t.temporary() + "/small";
    QDir().mkpath(small);
    QFile(small + "/a").open(QIODevice::WriteOnly);
    FileAge::setTree(small, 10 * FileAge::day);

    const QList<CleanupItem> found = Scanners::temporary(scanContext());
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().targets, QStringList{small});
}

void TestScannerCaches::logs_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("title"); // empty: no finding
    // Names relative to the entry. An empty string stands for the entry itself, and y.ips is
    // placed in its subfolder by logs().
    QTest::addColumn<QStringList>("targets");
    QTest::addColumn<QString>("detail");

    // Quorvel/old.log is old enough and still not reported, while Quorvel2 in the next row is: the
    // name is compared as a whole, not as a prefix.
    QTest::newRow("own logs") << "Quorvel" << QString() << QStringList() << QString();
    QTest::newRow("similar name") << "Quorvel2" << "Quorvel2" << QStringList{"old.log"} << "1 Dateien älter als 7 Tage";
    // Of three files only a.log remains: b.PLIST is just as old but kept out by its name, even in
    // capitals, and c.log is one day old.
    QTest::newRow("owned, mixed") << "com.example.editor" << "Editor" << QStringList{"a.log"}
                                  << "1 Dateien älter als 7 Tage";
    QTest::newRow("crash reports") << "DiagnosticReports" << "Absturzberichte" << QStringList{"x.crash", "y.ips"}
                                   << "2 Dateien älter als 7 Tage";
    // When the only candidate is open, the entry disappears; it is not shown as blocked, unlike an
    // open file in the cache scan.
    QTest::newRow("only old file open") << "Busy" << QString() << QStringList() << QString();
    QTest::newRow("single file") << "single.log" << "single.log" << QStringList{""} << "1 Dateien älter als 7 Tage";
    QTest::newRow("Apple's") << "com.apple.xpc" << QString() << QStringList() << QString();
    QTest::newRow("kept-out single") << "state.json" << QString() << QStringList() << QString();
}

void TestScannerCaches::logs()
{
    QFETCH(QString, entry);
    QFETCH(QString, title);
    QFETCH(QStringList, targets);

    ScanTree t;
    const qint64 old = 10 * FileAge::day;
    // Dates only the file, not the folders above it, so the findings must come from the age of the
    // files themselves.
    auto log = [&](const QString &relative, qint64 age) {
        const QString p = t.file(QStringLiteral("Library/Logs/") + relative);
        FileAge::set(p, age);
        return p;
    };
    log("Quorvel/old.log", old);
    log("Quorvel2/old.log", old);
    log("com.example.editor/a.log", old);
    log("com.example.editor/b.PLIST", old);
    log("com.example.editor/c.log", FileAge::day);
    log("DiagnosticReports/x.crash", old);
    log("DiagnosticReports/sub/y.ips", old);
    const QString busy = log("Busy/o.log", old);
    log("single.log", old);
    log("com.apple.xpc/old.log", old);
    log("state.json", old);
    // Quorvel2 must still count one file: the link beside old.log is not a target, though it
    // points to an old log.
    t.tree.symlink(t.home("Library/Logs/single.log"), "/Users/tester/Library/Logs/Quorvel2/link.log");

    const QList<InstalledApp> apps{installedApp("/Applications/Editor.app", "Editor", "com.example.editor")};
    // Every row scans the same full tree and then looks at its own entry, so the entries are also
    // tested side by side.
    const QList<CleanupItem> found = Scanners::logs(scanContext(apps, {}, {busy}));
    const QString url = t.home("Library/Logs/" + entry);
    const CleanupItem *item = findingAt(found, url);
    if (title.isEmpty()) {
        QVERIFY2(!item, qPrintable(titles(found).join(", ")));
        return;
    }
    QVERIFY2(item, qPrintable(titles(found).join(", ")));
    QCOMPARE(item->title, title);
    QStringList expected;
    // With DiagnosticReports as url, "x.crash" becomes url/x.crash and "y.ips" becomes
    // url/sub/y.ips; for single.log the empty name gives the url itself.
    for (const QString &name : targets)
        expected << (name.isEmpty() ? url : url + '/' + (name == "y.ips" ? "sub/" + name : name));
    QStringList got = item->targets;
    got.sort();
    expected.sort();
    QCOMPARE(got, expected);
    QCOMPARE(item->detail, FETCHED(QString, detail));
    QCOMPARE(item->status.kind, Kind::safe);
    QVERIFY(item->preselected);
    QCOMPARE(item->reason, QStringLiteral("Alte Protokolle – werden von keinem Programm mehr gebraucht."));
}

} // namespace

// Runs on QCoreApplication, so no display is needed. The .moc include below belongs to it: a
// Q_OBJECT class declared in a .cpp needs its generated code in the same file.
QTEST_GUILESS_MAIN(TestScannerCaches)
#include "tst_scanner_caches.moc"
