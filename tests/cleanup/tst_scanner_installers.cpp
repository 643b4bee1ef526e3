// Installer files (real ISO 9660 images and xar packages opened by fake
// hdiutil/pkgutil that unpack them with bsdtar) and macOS installers.
#include "cleanup/ScannerTestSupport.h"

#include "CleanupTimeouts.h"
#include "scanners/BundleInfo.h"

#include <QDir>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>

namespace {

using namespace CleanupScanner;

class TestScannerInstallers : public QObject
{
    Q_OBJECT

private slots:
    void parseAttachedImages_data();
    void parseAttachedImages();
    void parsePackageDescription();
    void installers_data();
    void installers();
    void installerFilesAreReadOnlyAsRegularFiles();
    void macosInstallers_data();
    void macosInstallers();
};

namespace {

// State lives in the file "attached", one line per image in the form image|mountpoint. Attach
// unpacks the image into the mount point and adds a line, info prints the lines as a plist, and
// detach empties the folder and drops the line ending in that mount point. The chmod comes first
// because unpacked entries may be read-only and could not be deleted. When grep leaves no line it
// reports failure, so a semicolon and not && leads to the mv. The encryption answer depends on
// "secret" occurring in the third argument.
const char *const kHdiutilBody =
    "data=\"$(dirname \"$0\")/hdiutil-state\"; mkdir -p \"$data\"; touch \"$data/attached\"\n"
    "case \"$1\" in\n"
    "info)\n"
    "  printf '<?xml version=\"1.0\" encoding=\"UTF-8\"?>\\n<plist version=\"1.0\"><dict><key>images</key><array>\\n'\n"
    "  while IFS='|' read -r img mp; do printf '<dict><key>image-path</key><string>%s</string></dict>\\n' \"$img\"; "
    "done < \"$data/attached\"\n"
    "  printf '</array></dict></plist>\\n' ;;\n"
    "isencrypted)\n"
    "  case \"$3\" in *secret*) enc=true ;; *) enc=false ;; esac\n"
    "  printf '<?xml version=\"1.0\" encoding=\"UTF-8\"?>\\n<plist version=\"1.0\"><dict><key>encrypted</key><%s/>"
    "</dict></plist>\\n' \"$enc\" ;;\n"
    "attach)\n"
    "  img=\"$2\"; mp=\"\"; shift 2\n"
    "  while [ $# -gt 0 ]; do [ \"$1\" = \"-mountpoint\" ] && mp=\"$2\"; shift; done\n"
    "  bsdtar -xf \"$img\" -C \"$mp\" 2>/dev/null || exit 1\n"
    "  printf '%s|%s\\n' \"$img\" \"$mp\" >> \"$data/attached\" ;;\n"
    "detach)\n"
    "  chmod -R u+w \"$2\"; find \"$2\" -mindepth 1 -delete\n"
    "  grep -v \"|$2\\$\" \"$data/attached\" > \"$data/a.tmp\"; mv \"$data/a.tmp\" \"$data/attached\" ;;\n"
    "esac\n";

// A path containing "slow" hangs for ten minutes, far beyond the scanner's time limit. The exec
// puts sleep in the shell's place, so that ending this one process ends the wait. A target folder
// that exists already is refused, so the caller has to pass a path that is still free.
const char *const kPkgutilBody = "[ \"$1\" = \"--expand\" ] || exit 1\n"
                                  "case \"$2\" in *slow*) exec sleep 600 ;; esac\n"
                                  "[ -e \"$3\" ] && exit 1\n"
                                  "mkdir \"$3\" && bsdtar -xf \"$2\" -C \"$3\" 2>/dev/null\n";

// Adds to the scan tree what installer tests need: the two scripted tools, numbered source folders
// and helpers that fill a folder and pack it into a download.
struct InstallerTree : ScanTree
{
    // Counts the source folders handed out; source() raises it before use, so the first is src1
    // and the second src2.
    int sources = 0;

    // Both scripts have to be in place before a scanner runs, since they answer for the tools at
    // these two paths.
    InstallerTree()
    {
        tree.fakeToolScript("/usr/bin/hdiutil", kHdiutilBody);
        tree.fakeToolScript("/usr/sbin/pkgutil", kPkgutilBody);
    }

    // Each call gives a new folder, so a package meant to go inside an image can be built without
    // its PackageInfo ending up in the image itself.
    QString source()
    {
        return tree.mkdir(QStringLiteral("/private/tmp/src%1").arg(++sources));
    }
    // Writes just the Info.plist, enough of an app for these tests. The relative path may contain
    // folders, which sets how deep the app lies in the image. An empty version leaves the key out
    // instead of storing an empty string.
    static void app(const QString &folder, const QString &relative, const QString &id, const QString &version)
    {
        QMap<QString, QString> info{{"CFBundleIdentifier", id}};
        if (!version.isEmpty())
            info.insert("CFBundleShortVersionString", version);
        const QString plist = folder + '/' + relative + "/Contents/Info.plist";
        QDir().mkpath(QFileInfo(plist).absolutePath());
        QFile f(plist);
        // A failed QVERIFY here marks the test as failed but by default returns from this helper
        // alone, so the calling test carries on.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(xmlPlist(info));
    }
    // The declaration goes in verbatim as XML, so the caller must supply complete elements with
    // their quotes.
    static void packageInfo(const QString &folder, const QString &declaration)
    {
        QFile f(folder + "/PackageInfo");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\"?>\n<pkg-info identifier=\"x\">\n  " + declaration.toUtf8() + "\n</pkg-info>\n");
    }
    // Packing "." from within the folder stores relative names, so the content lands directly in
    // the mount point or expansion folder. A bsdtar that is missing, crashes or reports an error
    // gives false, because QProcess::execute then returns something other than 0.
    static bool archive(const QString &format, const QString &from, const QString &to)
    {
        return QProcess::execute("bsdtar", {"--format", format, "-cf", to, "-C", from, "."}) == 0;
    }
    QString download(const QString &name) const { return tree.userPath("Downloads/" + name); }
    // Lists work folders by the two name prefixes the scanner uses for mounted images and expanded
    // packages. Tests expect an empty list after a scan, including one where a tool failed or
    // timed out. A changed prefix must be changed here too, or the check passes without looking at
    // anything.
    QStringList leftovers() const
    {
        return QDir(temporary()).entryList({"Quorvel-Pruefung-*", "Quorvel-Paket-*"}, QDir::AllEntries | QDir::Hidden);
    }
};

} // namespace

void TestScannerInstallers::parseAttachedImages_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<int>("count");
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>images</key>";
    // The third entry has no image path and must be skipped, so three entries give a count of 2.
    QTest::newRow("two images") << head + "<array><dict><key>image-path</key><string>/a/A.dmg</string></dict>"
                                          "<dict><key>image-path</key><string>/b/../b/B.dmg</string></dict>"
                                          "<dict><key>other</key><string>x</string></dict></array></dict></plist>"
                                << 2;
    QTest::newRow("images not a list") << head + "<string>x</string></dict></plist>" << 0;
    QTest::newRow("not a plist") << QByteArray("hdiutil: info failed") << 0;
    // An image path that is not absolute is dropped, although the plist itself is well formed.
    QTest::newRow("relative path") << head + "<array><dict><key>image-path</key><string>x.dmg</string></dict></array>"
                                             "</dict></plist>"
                                   << 0;
}

void TestScannerInstallers::parseAttachedImages()
{
    QFETCH(QByteArray, output);
    const QSet<QString> paths = CleanupScanner::parseAttachedImages(output);
    QSet<QString> plain;
    // Reduces each path to its last part, so the check does not depend on how /b/../b is written
    // in the result. Being a set, it would count two images of the same name once, so the rows
    // need distinct file names.
    for (const QString &p : paths)
        plain << p.section('/', -1);
    QCOMPARE(plain.size(), FETCHED(int, count));
}

void TestScannerInstallers::parsePackageDescription()
{
    // Mixes real bundle elements with two lookalikes: bundle-version, which merely wraps a bundle,
    // and bundleid, which lacks the space after the tag name. The id may stand before or after
    // other attributes.
    const QString text = "<pkg-info><bundle path=\"./Tool.app\" id=\"com.example.tool\" "
                         "CFBundleShortVersionString=\"2.1\" CFBundleVersion=\"7\"/>\n"
                         "<bundle id=\"com.example.helper\"></bundle><bundle-version><bundle id=\"com.example.tool\" "
                         "CFBundleShortVersionString=\"3\"/></bundle-version><bundleid=\"no.space\"/></pkg-info>";
    const QList<BundleInfo> found = CleanupScanner::parsePackageDescription(text);
    // The result keeps document order and duplicates, so com.example.tool appears with 2.1 and
    // again with 3. A bundle without a short version gives nullopt, and the CFBundleVersion of 7
    // is not taken as a substitute.
    QCOMPARE(found, (QList<BundleInfo>{{"com.example.tool", QString("2.1")},
                                       {"com.example.helper", std::nullopt},
                                       {"com.example.tool", QString("3")}}));
}

// The layout says what is packed and the installed column what the Mac has. Together they decide
// the kind: an installed version that is the same as the one inside makes the download safe to
// remove, a newer one inside makes it information only, and content that cannot be matched or read
// leaves the choice to the user.
void TestScannerInstallers::installers_data()
{
    QTest::addColumn<QString>("name");         // the download
    QTest::addColumn<QString>("layout");       // what the download holds
    QTest::addColumn<QString>("installed");    // installed version of com.example.tool; "none": not installed; "-": no version
    QTest::addColumn<QString>("title");        // empty: no finding
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("detail");

    const int safe = int(Kind::safe), likely = int(Kind::likely), info = int(Kind::infoOnly),
              blocked = int(Kind::blocked);
    QTest::newRow("attached") << "Tool.dmg" << "app 2.1" << "2.1" << "Tool.dmg" << blocked << "Disk-Image ist eingebunden";
    QTest::newRow("same version") << "Tool.dmg" << "app 2.1" << "2.1" << "Tool.dmg" << safe
                                  << "Tool 2.1 – installiert (2.1)";
    QTest::newRow("newer inside") << "Tool.dmg" << "app 2.1" << "2.0" << "Tool.dmg" << info
                                  << "Tool 2.1 – neuer als installiert";
    // Versions are compared by value, so 2.1 and 2.1.0 count as equal, while the detail still
    // shows the installed version as the app states it.
    QTest::newRow("2.1.0 equals 2.1") << "Tool.dmg" << "app 2.1" << "2.1.0" << "Tool.dmg" << safe
                                      << "Tool 2.1 – installiert (2.1.0)";
    // With no installed version there is nothing to compare; the app being present is enough for
    // safe, and a dash stands in the detail.
    QTest::newRow("installed without version") << "Tool.dmg" << "app 2.1" << "-" << "Tool.dmg" << safe
                                               << "Tool 2.1 – installiert (–)";
    QTest::newRow("upper-case extension") << "Tool.DMG" << "app 2.1" << "2.1" << "Tool.DMG" << safe
                                          << "Tool 2.1 – installiert (2.1)";
    QTest::newRow("one folder down") << "Tool.dmg" << "sub 2.1" << "2.1" << "Tool.dmg" << safe
                                     << "Tool 2.1 – installiert (2.1)";
    // Apps are looked for at the top of the image and one folder down. A/B/Tool.app lies one level
    // too deep, so the content counts as not recognisable.
    QTest::newRow("two folders down") << "Tool.dmg" << "deep 2.1" << "2.1" << "Tool.dmg" << likely
                                      << "Inhalt nicht erkennbar";
    QTest::newRow("package in image") << "Tool.dmg" << "pkg-in-image" << "2.1" << "Tool.dmg" << safe
                                      << "Tool 2.1 – installiert (2.1)";
    // Other.app belongs to an app that is not installed, so a scan that judged by the first app
    // alone would end at "App nicht installiert". The match on Tool.app has to win.
    QTest::newRow("second app decides") << "Tool.dmg" << "two apps" << "2.1" << "Tool.dmg" << safe
                                        << "Tool 2.1 – installiert (2.1)";
    QTest::newRow("not installed") << "Tool.dmg" << "app 2.1" << "none" << "Tool.dmg" << likely
                                   << "App nicht installiert";
    QTest::newRow("encrypted") << "secret.dmg" << "app 2.1" << "2.1" << "secret.dmg" << likely
                               << "Inhalt nicht erkennbar";
    // The file is no archive, so bsdtar fails and attach exits with 1; the download is still
    // listed, but without a verdict on its content.
    QTest::newRow("not an image") << "broken.dmg" << "garbage" << "2.1" << "broken.dmg" << likely
                                  << "Inhalt nicht erkennbar";
    QTest::newRow("package") << "Tool.pkg" << "package 2.1" << "2.1" << "Tool.pkg" << safe
                             << "Tool 2.1 – installiert (2.1)";
    // The two spaces in the detail are intended: the name and the dash are joined around an empty
    // version.
    QTest::newRow("package without version") << "Tool.pkg" << "package" << "2.1" << "Tool.pkg" << safe
                                             << "Tool  – installiert (2.1)";
    QTest::newRow("package times out") << "slow.pkg" << "package 2.1" << "2.1" << "slow.pkg" << likely
                                       << "Inhalt nicht erkennbar";
    // The empty title means that no finding is expected, so the kind of 0 and the empty detail are
    // not looked at.
    QTest::newRow("zip") << "Tool.zip" << "garbage" << "2.1" << QString() << 0 << QString();
}

// Packs the layout into a download, scans once and then checks the finding, the calls the hdiutil
// script recorded and that no work folder remains.
void TestScannerInstallers::installers()
{
    QFETCH(QString, name);
    QFETCH(QString, layout);
    QFETCH(QString, installed);
    QFETCH(QString, title);
    QFETCH(int, kind);

    InstallerTree t;
    // Only the slow package waits for its time-out: pkgutil's 120 s become 6 s.
    const bool slow = name.startsWith("slow");
    if (slow)
        CleanupTimeouts::setScale(0.05);
    const QString src = t.source();
    const QString download = t.download(name);
    const bool isPackage = name.endsWith(".pkg");
    // Garbage skips the packing and writes plain text under the download's name, so the extension
    // alone makes it a candidate.
    if (layout == "garbage") {
        t.file("Downloads/" + name, "not an archive");
    } else {
        if (layout == "app 2.1")
            t.app(src, "Tool.app", "com.example.tool", "2.1");
        else if (layout == "sub 2.1")
            t.app(src, "Tool Folder/Tool.app", "com.example.tool", "2.1");
        else if (layout == "deep 2.1")
            t.app(src, "A/B/Tool.app", "com.example.tool", "2.1");
        else if (layout == "two apps") {
            // An unrelated app beside the matching one, so the scan has more than one candidate to
            // weigh up.
            t.app(src, "Other.app", "com.example.other", "9");
            t.app(src, "Tool.app", "com.example.tool", "2.1");
        } else if (layout == "package 2.1")
            t.packageInfo(src, "<bundle id=\"com.example.tool\" CFBundleShortVersionString=\"2.1\" path=\"./Tool.app\"/>");
        else if (layout == "package")
            t.packageInfo(src, "<bundle id=\"com.example.tool\" path=\"./Tool.app\"/>");
        else if (layout == "pkg-in-image") {
            // The package is built in a source folder of its own and saved as Setup.pkg in the
            // image's folder, so recognising it takes both tools: attach first, then expand while
            // the image is still mounted.
            const QString inner = t.source();
            t.packageInfo(inner, "<bundle id=\"com.example.tool\" CFBundleShortVersionString=\"2.1\"/>");
            QVERIFY(t.archive("xar", inner, src + "/Setup.pkg"));
        }
        // bsdtar does not create the folder of its output file, so Downloads must exist first.
        QDir().mkpath(t.home("Downloads"));
        QVERIFY(t.archive(isPackage ? "xar" : "iso9660", src, download));
    }
    // Puts the download on the script's list of attached images in its image|mountpoint form, as
    // if it had been mounted before the scan.
    if (QTest::currentDataTag() == QLatin1String("attached"))
        t.tree.writeFile("/usr/bin/hdiutil-state/attached", (download + "|/Volumes/Tool\n").toUtf8());

    // The unrelated app is called "Other Tool" on purpose: its name contains "Tool" but its
    // identifier differs, so it must not count as the installed app, least of all in the row where
    // it is the sole one.
    QList<InstalledApp> apps{installedApp("/Applications/Other Tool.app", "Other Tool", "com.example.unrelated", "1")};
    if (installed != "none")
        apps << installedApp("/Applications/Tool.app", "Tool", "com.example.tool",
                             installed == "-" ? std::nullopt : std::optional<QString>(installed));

    const QList<CleanupItem> found = Scanners::installers(scanContext(apps));
    // Reset straight after the scan, before the first check, because a failed check or the early
    // return below would otherwise carry the shortened limits into the next row.
    CleanupTimeouts::setScale(1);
    if (title.isEmpty()) {
        QVERIFY(found.isEmpty());
        return;
    }
    QCOMPARE(found.size(), 1);
    const CleanupItem &item = found.first();
    QCOMPARE(item.title, title);
    QCOMPARE(item.url, download);
    QCOMPARE(int(item.status.kind), kind);
    QCOMPARE(item.detail, FETCHED(QString, detail));
    // Just the safe kind is ticked from the start; in the other kinds the user has to choose.
    QCOMPARE(item.preselected, kind == int(Kind::safe));
    QCOMPARE(item.size, allocated(download));
    QVERIFY(item.targets.isEmpty());
    // The versions in this text are fixed to the row "newer inside"; a second row of this kind
    // with other numbers would need a column of its own.
    if (kind == int(Kind::infoOnly))
        QCOMPARE(item.reason, QStringLiteral("Enthält eine neuere Version (2.1) als installiert (2.0) – wird noch gebraucht."));
    if (kind == int(Kind::blocked)) {
        QCOMPARE(item.reason, QStringLiteral("Eingebunden"));
        for (const QStringList &call : t.tree.calls("/usr/bin/hdiutil"))
            QVERIFY2(call.value(0) == "info", qPrintable(call.join(' '))); // never opened
    }
    // An encrypted image must be recognised before attaching, since attaching could ask for a
    // password.
    if (name.startsWith("secret")) {
        for (const QStringList &call : t.tree.calls("/usr/bin/hdiutil"))
            QVERIFY(call.value(0) != "attach");
    }
    // Checks the full course of calls for images that were really opened. The attach must be the
    // third call and the detach the last, which makes at least four.
    if (!isPackage && layout != "garbage" && kind != int(Kind::blocked) && !name.startsWith("secret")) {
        const QList<QStringList> calls = t.tree.calls("/usr/bin/hdiutil");
        QVERIFY(calls.size() >= 4);
        const QStringList attach = calls.at(2);
        QCOMPARE(attach.mid(0, 2), (QStringList{"attach", download}));
        // Arguments 2 to 6 are the flags, argument 7 is the mount folder and argument 8 is -quiet.
        // Read-only and without opening a window, the scan neither changes the image nor shows it
        // to the user.
        QCOMPARE(attach.mid(2, 5), (QStringList{"-nobrowse", "-readonly", "-noverify", "-noautoopen", "-mountpoint"}));
        QVERIFY(attach.value(7).section('/', -1).startsWith("Quorvel-Pruefung-"));
        QCOMPARE(attach.value(8), QStringLiteral("-quiet"));
        // The detach must name the very folder the attach used, and forced, so that an image still
        // in use does not stay mounted.
        QCOMPARE(calls.last(), (QStringList{"detach", attach.value(7), "-force", "-quiet"}));
    }
    QCOMPARE(t.leftovers(), QStringList());
}

void TestScannerInstallers::installerFilesAreReadOnlyAsRegularFiles()
{
    // An image's Info.plist or a package's PackageInfo that is a link is not
    // followed; a FIFO named Distribution is never opened (it would hang).
    InstallerTree t;
    // The file outside declares exactly the installed app and version. Following the link would
    // thus give safe, and the expected likely shows that it was not followed.
    const QString outside = t.tree.writeFile("/private/tmp/outside.plist",
                                             xmlPlist({{"CFBundleIdentifier", "com.example.tool"},
                                                       {"CFBundleShortVersionString", "2.1"}}));
    // A matching identifier without a version would be enough for safe as well, as the row
    // "package without version" shows.
    const QString declaration = t.tree.writeFile("/private/tmp/outside-info",
                                                 "<pkg-info><bundle id=\"com.example.tool\"/></pkg-info>");
    const QString imageSrc = t.source();
    QDir().mkpath(imageSrc + "/Tool.app/Contents");
    QVERIFY(QFile::link(outside, imageSrc + "/Tool.app/Contents/Info.plist"));
    QDir().mkpath(t.home("Downloads"));
    QVERIFY(t.archive("iso9660", imageSrc, t.download("Linked.dmg")));
    const QString packageSrc = t.source();
    QVERIFY(QFile::link(declaration, packageSrc + "/PackageInfo"));
    QCOMPARE(::mkfifo(QFile::encodeName(packageSrc + "/Distribution").constData(), 0644), 0);
    QVERIFY(t.archive("xar", packageSrc, t.download("Linked.pkg")));

    const QList<CleanupItem> found =
        Scanners::installers(scanContext({installedApp("/Applications/Tool.app", "Tool", "com.example.tool", "2.1")}));
    // Both downloads are still listed; unreadable content takes away the verdict but not the
    // finding.
    QCOMPARE(found.size(), 2);
    for (const CleanupItem &item : found) {
        QCOMPARE(item.status.kind, Kind::likely);
        QCOMPARE(item.detail, QStringLiteral("Inhalt nicht erkennbar"));
    }
    QCOMPARE(t.leftovers(), QStringList());
}

void TestScannerInstallers::macosInstallers_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("app");        // path below the tree root
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("kind");           // -1: no finding
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("reason");

    const QString notNewer = "Nicht neuer als das installierte macOS. Bei Bedarf lädt der App Store es jederzeit neu.";
    const QString newer = "Neuer als dein macOS – vielleicht willst du damit noch aktualisieren. Bitte prüfen.";
    // Every row but one uses this Sequoia identifier, also for apps named after other releases.
    // The expected details follow the name, so the release is read from the app's name and the
    // identifier merely shows that it is Apple's installer.
    const QString id = "com.apple.InstallAssistant.macOSSequoia";
    const int safe = int(Kind::safe), likely = int(Kind::likely);
    QTest::newRow("same release") << "15.3" << "/Applications/Install macOS Sequoia.app" << id << false << safe
                                  << "macOS Sequoia – installiert ist macOS 15.3" << notNewer;
    // For a newer release the detail names the system by its major number, 15 for 15.3, whereas
    // the other details keep 15.3.
    QTest::newRow("newer release") << "15.3" << "/Applications/Install macOS Tahoe.app" << id << false << likely
                                   << "macOS Tahoe – neuer als das installierte macOS 15" << newer;
    QTest::newRow("older release") << "15.3" << "/Applications/Install macOS Sonoma.app" << id << false << safe
                                   << "macOS Sonoma – installiert ist macOS 15.3" << notNewer;
    // "High Sierra" contains "Sierra", so the longer name must be tried first, or the detail would
    // name the wrong release.
    QTest::newRow("High Sierra before Sierra")
        << "15.3" << "/Applications/Install macOS High Sierra.app" << id << false << safe
        << "macOS High Sierra – installiert ist macOS 15.3" << notNewer;
    QTest::newRow("beta") << "15.3" << "/Applications/Install macOS Sequoia beta.app" << id << false << likely
                          << "macOS Sequoia – installiert ist macOS 15.3" << "Beta-Version – bitte prüfen.";
    // Newer and beta apply at once here; the reason for newer takes precedence. In the row above
    // the release is not newer, so the beta reason shows.
    QTest::newRow("newer beta") << "14.0" << "/Applications/Install macOS Sequoia beta.app" << id << false << likely
                                << "macOS Sequoia – neuer als das installierte macOS 14" << newer;
    QTest::newRow("unknown release") << "15.3" << "/Applications/Install macOS Foo.app" << id << false << likely
                                     << "Version nicht erkennbar"
                                     << "Welche macOS-Version es installiert, ist nicht erkennbar – bitte prüfen.";
    QTest::newRow("renamed") << "15.3" << "/Applications/Setup.app" << id << false << likely
                             << "Version nicht erkennbar"
                             << "Welche macOS-Version es installiert, ist nicht erkennbar – bitte prüfen.";
    QTest::newRow("not Apple's") << "15.3" << "/Applications/Install macOS Sequoia.app" << "com.example.fake" << false
                                 << -1 << QString() << QString();
    // A running installer is blocked even though its release alone would make it safe; the detail
    // stays and just the reason changes.
    QTest::newRow("running") << "15.3" << "/Applications/Install macOS Sequoia.app" << id << true << int(Kind::blocked)
                             << "macOS Sequoia – installiert ist macOS 15.3"
                             << "Das Installationsprogramm ist geöffnet – bitte beenden.";
    QTest::newRow("user's folder") << "15.3" << "/Users/tester/Applications/Install macOS Ventura.app" << id << false
                                   << safe << "macOS Ventura – installiert ist macOS 15.3" << notNewer;
    // Releases before macOS 11 differ in the second number, so 10.15.7 is shown as 10.15. The
    // finding says "macOS El Capitan" although the app is named "OS X".
    QTest::newRow("El Capitan on 10.15") << "10.15.7" << "/Applications/Install OS X El Capitan.app" << id << false
                                         << safe << "macOS El Capitan – installiert ist macOS 10.15" << notNewer;
}

void TestScannerInstallers::macosInstallers()
{
    QFETCH(QString, app);
    QFETCH(QString, id);
    QFETCH(int, kind);
    ScanTree t;
    // The installed release comes from this file in the tree, so a row can pose as another system
    // whatever the tests run on.
    t.tree.writeFile("/System/Library/CoreServices/SystemVersion.plist",
                     xmlPlist({{"ProductVersion", FETCHED(QString, system)}, {"ProductName", "macOS"}}));
    const QString path = t.tree.makeApp(app, id, "19");
    // An ordinary app next to the installer must yield nothing, which the check for exactly one
    // finding covers.
    t.tree.makeApp("/Applications/Editor.app", "com.example.editor", "1");

    // The installer counts as running when its bundle identifier is in the list of running apps,
    // the second argument.
    const QList<CleanupItem> found =
        Scanners::macosInstallers(scanContext({}, FETCHED(bool, running) ? QStringList{id} : QStringList()));
    if (kind < 0) {
        QVERIFY(found.isEmpty());
        return;
    }
    QCOMPARE(found.size(), 1);
    const CleanupItem &item = found.first();
    QCOMPARE(item.url, path);
    // completeBaseName cuts off just the last suffix, .app, and leaves the rest of the name whole.
    QCOMPARE(item.title, QFileInfo(path).completeBaseName());
    QCOMPARE(int(item.status.kind), kind);
    QCOMPARE(item.preselected, kind == int(Kind::safe));
    QCOMPARE(item.detail, FETCHED(QString, detail));
    QCOMPARE(item.reason, FETCHED(QString, reason));
    // The identifier is expected for every kind, not just the blocked one, because the installer
    // could be opened between scan and removal.
    QCOMPARE(item.requiresClosed, QStringList{id});
    QVERIFY(item.size > 0);
}

} // namespace

// Needs no GUI application object. The moc output is included below because the class with
// Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestScannerInstallers)
#include "tst_scanner_installers.moc"
