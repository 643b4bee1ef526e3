/*
 * Feeds small archives and scripted disk images to the extraction code and checks three things:
 * the path it returns, the German message it gives, and what is left on disk. Apps are expected
 * below "entpackt" in the work folder and packages below "paket", from where keepPackage moves
 * them into the Caches. Inputs are built inside a fake Mac tree, and hdiutil is a shell script
 * there, so the tests can dictate its answers and read back the calls made to it. The free-space
 * probe is the one setting shared between tests, and it is put back after each of them.
 */
#include "ArchiveMaker.h"
#include "Extraction.h"
#include "UpdateSafety.h"
#include "fixtures/MacTree.h"
#include "helper/TreeSnapshot.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace UpdateInstaller;

namespace {
// The bundles built here and the search in extractApp use this same identifier, so a test that
// expects a refusal gets it from place, name, links or contents and not from a foreign identifier.
const QString kID = QStringLiteral("com.example.X");
// One text covers both a failed unpacking and a search without result. Where the difference
// matters, the tests also look at whether "entpackt" still exists.
const QString kArchiveMessage = QStringLiteral("Das Update-Archiv ließ sich nicht entpacken oder enthält keine passende App.");
}

// Data and check functions come in pairs: the "_data" slot fills the table, and the slot of the
// same name runs once per row with its own Fixture, so no row sees the files of another.
class TestExtraction : public QObject
{
    Q_OBJECT

private:
    // A work folder and a folder beside it that no archive may reach.
    struct Fixture
    {
        // Held by value, so the tree lives exactly as long as the Fixture of one row and goes away
        // with it, also when a check returns early.
        MacTree tree;
        QString work, outside;
        Fixture()
        {
            tree.activate();
            work = tree.userPath(QStringLiteral("work"));
            outside = tree.userPath(QStringLiteral("outside"));
            QDir().mkpath(work);
            QDir().mkpath(outside + QStringLiteral("/keep"));
            QFile f(outside + QStringLiteral("/keep/file"));
            f.open(QIODevice::WriteOnly);
            // Known content that differs from the "evil" which the hostile archives try to write
            // in its place.
            f.write("original");
        }
    };

private slots:
    // QtTest runs this after each row, even when a check has failed. It matters for more than
    // clean defaults: packagesCrossVolumes installs a probe that refers to its own local
    // variables, which are gone once that test returns.
    void cleanup() { UpdateSafety::setFreeSpaceProbe({}); }

    void findsAppByDepthAndName_data()
    {
        QTest::addColumn<QString>("archiveName");
        QTest::addColumn<QString>("appPath");
        QTest::addColumn<bool>("found");
        // The same four rows for both formats, so the search rules cannot differ between the zip
        // and the tar path without a row failing.
        for (const QString &ext : {QStringLiteral("zip"), QStringLiteral("tar.gz")}) {
            // The level counts the bundle itself: a/b/c/X.app is three folders plus the app, so
            // level 4, the deepest that is found. One more folder makes level 5, and the next row
            // expects nothing there.
            QTest::addRow("%s level 4", qPrintable(ext)) << "u." + ext << "a/b/c/X.app" << true;
            QTest::addRow("%s level 5", qPrintable(ext)) << "u." + ext << "a/b/c/d/X.app" << false;
            QTest::addRow("%s hidden folder", qPrintable(ext)) << "u." + ext << ".hidden/X.app" << false;
            // The ".app" ending is matched with its case, unlike the ending of packages, where
            // Setup.PKG is accepted further down.
            QTest::addRow("%s capital APP", qPrintable(ext)) << "u." + ext << "X.APP" << false;
        }
        QTest::newRow("tgz") << "u.tgz" << "X.app" << true;
        // writeArchive gets zip == false for any name that does not end in ".zip", so this row
        // holds a tar archive that the extraction has to accept without help from an extension.
        QTest::newRow("no extension is tar") << "update" << "X.app" << true;
    }
    void findsAppByDepthAndName()
    {
        QFETCH(QString, archiveName);
        QFETCH(QString, appPath);
        QFETCH(bool, found);
        Fixture fx;
        const QString archive = fx.tree.userPath(archiveName);
        QList<ArchiveItem> items;
        QString prefix;
        // Adds an entry for each parent folder, outermost first. For a/b/c/X.app the split gives
        // four parts and mid(0, 3) drops the app, so prefix grows "a/", "a/b/", "a/b/c/" and the
        // entries are a, a/b and a/b/c. For a plain X.app the loop does nothing.
        for (const QString &part : appPath.split('/').mid(0, appPath.count('/'))) {
            prefix += part + '/';
            items << folder(prefix.chopped(1));
        }
        items << appItems(appPath, kID);
        QVERIFY(writeArchive(archive, archiveName.endsWith(".zip"), items));

        InstallError error;
        const std::optional<QString> app = extractApp(archive, fx.work, QStringLiteral("X.app"), kID, &error);
        if (found) {
            QVERIFY2(app, qPrintable(error.message));
            QCOMPARE(*app, fx.work + "/entpackt/" + appPath);
            // Finding the bundle is not enough: the execute permission must have survived
            // unpacking, or the app could not start.
            QVERIFY(QFileInfo(*app + "/Contents/MacOS/X").isExecutable());
        } else {
            QVERIFY(!app);
            QCOMPARE(error.message, kArchiveMessage);
            QVERIFY(!error.isVerification);
        }
    }

    // Several bundles carry the wanted identifier: the one at the top of the
    // archive is the update, a helper nested inside is not; two at one level
    // leave no choice; a bundle that reads through a link to another app
    // outside is refused, whatever that app says it is.
    void candidateSearch_data()
    {
        QTest::addColumn<bool>("zip");
        // The number selects the case of the switch in candidateSearch that builds the archive;
        // the row names say what each number stands for.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("wanted"); // found below entpackt, or the refusal
        const QString twoAtOneLevel = QStringLiteral("Das Update enthält mehrere passende Apps auf derselben Ebene – abgebrochen.");
        const QString leadsOut = QStringLiteral("Das Update enthält eine App, die auf Dateien außerhalb des Updates verweist – abgebrochen.");
        for (bool zip : {true, false}) {
            const char *f = zip ? "zip" : "tar";
            QTest::addRow("%s nested decoy", f) << zip << 0 << QString::fromUtf8("Grüße X.app");
            QTest::addRow("%s two at the top", f) << zip << 1 << twoAtOneLevel;
            // Depth alone does not settle this one: with nothing at the top, the two apps at level
            // 2 are the shallowest, and they tie.
            QTest::addRow("%s two nested at one level", f) << zip << 2 << twoAtOneLevel;
            QTest::addRow("%s Contents a link out", f) << zip << 3 << leadsOut;
            QTest::addRow("%s Info.plist a link out", f) << zip << 4 << leadsOut;
            // The archive of this row also holds a complete X.app that would be accepted alone. A
            // link leading out in a neighbouring bundle is enough to refuse the whole update.
            QTest::addRow("%s other app's Contents a link out", f) << zip << 5 << leadsOut;
        }
    }
    void candidateSearch()
    {
        QFETCH(bool, zip);
        QFETCH(int, kind);
        QFETCH(QString, wanted);
        Fixture fx;
        // The app outside that a link would lend its identity.
        fx.tree.makeApp(QStringLiteral("/Users/tester/outside/Evil.app"), kID, "9.9");
        // A link target is stored as raw bytes, hence the file system encoding instead of a
        // QString.
        const QByteArray evil = QFile::encodeName(fx.outside + QStringLiteral("/Evil.app"));
        QList<ArchiveItem> items;
        switch (kind) {
        case 0:
            // The top-level app written first, so that a file system listing
            // newest first shows the decoys before it.
            items << appItems(QString::fromUtf8("Grüße X.app"), kID);
            // Three helpers at level 2 with the wanted identifier against one app at level 1. They
            // do not count as a tie among themselves, because the shallower app has already
            // decided the search.
            for (const char *extra : {"Extras", "Zubehör", "Aaa"})
                items << folder(extra) << appItems(QString::fromUtf8(extra) + QStringLiteral("/Zzz Helper.app"), kID);
            break;
        case 1: items << appItems("A.app", kID) << appItems("B.app", kID); break;
        case 2: items << folder("a") << folder("b") << appItems("a/One.app", kID) << appItems("b/Two.app", kID); break;
        // Contents as a whole is the link, so reading X.app/Contents/Info.plist would return the
        // plist of Evil.app, which carries the wanted identifier. The next case does the same with
        // only the plist as a link.
        case 3: items << folder("X.app") << symlinkItem("X.app/Contents", evil + "/Contents"); break;
        case 4:
            items << folder("X.app") << folder("X.app/Contents")
                  << symlinkItem("X.app/Contents/Info.plist", evil + "/Contents/Info.plist");
            break;
        case 5:
            items << appItems("X.app", kID) << folder("Other.app") << symlinkItem("Other.app/Contents", evil + "/Contents");
            break;
        }
        const QString archive = fx.tree.userPath(zip ? "d.zip" : "d.tar");
        QVERIFY(writeArchive(archive, zip, items));
        InstallError error;
        const std::optional<QString> app = extractApp(archive, fx.work, "X.app", kID, &error);
        // wanted serves two purposes: a value ending in ".app" is the path expected below
        // "entpackt", anything else is the expected refusal text. The refusals end in a full stop,
        // so the two cannot be confused.
        if (wanted.endsWith(".app")) {
            QVERIFY2(app, qPrintable(error.message));
            QCOMPARE(*app, fx.work + "/entpackt/" + wanted);
        } else {
            QVERIFY2(!app, qPrintable(app.value_or(QString())));
            QCOMPARE(error.message, wanted);
            QVERIFY(!error.isVerification);
            // A refusal also takes the unpacked files away, so that no later step can pick up the
            // rejected app.
            QVERIFY(!QFileInfo::exists(fx.work + "/entpackt"));
        }
    }

    // Follows a package through both stages: extractPackage leaves it in the work folder at the
    // path it had in the archive, then keepPackage moves it into a new folder of its own under the
    // Caches and drops the inner path "d/".
    void packageFoundInAnyCase()
    {
        Fixture fx;
        const QString archive = fx.tree.userPath("p.zip");
        QVERIFY(writeArchive(archive, true, {folder("d"), file("d/Setup.PKG", "xar!")}));
        InstallError error;
        const auto pkg = extractPackage(archive, fx.work, &error);
        QVERIFY2(pkg, qPrintable(error.message));
        QCOMPARE(*pkg, fx.work + "/paket/d/Setup.PKG");

        QString kept, keepError;
        const auto moved = keepPackage(*pkg, &kept, &keepError);
        QVERIFY2(moved, qPrintable(keepError));
        QCOMPARE(QFileInfo(kept).dir().path(), fx.tree.userPath("Library/Caches/com.pelkam.Quorvel/Pakete"));
        QCOMPARE(*moved, kept + "/Setup.PKG");
        QVERIFY(!QFileInfo::exists(*pkg));
        // Checks that the folder name is an upper-case UUID by parsing it and printing it again. A
        // name that is no UUID parses to the null UUID, which prints as zeros and does not match;
        // a lower-case one fails on the comparison.
        QVERIFY(QUuid::fromString(QFileInfo(kept).fileName()).toString(QUuid::WithoutBraces).toUpper()
                == QFileInfo(kept).fileName());
    }

    void hostileArchivesChangeNothing_data()
    {
        QTest::addColumn<bool>("zip");
        QTest::addColumn<int>("kind");
        for (bool zip : {true, false}) {
            const char *f = zip ? "zip" : "tar";
            QTest::addRow("%s dot-dot", f) << zip << 0;
            QTest::addRow("%s absolute", f) << zip << 1;
            QTest::addRow("%s file through link", f) << zip << 2;
            QTest::addRow("%s oversize", f) << zip << 4;
        }
        // Kind 3 stands outside the loop, because it has a row for tar only.
        QTest::newRow("tar device node") << false << 3;
    }
    void hostileArchivesChangeNothing()
    {
        QFETCH(bool, zip);
        QFETCH(int, kind);
        Fixture fx;
        // Starts from an app that would be found, so the refusal must come from the entries added
        // below and not from an archive without a suitable bundle.
        QList<ArchiveItem> items = appItems("X.app", kID);
        switch (kind) {
        // The second name begins inside the bundle, yet X.app/../../outside/new resolves to
        // ../outside/new. Looking at the first part of a name would not reveal that.
        case 0: items << file("../outside/keep/file", "evil") << file("X.app/../../outside/new", "evil"); break;
        case 1: items << file(fx.outside + "/keep/file", "evil"); break;
        // The order of the entries is the point: the link X.app/way is created first, and the file
        // after it would then be written through the link into outside/keep.
        case 2: items << symlinkItem("X.app/way", fx.outside.toUtf8() + "/keep") << file("X.app/way/file", "evil"); break;
        case 3: items << ArchiveItem{"X.app/null", 'c', {}}; break;
        case 4:
            items << file("X.app/big", QByteArray(4096, 'b'));
            // The probe reports 2048 bytes above the reserve, while the added file alone unpacks
            // to 4096. Writing it would use up 2048 bytes or more of the reserve, so the
            // extraction has to stop.
            UpdateSafety::setFreeSpaceProbe([](const QString &) { return std::optional<qint64>(UpdateSafety::reserveBytes + 2048); });
            break;
        }
        const QString archive = fx.tree.userPath(zip ? "h.zip" : "h.tar");
        QVERIFY(writeArchive(archive, zip, items));
        // Taken after the archive is written and before the extraction, so a difference can come
        // from extractApp alone.
        const TreeSnapshot before = TreeSnapshot::relative(fx.outside);

        InstallError error;
        QVERIFY(!extractApp(archive, fx.work, "X.app", kID, &error));
        QCOMPARE(error.message, kArchiveMessage);
        QCOMPARE(TreeSnapshot::relative(fx.outside), before);
        QVERIFY(!QFileInfo::exists(fx.work + "/entpackt"));
    }

    // A name with a control character can make a tool's output say what the
    // publisher wants (codesign echoes the executable's path): refused
    // wherever it sits in the archive, and nothing of the archive stays.
    void controlCharactersInNamesAreRefused_data()
    {
        QTest::addColumn<bool>("zip");
        QTest::addColumn<QString>("appName");
        QTest::addColumn<QString>("extraFile"); // below the app, empty: none
        QTest::addColumn<bool>("found");
        for (bool zip : {true, false}) {
            const char *f = zip ? "zip" : "tar";
            // The counterexample for the rows below: umlauts and blanks are ordinary in names and
            // must pass.
            QTest::addRow("%s umlaut and blank", f) << zip << QString::fromUtf8("Grüße X.app") << "Resources/a b.txt" << true;
            // The name still ends in ".app" after the second line break, so the ending alone would
            // let it through as a candidate.
            QTest::addRow("%s team line in the app name", f) << zip << "X\nTeamIdentifier=TEAM123456\n.app" << QString() << false;
            QTest::addRow("%s carriage return in a file", f) << zip << "X.app" << "Resources/a\rb" << false;
            // Put together from a QChar because hex escapes in C++ take as many digits as follow:
            // written as "\x1bb" in one literal, the b would become part of the number.
            QTest::addRow("%s escape in a file", f) << zip << "X.app" << QString("Resources/a") + QChar(0x1b) + "b" << false;
            // Delete is 0x7f and thus lies above the control characters below 0x20, so a test for
            // that range alone would miss it. Here it sits in a folder name, with an ordinary file
            // below.
            QTest::addRow("%s delete in a folder", f) << zip << "X.app" << QString("Resources/a") + QChar(0x7f) + "/b" << false;
        }
    }
    void controlCharactersInNamesAreRefused()
    {
        QFETCH(bool, zip);
        QFETCH(QString, appName);
        QFETCH(QString, extraFile);
        QFETCH(bool, found);
        Fixture fx;
        QList<ArchiveItem> items = appItems(appName, kID);
        if (!extraFile.isEmpty()) {
            items << folder(appName + "/Contents/Resources");
            // A second slash means one more folder between Resources and the file. "Resources/a
            // b.txt" has one slash and needs nothing; for the row with delete, section(0, -2) cuts
            // off "/b" and leaves the folder to add.
            if (extraFile.count('/') > 1)
                items << folder(appName + "/Contents/" + extraFile.section('/', 0, -2));
            items << file(appName + "/Contents/" + extraFile, "data");
        }
        const QString archive = fx.tree.userPath(zip ? "c.zip" : "c.tar");
        QVERIFY(writeArchive(archive, zip, items));
        InstallError error;
        const auto app = extractApp(archive, fx.work, "X.app", kID, &error);
        if (found) {
            QVERIFY2(app, qPrintable(error.message));
            QCOMPARE(*app, fx.work + "/entpackt/" + appName);
            QVERIFY(QFileInfo::exists(*app + "/Contents/" + extraFile));
        } else {
            QVERIFY(!app);
            QCOMPARE(error.message, kArchiveMessage);
            QVERIFY(!QFileInfo::exists(fx.work + "/entpackt"));
        }
    }

    // The same for what a disk image holds: the copy out of it is refused.
    void controlCharactersInDiskImagesAreRefused()
    {
        Fixture fx;
        const QString prepared = fx.tree.userPath("prepared");
        fx.tree.makeApp(QStringLiteral("/Users/tester/prepared/X.app"), kID, "2.0");
        // The bundle is otherwise complete, so the folder name with line breaks is what makes the
        // copy fail.
        QVERIFY(QDir().mkpath(prepared + "/X.app/Contents/Resources/a\nTeamIdentifier=TEAM123456\nb"));
        // Stands in for hdiutil: "attach" copies the prepared folder to the mount point, which is
        // the seventh argument, and "detach" empties the mount point given as its second.
        fx.tree.fakeToolScript("/usr/bin/hdiutil",
                               "case \"$1\" in\n"
                               "isencrypted) echo '<plist><dict><key>encrypted</key><false/></dict></plist>' ;;\n"
                               "attach) cp -R '" + QFile::encodeName(prepared) + "'/. \"$7\" ;;\n"
                               "detach) rm -rf \"$2\"/* ;;\n"
                               "esac\n");
        const QString image = fx.tree.userPath("X.dmg");
        // Creates an empty file, closed again at once as the QFile is a temporary. The content
        // does not matter, since the script never reads the image.
        QFile(image).open(QIODevice::WriteOnly);
        InstallError error;
        QVERIFY(!extractApp(image, fx.work, "X.app", kID, &error));
        QCOMPARE(error.message, QStringLiteral("Die App ließ sich nicht aus dem Disk-Image kopieren."));
        QVERIFY(!QFileInfo::exists(fx.work + "/entpackt/X.app"));
        // The volume must be released on the failure path too, so the last call has to be the
        // detach.
        QCOMPARE(fx.tree.calls("/usr/bin/hdiutil").constLast().value(0), QStringLiteral("detach"));
    }

    // Without hdiutil there is no answer about encryption and no attach: the
    // user learns that the tool is missing, not that a licence may be asked.
    void missingDiskImageTool()
    {
        Fixture fx;
        // States the precondition: the tree has no hdiutil unless a test puts one there.
        QVERIFY(!QFileInfo::exists(fx.tree.path("/usr/bin/hdiutil")));
        const QString image = fx.tree.userPath("X.dmg");
        QFile(image).open(QIODevice::WriteOnly);
        InstallError error;
        QVERIFY(!extractApp(image, fx.work, "X.app", kID, &error));
        QCOMPARE(error.message, QStringLiteral("Das Disk-Image ließ sich nicht öffnen: Das Programm „hdiutil“ fehlt."));
        QVERIFY(!extractPackage(image, fx.work, &error));
        QCOMPARE(error.message, QStringLiteral("Das Disk-Image ließ sich nicht öffnen: Das Programm „hdiutil“ fehlt."));
    }

    // The work folder on another volume (a tmpfs): the package still reaches
    // the Caches, by a copy where a rename cannot cross, and the free space
    // is asked of the volume being written.
    void packagesCrossVolumes()
    {
        Fixture fx;
        QTemporaryDir shm(QStringLiteral("/dev/shm/quorvel-work-XXXXXX"));
        if (!shm.isValid())
            QSKIP("no /dev/shm to hold a work folder on another volume");
        // st_dev names the device a file lives on. Two different values mean that rename() fails
        // with EXDEV between them, which is what forces the copy; with equal values the test would
        // prove nothing and is skipped.
        struct stat a {}, b {};
        QVERIFY(::stat(QFile::encodeName(shm.path()).constData(), &a) == 0);
        QVERIFY(::stat(QFile::encodeName(fx.tree.home()).constData(), &b) == 0);
        if (a.st_dev == b.st_dev)
            QSKIP("/dev/shm is on the same volume as the test tree here");

        QStringList asked;
        // The lock allows the probe to be called from a thread other than that of the test.
        QMutex lock;
        UpdateSafety::setFreeSpaceProbe([&](const QString &path) {
            QMutexLocker l(&lock);
            asked << path;
            // 2^50 bytes, far more than the test writes, so the amount of space decides nothing
            // and only the paths asked about count.
            return std::optional<qint64>(qint64(1) << 50);
        });
        const QString archive = fx.tree.userPath(QString::fromUtf8("Paket ä.zip"));
        QVERIFY(writeArchive(archive, true, {folder("d"), file(QString::fromUtf8("d/Grüße Setup.pkg"), "xar! package")}));
        InstallError error;
        const auto pkg = extractPackage(archive, shm.path(), &error);
        QVERIFY2(pkg, qPrintable(error.message));

        QString kept, keepError;
        const auto moved = keepPackage(*pkg, &kept, &keepError);
        QVERIFY2(moved, qPrintable(keepError));
        QCOMPARE(*moved, kept + QString::fromUtf8("/Grüße Setup.pkg"));
        QFile copy(*moved);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("xar! package"));
        QVERIFY(!QFileInfo::exists(*pkg));

        QVERIFY(!asked.isEmpty());
        // Resolves links first, so that a /dev/shm which is itself a link does not make the prefix
        // comparison fail. The list covers the keepPackage call as well: a question about any path
        // outside the work folder would fail the loop.
        const QString volume = QFileInfo(shm.path()).canonicalFilePath();
        for (const QString &path : asked)
            QVERIFY2(path.startsWith(volume), qPrintable(path));
    }

    // A package that cannot be kept is reported in German with its path; the
    // system's reason goes to the log only.
    void keepFailureIsGerman()
    {
        Fixture fx;
        const QString missing = fx.work + QString::fromUtf8("/paket/Fehlt ö.pkg");
        QString kept, keepError;
        // An ignored message that does not arrive fails the test, so this line also proves that
        // the system's reason reaches the log.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No such file or directory"));
        QVERIFY(!keepPackage(missing, &kept, &keepError));
        // kept is filled in even on failure, because the message names the folder. The last check
        // makes sure that this folder does not remain.
        QCOMPARE(keepError, QString::fromUtf8("Das Installationspaket „%1“ ließ sich nicht in den Ordner „%2“ legen.")
                                .arg(missing, kept));
        QVERIFY(!keepError.contains("No such"));
        QVERIFY(!QFileInfo::exists(kept));
    }

    void setIdBitsAreDropped()
    {
        Fixture fx;
        QList<ArchiveItem> items = appItems("X.app", kID);
        const QString archive = fx.tree.userPath("s.tar");
        // Written with libarchive directly, because this test has to choose the mode of each entry
        // itself.
        struct archive *a = archive_write_new();
        archive_write_set_format_pax_restricted(a);
        QCOMPARE(archive_write_open_filename(a, QFile::encodeName(archive).constData()), ARCHIVE_OK);
        for (const ArchiveItem &item : items) {
            archive_entry *e = archive_entry_new();
            archive_entry_set_pathname(e, item.name.toUtf8().constData());
            archive_entry_set_filetype(e, item.kind == 'd' ? AE_IFDIR : AE_IFREG);
            // 06755 is set-user-ID (04000) plus set-group-ID (02000) on top of 0755. Folders get
            // plain 0755.
            archive_entry_set_perm(e, item.kind == 'd' ? 0755 : 06755);
            archive_entry_set_size(e, item.kind == 'd' ? 0 : item.content.size());
            // The header goes out before the data and carries the size, so the size has to be set
            // by now.
            archive_write_header(a, e);
            if (item.kind == 'f')
                archive_write_data(a, item.content.constData(), item.content.size());
            archive_entry_free(e);
        }
        // Closing writes the end of the archive. It has to happen before extractApp opens the
        // file.
        archive_write_close(a);
        archive_write_free(a);

        InstallError error;
        const auto app = extractApp(archive, fx.work, "X.app", kID, &error);
        QVERIFY2(app, qPrintable(error.message));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(*app + "/Contents/MacOS/X").constData(), &st), 0);
        // The mask 07777 keeps the set-ID bits in the comparison; with 0777 they would be cut off
        // and the test would pass even if they had survived.
        QCOMPARE(st.st_mode & 07777, mode_t(0755));
    }

    void diskImages_data()
    {
        QTest::addColumn<QByteArray>("isencrypted"); // "yes", "no", "fails"
        QTest::addColumn<bool>("attaches");
        QTest::addColumn<bool>("holdsApp");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("calls");
        const QString enc = "Das Disk-Image ist verschlüsselt – bitte über die Download-Seite installieren.";
        const QString attach = "Das Disk-Image ließ sich nicht öffnen (evtl. mit Lizenzabfrage). Bitte über die Download-Seite installieren.";
        // The image would attach and holds the app, so the answer about encryption is the only
        // reason to stop, and the call list shows that no attach was tried.
        QTest::newRow("encrypted") << QByteArray("yes") << true << true << enc << QStringList{"isencrypted"};
        QTest::newRow("licence") << QByteArray("no") << false << true << attach << QStringList{"isencrypted", "attach"};
        // A failing "isencrypted" is no verdict: the run goes on to the attach, and its failure
        // decides the message.
        QTest::newRow("unknown goes on to attach") << QByteArray("fails") << false << true << attach
                                                   << QStringList{"isencrypted", "attach"};
        // After a successful attach the detach has to follow, whether or not an app was found.
        QTest::newRow("no app") << QByteArray("no") << true << false << "Im Disk-Image wurde keine passende App gefunden."
                                << QStringList{"isencrypted", "attach", "detach"};
        QTest::newRow("found") << QByteArray("no") << true << true << QString() << QStringList{"isencrypted", "attach", "detach"};
    }
    void diskImages()
    {
        QFETCH(QByteArray, isencrypted);
        QFETCH(bool, attaches);
        QFETCH(bool, holdsApp);
        QFETCH(QString, message);
        QFETCH(QStringList, calls);
        Fixture fx;
        // The prepared volume that the fake attach puts at the mount point.
        const QString prepared = fx.tree.userPath("prepared");
        QDir().mkpath(prepared);
        if (holdsApp)
            fx.tree.makeApp(QStringLiteral("/Users/tester/prepared/X.app"), kID, "2.0");
        const QByteArray plist = isencrypted == "yes"
            ? "<plist><dict><key>encrypted</key><true/></dict></plist>"
            : "<plist><dict><key>encrypted</key><false/></dict></plist>";
        // Builds the script from the row: "fails" and a failing attach become "exit 1", otherwise
        // the plist is printed or the prepared folder is copied to the mount point.
        fx.tree.fakeToolScript("/usr/bin/hdiutil",
                               "case \"$1\" in\n"
                               "isencrypted) " + QByteArray(isencrypted == "fails" ? "exit 1" : "echo '" + plist + "'") + ";;\n"
                               "attach) " + QByteArray(attaches ? "cp -R '" + QFile::encodeName(prepared) + "'/. \"$7\"" : "exit 1") + ";;\n"
                               "detach) rm -rf \"$2\"/* ;;\n"
                               "esac\n");
        const QString image = fx.tree.userPath("X.dmg");
        QFile(image).open(QIODevice::WriteOnly);

        InstallError error;
        const auto app = extractApp(image, fx.work, "X.app", kID, &error);
        // Keeps the first argument of each recorded call, which is enough to compare the order of
        // the subcommands.
        QStringList made;
        for (const QStringList &call : fx.tree.calls("/usr/bin/hdiutil"))
            made << call.value(0);
        QCOMPARE(made, calls);
        if (message.isEmpty()) {
            QVERIFY2(app, qPrintable(error.message));
            QCOMPARE(*app, fx.work + "/entpackt/X.app");
            QVERIFY(QFileInfo::exists(*app + "/Contents/Info.plist"));
            const QStringList attach = fx.tree.calls("/usr/bin/hdiutil").value(1);
            // The order of these arguments is fixed for the script as well: the mount point is the
            // seventh of them, the $7 that its attach branch copies to.
            QCOMPARE(attach, (QStringList{"attach", image, "-nobrowse", "-readonly", "-noautoopen", "-mountpoint",
                                          fx.work + "/volume", "-quiet"}));
        } else {
            QVERIFY(!app);
            QCOMPARE(error.message, message);
        }
    }
};

} // namespace

// GUILESS runs the tests with a QCoreApplication, so they need no display. The moc output is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestExtraction)
#include "tst_extraction.moc"
