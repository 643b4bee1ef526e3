/*
 * Checks which paths the removal policy lets go and which it refuses, comparing the exact German
 * reason or a yes/no answer with the one expected. The tables hold Mac-style paths as plain text,
 * and the slot of the same name turns each into a real path inside a temporary tree before asking
 * the policy. QtTest runs init before each row and cleanup after it, so a row may add files or
 * links without touching the next one. Besides the tree, the tests share the mount table override,
 * which belongs to MountTable and not to the test object and must be taken back each time.
 */
#include "AppLocation.h"
#include "MacTree.h"
#include "MountTable.h"
#include "Paths.h"
#include "SafetyPolicy.h"

#include <QtTest>

namespace {

namespace {

// Expected when a path looks acceptable as written but leads to a place that is refused. The inner
// reason fills %1, so a link into /System gives "Führt an einen geschützten Ort (Systembereich)".
// Whole strings are compared, so a change of wording in the policy must be repeated here.
const QString kLedTo = QStringLiteral("Führt an einen geschützten Ort (%1)");

} // namespace

// The rules judged in a Mac-like tree: "/…" paths are the tree's, "~" is the
// tester's home. Volumes: Data is a local disk, Image a read-only disk image,
// Net a network share, SysMirror a second mount of the system folder and
// Other a second mount of another user's Applications folder.
class TestSafetyPolicy : public QObject
{
    Q_OBJECT

    std::unique_ptr<MacTree> m_tree;

    // Maps a path from a table to the real one in the tree: "~/Library/Mail" drops its first two
    // characters and goes through userPath as "Library/Mail", while "/Applications" goes through
    // path. It needs m_tree, so it works only between init and cleanup.
    QString at(const QString &macPath) const
    {
        if (macPath.startsWith(QLatin1Char('~')))
            return m_tree->userPath(macPath.mid(2));
        // An empty path stays empty instead of becoming the tree's root, otherwise the "empty" row
        // of pathRule would test the root folder and not a missing path.
        return macPath.isEmpty() ? QString() : m_tree->path(macPath);
    }

private slots:
    // Builds the tree first, because the mount table and the links below need its real root. A
    // failed QVERIFY here keeps QtTest from running the test function for that row.
    void init()
    {
        m_tree = std::make_unique<MacTree>();
        QVERIFY(m_tree->isValid());
        m_tree->activate();
        const QString r = m_tree->root();
        // Lines in the Linux mountinfo format: id, parent, device, root within the file system,
        // mount point, options, then after the dash the type, source and file system options. The
        // single arg call fills every %1 with the tree's root. SysMirror and Other carry device
        // 8:1 like "/", and their fourth field names the folder they show again. So
        // /Volumes/SysMirror/Applications/Safari.app stands for /System/Applications/Safari.app,
        // which is how the policy can find the true place.
        MountTable::setOverride(QStringLiteral(
            "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
            "40 21 7:4 / %1/Volumes/Image ro,nosuid shared:40 - hfsplus /dev/loop4 ro\n"
            "41 21 0:52 / %1/Volumes/Net rw,relatime shared:41 - nfs4 fileserver:/export rw,vers=4.2\n"
            "42 21 8:1 %1/System %1/Volumes/SysMirror rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
            "43 21 8:1 %1/Users/other/Applications %1/Volumes/Other rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
            "44 21 8:3 / %1/Volumes/Data rw,relatime shared:44 - ext4 /dev/sdb1 rw\n").arg(r));

        // Nothing is really mounted: these are plain folders, and only the override text makes
        // them volumes. SysMirror therefore stays empty on disk, and its rows can be answered from
        // the mount table but not by following links.
        for (const char *d : {"/Volumes/Data", "/Volumes/Image", "/Volumes/Net", "/Volumes/SysMirror", "/Volumes/Other",
                              "/Users/other/Applications", "/System/Applications", "/Library/Apple"})
            m_tree->mkdir(QString::fromLatin1(d));
        m_tree->makeApp(QStringLiteral("/Applications/Example.app"), QStringLiteral("com.example.app"), QStringLiteral("1"));
        m_tree->makeApp(QStringLiteral("/System/Applications/Safari.app"), QStringLiteral("com.apple.Safari"), QStringLiteral("1"));
        m_tree->makeApp(QStringLiteral("/Users/other/Applications/Theirs.app"), QStringLiteral("com.example.theirs"), QStringLiteral("1"));
        // Links that lead elsewhere.
        m_tree->symlink(m_tree->path(QStringLiteral("/System/Library")), QStringLiteral("/Users/tester/Library/Caches/syslink"));
        // The first argument is the real target, the second the link's place in the tree. This
        // link makes another user's app appear to lie in /Applications, a place where apps are
        // otherwise allowed.
        m_tree->symlink(m_tree->path(QStringLiteral("/Users/other/Applications")), QStringLiteral("/Applications/Others"));
        m_tree->symlink(m_tree->path(QStringLiteral("/System/Applications")), QStringLiteral("/Applications/Apple"));
        // Here the last component itself is the link, unlike the two links above, which are
        // folders on the way to an app. isEligibleLocation and the bundle rule refuse this form
        // too.
        m_tree->symlink(m_tree->path(QStringLiteral("/Applications/Example.app")), QStringLiteral("/Applications/Alias.app"));
        // A harmless pair: link and target both lie in the user's Caches, which shows that a link
        // is judged by where it leads and not refused for being one.
        m_tree->mkdir(QStringLiteral("/Users/tester/Library/Caches/com.example.real"));
        m_tree->symlink(m_tree->userPath(QStringLiteral("Library/Caches/com.example.real")),
                        QStringLiteral("/Users/tester/Library/Caches/com.example.alias"));
        // On a Mac the startup volume appears under /Volumes as a link to "/". A path through it
        // has to be judged like the plain path: the app in /Applications passes, the one in the
        // other home does not.
        m_tree->symlink(m_tree->root(), QStringLiteral("/Volumes/Macintosh HD"));
    }

    void cleanup()
    {
        // The override would outlive the tree and leave later tests with mount points in a deleted
        // folder, so it is cleared even though init sets a new one.
        MountTable::setOverride(std::nullopt);
        m_tree.reset();
    }

    // QtTest calls a _data function before init, when no tree exists yet. Rows must therefore hold
    // the path as text and leave the call of at() to the test function. The values of a row follow
    // the order in which the columns were added.
    void pathRule_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("appleName");
        QTest::addColumn<bool>("packageTop");
        QTest::addColumn<QString>("reason"); // empty: allowed

        const QString outside = QStringLiteral("Außerhalb der erlaubten Bereiche");
        const QString collection = QStringLiteral("Sammelordner");
        const QString library = QStringLiteral("Geschützter Library-Ordner");
        const QString system = QStringLiteral("Systembereich");
        const QString macos = QStringLiteral("Gehört zu macOS");

        QTest::newRow("empty") << "" << false << false << "Ungültiger Pfad";
        QTest::newRow("applications itself") << "/Applications" << false << false << outside;
        QTest::newRow("application") << "/Applications/Example.app" << false << false << "";
        // The x folder is not created by init, so the dots have to be resolved in the text of the
        // path, without needing each part on disk.
        QTest::newRow("dots resolved") << "/Applications/./x/../Example.app" << false << false << "";
        QTest::newRow("utilities") << "/Applications/Utilities" << false << false << collection;
        QTest::newRow("user utilities") << "~/Applications/Utilities" << false << false << collection;
        QTest::newRow("in utilities") << "/Applications/Utilities/Tool.app" << false << false << "";
        QTest::newRow("library collection") << "~/Library/Caches" << false << false << collection;
        QTest::newRow("library item") << "~/Library/Caches/com.example.app" << false << false << "";
        QTest::newRow("mail") << "~/Library/Mail/V10" << false << false << library;
        // Protected Library names match as the beginning of a name: "Mail" also covers "MailData".
        // The system prefixes differ and end at a whole component, which the "/Systemx" row checks
        // by expecting the outside reason.
        QTest::newRow("mail prefix") << "~/Library/MailData/x" << false << false << library;
        QTest::newRow("apple group container") << "~/Library/Group Containers/group.com.apple.notes" << false << false << library;
        QTest::newRow("other group container") << "~/Library/Group Containers/ABCDE12345.com.example" << false << false << "";
        QTest::newRow("system library protected") << "/Library/Keychains/x" << false << false << system;
        // The same folder appears twice with only packageTop changed: with the flag a vendor's
        // folder directly under /Library may go, without it the folder counts as a collection. The
        // row after those shows that the flag doesn't open a standard folder.
        QTest::newRow("package folder") << "/Library/ExampleVendor" << false << true << "";
        QTest::newRow("package folder, flag off") << "/Library/ExampleVendor" << false << false << collection;
        QTest::newRow("standard folder as package") << "/Library/Application Support" << false << true << collection;
        QTest::newRow("usr local tool") << "/usr/local/bin/tool" << false << false << "";
        QTest::newRow("usr local package") << "/usr/local/example" << false << true << "";
        QTest::newRow("cellar") << "/usr/local/Cellar/x" << false << false << system;
        QTest::newRow("volume root") << "/Volumes/Data" << false << false << collection;
        QTest::newRow("app on volume") << "/Volumes/Data/Example.app" << false << false << "";
        // Another volume accepts apps, but not arbitrary files: Example.app in the same folder
        // passes in the row before, file.txt does not.
        QTest::newRow("file on volume") << "/Volumes/Data/file.txt" << false << false << "Auf anderen Volumes nur Programme";
        QTest::newRow("read-only image") << "/Volumes/Image/Example.app" << false << false << "Schreibgeschütztes Volume";
        // appleName decides about names containing com.apple: this file is refused with false and
        // passes with true in the next row. The row after that has com.apple in the middle of its
        // name, so a check of the beginning alone would miss it.
        QTest::newRow("apple preferences") << "~/Library/Preferences/com.apple.Safari.plist" << false << false << macos;
        QTest::newRow("apple preferences allowed") << "~/Library/Preferences/com.apple.Safari.plist" << true << false << "";
        QTest::newRow("apple inside name") << "~/Library/Preferences/org.example.com.apple.tool.plist" << false << false << macos;
        QTest::newRow("another home") << "/Users/other/Library/Caches/x" << false << false << outside;
        QTest::newRow("shared") << "/Users/Shared/Example" << false << false << "";
        QTest::newRow("system") << "/System/Library/x" << false << false << system;
        QTest::newRow("not the system prefix") << "/Systemx" << false << false << outside;
        QTest::newRow("receipts") << "/private/var/db/receipts/x.plist" << false << false << system;
        QTest::newRow("library apple") << "/Library/Apple/x" << false << false << system;
        QTest::newRow("home itself") << "~" << false << false << outside;

        // Where links and second mount paths lead is judged as well.
        QTest::newRow("link into the system")
            << "~/Library/Caches/syslink/Preferences/x" << false << false << kLedTo.arg(system);
        // Removing a link leaves its target alone, so the last component is not followed here.
        // Only the row above, which goes on through the link to something in /System/Library, is
        // refused.
        QTest::newRow("the link itself may go") << "~/Library/Caches/syslink" << false << false << "";
        QTest::newRow("link into another home")
            << "/Applications/Others/Theirs.app" << false << false << kLedTo.arg(outside);
        QTest::newRow("link within allowed places") << "~/Library/Caches/com.example.alias/x" << false << false << "";
        QTest::newRow("startup volume link into another home")
            << "/Volumes/Macintosh HD/Users/other/Applications/Theirs.app" << false << false << kLedTo.arg(outside);
        QTest::newRow("startup volume link to an app") << "/Volumes/Macintosh HD/Applications/Example.app" << false << false << "";
        QTest::newRow("second mount of the system")
            << "/Volumes/SysMirror/Applications/Safari.app" << false << false << kLedTo.arg(system);
        QTest::newRow("second mount of another home")
            << "/Volumes/Other/Theirs.app" << false << false << kLedTo.arg(outside);
    }

    // An allowed path gives no reason at all, and value_or turns that into an empty string, so one
    // comparison covers both outcomes and also checks which rule refused the path.
    void pathRule()
    {
        QFETCH(QString, path);
        QFETCH(bool, appleName);
        QFETCH(bool, packageTop);
        QFETCH(QString, reason);
        // A lone "~" would reach userPath with an empty rest, so the home folder is asked for
        // directly.
        const QString physical = path == QLatin1String("~") ? m_tree->home() : at(path);
        QCOMPARE(SafetyPolicy::violation(physical, appleName, packageTop).value_or(QString()), reason);
    }

    // The folders a removal's walk up through emptied parents never takes.
    void sharedFolders_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("shared");
        QTest::newRow("user library") << "~/Library" << true;
        QTest::newRow("standard folder") << "~/Library/Application Support" << true;
        QTest::newRow("group containers") << "/Library/Group Containers" << true;
        QTest::newRow("crash reports") << "~/Library/Logs/DiagnosticReports" << true;
        // This comparison ignores case, unlike the app extension in eligibleLocation, where ".APP"
        // is refused.
        QTest::newRow("crash reports, other case") << "/Library/Logs/diagnosticreports" << true;
        QTest::newRow("by host") << "~/Library/Preferences/ByHost" << true;
        QTest::newRow("crash reporter") << "~/Library/Application Support/CrashReporter" << true;
        QTest::newRow("protected prefix") << "/Library/Apple/x" << true;
        QTest::newRow("applications") << "/Applications" << true;
        QTest::newRow("a vendor's folder") << "~/Library/Application Support/Example Vendor" << false;
        QTest::newRow("an app's container") << "~/Library/Containers/com.example.app" << false;
        // The crash report folder is shared, but not what lies in it. A protected prefix works the
        // other way and covers everything below it, as the /Library/Apple/x row shows.
        QTest::newRow("a folder in the crash reports") << "~/Library/Logs/DiagnosticReports/Retired" << false;
        QTest::newRow("crash reports through a link") << "~/Library/Caches/logs/DiagnosticReports" << true;
    }

    void sharedFolders()
    {
        QFETCH(QString, path);
        QFETCH(bool, shared);
        // The link row needs this folder and the link to Library/Logs. Both are made before
        // isSharedFolder runs, so "~/Library/Caches/logs/DiagnosticReports" can be traced back to
        // the real crash report folder.
        m_tree->mkdir(QStringLiteral("/Users/tester/Library/Logs/DiagnosticReports"));
        m_tree->symlink(m_tree->userPath(QStringLiteral("Library/Logs")), QStringLiteral("/Users/tester/Library/Caches/logs"));
        QCOMPARE(SafetyPolicy::isSharedFolder(at(path)), shared);
    }

    // Every protected name, each in the user's and in the system's Library:
    // dropping one from the policy's list lets its row through.
    void protectedLibraryFolders_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name :
             {"Keychains", "Mail", "Messages", "Photos", "Calendars", "Accounts", "Mobile Documents", "CloudStorage",
              "Safari", "Sharing", "Accessibility", "Assistant", "Biome", "Trial", "Group Containers/group.com.apple",
              "Metadata", "Autosave Information", "Fonts", "Sounds", "Input Methods", "Keyboard Layouts", "Spelling",
              "Dictionaries", "Services", "Favorites"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void protectedLibraryFolders()
    {
        QFETCH(QString, name);
        const QString library = QStringLiteral("Geschützter Library-Ordner");
        // Both name flags are off, and the path is one level below the protected name. For "Group
        // Containers/group.com.apple" that gives "…/group.com.apple/item", so the entry must match
        // the bare name as well as longer ones such as group.com.apple.notes in pathRule.
        QCOMPARE(SafetyPolicy::violation(at(QStringLiteral("~/Library/") + name + QStringLiteral("/item")), false, false)
                     .value_or(QString()),
                 library);
        // "/Library/Keychains" is a protected system prefix before that.
        const QString expected = name == QLatin1String("Keychains") ? QStringLiteral("Systembereich") : library;
        QCOMPARE(SafetyPolicy::violation(at(QStringLiteral("/Library/") + name + QStringLiteral("/item")), false, false)
                     .value_or(QString()),
                 expected);
    }

    void protectedPrefixes_data()
    {
        QTest::addColumn<QString>("prefix");
        for (const char *prefix :
             {"/System", "/bin", "/sbin", "/usr/bin", "/usr/sbin", "/usr/lib", "/usr/libexec", "/usr/share", "/private",
              "/etc", "/var", "/dev", "/cores", "/opt/homebrew", "/usr/local/Homebrew", "/usr/local/Cellar",
              "/usr/local/Caskroom", "/usr/local/opt", "/usr/local/var/homebrew", "/Library/Apple",
              "/Library/Developer/CommandLineTools", "/Library/Keychains", "/Library/Security", "/Library/Updates",
              "/Library/SystemMigration"})
            QTest::newRow(prefix) << QString::fromLatin1(prefix);
    }

    void protectedPrefixes()
    {
        QFETCH(QString, prefix);
        // Each prefix is tried by itself and with deeper folders. packageTop is on because it lets
        // /usr/local/example through in pathRule: a refusal of /usr/local/Cellar then has to come
        // from the prefix list and not from the missing flag.
        for (const QString &path : {prefix, prefix + QStringLiteral("/item/deeper")})
            QCOMPARE(SafetyPolicy::violation(at(path), false, true).value_or(QString()), QStringLiteral("Systembereich"));
    }

    void pathsOutsideTheTree()
    {
        // This path skips at() and so names the machine's real /etc. It is outside the tree, hence
        // "outside" and not "Systembereich", which the tree's own /etc gets in protectedPrefixes.
        QCOMPARE(SafetyPolicy::violation(QStringLiteral("/etc/passwd"), false, false).value_or(QString()),
                 QStringLiteral("Außerhalb der erlaubten Bereiche"));
        QCOMPARE(SafetyPolicy::violation(QStringLiteral("relative/x"), false, false).value_or(QString()),
                 QStringLiteral("Ungültiger Pfad"));
        // A link from inside the tree to a folder outside it.
        QTemporaryDir outsideDir;
        // outsideDir deletes its folder when the function ends, so it has to stay in scope until
        // the comparison is done.
        m_tree->symlink(outsideDir.path(), QStringLiteral("/Users/tester/Library/Caches/out"));
        QCOMPARE(SafetyPolicy::violation(at(QStringLiteral("~/Library/Caches/out/x")), false, false).value_or(QString()),
                 kLedTo.arg(QStringLiteral("Außerhalb der erlaubten Bereiche")));
    }

    // Here the question is whether an app at this place may be offered as the user's own, which is
    // stricter than the path rule. A link as last component is refused, although pathRule lets the
    // link "syslink" itself go.
    void eligibleLocation_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("eligible");

        QTest::newRow("applications") << "/Applications/Example.app" << true;
        QTest::newRow("utilities") << "/Applications/Utilities/Tool.app" << true;
        QTest::newRow("user applications") << "~/Applications/Mine.app" << true;
        QTest::newRow("shared") << "/Users/Shared/Tool.app" << true;
        QTest::newRow("capital extension") << "/Applications/Example.APP" << false;
        QTest::newRow("no extension") << "/Applications/Example" << false;
        QTest::newRow("nested") << "/Applications/Example.app/Contents/Library/LoginItems/Helper.app" << false;
        QTest::newRow("trash") << "~/.Trash/Old.app" << false;
        QTest::newRow("volume trash") << "/Volumes/Data/.Trashes/501/Old.app" << false;
        QTest::newRow("user library") << "~/Library/Application Support/x/Y.app" << false;
        QTest::newRow("build products") << "~/Projects/Build/Products/Debug/Y.app" << false;
        QTest::newRow("another home") << "/Users/other/Applications/Theirs.app" << false;
        QTest::newRow("system") << "/System/Applications/Safari.app" << false;
        QTest::newRow("library") << "/Library/Application Support/x/Y.app" << false;
        QTest::newRow("local volume") << "/Volumes/Data/Tool.app" << true;
        QTest::newRow("network volume") << "/Volumes/Net/Tool.app" << false;
        QTest::newRow("read-only image") << "/Volumes/Image/Tool.app" << false;
        // Data2 has no line in the mount table, so it falls to the root mount, which is local and
        // writable. What marks it is the SystemVersion.plist that the test function writes into
        // it.
        QTest::newRow("volume with a system") << "/Volumes/Data2/Tool.app" << false;
        QTest::newRow("link to an app") << "/Applications/Alias.app" << false;
        QTest::newRow("through a link into the system") << "/Applications/Apple/Safari.app" << false;
        QTest::newRow("through a link into another home") << "/Applications/Others/Theirs.app" << false;
        QTest::newRow("second mount of the system") << "/Volumes/SysMirror/Applications/Safari.app" << false;
        QTest::newRow("second mount of another home") << "/Volumes/Other/Theirs.app" << false;
    }

    void eligibleLocation()
    {
        QFETCH(QString, path);
        QFETCH(bool, eligible);
        // Written for each row, since init starts with a fresh tree. The file sits in Data2 alone,
        // so the row for /Volumes/Data still expects true.
        m_tree->writeFile(QStringLiteral("/Volumes/Data2/System/Library/CoreServices/SystemVersion.plist"), "x");
        QCOMPARE(AppScanner::isEligibleLocation(at(path)), eligible);
    }

    void leftoverRule_data()
    {
        QTest::addColumn<QString>("appPath");
        QTest::addColumn<QString>("bundleID");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("confidence");
        QTest::addColumn<QString>("packageID"); // empty: none
        QTest::addColumn<bool>("packageFolder");
        QTest::addColumn<QString>("reason");

        // The enums travel through the table as int, a type QtTest can store and print without
        // further declarations, and leftoverRule casts them back.
        const int bundle = int(Leftover::Kind::appBundle);
        const int receipts = int(Leftover::Kind::receipts);
        const int prefs = int(Leftover::Kind::preferences);
        const int files = int(Leftover::Kind::receiptFiles);
        const int certain = int(Leftover::Confidence::certain);
        const int likely = int(Leftover::Confidence::likely);
        const QString notUsers = QStringLiteral("Kein vom Nutzer installiertes Programm");
        const QString appleReceipt = QStringLiteral("Beleg von Apple");

        QTest::newRow("own bundle") << "/Applications/Example.app" << "com.example.app" << "/Applications/Example.app"
                                    << bundle << certain << "" << false << "";
        // The bundle has to be the app's own, but is compared after the path is tidied:
        // "/Applications/./Example.app" equals "/Applications/Example.app", while Other.app in the
        // next row is refused.
        QTest::newRow("own bundle, other spelling") << "/Applications/Example.app" << "com.example.app"
                                                    << "/Applications/./Example.app" << bundle << certain << "" << false << "";
        QTest::newRow("not the app's bundle") << "/Applications/Example.app" << "com.example.app" << "/Applications/Other.app"
                                              << bundle << certain << "" << false << notUsers;
        QTest::newRow("system app") << "/System/Applications/Safari.app" << "com.apple.Safari"
                                    << "/System/Applications/Safari.app" << bundle << certain << "" << false << notUsers;
        // App and item name the same path here and in the next row, yet both are refused: a match
        // is not enough when the app is reached through a link.
        QTest::newRow("app through a link") << "/Applications/Alias.app" << "com.example.app" << "/Applications/Alias.app"
                                            << bundle << certain << "" << false << notUsers;
        QTest::newRow("another user's app through a link")
            << "/Applications/Others/Theirs.app" << "com.example.theirs" << "/Applications/Others/Theirs.app" << bundle
            << certain << "" << false << notUsers;
        // pathRule refuses a file in the receipts folder as part of the system. As a leftover of
        // kind receipts with a package id that is not Apple's, such a file may go.
        QTest::newRow("receipt") << "/Applications/Example.app" << "com.example.app"
                                 << "/private/var/db/receipts/com.example.pkg.plist" << receipts << certain
                                 << "com.example.pkg" << false << "";
        QTest::newRow("apple receipt") << "/Applications/Example.app" << "com.example.app"
                                       << "/private/var/db/receipts/com.apple.pkg.example.plist" << receipts << certain
                                       << "com.apple.pkg.example" << false << appleReceipt;
        // A missing package id is treated like one of Apple's, so a receipt of unknown origin
        // stays.
        QTest::newRow("receipt without id") << "/Applications/Example.app" << "com.example.app"
                                            << "/private/var/db/receipts/x.plist" << receipts << certain << "" << false
                                            << appleReceipt;
        QTest::newRow("apple app's own prefs, certain")
            << "/Applications/Xcode.app" << "com.apple.dt.Xcode" << "~/Library/Preferences/com.apple.dt.Xcode.plist"
            << prefs << certain << "" << false << "";
        // The row above differs only in confidence. Certain lets an Apple app's own preferences
        // go, while likely keeps the macOS refusal for the very same file.
        QTest::newRow("apple app's prefs, likely")
            << "/Applications/Xcode.app" << "com.apple.dt.Xcode" << "~/Library/Preferences/com.apple.dt.Xcode.plist"
            << prefs << likely << "" << false << QStringLiteral("Gehört zu macOS");
        // isPackageFolder has the effect that packageTop has in pathRule, where this folder is
        // refused without the flag.
        QTest::newRow("package folder") << "/Applications/Example.app" << "com.example.app" << "/Library/ExampleVendor"
                                        << files << int(Leftover::Confidence::receipt) << "" << true << "";
        QTest::newRow("prefs through a link into the system")
            << "/Applications/Example.app" << "com.example.app" << "~/Library/Caches/syslink/x" << prefs << certain << ""
            << false << kLedTo.arg(QStringLiteral("Systembereich"));
    }

    void leftoverRule()
    {
        QFETCH(QString, appPath);
        QFETCH(QString, bundleID);
        QFETCH(QString, path);
        QFETCH(int, kind);
        QFETCH(int, confidence);
        QFETCH(QString, packageID);
        QFETCH(bool, packageFolder);
        QFETCH(QString, reason);

        InstalledApp app;
        app.url = at(appPath);
        app.bundleID = bundleID;
        Leftover item;
        item.url = at(path);
        item.kind = Leftover::Kind(kind);
        item.confidence = Leftover::Confidence(confidence);
        // An empty column leaves packageID unset instead of storing an empty id, so the row
        // without an id tests the missing value.
        if (!packageID.isEmpty())
            item.packageID = packageID;
        item.isPackageFolder = packageFolder;
        QCOMPARE(SafetyPolicy::violation(item, app).value_or(QString()), reason);
    }

    void realMountTable()
    {
        // This system's own table: the tree's places pass as they are.
        MountTable::setOverride(std::nullopt);
        // With an empty table the checks below would say nothing about how real mount lines are
        // handled.
        QVERIFY(!MountTable::current().isEmpty());
        QVERIFY(!SafetyPolicy::violation(at(QStringLiteral("/Applications/Example.app")), false, false));
        QVERIFY(AppScanner::isEligibleLocation(at(QStringLiteral("/Applications/Example.app"))));
        QCOMPARE(SafetyPolicy::violation(at(QStringLiteral("~/Library/Caches/syslink/x")), false, false).value_or(QString()),
                 kLedTo.arg(QStringLiteral("Systembereich")));
    }

    void mountTable()
    {
        // Escaped blanks in mount points, and the longest mount wins.
        const QList<MountTable::Mount> mounts = MountTable::parse(QStringLiteral(
            "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
            "2 1 8:2 / /Volumes/My\\040Disk rw,nosuid - exfat /dev/sdb1 ro\n"
            "3 1 0:9 / /Volumes/Share rw - fuse.sshfs me@host: rw\n"
            "garbage line\n"));
        QCOMPARE(mounts.size(), 3);
        QCOMPARE(mounts.at(1).mountPoint, QStringLiteral("/Volumes/My Disk"));
        QCOMPARE(MountTable::containing(QStringLiteral("/Volumes/My Disk/x"), mounts)->device, QStringLiteral("8:2"));
        // Mount points match by whole components: "My Diskette" begins with "My Disk" but lies
        // outside it, so the root mount with device 8:1 answers.
        QCOMPARE(MountTable::containing(QStringLiteral("/Volumes/My Diskette"), mounts)->device, QStringLiteral("8:1"));
        // The mount options say rw but the file system options after the dash say ro. Either one
        // is enough to make the volume read-only.
        QCOMPARE(MountTable::isReadOnly(QStringLiteral("/Volumes/My Disk/x"), mounts), std::optional<bool>(true));
        QCOMPARE(MountTable::isLocal(QStringLiteral("/Volumes/Share/x"), mounts), std::optional<bool>(false));
        QCOMPARE(MountTable::isLocal(QStringLiteral("/usr"), mounts), std::optional<bool>(true));
        // With no mount to ask, the answer is empty rather than false, so callers can tell
        // "unknown" from "writable".
        QVERIFY(!MountTable::isReadOnly(QStringLiteral("relative"), {}).has_value());
    }
};

} // namespace

// Runs the tests without a GUI application, so no display is needed. The moc include below it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestSafetyPolicy)
#include "tst_safetypolicy.moc"
