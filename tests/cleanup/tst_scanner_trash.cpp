// The Trash, aborted downloads, Mail's attachment copies and device firmware.
#include "cleanup/ScannerTestSupport.h"

#include "AppInfo.h"
#include "AppLanguage.h"
#include "BindMount.h"
#include "Clock.h"
#include "TmpfsMount.h"
#include "TrashLedger.h"

#include <QCoreApplication>
#include <QDir>
#include <QTranslator>
#include <QTest>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace CleanupScanner;

// Lays out a Mac home folder and volumes in a fresh ScanTree, runs a scanner on it and compares
// the returned CleanupItem list field by field: texts, targets, status, preselection. Open files
// and running apps are handed in as lists through scanContext, so no test has to hold a file open
// or start Mail. The tree has to come first in each test, because the paths for the ledger, the
// context and the expectations are taken from it. The trash ledger is written before the scan,
// which reads from it which entries the app itself moved. Some Trash tests also go through the
// dispatcher scan(), whose result may be ordered or filtered on top of the scanner's own.
class TestScannerTrash : public QObject
{
    Q_OBJECT

private slots:
    void onlyHiddenFinderFilesGiveNothing();
    void trashSplitsTheAppsRecentMoves();
    void openEntryBlocksItsGroupOnly();
    void foreignEntriesAreCounted();
    void volumeTrashAndUnreadableHomeTrash();
    // Qt Test pairs the two by name: the test body runs once for each row that the function with
    // the _data suffix adds.
    void trashThatIsAMountIsNotOffered_data();
    void trashThatIsAMountIsNotOffered();
    void homeTrashThatIsALinkIsNamed();
    void abortedDownloads_data();
    void abortedDownloads();
    void downloadFolderTooBigToJudgeIsPassedOver();
    void mailDownloads();
    void deviceFirmware();
    void namesThatAreNotUtf8ArePassedOver();
    void countsFollowTheInterfaceLanguage_data();
    void countsFollowTheInterfaceLanguage();
};

// Both files do exist in the Trash, so the empty result shows that they are left out of the
// entries and that a Trash holding nothing else yields no finding at all, not one with zero
// objects.
void TestScannerTrash::onlyHiddenFinderFilesGiveNothing()
{
    ScanTree t;
    t.file(".Trash/.DS_Store");
    t.file(".Trash/.localized");
    QVERIFY(Scanners::trash(scanContext()).isEmpty());
}

// One Trash folder gives two findings: what the app moved there within the last 24 hours, and the
// rest. Only the rest is preselected, so a default clean-up leaves fresh moves recoverable.
void TestScannerTrash::trashSplitsTheAppsRecentMoves()
{
    ScanTree t;
    const QString a = t.file(".Trash/a");
    // The file lies one level down on purpose: the expected target is the folder "b folder", so
    // Trash entries are counted and removed at the top level.
    const QString b = t.file(".Trash/b folder/x");
    const QString mine = t.file(".Trash/mine");
    const QString yesterday = t.file(".Trash/yesterday");
    TrashLedger().record({mine});
    ManualClock earlier;
    // 25 hours is 90000 seconds, one hour past the 24-hour window. The entry is in the ledger, yet
    // it must count among the rest.
    earlier.setNow(QDateTime::currentDateTimeUtc().addSecs(-25 * 3600));
    TrashLedger(Defaults::shared(), earlier).record({yesterday});

    const QList<CleanupItem> found = Scanners::trash(scanContext());
    QCOMPARE(found.size(), 2);
    // The order is part of the expectation: the rest comes first, the app's own recent moves
    // second.
    const CleanupItem &rest = found.at(0);
    QCOMPARE(rest.url, t.home(".Trash"));
    QCOMPARE(rest.title, QStringLiteral("Papierkorb"));
    QCOMPARE(QSet<QString>(rest.targets.begin(), rest.targets.end()),
             (QSet<QString>{a, t.home(".Trash/b folder"), yesterday}));
    // Three objects: a, "b folder" and yesterday. The file x inside the folder is not counted, and
    // mine belongs to the other finding.
    QCOMPARE(rest.detail, QStringLiteral("3 Objekte – wird endgültig gelöscht"));
    QCOMPARE(rest.status.kind, Kind::safe);
    QVERIFY(rest.preselected);
    QCOMPARE(rest.reason, QStringLiteral("Leeren löscht endgültig – nicht wiederherstellbar."));

    const CleanupItem &recent = found.at(1);
    QCOMPARE(recent.title, QStringLiteral("Gerade von Quorvel in den Papierkorb gelegt"));
    QCOMPARE(recent.targets, QStringList{mine});
    // No translator is installed here, so the source text appears with its number filled in but no
    // singular form. countsFollowTheInterfaceLanguage covers the translated "1 Objekt".
    QCOMPARE(recent.detail, QStringLiteral("1 Objekte – bleibt vorerst liegen, damit du es zurückholen kannst"));
    QCOMPARE(recent.status.kind, Kind::likely);
    QVERIFY(!recent.preselected);
    QVERIFY(recent.reason.startsWith(QStringLiteral("Hat Quorvel in den letzten 24 Stunden")));
}

// An open file blocks the finding whose entry contains it, and the other group keeps its own
// status.
void TestScannerTrash::openEntryBlocksItsGroupOnly()
{
    ScanTree t;
    t.file(".Trash/a");
    // The open path is the inner file, while the message names "b": the scanner has to map an open
    // file back to the top-level entry above it.
    const QString open = t.file(".Trash/b/inner");
    const QString mine = t.file(".Trash/mine");
    TrashLedger().record({mine});
    const QList<CleanupItem> found = Scanners::trash(scanContext({}, {}, {open}));
    QCOMPARE(found.size(), 2);
    // Compares the whole status, kind and text. The same text must also stand in reason, and a
    // blocked finding loses its preselection.
    QCOMPARE(found.at(0).status, CleanupItem::Status::blocked("„b“ im Papierkorb ist gerade geöffnet."));
    QCOMPARE(found.at(0).reason, QStringLiteral("„b“ im Papierkorb ist gerade geöffnet."));
    QVERIFY(!found.at(0).preselected);
    QCOMPARE(found.at(1).status.kind, Kind::likely);
}

// Entries of another owner stay in the finding and its count, and the detail text says how many
// there are: 3 objects in all, 2 of them foreign.
void TestScannerTrash::foreignEntriesAreCounted()
{
    // Only root may hand files to another user. As root the test's own entry belongs to uid 0, so
    // the two given to 65534 are the foreign ones.
    if (::getuid() != 0)
        QSKIP("needs root to give entries another owner");
    ScanTree t;
    t.file(".Trash/mine");
    for (const char *name : {".Trash/sys1", ".Trash/sys2"})
        QCOMPARE(::lchown(QFile::encodeName(t.file(QLatin1String(name))).constData(), 65534, 65534), 0);
    const QList<CleanupItem> found = Scanners::trash(scanContext());
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().detail,
             QStringLiteral("3 Objekte – wird endgültig gelöscht · 2 gehören dem System (Admin-Passwort nötig)"));
    // The dispatcher leaves Trash findings whole: foreign entries go through the helper.
    QCOMPARE(scan(CleanupCategory::trash, scanContext()).first().targets.size(), 3);
}

// An unreadable home Trash is reported as a blocked note without targets and must not hide the
// Trash folders of other volumes.
void TestScannerTrash::volumeTrashAndUnreadableHomeTrash()
{
    ScanTree t;
    const QString uid = QString::number(::getuid());
    // A volume keeps a Trash folder per user, named by the uid, so the path has to carry the uid
    // the test runs under.
    const QString onVolume = t.tree.writeFile("/Volumes/Backup/.Trashes/" + uid + "/old.mov", QByteArray(9000, 'x'));
    // A volume without a .Trashes folder must add nothing, which the count of two findings below
    // confirms.
    t.tree.writeFile("/Volumes/NoTrash/file", "x");
    // A plain file takes the folder's place, so listing it fails for root too; taking away
    // permissions would not stop root.
    QDir(t.home(".Trash")).removeRecursively();
    t.file(".Trash", "not a folder");

    const QList<CleanupItem> raw = Scanners::trash(scanContext());
    QCOMPARE(raw.size(), 2);
    QCOMPARE(raw.at(0).title, QStringLiteral("Papierkorb"));
    QCOMPARE(raw.at(0).detail, QStringLiteral("Inhalt nicht lesbar"));
    QCOMPARE(raw.at(0).size, qint64(0));
    QVERIFY(raw.at(0).targets.isEmpty());
    QCOMPARE(raw.at(0).status.kind, Kind::blocked);
    QCOMPARE(raw.at(1).title, QStringLiteral("Papierkorb auf „Backup“"));
    QCOMPARE(raw.at(1).targets, QStringList{onVolume});

    // The dispatcher keeps the note in front of the findings it sorts.
    const QList<CleanupItem> scanned = scan(CleanupCategory::trash, scanContext());
    QCOMPARE(titles(scanned), (QStringList{"Papierkorb", "Papierkorb auf „Backup“"}));
    // With the fourth context argument false the same tree gives nothing through the dispatcher,
    // not even the note.
    QVERIFY(scan(CleanupCategory::trash, scanContext({}, {}, {}, false)).isEmpty());
}

// A Trash folder that is a mount of its own shows what lies elsewhere: the
// documents of a bound folder, another volume. It is not offered at all
// (never as "Papierkorb", pre-selected, to be emptied for good); the other
// Trash folders are offered as usual.
void TestScannerTrash::trashThatIsAMountIsNotOffered_data()
{
    // The text holds two choices that the test body reads apart: its start says which Trash is
    // covered, its end whether by a bind mount or a tmpfs. "home bound" thus binds a folder over
    // the home Trash.
    QTest::addColumn<QString>("mount");
    QTest::newRow("home Trash bound from Documents") << "home bound";
    QTest::newRow("home Trash a volume of its own") << "home tmpfs";
    QTest::newRow("volume Trash bound from a folder") << "volume bound";
}

void TestScannerTrash::trashThatIsAMountIsNotOffered()
{
    QFETCH(QString, mount);
    ScanTree t;
    const QString uid = QString::number(::getuid());
    const QString homeTrash = t.home(".Trash");
    const QString volumeTrash = t.tree.path("/Volumes/Backup/.Trashes/" + uid);
    // Both Trash folders get an entry before mounting, so the one that stays uncovered has
    // something to offer.
    t.file(".Trash/Alter Entwurf.txt");
    t.tree.writeFile("/Volumes/Backup/.Trashes/" + uid + "/old.mov", QByteArray(9000, 'x'));
    const QString archive = t.file("Documents/Archiv/Vertrag ä.pdf", QByteArray(20000, 'v'));
    const bool onHome = mount.startsWith(QLatin1String("home"));
    const QString point = onHome ? homeTrash : volumeTrash;
    // Declared after the tree, so on each way out these are destroyed before it, while the folders
    // they were mounted on still exist.
    std::unique_ptr<BindMount> bound;
    std::unique_ptr<TmpfsMount> volume;
    if (mount.endsWith(QLatin1String("bound"))) {
        // Binds the folder that holds the archive, not the file, so the document shows up as if it
        // were a Trash entry.
        bound = std::make_unique<BindMount>(QFileInfo(archive).absolutePath(), point);
        QUORVEL_SKIP_WITHOUT(*bound);
    } else {
        volume = std::make_unique<TmpfsMount>(point);
        QUORVEL_SKIP_WITHOUT(*volume);
        // An empty mount would give no finding anyway; the file makes sure it is the mount that
        // keeps this Trash out.
        QVERIFY(QFile(point + "/auf dem Volume.txt").open(QIODevice::WriteOnly));
    }

    const QList<CleanupItem> found = Scanners::trash(scanContext());
    QVERIFY2(!findingAt(found, point), qPrintable(titles(found).join(", ")));
    const QString kept = onHome ? volumeTrash : homeTrash;
    const CleanupItem *other = findingAt(found, kept);
    QVERIFY(other);
    QCOMPARE(other->title, onHome ? QStringLiteral("Papierkorb auf „Backup“") : QStringLiteral("Papierkorb"));
    // Together with the two checks above: the uncovered Trash is the only finding, so the mounted
    // one does not appear as a blocked note either.
    QCOMPARE(found.size(), 1);
    QCOMPARE(titles(scan(CleanupCategory::trash, scanContext())), QStringList{other->title});
    // The scans must leave the bound document where it is.
    QVERIFY(QFileInfo::exists(archive));
}

// A home Trash that is a link leads elsewhere (here to the documents): it is
// named as such, not as a Trash that wants Full Disk Access, and offers nothing.
void TestScannerTrash::homeTrashThatIsALinkIsNamed()
{
    ScanTree t;
    t.file("Documents/Vertrag.pdf");
    // The name has to be free first, since QFile::link does not replace what already exists there.
    QDir(t.home(".Trash")).removeRecursively();
    QVERIFY(QFile::link(t.home("Documents"), t.home(".Trash")));

    const QList<CleanupItem> found = Scanners::trash(scanContext());
    QCOMPARE(found.size(), 1);
    const CleanupItem &note = found.first();
    QCOMPARE(note.title, QStringLiteral("Papierkorb"));
    QCOMPARE(note.detail, QStringLiteral("Wird nicht geleert"));
    const QString reason = QStringLiteral("Der Papierkorb-Ordner „/Users/tester/.Trash“ ist ein Verweis auf einen "
                                          "anderen Ort – Quorvel leert ihn nicht.");
    QCOMPARE(note.status, CleanupItem::Status::blocked(reason));
    QCOMPARE(note.reason, reason);
    QVERIFY(note.targets.isEmpty());
    QCOMPARE(note.size, qint64(0));
    QVERIFY(!note.preselected);
}

void TestScannerTrash::abortedDownloads_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("ageDays");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("title"); // empty: no finding
    // The kind travels as int and is compared as int. Rows that expect no finding put 0 here,
    // which is not looked at because the test returns before.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("extension");

    QTest::newRow("a week and a day") << "movie.mp4.crdownload" << qint64(8) << false << "movie.mp4" << int(Kind::safe)
                                      << "crdownload";
    // Together with the row of eight days this brackets the limit of one week: 6 days gives
    // nothing, 8 days gives a finding.
    QTest::newRow("six days") << "movie.mp4.crdownload" << qint64(6) << false << QString() << 0 << QString();
    QTest::newRow("finished file") << "report.pdf" << qint64(30) << false << QString() << 0 << QString();
    // The extension is matched whatever its case, but the detail repeats it as written: ".PART".
    QTest::newRow("capital extension") << "disk.iso.PART" << qint64(8) << false << "disk.iso" << int(Kind::safe)
                                       << "PART";
    // Old enough to be offered, yet open: it stays in the list as blocked instead of vanishing.
    QTest::newRow("held open") << "held.download" << qint64(9) << true << "held" << int(Kind::blocked) << "download";
}

void TestScannerTrash::abortedDownloads()
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    ScanTree t;
    const QString path = t.file("Downloads/" + name, QByteArray(5000, 'd'));
    // Set after writing, as writing would renew the modification time. The age is in seconds: 8
    // days is 8 times FileAge::day.
    FileAge::set(path, FETCHED(qint64, ageDays) * FileAge::day);
    const QList<CleanupItem> found =
        Scanners::abortedDownloads(scanContext({}, {}, FETCHED(bool, open) ? QStringList{path} : QStringList()));
    // Rows without a title expect an empty list, so there is no item to look into.
    if (title.isEmpty()) {
        QVERIFY(found.isEmpty());
        return;
    }
    QCOMPARE(found.size(), 1);
    const CleanupItem &item = found.first();
    QCOMPARE(item.title, title);
    QCOMPARE(int(item.status.kind), FETCHED(int, kind));
    const bool safe = item.status.kind == Kind::safe;
    QCOMPARE(item.preselected, safe);
    QCOMPARE(item.reason, safe ? QStringLiteral("Ein Download, der nie fertig wurde – seit über einer Woche unverändert.")
                               : QStringLiteral("Wird gerade geladen oder ist geöffnet."));
    QVERIFY2(item.detail.startsWith("unvollständig · Endung ." + FETCHED(QString, extension) + " · seit vor "),
             qPrintable(item.detail));
    QVERIFY(item.detail.endsWith(QStringLiteral(" unverändert")));
    // A single download carries no list of targets, unlike the Trash findings, whose targets name
    // the separate entries.
    QVERIFY(item.targets.isEmpty());
    // The size is the space taken on disk, which need not equal the 5000 bytes written.
    QCOMPARE(item.size, allocated(path));
    QVERIFY(item.modified.has_value());
}

void TestScannerTrash::downloadFolderTooBigToJudgeIsPassedOver()
{
    // Beyond the walk's bound a part may still be written to: no proof of age.
    ScanTree t;
    // A download can also be a folder of parts. This one holds 5001 files, too many for the
    // scanner to check them all.
    const QString big = t.dir("Downloads/big.iso.download");
    for (int i = 0; i < 5001; ++i)
        QFile(big + QStringLiteral("/part%1").arg(i)).open(QIODevice::WriteOnly);
    // Comes after the loop, because each new file renews the folder's own modification time.
    FileAge::setTree(big, 9 * FileAge::day);
    // The counterpart has the same age and form with a single part, so only the number of files
    // can explain why the big one is missing.
    const QString small = t.file("Downloads/small.zip.download/part", "x");
    FileAge::setTree(t.home("Downloads/small.zip.download"), 9 * FileAge::day);
    const QList<CleanupItem> found = Scanners::abortedDownloads(scanContext());
    QCOMPARE(titles(found), QStringList{"small.zip"});
    QVERIFY(small.startsWith(found.first().url));
}

// The finding counts the subfolders, not the files in them, and is blocked while Mail runs.
void TestScannerTrash::mailDownloads()
{
    ScanTree t;
    const QString folder = t.dir("Library/Containers/com.apple.mail/Data/Library/Mail Downloads");
    QVERIFY(Scanners::mailDownloads(scanContext()).isEmpty()); // empty folder

    t.file("Library/Containers/com.apple.mail/Data/Library/Mail Downloads/A1/invoice.pdf");
    t.file("Library/Containers/com.apple.mail/Data/Library/Mail Downloads/B2/photo.jpg");
    const QList<CleanupItem> idle = Scanners::mailDownloads(scanContext());
    QCOMPARE(idle.size(), 1);
    QCOMPARE(idle.first().url, folder);
    QCOMPARE(idle.first().title, QStringLiteral("Geöffnete Anhänge"));
    QCOMPARE(idle.first().detail, QStringLiteral("2 Ordner – Kopien, die Anhänge bleiben in den E-Mails"));
    QCOMPARE(idle.first().targets.size(), 2);
    QCOMPARE(idle.first().status.kind, Kind::safe);
    QVERIFY(idle.first().preselected);
    // Set even though Mail is not running at the time of the scan, so the condition travels with
    // the finding and can still be applied later.
    QCOMPARE(idle.first().requiresClosed, QStringList{"com.apple.mail"});

    const QList<CleanupItem> running = Scanners::mailDownloads(scanContext({}, {"com.apple.mail"}));
    QCOMPARE(running.first().status, CleanupItem::Status::blocked("Mail läuft – zum Bereinigen bitte beenden."));
    QVERIFY(!running.first().preselected);
    QCOMPARE(running.first().requiresClosed, QStringList{"com.apple.mail"});
}

// The detail depends on the file name: "iPhone15,2_17.1_21B80_Restore.ipsw" gives device "iPhone"
// and version "17.1" from its first two parts, while a bare "Restore.ipsw" falls back to the name
// of its folder.
void TestScannerTrash::deviceFirmware()
{
    ScanTree t;
    const QString phone = t.file("Library/iTunes/iPhone Software Updates/iPhone15,2_17.1_21B80_Restore.ipsw");
    const QString pad = t.file("Library/iTunes/iPad Software Updates/Restore.ipsw");
    // Files without the firmware extension are passed over: four files lie in the folders, three
    // are found.
    t.file("Library/iTunes/iPad Software Updates/notes.txt");
    // The capital extension must match too, and being listed as open blocks this file alone.
    const QString busy = t.file("Library/iTunes/iPod Software Updates/iPod7,1_12.5_16H20_Restore.IPSW");

    const QList<CleanupItem> found = Scanners::deviceFirmware(scanContext({}, {}, {busy}));
    QCOMPARE(found.size(), 3);
    QCOMPARE(found.at(0).url, phone);
    QCOMPARE(found.at(0).title, QStringLiteral("iPhone15,2_17.1_21B80_Restore.ipsw"));
    QCOMPARE(found.at(0).detail, QStringLiteral("iPhone · iOS/iPadOS 17.1"));
    QCOMPARE(found.at(0).status.kind, Kind::safe);
    QVERIFY(found.at(0).preselected);
    QCOMPARE(found.at(1).url, pad);
    QCOMPARE(found.at(1).detail, QStringLiteral("iPad Software Updates"));
    QCOMPARE(found.at(2).detail, QStringLiteral("iPod · iOS/iPadOS 12.5"));
    QCOMPARE(found.at(2).status, CleanupItem::Status::blocked("Wird gerade benutzt (Gerät wird aktualisiert?)."));
    QVERIFY(!found.at(2).preselected);
}

void TestScannerTrash::namesThatAreNotUtf8ArePassedOver()
{
    // Such a path would not round-trip to its bytes when it is removed; odd but
    // valid names (a newline, a leading "-") are found like any other.
    ScanTree t;
    // Creates the file with system calls, since a QString cannot carry bytes that are not valid
    // UTF-8 through to the file name unchanged.
    auto rawFile = [](const QString &folder, const QByteArray &name) {
        QDir().mkpath(folder);
        const QByteArray path = QFile::encodeName(folder) + '/' + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "data", 4), ssize_t(4));
        ::close(fd);
        // Access and modification time both go back nine days. Without that the downloads would be
        // missing for being too young, and the test would prove nothing about their names.
        struct timespec times[2]{{::time(nullptr) - 9 * FileAge::day, 0}, {::time(nullptr) - 9 * FileAge::day, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    };
    rawFile(t.home("Downloads"), "bad\xff\xfe.crdownload");
    rawFile(t.home("Downloads"), "-odd\nname.crdownload");
    rawFile(t.home(".Trash"), "bad\xff");
    rawFile(t.home("Library/Logs/Tool"), "bad\xff.log");

    // Of the two downloads of equal age only the one with a valid name is found. The newline and
    // the leading dash stay in its title.
    QCOMPARE(titles(Scanners::abortedDownloads(scanContext())), QStringList{"-odd\nname"});
    QVERIFY(Scanners::trash(scanContext()).isEmpty());
    QVERIFY(Scanners::logs(scanContext()).isEmpty());
}


// The scanners' texts reach the translation under the context the
// translation files record, and counts take their singular.
void TestScannerTrash::countsFollowTheInterfaceLanguage_data()
{
    // The expected texts are only the beginnings of the details; the test compares with
    // startsWith, so what follows them is left open.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("one");
    QTest::addColumn<QString>("three");
    QTest::newRow("de") << "de" << QString::fromUtf8("1 Objekt – bleibt vorerst liegen")
                        << QString::fromUtf8("3 Objekte – wird endgültig gelöscht");
    QTest::newRow("en") << "en" << "1 item: kept for now" << "3 items: deleted permanently";
}

void TestScannerTrash::countsFollowTheInterfaceLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, one);
    QFETCH(QString, three);
    // Has to come before the translator is installed, as the language decides which translation is
    // loaded.
    AppInfo::setLanguageCodeForTesting(language);
    QVERIFY(InterfaceLanguage::installTranslator(*QCoreApplication::instance()));
    // Runs on an early return from a failed check as well. Deleting a QTranslator also takes it
    // out of the application, so the next row and other tests do not see this row's language.
    auto removeTranslators = qScopeGuard([] {
        qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator *>());
        AppInfo::setLanguageCodeForTesting(std::nullopt);
    });

    ScanTree t;
    t.file(".Trash/a");
    t.file(".Trash/b");
    t.file(".Trash/c");
    // Recorded just now, so this entry forms the group of one and needs the singular, while a, b
    // and c form the group of three.
    TrashLedger().record({t.file(".Trash/mine")});
    const QList<CleanupItem> found = Scanners::trash(scanContext());
    QCOMPARE(found.size(), 2);
    QVERIFY2(found.at(0).detail.startsWith(three), qPrintable(found.at(0).detail));
    QVERIFY2(found.at(1).detail.startsWith(one), qPrintable(found.at(1).detail));
}
} // namespace

// The test needs no GUI. The class with Q_OBJECT is declared in this source file, not in a header,
// so its moc output has to be included below.
QTEST_GUILESS_MAIN(TestScannerTrash)
#include "tst_scanner_trash.moc"
