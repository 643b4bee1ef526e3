/*
 * Checks CleanupGuard in two areas: whether a path may be removed under a given cleanup category,
 * and which files and applications are in use right now. The path tests build a Mac-like folder
 * tree with links in it, then compare the guard's refusal text with the expected one and with the
 * answer of its Judge. The process tests feed recorded or faked lsof output to the parser, or
 * start real children that hold files open. The home folder, environment variables and time scale
 * belong to the whole process, so tests that change them set them again before the next test runs.
 */
#include "CleanupGuard.h"
#include "CleanupTimeouts.h"
#include "Defaults.h"
#include "MacTree.h"
#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QProcess>
#include <QTest>

#include <unistd.h>

namespace {

using C = CleanupCategory;

// A Mac tree whose temporary folder is reached as macOS reaches it: through
// the link /var -> private/var.
class GuardTree
{
public:
    MacTree tree;
    // The initialiser runs before the constructor's body, so this holds the value from before
    // TMPDIR is pointed into the tree.
    QByteArray previousTmp = qgetenv("TMPDIR");

    GuardTree()
    {
        tree.activate();
        Defaults::resetShared();
        tree.mkdir("/private/var/folders/ab/cd/T");
        // The link's target is the tree's own /private/var, so resolving /var/folders/ab/cd/T ends
        // inside the tree and not in the machine's real /var.
        tree.symlink(tree.path("/private/var"), "/var");
        // macOS also ends TMPDIR with a slash. folderListsFollowTheTree() expects temporaryRoot()
        // to come back without it.
        qputenv("TMPDIR", (tree.path("/var/folders/ab/cd/T") + "/").toUtf8());
    }
    ~GuardTree()
    {
        // This body runs before the member tree is destroyed, so the environment stops naming the
        // tree's folder while that folder still exists.
        qputenv("TMPDIR", previousTmp);
        Defaults::resetShared();
    }

    // "~/x" below the home, "tmp/x" below the temporary folder, "/x" below the
    // system root, "raw:x" as written, "home:x" below the home, not cleaned.
    QString path(const QString &written) const
    {
        // Returned without the tree's prefix, so a relative path reaches the guard still relative.
        if (written.startsWith("raw:"))
            return written.mid(4);
        if (written.startsWith("~/"))
            return tree.userPath(written.mid(2));
        if (written.startsWith("home:"))
            return tree.home() + "/" + written.mid(5); // not cleaned
        // Only three characters are cut, so the slash stays with the rest: "tmp" gives .../T,
        // "tmp/" gives .../T/ and "tmp/item" gives .../T/item. The rows for the temporary root
        // need the first two to stay distinct.
        if (written.startsWith("tmp"))
            return tree.path("/var/folders/ab/cd/T") + written.mid(3);
        return tree.path(written);
    }
};

// QtTest runs the private slots as tests and calls a slot once for each row of its _data partner.
// A failing QVERIFY or QCOMPARE returns from the slot at once, so whatever must be put back is
// either done before the checks or left to a destructor.
class TestCleanupGuard : public QObject
{
    Q_OBJECT

private slots:
    // Runs before any tree exists, so rows carry the short notation that GuardTree::path() expands
    // later. An empty reason means the path may be removed. Other reasons are the guard's exact
    // German texts, so a changed wording there needs the same change here.
    void violationTable_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        const QString outside = "Außerhalb des erlaubten Bereichs";
        const QString leaves = "Führt aus dem erlaubten Bereich hinaus";
        auto row = [](const char *name, C c, const QString &path, const QString &reason) {
            QTest::newRow(name) << int(c) << path << reason;
        };
        // Only what lies below a root may be removed; the root folder itself counts as outside.
        row("root itself", C::caches, "~/Library/Caches", outside);
        row("inside root", C::caches, "~/Library/Caches/com.example.app", "");
        // "CachesOld" begins with the letters of "Caches", so a plain prefix comparison would let
        // it through. The match has to end at a slash.
        row("sibling named like root", C::caches, "~/Library/CachesOld/x", outside);
        // As text this begins with the Caches folder, yet it leads to Library/Preferences/x. The
        // path is refused for its form and not resolved first.
        row("dot-dot", C::caches, "home:Library/Caches/../Preferences/x", "Ungültiger Pfad");
        row("relative", C::caches, "raw:Library/Caches/x", "Ungültiger Pfad");
        // The byte 0xff cannot occur in UTF-8, so the decoded name does not reliably lead back to
        // the bytes on disk.
        row("not utf-8", C::caches, "~/Library/Caches/" + QFile::decodeName("bad\xff"), "Ungültiger Pfad");
        row("own cache", C::caches, "~/Library/Caches/com.pelkam.Quorvel/sub", "Geschützter Ordner");
        // "linked" points to the protected folder of the row above. The written path looks
        // harmless, so the refusal depends on resolving the parent.
        row("own cache via linked parent", C::caches, "~/Library/Caches/linked/sub", "Geschützter Ordner");
        row("keychains via linked parent", C::orphans, "~/Library/Application Support/keys/login.db",
            "Geschützter Ordner");
        // Capitals must not hide the file, as the usual macOS volumes ignore case. The file is no
        // browser cache either, so the expected text also fixes the order: credentials are
        // reported before the category's own rule.
        row("credentials any case", C::browserCaches, "~/Library/Application Support/Google/Chrome/Default/LOGIN DATA",
            "Geschützte Datei (Zugangsdaten)");
        row("credentials privacy", C::privacy, "~/Library/Application Support/Google/Chrome/Default/Login Data",
            "Geschützte Datei (Zugangsdaten)");
        row("credentials orphans", C::orphans, "~/Library/Application Support/com.gone.app/login data",
            "Geschützte Datei (Zugangsdaten)");
        row("browser cache", C::browserCaches, "~/Library/Application Support/Google/Chrome/Default/Cache", "");
        // For browsers, lying below the root is not enough: Cache beside it passes, Preferences
        // does not.
        row("browser preferences", C::browserCaches,
            "~/Library/Application Support/Google/Chrome/Default/Preferences", "Kein Zwischenspeicher der Browser");
        row("tool cache", C::aiTools, "~/Library/Application Support/Code/CachedData", "");
        row("tool user", C::aiTools, "~/Library/Application Support/Code/User",
            "Kein Zwischenspeicher eines KI-Werkzeugs");
        row("history", C::privacy, "~/Library/Safari/History.db", "");
        row("bookmarks", C::privacy, "~/Library/Safari/Bookmarks.plist", "Kein Verlaufs- oder Cookie-Eintrag");
        // The ending in capitals, SFL3, must still be recognised as a recent items list.
        row("recent items capitals", C::privacy,
            "~/Library/Application Support/com.apple.sharedfilelist/com.apple.LSSharedFileList.RecentDocuments.SFL3",
            "");
        // The last part of a path is not followed: removing a link removes the link, not its
        // target. So a link to /etc, one to nowhere and an item that does not exist are all
        // allowed here.
        row("link to system folder", C::caches, "~/Library/Caches/etc-link", "");
        row("dangling link", C::caches, "~/Library/Caches/dangling", "");
        row("missing item", C::caches, "~/Library/Caches/gone", "");
        // Unlike the last part, a linked parent is followed: "outside" leads to the tree's
        // /Library/Caches, so the item would vanish from there and not from the home.
        row("linked parent outside", C::caches, "~/Library/Caches/outside/item", leaves);
        // A link whose own folder is really elsewhere would be removed there.
        row("link in linked parent outside", C::caches, "~/Library/Caches/outside/a-link", leaves);
        // The link /var is part of the temporary root's own path, so passing through it does not
        // count as leaving the root.
        row("temporary through /var", C::temporary, "tmp/item", "");
        row("temporary root", C::temporary, "tmp", outside);
        // The trailing slash must not make the root look like something below itself.
        row("temporary root slash", C::temporary, "tmp/", outside);
        row("temporary linked outside", C::temporary, "tmp/escape/x", leaves);
        row("trash entry", C::trash, "~/.Trash/old.txt", "");
        row("trash itself", C::trash, "~/.Trash", outside);
        row("installer app", C::macosInstallers, "/Applications/Install macOS Sonoma.app", "");
        // The category decides: Downloads is the root for installers, but not for logs.
        row("downloads for logs", C::logs, "~/Downloads/x.log", outside);
    }
    void violationTable()
    {
        QFETCH(int, category);
        QFETCH(QString, path);
        QFETCH(QString, reason);
        GuardTree t;
        MacTree &tree = t.tree;
        tree.mkdir("/Users/tester/Library/Caches/com.pelkam.Quorvel/sub");
        tree.symlink(tree.userPath("Library/Caches/com.pelkam.Quorvel"), "/Users/tester/Library/Caches/linked");
        tree.writeFile("/Users/tester/Library/Keychains/login.db");
        tree.symlink(tree.userPath("Library/Keychains"), "/Users/tester/Library/Application Support/keys");
        tree.symlink("/etc", "/Users/tester/Library/Caches/etc-link");
        tree.symlink(tree.userPath("nowhere"), "/Users/tester/Library/Caches/dangling");
        tree.writeFile("/Library/Caches/item");
        tree.symlink("/etc/hostname", "/Library/Caches/a-link");
        tree.symlink(tree.path("/Library/Caches"), "/Users/tester/Library/Caches/outside");
        tree.writeFile("/private/var/folders/ab/cd/T/item");
        tree.symlink(tree.path("/Library"), "/private/var/folders/ab/cd/T/escape");
        tree.writeFile("/Library/x");
        tree.writeFile("/Users/tester/.Trash/old.txt");
        // No violation becomes an empty string, which is how the table writes "allowed".
        const auto got = CleanupGuard::violation(t.path(path), C(category));
        QCOMPARE(got.value_or(QString()), reason);
        // The judge of a scan's many paths says the same, also once it knows the folder.
        const CleanupGuard::Judge judge{C(category)};
        QCOMPARE(judge.violation(t.path(path)).value_or(QString()), reason);
        QCOMPARE(judge.violation(t.path(path)).value_or(QString()), reason);
    }

    // The judge makes a path's forms from its folder's: where the path is one
    // of the folders the forms are counted from (the home, the system root,
    // reached through links) it must still answer as the guard.
    void judgeAgreesWithTheGuard()
    {
        GuardTree t;
        MacTree &tree = t.tree;
        tree.mkdir("/Users/tester/Library/Caches/com.pelkam.Quorvel/sub");
        tree.writeFile("/Users/tester/Library/Caches/com.example.app/data");
        tree.writeFile("/Users/tester/Library/Logs/App/old.log");
        tree.writeFile("/Users/tester/Library/Keychains/login.db");
        tree.symlink(tree.userPath("Library/Keychains"), "/Users/tester/Library/Caches/keys");
        // Makes the home reachable from below itself: Library/Caches/up/tester is the home again,
        // and up/tester/Library/Caches/x comes back into the folder it started from.
        tree.symlink(tree.path("/Users"), "/Users/tester/Library/Caches/up");
        tree.symlink(tree.path("/Users"), "/Users/tester/Library/Logs/up");
        const QString rootParent = QFileInfo(tree.root()).path();
        const QString rootName = QFileInfo(tree.root()).fileName();
        // The same trick one level higher: "above" is the folder that contains the system root, so
        // above/ plus rootName is the system root itself.
        tree.symlink(rootParent, "/Users/tester/Library/Caches/above");
        tree.symlink(tree.path("/Library"), "/private/var/folders/ab/cd/T/escape");
        tree.writeFile("/private/var/folders/ab/cd/T/item");
        // The linked home lies outside the tree, so the guard meets a home whose written and real
        // forms share no prefix within the tree.
        QTemporaryDir links;
        const QString linkedHome = links.path() + "/home";
        QVERIFY(QFile::link(tree.home(), linkedHome));

        const QStringList below{"Library/Caches/com.example.app", "Library/Caches/com.example.app/data",
                                "Library/Caches/com.pelkam.Quorvel/sub", "Library/Caches/keys/login.db",
                                "Library/Caches/up/tester", "Library/Caches/up/tester/Library",
                                "Library/Caches/up/tester/Library/Caches/x", "Library/Caches/above/" + rootName,
                                "Library/Caches/above/" + rootName + "/Users", "Library/Logs/App/old.log",
                                "Library/Logs/up/tester", "Library/Caches/missing/deeper", ".Trash/x",
                                "Library/Application Support/Google/Chrome/Default/Cache", "Downloads/a.dmg"};
        for (const bool throughLink : {false, true}) {
            const QString home = throughLink ? linkedHome : tree.home();
            Paths::setHome(home);
            // These do not depend on the home's spelling, and several are roots or their parents,
            // where cutting a folder's prefix off a path leaves nothing.
            QStringList paths{home, tree.root(), rootParent, t.path("tmp/item"), t.path("tmp/escape/x"),
                              t.path("tmp")};
            for (const QString &p : below)
                paths << home + "/" + p;
            for (int c = 0; c < CleanupCategories::all().size(); ++c) {
                const C category = CleanupCategories::all().at(c);
                // One judge sees the whole list, so anything it keeps about one folder could spoil
                // the answer for another.
                const CleanupGuard::Judge judge{category};
                // In the first round the judge meets the folders; in the second it may answer from
                // what it kept. Both must equal the guard's fresh answer.
                for (int round = 0; round < 2; ++round) {
                    for (const QString &p : std::as_const(paths)) {
                        QVERIFY2(judge.violation(p) == CleanupGuard::violation(p, category),
                                 qPrintable(CleanupCategories::rawValue(category) + " " + p));
                    }
                }
            }
        }
        // The last pass left the home set to the link in "links", a folder that is deleted when
        // this function ends.
        tree.activate();
    }

    void folderListsFollowTheTree()
    {
        GuardTree t;
        const QString home = t.tree.home();
        QCOMPARE(CleanupGuard::home(), home);
        // The count is fixed on purpose or not, but it is exact: adding or dropping a protected
        // path makes this fail. The next check also ties the entry at index 1 to its place.
        QCOMPARE(CleanupGuard::protectedPaths().size(), 14);
        QCOMPARE(CleanupGuard::protectedPaths().at(1), home + "/Library/Caches/com.pelkam.Quorvel");
        QCOMPARE(CleanupGuard::trashFolders(), QStringList{home + "/.Trash"});
        const QString uid = QString::number(::getuid());
        // A volume keeps one trash per user, named by the numeric user ID. Of the volumes made
        // here only Backup is expected: Empty has no such folder, .hidden has one but is a hidden
        // name, and the last is a link to the system root.
        t.tree.mkdir("/Volumes/Backup/.Trashes/" + uid);
        t.tree.mkdir("/Volumes/Empty");
        t.tree.mkdir("/Volumes/.hidden/.Trashes/" + uid);
        t.tree.symlink(t.tree.root(), "/Volumes/Macintosh HD");
        QCOMPARE(CleanupGuard::trashFolders(),
                 (QStringList{home + "/.Trash", t.tree.path("/Volumes/Backup/.Trashes/" + uid)}));
        // The /var spelling is kept and not resolved to /private/var.
        QCOMPARE(CleanupGuard::temporaryRoot(), t.tree.path("/var/folders/ab/cd/T"));
        QCOMPARE(CleanupGuard::roots(C::installers), QStringList{home + "/Downloads"});
        QCOMPARE(CleanupGuard::largeFileFolders().last(), home + "/Movies");
        QCOMPARE(CleanupGuard::devPackageFolders().size(), 8);
    }

    // In lsof's field output the first character of a line names the field: p for a process ID, n
    // for a name.
    void lsofOutputParses()
    {
        MacTree tree;
        tree.activate();
        // Recorded from Linux `lsof -n -P -w -F n -u 1000`, with a macOS-like path added.
        const QString recorded = "p812\nn/home/tester\nn/\nn/usr/bin/bash\nn/dev/pts/0\np901\nnpipe:[40213]\n"
                                 "n*:22\nn127.0.0.1:5432->127.0.0.1:40122\nntype=STREAM\nnanon_inode:[eventfd]\n"
                                 "p1022\nn"
            + tree.path("/private/var/folders/x/y") + "\n\nn/Users/a/Library/Caches/foo2\n";
        const CleanupGuard::OpenFiles files = CleanupGuard::parseOpenFiles(recorded, true);
        // Only names that begin with a slash are files to keep. Pipes, sockets and the blank line
        // are passed over without making the list incomplete.
        QCOMPARE(files.paths, (QStringList{"/home/tester", "/", "/usr/bin/bash", "/dev/pts/0",
                                           tree.path("/private/var/folders/x/y"), "/Users/a/Library/Caches/foo2"}));
        QVERIFY(files.complete);
        // A folder is in use when something below it is open. The open file is listed under
        // /private/var, so the /var spelling has to find it too.
        QVERIFY(CleanupGuard::isInUse(tree.path("/var/folders/x"), files));
        QVERIFY(CleanupGuard::isInUse(tree.path("/private/var/folders/x/y"), files));
        // The open path ends in x/y, so x/yz must not match; likewise foo below must not match the
        // open foo2.
        QVERIFY(!CleanupGuard::isInUse(tree.path("/var/folders/x/yz"), files));
        QVERIFY(!CleanupGuard::isInUse("/Users/a/Library/Caches/foo", files));
        QVERIFY(CleanupGuard::isInUse("/Users/a/Library/Caches", files));
        QVERIFY(!CleanupGuard::isInUse("/Users/a/Library/Caches/foo", {}));
        // The second argument says whether lsof itself succeeded; false makes the list incomplete
        // even without a bad line.
        QVERIFY(!CleanupGuard::parseOpenFiles({}, false).complete);
    }

    void realLsofSeesAChildsOpenFile()
    {
        GuardTree t;
        const QString file = t.tree.writeFile("/private/var/folders/ab/cd/T/held/open.txt", "x");
        QProcess child;
        // The word after the script becomes $0 and the file $1. "ready" is printed only once
        // descriptor 3 is open, and exec puts sleep in the shell's place with the descriptor kept,
        // so kill() hits the process that holds the file.
        child.start("/bin/sh", {"-c", "exec 3<\"$1\"; echo ready; exec sleep 600", "sh", file});
        QVERIFY(child.waitForReadyRead(30000));
        const CleanupGuard::OpenFiles files = CleanupGuard::openFiles();
        child.kill();
        child.waitForFinished();
        QVERIFY(files.complete);
        QVERIFY(files.paths.contains(file));
        // Seen from its /var form, as the scanners name it.
        QVERIFY(CleanupGuard::isInUse(t.path("tmp/held"), files));
        QVERIFY(!CleanupGuard::isInUse(t.path("tmp/other"), files));
    }

    // lsof's own spelling of names it cannot print: every way back is kept,
    // and a line it cannot have written makes the list incomplete.
    void lsofEscapesAreDecoded_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<bool>("complete");
        // The C++ literal stands for the text \xc3\xa4. The two escaped bytes must be joined
        // before decoding, as only together do they form the UTF-8 letter ä.
        QTest::newRow("umlaut as bytes") << "n/d/Pr\\xc3\\xa4sentation.mov" << QStringList{"/d/Präsentation.mov"} << true;
        QTest::newRow("umlaut as it is") << "n/d/Präsentation.mov" << QStringList{"/d/Präsentation.mov"} << true;
        QTest::newRow("tab") << "n/d/a b\\tc.log" << QStringList{"/d/a b\tc.log"} << true;
        QTest::newRow("line feed") << "n/d/zeile\\numbruch" << QStringList{"/d/zeile\numbruch"} << true;
        // The text is x\\x41. The pair of backslashes is used up first and gives one, so the rest
        // stays x41 and does not become the letter A.
        QTest::newRow("backslash") << "n/d/x\\\\x41" << QStringList{"/d/x\\x41"} << true;
        // ^A can be the two characters or the control byte 1, and the output does not tell which,
        // so both readings are kept.
        QTest::newRow("control or caret") << "n/d/ctl^Ax" << QStringList{"/d/ctl^Ax", "/d/ctl\x01x"} << true;
        QTest::newRow("unknown escape") << "n/d/bad\\q" << QStringList{} << false;
        // \x needs two hex digits. The name is dropped, and the list is marked incomplete because
        // an open file is now unknown.
        QTest::newRow("cut escape") << "n/d/bad\\x4" << QStringList{} << false;
        QTest::newRow("no field of lsof") << "/d/rest of a broken line" << QStringList{} << false;
    }
    void lsofEscapesAreDecoded()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, paths);
        QFETCH(bool, complete);
        // The good entry /d stands before the line under test, so the checks also show that a bad
        // line does not cost the names already read.
        const CleanupGuard::OpenFiles files = CleanupGuard::parseOpenFiles("p1\nn/d\n" + line + "\n", true);
        QCOMPARE(files.paths, QStringList{"/d"} + paths);
        QCOMPARE(files.complete, complete);
    }

    // Real children hold files open whose names lsof must spell out, with
    // the app in the C locale and in a German one (generated or not).
    void openFilesWithAnyNameAreSeen_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::newRow("C") << QByteArray("C");
        QTest::newRow("de_DE.UTF-8") << QByteArray("de_DE.UTF-8");
    }
    void openFilesWithAnyNameAreSeen()
    {
        QFETCH(QByteArray, locale);
        GuardTree t;
        const QStringList names{"Präsentation.mov", "a b\tc.log", "zeile\numbruch.txt"};
        QStringList files;
        for (const QString &name : names)
            files << t.tree.writeFile("/Users/tester/Movies/held/" + name, "x");
        // Same file name as a held one but in another folder, so only a comparison of whole paths
        // tells them apart.
        const QString idle = t.tree.writeFile("/Users/tester/Movies/idle/Präsentation.mov", "x");
        QProcess child;
        child.start("/bin/sh", {"-c", "exec 3<\"$1\" 4<\"$2\" 5<\"$3\"; echo ready; exec sleep 600", "sh",
                                files[0], files[1], files[2]});
        // Output may arrive in pieces, so this waits for a full line. On a timeout the loop ends
        // and the comparison below fails.
        while (!child.canReadLine() && child.waitForReadyRead(30000)) {
        }
        QCOMPARE(child.readLine(), QByteArray("ready\n"));

        const QByteArray lcAll = qgetenv("LC_ALL"), lang = qgetenv("LANG");
        // Set only after the child has started, so the locale acts on openFiles() and what it
        // launches, not on the child.
        qputenv("LC_ALL", locale);
        qputenv("LANG", locale);
        const CleanupGuard::OpenFiles open = CleanupGuard::openFiles();
        // Restored, and the child ended, before the checks, since a failed check would leave the
        // function at once.
        qputenv("LC_ALL", lcAll);
        qputenv("LANG", lang);
        child.kill();
        child.waitForFinished();

        QVERIFY(open.complete);
        for (const QString &file : std::as_const(files)) {
            QVERIFY2(CleanupGuard::isInUse(file, open), qPrintable(file));
            QVERIFY2(CleanupGuard::isInUse(QFileInfo(file).path(), open), qPrintable(file));
        }
        QVERIFY(!CleanupGuard::isInUse(idle, open));
    }

    // lsof names what is open by its real place; the home may be a link.
    void openFileBelowALinkedHome()
    {
        GuardTree t;
        const QString real = t.tree.writeFile("/Users/tester/Library/Caches/com.example.held/data", "x");
        QTemporaryDir links;
        const QString linkedHome = links.path() + "/home";
        QVERIFY(QFile::link(t.tree.home(), linkedHome));
        Paths::setHome(linkedHome);
        const QString written = linkedHome + "/Library/Caches/com.example.held";
        QProcess child;
        // The child opens the file through the linked home, while the list is expected to hold its
        // real path. isInUse() must therefore bring the written path to its real form before
        // comparing.
        child.start("/bin/sh", {"-c", "exec 3<\"$1\"; echo ready; exec sleep 600", "sh", written + "/data"});
        while (!child.canReadLine() && child.waitForReadyRead(30000)) {
        }
        QCOMPARE(child.readLine(), QByteArray("ready\n"));
        const CleanupGuard::OpenFiles open = CleanupGuard::openFiles();
        child.kill();
        child.waitForFinished();
        QVERIFY(open.paths.contains(real));
        QVERIFY(CleanupGuard::isInUse(written, open));
        QVERIFY(CleanupGuard::isInUse(written + "/data", open));
        QVERIFY(!CleanupGuard::isInUse(linkedHome + "/Library/Caches/com.example.other", open));
        t.tree.activate();
    }

    void lsofThatFailsGivesAnIncompleteList_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::newRow("cannot start") << QByteArray();
        // This row and the next print well-formed lines first, so the output alone looks complete.
        // Only the exit code or the timeout can show that names may be missing.
        QTest::newRow("fails") << QByteArray("echo p1; echo n/x; exit 1\n");
        QTest::newRow("times out") << QByteArray("echo p1; echo n/x; exec sleep 30\n");
    }
    void lsofThatFailsGivesAnIncompleteList()
    {
        QFETCH(QByteArray, script);
        MacTree tree;
        tree.activate();
        if (script.isEmpty()) {
            // Present, but its interpreter is not: the start fails.
            const QString tool = tree.writeFile("/usr/sbin/lsof", "#!/nonexistent/interpreter\n");
            QFile(tool).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        } else {
            tree.fakeToolScript("/usr/sbin/lsof", script);
        }
        // Shrinks the time limits to a hundredth, so the 30 second sleep outlasts any limit below
        // 3000 seconds at full scale.
        CleanupTimeouts::setScale(0.01);
        const CleanupGuard::OpenFiles files = CleanupGuard::openFiles();
        // Back to normal before the check, because the scale would otherwise stay for the tests
        // that follow.
        CleanupTimeouts::setScale(1);
        QVERIFY(!files.complete);
    }

    void runningApplicationsComeFromTheProcessList()
    {
        MacTree tree;
        tree.activate();
        const QString app = tree.makeApp("/Applications/Sleeper.app", "com.example.sleeper", "1.0");
        const QString exe = app + "/Contents/MacOS/Sleeper";
        // QFile::copy() does not overwrite, so an existing file must go first. A real program is
        // needed there, as the process has to run from inside the bundle.
        QFile::remove(exe);
        QVERIFY(QFile::copy("/bin/sleep", exe));
        QFile(exe).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                  | QFileDevice::ExeOther);
        // Checked before the start, so that finding the ID later can only come from the child.
        QVERIFY(!CleanupGuard::runningBundleIDs().contains("com.example.sleeper"));
        QProcess child;
        child.start(exe, {"600"});
        QVERIFY(child.waitForStarted());
        // Asked repeatedly, as the process may not show up in the list at the first try.
        QTRY_VERIFY_WITH_TIMEOUT(CleanupGuard::runningBundleIDs().contains("com.example.sleeper"), 30000);
        child.kill();
        child.waitForFinished();
    }
};

} // namespace

// Supplies main() with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestCleanupGuard)
#include "tst_guard.moc"
