// Device backups, large old files and leftovers of removed applications:
// the categories only the user can judge.
#include "cleanup/ScannerTestSupport.h"

#include "BindMount.h"
#include "CleanupPrefs.h"

#include <QDir>
#include <QScopeGuard>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

namespace {

using namespace CleanupScanner;

// Creates backups, big files and settings with chosen ages in a throwaway home folder, runs one
// scanner over them and compares the findings. Age is set after the content is written, because
// writing would make an entry look recently used. Programs and files in use are simulated through
// the lists passed to scanContext. Findings here are likely or blocked and are not ticked
// beforehand, and their reasons change with the settings.
class TestScannerPersonal : public QObject
{
    Q_OBJECT

private slots:
    void deviceBackups();
    void backupsWithoutNamesOrDates();
    void largeFiles_data();
    void largeFiles();
    void largeFileInsideAnotherFolderIsFoundOnce();
    void largeFilesStayOffMounts();
    void largeFileReasonFollowsSettings_data();
    void largeFileReasonFollowsSettings();
    void orphans_data();
    void orphans();
    void orphanReasonFollowsSettings();
};

namespace {

constexpr qint64 kLarge = 100000000; // the lowest limit the settings allow

// Dates need a date element, while the map holds plain strings, so the date is inserted as text
// before the closing tag. The replace acts on every such tag, so the plist must hold a single
// dictionary. An empty date leaves the key out.
QByteArray backupInfo(const QMap<QString, QString> &strings, const QString &date = {})
{
    QByteArray plist = xmlPlist(strings);
    if (!date.isEmpty())
        plist.replace("</dict>", "\t<key>Last Backup Date</key>\n\t<date>" + date.toUtf8() + "</date>\n</dict>");
    return plist;
}

} // namespace

// Covers the ranking of backups by device: two share a name and are ordered by date, a third is in
// use, and two entries are no backups at all.
void TestScannerPersonal::deviceBackups()
{
    ScanTree t;
    const QString base = "Library/Application Support/MobileSync/Backup/";
    t.file(base + "march/Info.plist", backupInfo({{"Device Name", "Anna's iPhone"}}, "2024-03-01T10:00:00Z"));
    // Gives the older backup 4096 extra bytes, which the size comparison further down relies on.
    t.file(base + "march/Manifest.db", QByteArray(4096, 'm'));
    t.file(base + "may/Info.plist",
           backupInfo({{"Device Name", "Anna's iPhone"}, {"Product Version", "17.4"}}, "2024-05-01T10:00:00Z"));
    // The path is kept because it goes into the list of open files, which is what marks this
    // backup as in progress.
    const QString running = t.file(base + "running/Info.plist", backupInfo({{"Device Name", "iPad"}}, "2024-05-02T10:00:00Z"));
    // A plain file and a folder without Info.plist must both be passed over, so five entries give
    // three findings.
    t.file(base + "plain-file");
    t.file(base + "no-info/Manifest.db");

    const QList<CleanupItem> found = Scanners::deviceBackups(scanContext({}, {}, {running}));
    QCOMPARE(found.size(), 3);
    const CleanupItem *march = findingAt(found, t.home(base + "march"));
    const CleanupItem *may = findingAt(found, t.home(base + "may"));
    QVERIFY(march && may);
    // Both titles are the same, since they name just the device; the date in the detail tells the
    // two backups apart.
    QCOMPARE(march->title, QStringLiteral("„Anna's iPhone“"));
    QCOMPARE(may->title, QStringLiteral("„Anna's iPhone“"));
    // The wording of the date is not compared because it depends on how it is formatted; the fixed
    // text around it is.
    QVERIFY2(march->detail.startsWith("Sicherung vom ") && march->detail.endsWith(" · ältere Sicherung"),
             qPrintable(march->detail));
    QVERIFY2(may->detail.contains(" · iOS/iPadOS 17.4 · neueste dieses Geräts"), qPrintable(may->detail));
    QCOMPARE(march->status.kind, Kind::likely);
    QCOMPARE(march->reason, QStringLiteral("Eine ältere Sicherung – es gibt eine neuere dieses Geräts. Bitte prüfen."));
    QVERIFY(may->reason.startsWith(QStringLiteral("Die neueste Sicherung dieses Geräts auf dem Mac.")));
    QVERIFY(!march->preselected && !may->preselected);
    QVERIFY(march->size > may->size);

    // An open file inside overrides the usual judgement, and the blocked text serves as status and
    // as reason.
    const CleanupItem *busy = findingAt(found, t.home(base + "running"));
    QCOMPARE(busy->status, CleanupItem::Status::blocked("Eine Sicherung läuft gerade."));
    QCOMPARE(busy->reason, QStringLiteral("Eine Sicherung läuft gerade."));
}

// Five folders hold an Info.plist, three of them readable. Those must be listed even when name or
// date is missing, the other two left out without an error.
void TestScannerPersonal::backupsWithoutNamesOrDates()
{
    ScanTree t;
    const QString base = "Library/Application Support/MobileSync/Backup/";
    // "Display Name" stands in when "Device Name" is missing. This backup and the undated one
    // share it and so count as one device.
    t.file(base + "display/Info.plist", backupInfo({{"Display Name", "Büro-iPad"}}, "2024-01-01T00:00:00Z"));
    t.file(base + "nameless/Info.plist", backupInfo({{"Other", "x"}}));
    t.file(base + "undated/Info.plist", backupInfo({{"Display Name", "Büro-iPad"}}));
    // The XML breaks off before any value, so the plist cannot be parsed and the folder is not
    // offered.
    t.file(base + "corrupt/Info.plist", "<plist><dict><key>Device Name</key>");
    const QString fifo = t.dir(base + "fifo") + "/Info.plist";
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0); // never opened, so no hang

    const QList<CleanupItem> found = Scanners::deviceBackups(scanContext());
    QCOMPARE(found.size(), 3);
    // Without either name a general word is used, and the backup forms a group of its own in which
    // it is the newest.
    QCOMPARE(findingAt(found, t.home(base + "nameless"))->title, QStringLiteral("„Gerät“"));
    QCOMPARE(findingAt(found, t.home(base + "nameless"))->detail,
             QStringLiteral("Sicherung vom unbekanntem Datum · neueste dieses Geräts"));
    QVERIFY(findingAt(found, t.home(base + "display"))->detail.endsWith(" · neueste dieses Geräts"));
    // A missing date ranks below any known one, so of the two "Büro-iPad" backups the undated one
    // is the older.
    QCOMPARE(findingAt(found, t.home(base + "undated"))->detail,
             QStringLiteral("Sicherung vom unbekanntem Datum · ältere Sicherung"));
}

// Each row changes one condition, so a failing row points to the rule that broke: size, last
// change, last access, file type, place or being open.
void TestScannerPersonal::largeFiles_data()
{
    QTest::addColumn<QString>("path");     // below the home folder
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("modifiedDays");
    QTest::addColumn<qint64>("accessedDays");
    QTest::addColumn<bool>("open");
    QTest::addColumn<int>("kind"); // -1: no finding

    const int likely = int(Kind::likely);
    QTest::newRow("old video") << "Movies/holiday.mov" << kLarge + 4096 << qint64(730) << qint64(730) << false
                               << likely;
    // The limit is inclusive: a setting of 100 means 100 × 1,000,000 bytes, and a file of exactly
    // that length is offered.
    QTest::newRow("exactly the minimum") << "Documents/dump.bin" << kLarge << qint64(400) << qint64(400) << false
                                         << likely;
    // Takes off 8192 bytes, which leaves 99,991,808. Space is given out in whole blocks, and with
    // blocks of 4096 bytes this rounds up to 99,995,648, still below 100,000,000.
    QTest::newRow("a block short") << "Documents/dump.bin" << kLarge - 8192 << qint64(400) << qint64(400) << false
                                   << -1;
    // The content is two years old, yet the access a week ago keeps the file off the list; the
    // change date alone is not enough.
    QTest::newRow("opened last week") << "Movies/holiday.mov" << kLarge << qint64(730) << qint64(7) << false << -1;
    QTest::newRow("changed last month") << "Desktop/render.mov" << kLarge << qint64(30) << qint64(30) << false << -1;
    // Disk images and firmware files are skipped here despite size and age, so that the same file
    // is not offered in two categories.
    QTest::newRow("installer left to others") << "Downloads/setup.dmg" << kLarge << qint64(730) << qint64(730)
                                              << false << -1;
    QTest::newRow("firmware left to others") << "Downloads/firmware.ipsw" << kLarge << qint64(730) << qint64(730)
                                             << false << -1;
    // App bundles and hidden folders are not searched, as removing a single file from them could
    // damage what they belong to.
    QTest::newRow("inside an app bundle") << "Desktop/Tool.app/Contents/Resources/big.bin" << kLarge << qint64(730)
                                          << qint64(730) << false << -1;
    QTest::newRow("inside a hidden folder") << "Documents/.secret/big.bin" << kLarge << qint64(730) << qint64(730)
                                            << false << -1;
    // A file in use is still shown, but blocked, instead of being left out.
    QTest::newRow("held open") << "Downloads/archive.tar" << kLarge << qint64(730) << qint64(730) << true
                               << int(Kind::blocked);
}

void TestScannerPersonal::largeFiles()
{
    QFETCH(QString, path);
    QFETCH(int, kind);
    ScanTree t;
    t.set(CleanupPrefs::largeFileMBKey, 100);
    // Bytes are really allocated, since the finding's size is compared with the space taken on
    // disk. An empty result means that the file could not be made, for example because the disk is
    // full.
    const QString file = FileAge::allocate(t.home(path), FETCHED(qint64, bytes));
    QVERIFY(!file.isEmpty());
    // Set last, as the writing before it would otherwise count as the latest change.
    QVERIFY(FileAge::set(file, FETCHED(qint64, modifiedDays) * FileAge::day, FETCHED(qint64, accessedDays) * FileAge::day));

    const QList<CleanupItem> found =
        Scanners::largeFiles(scanContext({}, {}, FETCHED(bool, open) ? QStringList{file} : QStringList()));
    if (kind < 0) {
        QVERIFY2(found.isEmpty(), qPrintable(titles(found).join(", ")));
        return;
    }
    QCOMPARE(found.size(), 1);
    const CleanupItem &item = found.first();
    QCOMPARE(item.url, file);
    QCOMPARE(item.title, QFileInfo(file).fileName());
    QCOMPARE(int(item.status.kind), kind);
    QVERIFY(!item.preselected);
    QCOMPARE(item.size, allocated(file));
    // The detail gives the folder without the file name, so Movies/holiday.mov becomes "~/Movies".
    // The time after it varies and is not compared.
    QVERIFY2(item.detail.startsWith("~/" + path.section('/', 0, -2) + " · zuletzt benutzt "), qPrintable(item.detail));
    QCOMPARE(item.reason, kind == int(Kind::blocked)
                              ? QStringLiteral("Ist gerade geöffnet.")
                              : QStringLiteral("Seit über einem Jahr nicht geöffnet. Nur du weißt, ob du sie noch "
                                               "brauchst – kommt in den Papierkorb."));
}

void TestScannerPersonal::largeFileInsideAnotherFolderIsFoundOnce()
{
    // A Downloads folder that is reached inside Documents as well must not
    // list its files twice: a link is never walked, and a second name of the
    // same file (device and inode) is offered once.
    ScanTree t;
    t.set(CleanupPrefs::largeFileMBKey, 100);
    // Downloads has to go first, because a link cannot be created where a folder exists.
    QDir(t.home("Downloads")).removeRecursively();
    const QString file = FileAge::allocate(t.home("Documents/Downloads/big.iso"), kLarge);
    FileAge::set(file, 400 * FileAge::day);
    // First case: Downloads is a link to a folder inside Documents, so the file can be reached by
    // two paths but must be counted through the real one alone.
    QVERIFY(QFile::link(t.home("Documents/Downloads"), t.home("Downloads")));
    QCOMPARE(Scanners::largeFiles(scanContext()).size(), 1);
    // Removes the link itself and not the folder it points to, so the big file survives for the
    // second case.
    QVERIFY(QFile::remove(t.home("Downloads")));
    QDir().mkpath(t.home("Downloads"));
    // Second case: a hard link makes two equal names for one file. Neither is a link that could be
    // skipped, so just the comparison of device and inode can reveal the duplicate.
    QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(t.home("Downloads/big.iso")).constData()), 0);
    const QList<CleanupItem> found = Scanners::largeFiles(scanContext());
    QCOMPARE(found.size(), 1);
}

// What a mount shows in the searched folders is not the user's to clear
// away: a shared folder bound into Documents, a network drive (a tmpfs
// stands for it) mounted there, a shared file bound over one in Movies. Only
// the user's own old large file is offered.
void TestScannerPersonal::largeFilesStayOffMounts()
{
    ScanTree t;
    t.set(CleanupPrefs::largeFileMBKey, 100);
    const QString own = FileAge::allocate(t.home("Documents/Eigenes Archiv ä.bin"), kLarge);
    // As big and as old as the user's own file, so that nothing but the mount can keep it off the
    // list.
    const QString shared = FileAge::allocate(t.tree.path("/Users/Shared/Projekt/Plan 2019.bin"), kLarge);
    QVERIFY(!own.isEmpty() && !shared.isEmpty());
    QVERIFY(FileAge::set(own, 400 * FileAge::day) && FileAge::set(shared, 400 * FileAge::day));
    // Both mounts are held by objects that live until the test returns, so they are still in place
    // during the scan. Where mounting is refused, the test is skipped instead of failing.
    BindMount project(t.tree.path("/Users/Shared/Projekt"), t.home("Documents/Projekt"));
    QUORVEL_SKIP_WITHOUT(project);
    BindMount film(shared, t.home("Movies/Film.mov"));
    QUORVEL_SKIP_WITHOUT(film);
    const QByteArray nas = QFile::encodeName(t.home("Documents/NAS"));
    QVERIFY(QDir().mkpath(QFile::decodeName(nas)));
    // The 110 MiB are 115,343,360 bytes, enough room for the one file of 100,000,000 bytes without
    // claiming much more memory.
    if (::mount("quorvel-test-nas", nas.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=110m,mode=0755") != 0)
        QSKIP(qPrintable(QStringLiteral("mounting a tmpfs is refused here (%1); it needs root")
                             .arg(QString::fromLocal8Bit(std::strerror(errno)))));
    // Set up right after the mount, so every later return, also from a failed check, unmounts it.
    // It runs before the tree is destroyed, because locals go in reverse order. MNT_DETACH works
    // even if something still uses the mount.
    const auto unmount = qScopeGuard([&] { ::umount2(nas.constData(), MNT_DETACH); });
    // Has to follow the mount: created earlier, the file would lie hidden beneath it and the scan
    // would have nothing on the drive to pass over.
    const QString onNas = FileAge::allocate(t.home("Documents/NAS/Sicherung.bin"), kLarge);
    QVERIFY(!onNas.isEmpty());
    QVERIFY(FileAge::set(onNas, 400 * FileAge::day));

    const QList<CleanupItem> found = Scanners::largeFiles(scanContext());
    // Comparing the whole list of titles shows at once that the file is found and that nothing
    // from the three mounts is.
    QCOMPARE(titles(found), QStringList{"Eigenes Archiv ä.bin"});
    QCOMPARE(found.first().url, own);
}

// Combines two limits with both ways of deleting, as the two settings shape different parts of one
// sentence. Twelve months are worded as a year, other limits as a number of months.
void TestScannerPersonal::largeFileReasonFollowsSettings_data()
{
    QTest::addColumn<int>("months");
    QTest::addColumn<bool>("permanently");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a year, Trash") << 12 << false
                                   << "Seit über einem Jahr nicht geöffnet. Nur du weißt, ob du sie noch brauchst – "
                                      "kommt in den Papierkorb.";
    QTest::newRow("a year, for good") << 12 << true
                                      << "Seit über einem Jahr nicht geöffnet. Nur du weißt, ob du sie noch brauchst – "
                                         "wird endgültig gelöscht.";
    QTest::newRow("six months") << 6 << false
                                << "Seit über 6 Monaten nicht geöffnet. Nur du weißt, ob du sie noch brauchst – kommt "
                                   "in den Papierkorb.";
    QTest::newRow("six months, for good") << 6 << true
                                          << "Seit über 6 Monaten nicht geöffnet. Nur du weißt, ob du sie noch "
                                             "brauchst – wird endgültig gelöscht.";
}

void TestScannerPersonal::largeFileReasonFollowsSettings()
{
    ScanTree t;
    t.set(CleanupPrefs::largeFileMBKey, 100);
    t.set(CleanupPrefs::largeFileMonthsKey, FETCHED(int, months));
    t.set(CleanupPrefs::deletesPermanentlyKey, FETCHED(bool, permanently));
    const QString file = FileAge::allocate(t.home("Movies/old.mov"), kLarge);
    // 500 days exceed both limits, 6 and 12 months, so the file is found in every row and just the
    // wording differs.
    FileAge::set(file, 500 * FileAge::day);
    const QList<CleanupItem> found = Scanners::largeFiles(scanContext());
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().reason, FETCHED(QString, reason));
}

// A leftover is offered when its name looks like an application's identifier, nothing known lays
// claim to it and it has not changed for a while. Most rows break one of these conditions and
// expect no finding.
void TestScannerPersonal::orphans_data()
{
    QTest::addColumn<QString>("entry");   // below ~/Library
    QTest::addColumn<qint64>("ageDays");
    QTest::addColumn<QString>("title");   // empty: no finding
    QTest::addColumn<QString>("detail");

    QTest::newRow("old preferences") << "Preferences/com.example.oldtool.plist" << qint64(31) << "com.example.oldtool"
                                     << "Einstellungen · ~/Library/Preferences";
    // Together with the row above it places the limit between 29 and 31 days.
    QTest::newRow("changed 29 days ago") << "Preferences/com.example.oldtool.plist" << qint64(29) << QString()
                                         << QString();
    QTest::newRow("not an identifier") << "Preferences/ByHost" << qint64(90) << QString() << QString();
    // An identifier needs more than two pieces; "com.example" could be a maker's folder shared by
    // several apps.
    QTest::newRow("two pieces") << "Application Support/com.example" << qint64(90) << QString() << QString();
    QTest::newRow("Apple's") << "Preferences/com.apple.TextEdit.plist" << qint64(90) << QString() << QString();
    QTest::newRow("group container") << "Containers/group.com.example.shared" << qint64(90) << QString() << QString();
    QTest::newRow("shared component") << "Application Support/org.sparkle-project.Sparkle" << qint64(90) << QString()
                                      << QString();
    QTest::newRow("Keystone") << "Saved Application State/com.google.Keystone.Agent.savedState" << qint64(90)
                              << QString() << QString();
    // The entry extends the known com.example.editor by one piece and so belongs to it.
    QTest::newRow("helper of a known id") << "Application Support/com.example.editor.helper" << qint64(90) << QString()
                                          << QString();
    // Identifiers are compared without regard to case, so this matches com.example.editor.
    QTest::newRow("known in other case") << "Containers/COM.Example.Editor" << qint64(90) << QString() << QString();
    // com.example.daemon is in no app list but is running, which claims its cache as well.
    QTest::newRow("running id") << "Application Support/com.example.daemon.cache" << qint64(90) << QString()
                                << QString();
    // The maker and the identifier are unknown, but "spotifyconnect" contains the name of the
    // installed app Spotify, and that is enough to leave the entry alone.
    QTest::newRow("app word") << "Application Support/com.example.spotifyconnect" << qint64(90) << QString()
                              << QString();
    QTest::newRow("word of second piece") << "WebKit/com.spotify.webhelper" << qint64(90) << QString() << QString();
    // Box is installed, but a word of three letters occurs by chance too easily to claim foreign
    // data, so the entry is offered. The title drops the .binarycookies suffix.
    QTest::newRow("short words claim nothing") << "HTTPStorages/com.other.box.binarycookies" << qint64(90)
                                               << "com.other.box" << "Web-Daten · ~/Library/HTTPStorages";
    QTest::newRow("saved state") << "Saved Application State/com.gone.viewer.savedState" << qint64(45)
                                 << "com.gone.viewer" << "Fensterzustand · ~/Library/Saved Application State";
    // Its age would make it a finding; the open data file inside protects the whole folder.
    QTest::newRow("open file inside") << "Application Support/com.gone.busy" << qint64(90) << QString() << QString();
}

void TestScannerPersonal::orphans()
{
    QFETCH(QString, entry);
    QFETCH(QString, title);
    ScanTree t;
    // Preferences and cookie stores are single files; the other entries become folders with a file
    // "data" in them, so that there is content whose age can be checked.
    const QString path = t.file("Library/" + entry + (entry.contains(".plist") || entry.endsWith("cookies") ? "" : "/data"));
    const QString item = t.home("Library/" + entry);
    // Ages the entry with everything in it. It has to come after the file is created, which
    // touches the folder around it.
    FileAge::setTree(item, FETCHED(qint64, ageDays) * FileAge::day);

    // The same surroundings serve every row: two installed apps, one running identifier and one
    // open file. A new row must be checked against all of them, as any could claim its entry.
    Context c = scanContext({installedApp("/Applications/Spotify.app", "Spotify", "com.spotify.client"),
                             installedApp("/Applications/Box.app", "Box", "com.ab.box")},
                            {"com.example.daemon"}, {t.home("Library/Application Support/com.gone.busy/data")});
    // Known identifiers are a separate source beside the installed apps; com.example.editor occurs
    // here alone, so the rows about the editor depend on it.
    c.knownBundleIDs = {"com.example.editor", "com.spotify.client"};
    const QList<CleanupItem> found = Scanners::orphans(c);
    // Looks for the entry itself and not for the file inside it, as a leftover is offered as a
    // whole.
    const CleanupItem *finding = findingAt(found, item);
    if (title.isEmpty()) {
        QVERIFY2(!finding, qPrintable(titles(found).join(", ")));
        return;
    }
    QVERIFY2(finding, qPrintable(path));
    QCOMPARE(finding->title, title);
    QCOMPARE(finding->detail, FETCHED(QString, detail));
    QCOMPARE(finding->status.kind, Kind::likely);
    QVERIFY(!finding->preselected);
    QVERIFY(finding->targets.isEmpty());
    QVERIFY(finding->reason.endsWith(QStringLiteral(" Kommt in den Papierkorb.")));
}

// Checks the wording when deleting for good, and that a folder too big to examine is kept off the
// list.
void TestScannerPersonal::orphanReasonFollowsSettings()
{
    ScanTree t;
    t.set(CleanupPrefs::deletesPermanentlyKey, true);
    const QString item = t.file("Library/Preferences/com.gone.tool.plist");
    FileAge::set(item, 60 * FileAge::day);
    // A folder too large to look at completely is passed over: what lies
    // beyond the bound may have changed yesterday.
    const QString big = t.dir("Library/Application Support/com.gone.huge");
    // The count has to stay above the number of entries the scanner is willing to look at; if that
    // bound is raised, this loop must grow with it. The files stay empty, since their number alone
    // matters.
    for (int i = 0; i < 5001; ++i)
        QFile(big + QStringLiteral("/f%1").arg(i)).open(QIODevice::WriteOnly);
    // Makes the big folder as old as the preferences file, so its size is the one reason left for
    // passing it over.
    FileAge::setTree(big, 60 * FileAge::day);

    const QList<CleanupItem> found = Scanners::orphans(scanContext());
    // The full list must hold the preferences file alone, which also proves that the big folder is
    // missing.
    QCOMPARE(titles(found), QStringList{"com.gone.tool"});
    QVERIFY(found.first().reason.endsWith(QStringLiteral("hat sich nichts geändert. Wird endgültig gelöscht.")));
}

} // namespace

QTEST_GUILESS_MAIN(TestScannerPersonal)
#include "tst_scanner_personal.moc"
