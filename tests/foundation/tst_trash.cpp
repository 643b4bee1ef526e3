/*
 * Qt Test cases for moving items to a macOS-style Trash and for the ledger that remembers what was
 * moved and when. The Trash tests build a temporary tree that stands in for the disk, write files
 * into it, call the move, and then check the returned location or error as well as what is left on
 * disk. Some of them replace the mount table with text or make a real mount, because the mount
 * holding an item decides which Trash it goes to. The ledger tests work without any tree: a
 * preferences file in a temporary folder and a clock set by hand make ages exact. main() runs both
 * classes and joins their results into one exit code.
 */
#include "Defaults.h"
#include "MacTree.h"
#include "MountCases.h"
#include "MountTable.h"
#include "Paths.h"
#include "TmpfsMount.h"
#include "Trash.h"
#include "TrashLedger.h"
#include "VolumeBounds.h"

#include <QThread>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    // A failed open gives a marker instead of an empty array, so a missing file cannot pass for an
    // empty one and the failed comparison says what happened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Permission bits of the path itself: lstat does not follow a link, so a link in place of a folder
// would show its own mode. The mask 07777 keeps the sticky bit along with the rwx bits, which the
// 01333 check in anotherVolume() depends on. If lstat fails, the zeroed struct gives 0.
mode_t modeOf(const QString &path)
{
    struct stat st{};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

} // namespace

// Each test starts with a fresh tree, since Qt Test calls init() and cleanup() around every test
// function and every data row. Paths under m_tree are real paths on the test machine; expected
// places come from Paths, which has to agree with the active tree.
class TestTrash : public QObject
{
    Q_OBJECT

    std::unique_ptr<MacTree> m_tree;

private slots:
    void init()
    {
        m_tree = std::make_unique<MacTree>();
        QVERIFY(m_tree->isValid());
        m_tree->activate();
    }

    void cleanup()
    {
        // The override is static state that outlives the test object's tree. Left in place, the
        // table from useMounts() would decide volumes for the next test with paths of a tree that
        // is gone.
        MountTable::setOverride(std::nullopt);
        m_tree.reset();
    }

    // The start-up disk, a second disk at /Volumes/Ext and one mounted
    // inside the home folder.
    void useMounts()
    {
        // Lines in the format of Linux mountinfo: the third field is the device number, the fifth
        // the mount point. Nothing is mounted; the folders stay ordinary ones and only the table
        // says otherwise. A path under neither %1/Volumes/Ext nor %2 falls to the "/" line, the
        // start-up disk. Both values go into one arg() call, so a percent sign in the first path
        // is not taken for a placeholder.
        MountTable::setOverride(QStringLiteral("21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                                               "44 21 8:3 / %1/Volumes/Ext rw,relatime shared:44 - ext4 /dev/sdb1 rw\n"
                                               "45 21 8:5 / %2 rw,relatime shared:45 - ext4 /dev/sdc1 rw\n")
                                    .arg(m_tree->root(), m_tree->userPath(QStringLiteral("Disk"))));
    }

    void movesIntoHomeTrash()
    {
        const QString item = m_tree->writeFile(QStringLiteral("/Users/tester/Library/Caches/com.example/cache.db"), "data");
        const Trash::Result r = Trash::moveToTrash(item);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(*r.location, Paths::userTrash() + QStringLiteral("/cache.db"));
        QCOMPARE(contentOf(*r.location), QByteArray("data"));
        QVERIFY(!QFileInfo::exists(item));
    }

    void createsMissingHomeTrash()
    {
        QVERIFY(QDir(Paths::userTrash()).removeRecursively());
        const QString item = m_tree->writeFile(QStringLiteral("/Applications/Example.app/Contents/Info.plist"), "x");
        // The bundle folder is moved, not the file written above; that file only brings the folder
        // into being and later shows that the contents came along.
        const Trash::Result r = Trash::moveToTrash(m_tree->path(QStringLiteral("/Applications/Example.app")));
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(*r.location, Paths::userTrash() + QStringLiteral("/Example.app"));
        // A Trash folder made by the move has to be closed to other users, so the mode is part of
        // the contract and not left to the umask.
        QCOMPARE(modeOf(Paths::userTrash()), mode_t(0700));
        QVERIFY(QFileInfo::exists(*r.location + QStringLiteral("/Contents/Info.plist")));
        Q_UNUSED(item);
    }

    // The rule for a taken name: a number goes before the last extension, starting at 2, and the
    // lowest free one wins. With report.pdf and report 3.pdf present, 2 is free, so the result is
    // report 2.pdf. A leading dot does not start an extension, so .config becomes .config 2, while
    // backup.tar.gz splits at the last dot into backup.tar 2.gz.
    void nameClash_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("expected");

        QTest::newRow("file") << "report.pdf" << QStringList{"report.pdf"} << "report 2.pdf";
        QTest::newRow("next free number") << "report.pdf" << QStringList{"report.pdf", "report 2.pdf"} << "report 3.pdf";
        QTest::newRow("gap is used") << "report.pdf" << QStringList{"report.pdf", "report 3.pdf"} << "report 2.pdf";
        QTest::newRow("bundle") << "Example.app" << QStringList{"Example.app"} << "Example 2.app";
        QTest::newRow("no extension") << "README" << QStringList{"README"} << "README 2";
        QTest::newRow("hidden file") << ".config" << QStringList{".config"} << ".config 2";
        QTest::newRow("two extensions") << "backup.tar.gz" << QStringList{"backup.tar.gz"} << "backup.tar 2.gz";
        QTest::newRow("no clash") << "report.pdf" << QStringList{"report 2.pdf"} << "report.pdf";
    }

    void nameClash()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, present);
        QFETCH(QString, expected);
        // Each file already in the Trash holds its own name as content, so the loop at the end
        // notices an overwritten file as well as two that changed places.
        for (const QString &p : present)
            m_tree->writeFile(QStringLiteral("/Users/tester/.Trash/") + p, "old " + p.toUtf8());
        const QString item = m_tree->writeFile(QStringLiteral("/Users/tester/Documents/") + name, "new");
        const Trash::Result r = Trash::moveToTrash(item);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(*r.location, Paths::userTrash() + QLatin1Char('/') + expected);
        QCOMPARE(contentOf(*r.location), QByteArray("new"));
        // What was in the Trash before is untouched.
        for (const QString &p : present)
            QCOMPARE(contentOf(Paths::userTrash() + QLatin1Char('/') + p), "old " + p.toUtf8());
    }

    void anotherVolume()
    {
        useMounts();
        const QString item = m_tree->writeFile(QStringLiteral("/Volumes/Ext/Projects/notes.txt"), "n");
        const Trash::Result r = Trash::moveToTrash(item);
        QVERIFY2(r.ok(), qPrintable(r.error));
        const QString trashes = m_tree->path(QStringLiteral("/Volumes/Ext/.Trashes"));
        const QString own = trashes + QLatin1Char('/') + QString::number(::getuid());
        QCOMPARE(*r.location, own + QStringLiteral("/notes.txt"));
        QCOMPARE(modeOf(own), mode_t(0700));
        // Sticky bit plus write and search for everyone, without read: each user can create a
        // folder of their own in .Trashes, but cannot list it or remove the folders of others.
        QCOMPARE(modeOf(trashes), mode_t(01333));
        // Asked after the move, when the item is gone from its place: the folder is still found
        // for a path that no longer exists.
        QCOMPARE(Trash::folderFor(item), own);
        QVERIFY(QDir(Paths::userTrash()).isEmpty());
    }

    // The volume is the mount that holds the item, whatever its path says.
    void volumeComesFromTheMountTable_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("trash"); // "home" or the volume's folder
        QTest::newRow("second disk") << "/Volumes/Ext/a.txt" << "/Volumes/Ext";
        // /Volumes/Plain has no line in the table, so its items belong to "/" and go to the home
        // Trash although the path looks like another disk.
        QTest::newRow("folder in /Volumes on the start-up disk") << "/Volumes/Plain/a.txt" << "home";
        // The reverse case: the path lies in the home folder, but the mount at Disk is a closer
        // match than "/", so the volume's own .Trashes is used.
        QTest::newRow("disk mounted in the home") << "/Users/tester/Disk/a.txt" << "/Users/tester/Disk";
        QTest::newRow("home") << "/Users/tester/Documents/a.txt" << "home";
    }
    void volumeComesFromTheMountTable()
    {
        QFETCH(QString, item);
        QFETCH(QString, trash);
        useMounts();
        const QString path = m_tree->writeFile(item, "a");
        const QString expected = trash == QLatin1String("home")
            ? Paths::userTrash()
            : m_tree->path(trash) + QStringLiteral("/.Trashes/") + QString::number(::getuid());
        // Asked before the move, so the answer must not depend on the Trash folder being there
        // already. The move below then has to land in the same folder.
        QCOMPARE(Trash::folderFor(path), expected);
        const Trash::Result r = Trash::moveToTrash(path);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(*r.location, expected + QStringLiteral("/a.txt"));
    }

    void startupVolumeLinkUsesHomeTrash()
    {
        // /Volumes/Macintosh HD is a link to "/": its items are on the home volume.
        m_tree->symlink(m_tree->root(), QStringLiteral("/Volumes/Macintosh HD"));
        const QString item = m_tree->writeFile(QStringLiteral("/Users/Shared/old.log"), "l");
        // The same file as item, reached through the link. Checking item afterwards shows that the
        // real file was moved and not just a path under /Volumes.
        const QString viaLink = m_tree->path(QStringLiteral("/Volumes/Macintosh HD/Users/Shared/old.log"));
        const Trash::Result r = Trash::moveToTrash(viaLink);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(*r.location, Paths::userTrash() + QStringLiteral("/old.log"));
        QVERIFY(!QFileInfo::exists(item));
    }

    void foreignTrashFolderIsRefused()
    {
        // Someone planted a link in place of our folder on that volume.
        useMounts();
        const QString elsewhere = m_tree->mkdir(QStringLiteral("/Users/other/Documents"));
        m_tree->mkdir(QStringLiteral("/Volumes/Ext/.Trashes"));
        // The link bears the user's number, the very name the move would use for its own folder on
        // this volume. Following it would drop the file into another user's Documents, so the move
        // has to fail, with the file still in place and that folder empty.
        m_tree->symlink(elsewhere, QStringLiteral("/Volumes/Ext/.Trashes/") + QString::number(::getuid()));
        const QString item = m_tree->writeFile(QStringLiteral("/Volumes/Ext/file.txt"), "f");
        const Trash::Result r = Trash::moveToTrash(item);
        QVERIFY(!r.ok());
        QVERIFY2(r.error.contains(QStringLiteral("Papierkorb")), qPrintable(r.error));
        QCOMPARE(contentOf(item), QByteArray("f"));
        QVERIFY(QDir(elsewhere).isEmpty());
    }

    void vanishedItem()
    {
        // userPath() only forms the path here; no file is written, so the move meets an item that
        // is already gone.
        const QString item = m_tree->userPath(QStringLiteral("Library/Caches/gone"));
        const Trash::Result r = Trash::moveToTrash(item);
        QVERIFY(!r.ok());
        QCOMPARE(r.error, QStringLiteral("„gone“ ist nicht mehr vorhanden – nichts wurde verschoben."));
        QVERIFY(QDir(Paths::userTrash()).isEmpty());
    }

    void replacedItemIsLeftAlone()
    {
        const QString item = m_tree->writeFile(QStringLiteral("/Users/tester/Library/Caches/data"), "seen");
        // The identity is taken while the first file is in place and handed to the move later. The
        // path stays the same throughout, so only the identity can tell the two files apart.
        const std::optional<Trash::Identity> seen = Trash::identify(item);
        QVERIFY(seen);
        // Replaced between the scan and the move: keep a second file alive so
        // the new one cannot reuse the inode.
        const QString keep = m_tree->userPath(QStringLiteral("Library/Caches/data.keep"));
        QVERIFY(QFile::rename(item, keep));
        m_tree->writeFile(QStringLiteral("/Users/tester/Library/Caches/data"), "new");
        const Trash::Result r = Trash::moveToTrash(item, seen);
        QVERIFY(!r.ok());
        QCOMPARE(r.error, QStringLiteral("„data“ wurde inzwischen ersetzt – nichts wurde verschoben."));
        QCOMPARE(contentOf(item), QByteArray("new"));
        QVERIFY(QDir(Paths::userTrash()).isEmpty());
    }

    // A move works on the folder it looked in and takes only the item it
    // looked at, whatever happens at the step right before the rename
    // (placed there by the move's own seam): ~/Downloads swapped for a link
    // to ~/Documents moves the installer, never the document of the same
    // name; the item itself swapped is put back and reported, and the
    // ledger names nothing; an item planted in the Trash under the name the
    // move takes is never replaced.
    void changeAtTheStep_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("folder swapped for a link") << "folder";
        QTest::newRow("item swapped") << "item";
        QTest::newRow("item planted in the Trash") << "planted";
    }
    void changeAtTheStep()
    {
        QFETCH(QString, change);
        const QString item = m_tree->writeFile(QStringLiteral("/Users/tester/Downloads/Setup Tool.dmg"), "installer");
        const QString document = m_tree->writeFile(QStringLiteral("/Users/tester/Documents/Setup Tool.dmg"), "document");
        const QString downloads = m_tree->userPath(QStringLiteral("Downloads"));
        const QString moved = m_tree->userPath(QStringLiteral("Downloads vorher"));
        const std::optional<Trash::Identity> seen = Trash::identify(item);
        QVERIFY(seen);
        // The checks below compare the whole set of recent paths, so the ledger has to be empty at
        // the start of every row.
        const TrashLedger ledger;
        int steps = 0;
        const Trash::Result r = Trash::moveToTrashRecorded(item, seen, ledger, [&](const QString &target) {
            // The move can call this step more than once: in the planted row the first name turns
            // out to be taken and another is tried. The change must happen the first time only, or
            // the second name would be planted as well and the expected "Setup Tool 2.dmg" would
            // not come out.
            if (steps++ > 0)
                return true;
            if (change == QLatin1String("folder")) {
                // After these two calls the path in item leads to the document in Documents, while
                // the installer sits in "Downloads vorher". A move that looked the path up again
                // would take the wrong file.
                QFile::rename(downloads, moved);
                m_tree->symlink(m_tree->userPath(QStringLiteral("Documents")), QStringLiteral("/Users/tester/Downloads"));
            } else if (change == QLatin1String("item")) {
                // The original is renamed, not deleted, so its inode stays in use and the file
                // written next is sure to have a different one.
                QFile::rename(item, item + QStringLiteral(".alt"));
                m_tree->writeFile(QStringLiteral("/Users/tester/Downloads/Setup Tool.dmg"), "swapped in");
            } else {
                // target is the place in the Trash the move is about to take. Creating a file
                // there fills the name after it was chosen, which a check made beforehand cannot
                // notice.
                QFile f(target);
                if (f.open(QIODevice::WriteOnly))
                    f.write("planted");
            }
            return true;
        });
        QCOMPARE(contentOf(document), QByteArray("document"));
        const QString trash = Paths::userTrash();
        if (change == QLatin1String("item")) {
            QVERIFY(!r.ok());
            QCOMPARE(r.error, QStringLiteral("„Setup Tool.dmg“ wurde inzwischen ersetzt – nichts wurde verschoben."));
            // The swapped-in file has to be back under its old name with its content whole, and
            // the Trash empty, even though the rename may already have taken it.
            QCOMPARE(contentOf(item), QByteArray("swapped in"));
            QCOMPARE(contentOf(item + QStringLiteral(".alt")), QByteArray("installer"));
            QVERIFY(QDir(trash).isEmpty());
            QVERIFY(ledger.recentPaths().isEmpty());
            return;
        }
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(contentOf(*r.location), QByteArray("installer"));
        // The ledger must name the final place. In the planted row that is "Setup Tool 2.dmg", not
        // the first target, which now belongs to someone else's file.
        QCOMPARE(ledger.recentPaths(), QSet<QString>{*r.location});
        if (change == QLatin1String("folder")) {
            QCOMPARE(*r.location, trash + QStringLiteral("/Setup Tool.dmg"));
            // The installer has left the renamed folder, so the move worked on the folder it had
            // opened and not on whatever stood at the old path.
            QVERIFY(!QFileInfo::exists(moved + QStringLiteral("/Setup Tool.dmg")));
        } else {
            QCOMPARE(*r.location, trash + QStringLiteral("/Setup Tool 2.dmg"));
            QCOMPARE(contentOf(trash + QStringLiteral("/Setup Tool.dmg")), QByteArray("planted"));
        }
    }

    // A volume mounted outside /Volumes (here ~/Downloads) takes its items
    // into its own Trash, and that Trash is in the one list every reader of
    // the Trash asks.
    void volumeOutsideVolumesIsListed()
    {
        const QString downloads = m_tree->userPath(QStringLiteral("Downloads"));
        // A real mount, so it has to come before the file is written: mounting hides whatever the
        // folder held until then.
        TmpfsMount mount(downloads);
        QUORVEL_SKIP_WITHOUT(mount);
        const QString item = m_tree->writeFile(QStringLiteral("/Users/tester/Downloads/Setup Tool.dmg"), "installer");
        const Trash::Result r = Trash::moveToTrash(item);
        QVERIFY2(r.ok(), qPrintable(r.error));
        const QString own = Trash::volumeTrash(downloads);
        QCOMPARE(*r.location, own + QStringLiteral("/Setup Tool.dmg"));
        // The order counts in this comparison: the home Trash comes first, then that of the
        // volume.
        QCOMPARE(Trash::folders(), (QStringList{Paths::userTrash(), own}));
    }

    // A Trash move keeps in place an item that is a mount of its own or a
    // folder holding one: the mount would go along into the Trash.
    void mountStaysInPlace_data() { MountCase::addRows(); }
    // Runs each kind of mount from the shared table of cases. The refusal has to leave the mount
    // as it was and put nothing into the Trash.
    void mountStaysInPlace()
    {
        QFETCH(int, mountCase);
        const QString target = m_tree->userPath(QStringLiteral("Downloads/Setup Tool ä"));
        MountCase m(mountCase, target, m_tree->root());
        QUORVEL_SKIP_WITHOUT(m);
        const Trash::Result r = Trash::moveToTrash(target);
        QVERIFY(!r.ok());
        const QString shown = Paths::macPath(target);
        // The expected text depends on where the mount sits. On the target itself, a bind mount is
        // reported as a mount root and another mount as a different device, since a bind mount can
        // share the device number of the folder around it. If the mount lies deeper, the text
        // names both the folder and the mount point inside it.
        QCOMPARE(r.error, m.onTarget() ? VolumeBounds::keptText(m.isBind() ? VolumeBounds::Verdict::mountRoot
                                                                           : VolumeBounds::Verdict::otherDevice,
                                                                shown, S_IFDIR)
                                       : VolumeBounds::keptForMountText(shown, Paths::macPath(m.mountPoint())));
        QVERIFY(m.untouched());
        // The move may refuse before it creates the home Trash, so a missing folder is as good as
        // an empty one.
        QVERIFY(!QFileInfo::exists(Paths::userTrash()) || QDir(Paths::userTrash()).isEmpty());
    }

    void invalidPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("empty") << QString();
        QTest::newRow("relative") << "Library/Caches/x";
        QTest::newRow("root") << "/";
    }

    // Only a failure with some message is required, so the wording for these paths can change
    // freely.
    void invalidPaths()
    {
        QFETCH(QString, path);
        const Trash::Result r = Trash::moveToTrash(path);
        QVERIFY(!r.ok());
        QVERIFY(!r.error.isEmpty());
    }

    void trashItselfIsRefused()
    {
        m_tree->writeFile(QStringLiteral("/Users/tester/.Trash/a"), "a");
        QVERIFY(!Trash::moveToTrash(Paths::userTrash()).ok());
        // The home folder contains the Trash, so moving it would mean putting a folder inside
        // itself.
        QVERIFY(!Trash::moveToTrash(Paths::home()).ok());
        QCOMPARE(contentOf(Paths::userTrash() + QStringLiteral("/a")), QByteArray("a"));
    }
};

// Checks the ledger against its stored form as well as its answers. Two limits matter:
// recentPaths() shows entries younger than a day, and record() drops entries of seven days or
// more. An entry between the two is hidden but still stored.
class TestTrashLedger : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Defaults> m_defaults;
    std::unique_ptr<ManualClock> m_clock;

    // A new ledger for every call, so nothing can be carried over in the object: what one call
    // wrote, the next has to find in m_defaults.
    TrashLedger ledger() { return TrashLedger(*m_defaults, *m_clock); }
    // The raw dictionary of path to time, past the one-day window that recentPaths() applies. A
    // missing key or a value that is no dictionary gives an empty map.
    QVariantMap stored() { return m_defaults->value(TrashLedger::key).toMap(); }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_defaults = std::make_unique<Defaults>(m_dir->filePath(QStringLiteral("prefs.plist")));
        m_clock = std::make_unique<ManualClock>();
    }

    void cleanup()
    {
        // The store goes before the folder its file lies in.
        m_defaults.reset();
        m_dir.reset();
    }

    void recordsStandardizedPathsWithTime()
    {
        // Two spellings that need tidying: a trailing slash, and x/../b, which becomes b. Without
        // one standard form, the same item could be listed twice or missed by forget().
        ledger().record({QStringLiteral("/t/.Trash/a/"), QStringLiteral("/t/.Trash/x/../b")});
        // Times are stored as seconds since 1970 in a double, with milliseconds as the fraction.
        // The clock moves only when told to, so an exact comparison holds.
        const double now = m_clock->now().toMSecsSinceEpoch() / 1000.0;
        QCOMPARE(stored(), (QVariantMap{{"/t/.Trash/a", now}, {"/t/.Trash/b", now}}));
        QCOMPARE(ledger().recentPaths(), (QSet<QString>{"/t/.Trash/a", "/t/.Trash/b"}));
        // Survives a reload of the store file.
        Defaults again(m_defaults->file());
        QCOMPARE(TrashLedger(again, *m_clock).recentPaths().size(), 2);
    }

    void recordingAgainRenewsTime()
    {
        ledger().record({QStringLiteral("/t/a")});
        m_clock->advanceSeconds(100);
        // The path is the key, so a second record replaces the first time instead of adding an
        // entry.
        ledger().record({QStringLiteral("/t/a")});
        QCOMPARE(stored().size(), 1);
        QCOMPARE(stored().value("/t/a").toDouble(), m_clock->now().toMSecsSinceEpoch() / 1000.0);
    }

    void emptyRecordWritesNothing()
    {
        ledger().record({});
        // Not even an empty dictionary is stored; the key stays absent.
        QVERIFY(!m_defaults->contains(TrashLedger::key));
    }

    void oldEntriesGoOnRecord_data()
    {
        QTest::addColumn<double>("ageDays");
        QTest::addColumn<bool>("kept");
        QTest::newRow("6 days") << 6.0 << true;
        // One second short of the limit: 7 days are 604800 seconds, so this row is about 604799
        // seconds old and stays. The next row reaches the limit exactly and is dropped.
        QTest::newRow("just under 7 days") << 7.0 - 1.0 / 86400 << true;
        QTest::newRow("exactly 7 days") << 7.0 << false;
        QTest::newRow("9 days") << 9.0 << false;
    }

    void oldEntriesGoOnRecord()
    {
        QFETCH(double, ageDays);
        QFETCH(bool, kept);
        ledger().record({QStringLiteral("/t/old")});
        m_clock->advanceSeconds(ageDays * 86400);
        QVERIFY(stored().contains("/t/old")); // nothing is dropped by merely reading
        // Recording an unrelated path is what clears out old entries.
        ledger().record({QStringLiteral("/t/new")});
        QCOMPARE(stored().contains("/t/old"), kept);
        QVERIFY(stored().contains("/t/new"));
    }

    void recentWindow_data()
    {
        QTest::addColumn<double>("ageSeconds");
        QTest::addColumn<bool>("recent");
        QTest::newRow("just recorded") << 0.0 << true;
        QTest::newRow("a second less than a day") << 86399.0 << true;
        QTest::newRow("exactly a day") << 86400.0 << false;
        QTest::newRow("two days") << 2 * 86400.0 << false;
        // A negative age arises when the clock is set back after recording. Such an entry counts
        // as recent and is not thrown away.
        QTest::newRow("in the future") << -3600.0 << true;
    }

    void recentWindow()
    {
        QFETCH(double, ageSeconds);
        QFETCH(bool, recent);
        ledger().record({QStringLiteral("/t/a")});
        m_clock->advanceSeconds(ageSeconds);
        QCOMPARE(ledger().recentPaths().contains("/t/a"), recent);
        // Falling out of the window only hides the entry; it remains in the store.
        QVERIFY(stored().contains("/t/a"));
    }

    void forgetRemovesOnlyThose()
    {
        ledger().record({QStringLiteral("/t/a"), QStringLiteral("/t/b")});
        // The trailing slash has to be tidied as in record() for /t/a to match, and a path that
        // was never recorded is passed over without an error.
        ledger().forget({QStringLiteral("/t/a/"), QStringLiteral("/t/never")});
        QCOMPARE(ledger().recentPaths(), QSet<QString>{"/t/b"});
        ledger().forget({});
        QCOMPARE(stored().keys(), QStringList{"/t/b"});
    }

    void corruptValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("readable");
        QTest::newRow("not a dictionary") << QVariant(QStringLiteral("garbage")) << QStringList{};
        QTest::newRow("a list") << QVariant(QVariantList{1, 2}) << QStringList{};
        // Whole numbers are accepted as times as well as doubles, while text and lists are dropped
        // one by one, without losing their neighbours.
        QTest::newRow("some entries unreadable")
            << QVariant(QVariantMap{{"/t/ok", 0.0}, {"/t/int", qint64(0)}, {"/t/text", "soon"}, {"/t/list", QVariantList{}}})
            << QStringList{"/t/int", "/t/ok"};
    }

    void corruptValues()
    {
        QFETCH(QVariant, value);
        QFETCH(QStringList, readable);
        // Puts time 0 of the readable entries one hour in the past, 3600 of 86400 seconds, so they
        // lie inside the window and only their type decides.
        m_clock->setNow(QDateTime::fromSecsSinceEpoch(3600, Qt::UTC));
        m_defaults->setValue(TrashLedger::key, value);
        QStringList recent = ledger().recentPaths().values();
        // A QSet has no fixed order, so the list is sorted before it is compared.
        recent.sort();
        QCOMPARE(recent, readable);
        // The next change writes a clean dictionary that keeps what was readable.
        ledger().record({QStringLiteral("/t/new")});
        // Sorted because the keys of a QVariantMap come in order: /t/int, /t/new, /t/ok. The
        // readable entries survive the record since an hour is well under seven days.
        QStringList expected = QStringList(readable) << "/t/new";
        expected.sort();
        QCOMPARE(stored().keys(), expected);
        QCOMPARE(m_defaults->value(TrashLedger::key).typeId(), QMetaType::QVariantMap);
    }

    // Adding or removing a path means reading the dictionary, changing it and writing it back. If
    // two threads did that at once without a lock, one would overwrite the other's entry and the
    // final count would be too low.
    void concurrentRecordsLoseNothing()
    {
        constexpr int threads = 6;
        constexpr int each = 40;
        QList<QThread *> workers;
        for (int t = 0; t < threads; ++t) {
            // t is captured by value because the loop goes on changing it; it gives every thread
            // its own paths. Each call makes its own ledger, so the threads have only the store
            // and the clock in common.
            workers << QThread::create([this, t] {
                for (int i = 0; i < each; ++i) {
                    ledger().record({QStringLiteral("/t/%1-%2").arg(t).arg(i)});
                    // Every tenth path is forgotten right after it was recorded: i = 9, 19, 29 and
                    // 39, four per thread. This mixes removals in with the additions of the other
                    // threads.
                    if (i % 10 == 9)
                        ledger().forget({QStringLiteral("/t/%1-%2").arg(t).arg(i)});
                }
            });
        }
        for (QThread *w : workers)
            w->start();
        for (QThread *w : workers) {
            // The time limit turns a deadlock into a failed test instead of a hang. A QThread must
            // have finished before it is deleted.
            QVERIFY(w->wait(30000));
            delete w;
        }
        // 6 * (40 - 4) = 216 paths remain.
        QCOMPARE(ledger().recentPaths().size(), threads * (each - each / 10));
        // Reading the file anew shows that it holds every entry too, not just the copy in memory.
        Defaults reloaded(m_defaults->file());
        QCOMPARE(TrashLedger(reloaded, *m_clock).recentPaths().size(), threads * (each - each / 10));
    }
};

// Written out because QTEST_MAIN serves a single test class. The results are joined with OR, so a
// failure in the first class is kept when the second passes, and each object is gone before the
// next class starts.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int status = 0;
    {
        TestTrash t;
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        TestTrashLedger t;
        status |= QTest::qExec(&t, argc, argv);
    }
    return status;
}

#include "tst_trash.moc"
