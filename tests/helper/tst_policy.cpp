/*
 * Checks the rules that decide which paths, owners, property lists and package ids the privileged
 * helper may touch. Most tests build a throwaway macOS-like tree, join its root with a path in
 * macOS form, and compare the returned Reason with the expected text; an unset Reason means the
 * request is allowed. Table tests come in pairs: the slot ending in _data fills rows, and the slot
 * of the same name runs once per row with a tree of its own, so rows share no state. The German
 * texts are compared literally, so rewording a refusal in the policy must be matched here.
 */
#include "HelperPolicy.h"
#include "HelperResult.h"
#include "MacTree.h"
#include "PrivilegedWire.h"
#include "StandardFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

namespace {

// Refusal for a path that belongs to none of the permitted areas. It is a QString and not a char
// literal because it serves both alone and as the inner text of wrapped().
const QString kOutside = QStringLiteral("Außerhalb der erlaubten Bereiche");

// Refusal for a path that looks permitted as written but leads elsewhere through a link among its
// parent folders. The reason for the real place goes in parentheses: "Systembereich" becomes
// "Führt an einen geschützten Ort (Systembereich)".
QString wrapped(const QString &inner) { return QStringLiteral("Führt an einen geschützten Ort (") + inner + QLatin1Char(')'); }

// A tree for the user anna (uid 501, primary group 20) with a few links.
struct FixturePolicy
{
    // Must stay declared before policy: members are initialised in declaration order, and the
    // policy's initialiser reads home() and root() from this tree.
    MacTree tree{QStringLiteral("anna")};
    QTemporaryDir elsewhere; // outside the tree
    // Built before the constructor body makes the links. The link rows can therefore pass only if
    // the policy looks links up at each check and not once at construction.
    HelperPolicy policy{501, 20, tree.home(), tree.root()};

    // Lays out the links that the last rows of writeViolation_data depend on: two out of the
    // user's Caches into other parts of the tree, one out of the tree altogether, and one from
    // /Applications into the user's Mail.
    FixturePolicy()
    {
        tree.mkdir("/System/Library");
        tree.mkdir("/Library/Caches");
        tree.symlink(tree.path("/System/Library"), "/Users/anna/Library/Caches/link");
        tree.symlink(tree.path("/Applications"), "/Users/anna/Library/Caches/apps");
        tree.symlink(elsewhere.path(), "/Users/anna/Library/Caches/away");
        tree.symlink(tree.path("/Users/anna/Library/Mail"), "/Applications/mail");
        tree.symlink(tree.path("/nothing/here"), "/Applications/dangling");
        tree.mkdir("/Users/anna/Library/Mail");
    }
};

} // namespace

// Qt Test runs the private slots as tests in the order they are declared. A _data slot is not a
// test itself but the table for the slot whose name it extends.
class TestPolicy : public QObject
{
    Q_OBJECT

private slots:
    void standardFolders()
    {
        // Pins the length of the list, so adding or removing a standard folder has to be a
        // deliberate change here too.
        QCOMPARE(StandardFolders::names().size(), 82);
        // A set drops duplicates, so the same 82 shows that no name is listed twice.
        QCOMPARE(QSet<QString>(StandardFolders::names().cbegin(), StandardFolders::names().cend()).size(), 82);
        QVERIFY(StandardFolders::contains("Application Support"));
        QVERIFY(StandardFolders::contains("Caskroom"));
        // The lookup is case-sensitive: a lower-case spelling is not a standard folder.
        QVERIFY(!StandardFolders::contains("caches"));
        QVERIFY(!StandardFolders::contains("ExampleVendor"));
    }

    // Paths are written in their macOS form and judged at their place in the tree.
    void writeViolation_data()
    {
        QTest::addColumn<QString>("mac");
        QTest::addColumn<Reason>("expected");
        // A default-constructed Reason carries no text and stands for "no violation".
        const Reason ok;
        // Goes through fromUtf8 because several of the reasons contain umlauts.
        auto r = [](const char *s) { return Reason(QString::fromUtf8(s)); };

        // forbidden prefixes
        QTest::newRow("tmp") << "/tmp/x" << r("Systembereich");
        QTest::newRow("private var") << "/private/var/x" << r("Systembereich");
        // A forbidden prefix covers the folder itself as well as what lies below it.
        QTest::newRow("System itself") << "/System" << r("Systembereich");
        // Prefixes are matched by whole path components. /Systemx merely begins with the same
        // letters as /System, so it is not a system area, just a place outside the permitted ones.
        QTest::newRow("Systemx") << "/Systemx" << Reason(kOutside);
        QTest::newRow("Library Apple") << "/Library/Apple/x" << r("Systembereich");
        QTest::newRow("CommandLineTools") << "/Library/Developer/CommandLineTools/usr" << r("Systembereich");
        // The system prefixes win over the general permission for /usr/local, under which an
        // unlisted name such as /usr/local/example passes.
        QTest::newRow("Cellar item") << "/usr/local/Cellar/x" << r("Systembereich");
        QTest::newRow("homebrew var") << "/usr/local/var/homebrew/x" << r("Systembereich");
        // /Library
        QTest::newRow("Library Caches") << "/Library/Caches" << r("Sammelordner");
        // The pair with the row before shows the main rule: a collection folder must not be
        // written as a whole, while a single item inside it may be.
        QTest::newRow("Library Caches item") << "/Library/Caches/com.example.app" << ok;
        // A folder directly below /Library is permitted when it is not a collection folder, so a
        // vendor's own folder can be handled as one item.
        QTest::newRow("vendor folder") << "/Library/ExampleVendor" << ok;
        // This row and the next two are other spellings of /Library/Caches. They must get the same
        // refusal; a plain string comparison would miss the collection folder and let it through
        // as an ordinary item.
        QTest::newRow("doubled slash") << "/Library//Caches" << r("Sammelordner");
        QTest::newRow("trailing slash") << "/Library/Caches/" << r("Sammelordner");
        QTest::newRow("dot component") << "/Library/./Caches" << r("Sammelordner");
        // An area permits what lies below it, not the folder itself, so /Library falls back to the
        // general refusal. The rows for home, .Trash, Applications, Shared and a volume's root
        // follow the same rule.
        QTest::newRow("Library itself") << "/Library" << Reason(kOutside);
        // /usr/local
        QTest::newRow("usr local bin") << "/usr/local/bin" << r("Sammelordner");
        QTest::newRow("usr local tool") << "/usr/local/bin/tool" << ok;
        QTest::newRow("usr local other") << "/usr/local/example" << ok;
        // the user's Library
        QTest::newRow("user Preferences") << "/Users/anna/Library/Preferences" << r("Sammelordner");
        QTest::newRow("user pref file") << "/Users/anna/Library/Preferences/com.example.plist" << ok;
        // Personal folders are refused for everything below them, even though the user's Library
        // is otherwise a permitted area.
        QTest::newRow("user Mail") << "/Users/anna/Library/Mail/V10" << r("Persönliche Daten");
        QTest::newRow("user Cookies") << "/Users/anna/Library/Cookies/x" << r("Persönliche Daten");
        QTest::newRow("user group containers") << "/Users/anna/Library/Group Containers/x" << ok;
        // Personal names are compared as whole components: Mail is protected, MailData is an
        // ordinary item.
        QTest::newRow("personal is exact") << "/Users/anna/Library/MailData/x" << ok;
        // home
        QTest::newRow("documents") << "/Users/anna/Documents/a" << Reason(kOutside);
        QTest::newRow("home itself") << "/Users/anna" << Reason(kOutside);
        QTest::newRow("trash item") << "/Users/anna/.Trash/a" << ok;
        QTest::newRow("trash itself") << "/Users/anna/.Trash" << Reason(kOutside);
        QTest::newRow("user app") << "/Users/anna/Applications/X.app" << ok;
        QTest::newRow("user utilities") << "/Users/anna/Applications/Utilities" << r("Sammelordner");
        // Only the home the policy was built with counts. The same kind of path under bob's home
        // is outside, although for anna it would be an item in Caches.
        QTest::newRow("other user") << "/Users/bob/Library/Caches/x" << Reason(kOutside);
        // applications
        QTest::newRow("Utilities") << "/Applications/Utilities" << r("Sammelordner");
        QTest::newRow("utility app") << "/Applications/Utilities/Example.app" << ok;
        QTest::newRow("app") << "/Applications/Example.app" << ok;
        QTest::newRow("Applications itself") << "/Applications" << Reason(kOutside);
        // shared
        QTest::newRow("shared item") << "/Users/Shared/x" << ok;
        QTest::newRow("shared itself") << "/Users/Shared" << Reason(kOutside);
        // volumes
        QTest::newRow("volume app inner") << "/Volumes/Ext/Tools/Example.app/Contents" << ok;
        QTest::newRow("volume trash") << "/Volumes/Ext/.Trashes" << ok;
        // The component after .Trashes is a user id. The fixture's policy is for uid 501, so 501
        // passes here and 502 is refused in the next row.
        QTest::newRow("own volume trash") << "/Volumes/Ext/.Trashes/501/x" << ok;
        QTest::newRow("other volume trash") << "/Volumes/Ext/.Trashes/502/x" << r("Papierkorb eines anderen Benutzers");
        // .Trashes5 must not be taken for .Trashes followed by an id. It is then an ordinary
        // folder on another volume, where only applications and the trash are permitted.
        QTest::newRow("trash prefix only") << "/Volumes/Ext/.Trashes5/x" << r("Auf anderen Laufwerken nur Programme");
        QTest::newRow("volume file") << "/Volumes/Ext/data.txt" << r("Auf anderen Laufwerken nur Programme");
        QTest::newRow("volume root") << "/Volumes/Ext" << Reason(kOutside);
        // malformed
        QTest::newRow("relative") << "Library/Caches/x" << r("Ungültiger Pfad");
        // A ".." component is refused outright and not resolved. Resolved, this path would be
        // /Library/Keychains/x, a different place from the one its beginning suggests.
        QTest::newRow("dotdot inside") << "/Library/Caches/../Keychains/x" << r("Ungültiger Pfad");
        QTest::newRow("dotdot end") << "/Library/Caches/x/.." << r("Ungültiger Pfad");
        // Joined from pieces because the NUL has to sit inside the QString. System calls take a
        // path only up to its first NUL, so the path checked and the path used would differ.
        QTest::newRow("nul") << QStringLiteral("/Library/Caches/x") + QChar(0) + QStringLiteral("y") << r("Ungültiger Pfad");
        QTest::newRow("tab") << QStringLiteral("/Library/Caches/x\ty") << r("Ungültiger Pfad");
        // U+0085 lies in the second range of control characters, above ASCII, so a check for codes
        // below 0x20 alone would not catch it.
        QTest::newRow("C1 control") << QStringLiteral("/Library/Caches/x") + QChar(0x85) << r("Ungültiger Pfad");
        // 0xD800 is the first half of a surrogate pair without its second half. It has no valid
        // UTF-8 form, so the string cannot be turned into a file name faithfully.
        QTest::newRow("lone surrogate") << QStringLiteral("/Library/Caches/x") + QChar(0xd800) << r("Ungültiger Pfad");
        // links among the parent folders are judged where they lead
        QTest::newRow("link into system") << "/Users/anna/Library/Caches/link/file" << Reason(wrapped("Systembereich"));
        // The link apps leads to /Applications, so this path is really /Applications/Utilities, a
        // collection folder. The next row goes through the same link to an application and is
        // permitted.
        QTest::newRow("link to collection") << "/Users/anna/Library/Caches/apps/Utilities" << Reason(wrapped("Sammelordner"));
        QTest::newRow("link to allowed") << "/Users/anna/Library/Caches/apps/X.app" << ok;
        // Once the link is followed the path lies in the other temporary folder, which has no
        // macOS form at all, hence the general refusal inside the wrapped text.
        QTest::newRow("link out of tree") << "/Users/anna/Library/Caches/away/file" << Reason(wrapped(kOutside));
        QTest::newRow("link to personal") << "/Applications/mail/V10" << Reason(wrapped("Persönliche Daten"));
        // The last component is not followed. Its target is /System/Library, but the item to be
        // written is the link itself, an ordinary entry in the user's Caches.
        QTest::newRow("last component link") << "/Users/anna/Library/Caches/link" << ok;
        // Parents that do not exist yet cannot be looked up on disk and must not cause a refusal,
        // since an operation may be about to create them.
        QTest::newRow("missing parents") << "/Library/Caches/new/deeper/x" << ok;
    }
    void writeViolation()
    {
        QFETCH(QString, mac);
        QFETCH(Reason, expected);
        FixturePolicy f;
        // Without a usable tree the joined paths would point at arbitrary places and every result
        // would be meaningless.
        QVERIFY(f.tree.isValid());
        // Absolute rows are moved below the tree's root. A relative row is passed on untouched,
        // because joining it to the root would make it absolute and hide the very defect it tests.
        const QString path = mac.startsWith(QLatin1Char('/')) ? f.tree.root() + mac : mac;
        QCOMPARE(f.policy.writeViolation(path), expected);
    }

    // Physical paths outside the tree never count as macOS locations.
    void outsideTheTree()
    {
        FixturePolicy f;
        // The same path passes in the table when it stands below the tree's root. Here it is a
        // physical path of the real system, and this policy knows only its tree.
        QCOMPARE(f.policy.writeViolation("/Applications/Example.app"), Reason(kOutside));
        QCOMPARE(f.policy.writeViolation("/etc/passwd"), Reason(kOutside));
        QCOMPARE(f.policy.writeViolation(f.elsewhere.path() + "/Library/Caches/x"), Reason(kOutside));
        // A root given through a link judges the same as its real folder.
        QTemporaryDir links;
        QVERIFY(QFile::link(f.tree.root(), links.path() + "/root"));
        // Home and root are both given through the link. The checks below then use the linked and
        // the real spelling in turn, and both must be recognised as the same tree.
        HelperPolicy viaLink(501, 20, links.path() + "/root/Users/anna", links.path() + "/root");
        QCOMPARE(viaLink.writeViolation(links.path() + "/root/Library/Caches/x"), Reason());
        QCOMPARE(viaLink.writeViolation(f.tree.root() + "/Library/Caches/x"), Reason());
        QCOMPARE(viaLink.writeViolation(links.path() + "/root/Library/Caches"), Reason("Sammelordner"));
    }

    // A home outside the tree stands at /Users/<name>; the folder at that place
    // in the tree is not the user's.
    void homeOutsideTheTree()
    {
        MacTree tree;
        QTemporaryDir base;
        const QString home = base.path() + "/anna";
        QVERIFY(QDir().mkpath(home + "/Library/Caches"));
        HelperPolicy policy(501, 20, home, tree.root());
        // The account's name comes from the last component of the physical home, here "anna",
        // whatever folder lies above it.
        QCOMPARE(policy.macHome(), QStringLiteral("/Users/anna"));
        QCOMPARE(policy.macForm(home + "/Library/Caches/x"), std::optional<QString>("/Users/anna/Library/Caches/x"));
        QCOMPARE(policy.writeViolation(home + "/Library/Caches/x"), Reason());
        // The tree has a place of the same macOS form, but it is not the physical home. Accepting
        // it would give two different folders the same rights.
        QCOMPARE(policy.writeViolation(tree.root() + "/Users/anna/Library/Caches/x"), Reason(kOutside));
        QCOMPARE(policy.writeViolation(tree.root() + "/Applications/X.app"), Reason());

        // With "/" as root, a home outside /Users works the same way.
        HelperPolicy atRoot(501, 20, home, "/");
        QCOMPARE(atRoot.macHome(), QStringLiteral("/Users/anna"));
        QCOMPARE(atRoot.writeViolation(home + "/.Trash/x"), Reason());
        QCOMPARE(atRoot.writeViolation("/Users/anna/.Trash/x"), Reason(kOutside));
        // A home that is the whole tree makes nothing the user's.
        HelperPolicy whole(501, 20, tree.root(), tree.root());
        QCOMPARE(whole.writeViolation(tree.root() + "/.Trash/x"), Reason(kOutside));
        // Judged as the system-wide /Library, where Mail is an ordinary item. Were the tree's root
        // taken for the home, this would be the user's Mail and refused as personal data.
        QCOMPARE(whole.writeViolation(tree.root() + "/Library/Mail/x"), Reason());
    }

    void forUser()
    {
        // forUser never yields a policy for root; only forStarter does, and only on a root other
        // than the real one.
        QVERIFY(!HelperPolicy::forUser(0));
        QVERIFY(!HelperPolicy::forUser(3999999)); // no such user
        // Relies on the machine's account database: uid 65534 must exist with group 65534 and the
        // home /nonexistent.
        const auto nobody = HelperPolicy::forUser(65534);
        QVERIFY(nobody);
        QCOMPARE(nobody->uid(), 65534u);
        QCOMPARE(nobody->gid(), 65534u);
        QCOMPARE(nobody->home(), QStringLiteral("/nonexistent"));
        MacTree tree;
        // With a root given, the home is put together from that root, /Users and the account name.
        // The home in the account database is not used.
        const auto inTree = HelperPolicy::forUser(65534, tree.root());
        QVERIFY(inTree);
        QCOMPARE(inTree->home(), tree.root() + "/Users/nobody");
        QCOMPARE(inTree->macHome(), QStringLiteral("/Users/nobody"));
        // The helper the app started as itself on a root of its own serves
        // root too, with the tree's home; never on the real root.
        QVERIFY(!HelperPolicy::forStarter(0, QStringLiteral("/")));
        QVERIFY(!HelperPolicy::forStarter(65534, QString()));
        const auto rootInTree = HelperPolicy::forStarter(0, tree.root());
        QVERIFY(rootInTree);
        QCOMPARE(rootInTree->uid(), 0u);
        QCOMPARE(rootInTree->home(), tree.root() + "/Users/root");
        QCOMPARE(HelperPolicy::forStarter(65534, tree.root())->home(), tree.root() + "/Users/nobody");
    }

    // A copy source must be an absolute path without "..", must exist, must not be a link and must
    // belong to the user.
    void copySourceViolation()
    {
        FixturePolicy f;
        const QString own = f.tree.writeFile("/Users/anna/Downloads/own.txt", "x");
        const QString ownDir = f.tree.mkdir("/Users/anna/Downloads/dir");
        // Left with the account that runs the test, so it stands for a file that is not the
        // user's.
        const QString foreign = f.tree.writeFile("/Users/anna/Downloads/root.txt", "x");
        const QString link = f.tree.symlink(ownDir, "/Users/anna/Downloads/link");
        // lchown changes the entry itself and does not follow links, which matters for the third
        // call. Handing a file to uid 501 needs root's rights, so this test expects to run with
        // them.
        QVERIFY(::lchown(QFile::encodeName(own).constData(), 501, 20) == 0);
        QVERIFY(::lchown(QFile::encodeName(ownDir).constData(), 501, 20) == 0);
        QVERIFY(::lchown(QFile::encodeName(link).constData(), 501, 20) == 0);

        QCOMPARE(f.policy.copySourceViolation(own), Reason());
        // A trailing slash is harmless on a real folder; only together with a link does it change
        // what the path names.
        QCOMPARE(f.policy.copySourceViolation(ownDir + "/"), Reason());
        QCOMPARE(f.policy.copySourceViolation(foreign), Reason("Quelle gehört nicht dem Benutzer"));
        QCOMPARE(f.policy.copySourceViolation(link), Reason("Quelle ist eine Verknüpfung"));
        // A trailing slash must not make the link count as its folder.
        QCOMPARE(f.policy.copySourceViolation(link + "/"), Reason("Quelle ist eine Verknüpfung"));
        QCOMPARE(f.policy.copySourceViolation(own + ".missing"), Reason("Quelle fehlt"));
        QCOMPARE(f.policy.copySourceViolation("Downloads/own.txt"), Reason("Ungültiger Pfad"));
        // Refused for its form alone: resolved, it would name the user's own file, which passes
        // above.
        QCOMPARE(f.policy.copySourceViolation(ownDir + "/../own.txt"), Reason("Ungültiger Pfad"));
    }

    void ownerViolation_data()
    {
        QTest::addColumn<uint>("uid");
        QTest::addColumn<uint>("gid");
        QTest::addColumn<quint32>("primaryGroup");
        QTest::addColumn<Reason>("expected");
        QTest::newRow("root admin") << 0u << 80u << quint32(20) << Reason();
        QTest::newRow("user staff") << 501u << 20u << quint32(20) << Reason();
        QTest::newRow("user wheel") << 501u << 0u << quint32(20) << Reason();
        // The owner may be the user or root. 502 is neither, although the group 20 would be
        // permitted.
        QTest::newRow("other user") << 502u << 20u << quint32(20) << Reason("Besitzer nur Benutzer oder System");
        // The owner passes, so the group decides. Group 12 is refused here and accepted in the
        // next row, where the only difference is that it is the user's primary group.
        QTest::newRow("group 12") << 501u << 12u << quint32(20) << Reason("Gruppe nicht erlaubt");
        QTest::newRow("own group 12") << 501u << 12u << quint32(12) << Reason();
    }
    void ownerViolation()
    {
        QFETCH(uint, uid);
        QFETCH(uint, gid);
        QFETCH(quint32, primaryGroup);
        QFETCH(Reason, expected);
        MacTree tree;
        // The uid stays 501 in every row; only the primary group varies, since it widens the
        // permitted groups.
        HelperPolicy policy(501, primaryGroup, tree.home(), tree.root());
        QCOMPARE(policy.ownerViolation(uid, gid), expected);
    }

    void launchPlistViolation_data()
    {
        QTest::addColumn<QString>("mac");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<Reason>("expected");
        const Reason notApp("Kein Hintergrunddienst einer App");
        QTest::newRow("apple agent") << "/Library/LaunchAgents/com.apple.foo.plist" << "system" << notApp;
        // Apple's prefix is compared without regard to case, so a different spelling does not get
        // round the refusal.
        QTest::newRow("apple upper") << "/Library/LaunchAgents/COM.Apple.foo.plist" << "system" << notApp;
        QTest::newRow("no plist") << "/Library/LaunchDaemons/com.example.helper.txt" << "system" << notApp;
        QTest::newRow("daemon system") << "/Library/LaunchDaemons/com.example.helper.plist" << "system" << Reason();
        QTest::newRow("agent system") << "/Library/LaunchAgents/com.example.agent.plist" << "system" << Reason();
        // Domain and folder must fit together: a daemon from /Library belongs to "system", an
        // agent in the user's own Library to "user". Either one crossed over is the wrong folder.
        QTest::newRow("daemon as user") << "/Library/LaunchDaemons/com.example.helper.plist" << "user"
                                        << Reason("Falscher Ordner");
        QTest::newRow("user agent") << "/Users/anna/Library/LaunchAgents/com.example.agent.plist" << "user" << Reason();
        QTest::newRow("user agent as system") << "/Users/anna/Library/LaunchAgents/com.example.agent.plist"
                                              << "system" << Reason("Falscher Ordner");
        // The list must lie directly in the launch folder, not in a subfolder of it.
        QTest::newRow("nested") << "/Library/LaunchDaemons/x/com.example.plist" << "system" << Reason("Falscher Ordner");
        QTest::newRow("gui domain") << "/Library/LaunchDaemons/com.example.helper.plist" << "gui"
                                    << Reason("Unbekannter Bereich");
        QTest::newRow("not there") << "/Library/LaunchDaemons/com.example.missing.plist" << "system" << notApp;
    }
    void launchPlistViolation()
    {
        QFETCH(QString, mac);
        QFETCH(QString, domain);
        QFETCH(Reason, expected);
        // The files written below belong to whoever runs the test, and the rule demands root as
        // their owner. Without root, the permitted rows would fail for a reason unrelated to the
        // policy.
        if (::geteuid() != 0)
            QSKIP("the property lists must be root's");
        FixturePolicy f;
        // The word "missing" in a row's name is the signal to leave the file out, so that row
        // tests an absent list.
        if (!mac.contains(QLatin1String("missing")))
            f.tree.writeFile(mac, "<plist/>");
        QString resolved;
        QCOMPARE(f.policy.launchPlistViolation(f.tree.root() + mac, domain, &resolved), expected);
        // The resolved path is handed out only on success. After a refusal it stays empty, so a
        // caller cannot go on with a path that was turned down.
        QCOMPARE(resolved, expected ? QString() : f.tree.root() + mac);
    }

    void packageViolation_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<Reason>("expected");
        const Reason invalid("Ungültige Paketkennung");
        QTest::newRow("plain") << "com.example.pkg" << Reason();
        QTest::newRow("underscore dash") << "org_example-1.2" << Reason();
        // The last character is an "e" followed by a separate combining accent, so marks must be
        // accepted as well as letters.
        QTest::newRow("letters with marks") << QStringLiteral("de.müller.e\u0301") << Reason();
        QTest::newRow("empty") << "" << invalid;
        QTest::newRow("space") << "com.example pkg" << invalid;
        QTest::newRow("slash") << "com.example/../x" << invalid;
        // A well-formed id that is refused for its prefix, again regardless of case, with a reason
        // different from that for a malformed one.
        QTest::newRow("apple") << "Com.Apple.pkg.X" << Reason("Paket von Apple");
    }
    void packageViolation()
    {
        QFETCH(QString, id);
        QFETCH(Reason, expected);
        QCOMPARE(HelperPolicy::packageViolation(id), expected);
    }

    void folderAttributes_data()
    {
        QTest::addColumn<QString>("mac");
        QTest::addColumn<std::optional<quint32>>("owner");
        QTest::addColumn<std::optional<qint64>>("permissions");
        QTest::addColumn<Reason>("expected");
        using O = std::optional<quint32>;
        using P = std::optional<qint64>;
        const Reason onlyTrash("Besitzer/Rechte nur für Papierkorb-Ordner");
        QTest::newRow("plain") << "/Library/Caches/x" << O() << P() << Reason();
        // 448 is octal 0700, access for the owner alone, as suits a single user's trash folder.
        QTest::newRow("own trash") << "/Volumes/Ext/.Trashes/501" << O(501) << P(448) << Reason();
        // 731 is octal 1333: the sticky bit plus write and search for everyone. Users can create
        // their folders in it but cannot list it.
        QTest::newRow("shared trash") << "/Volumes/Ext/.Trashes" << O() << P(731) << Reason();
        QTest::newRow("not a trash") << "/Library/Caches/x" << O() << P(448) << onlyTrash;
        // Only a whole component named .Trashes makes a trash folder. The place itself is
        // permitted because of A.app, so the refusal comes from the permissions alone.
        QTest::newRow("trash as part of a name") << "/Volumes/Ext/.Trashes-old/A.app" << O() << P(448) << onlyTrash;
        QTest::newRow("other owner") << "/Volumes/Ext/.Trashes/501" << O(502) << P() << Reason("Besitzer nur der Benutzer selbst");
        // Stricter than ownerViolation, which accepts root: a trash folder may be given to the
        // user only.
        QTest::newRow("root owner") << "/Volumes/Ext/.Trashes/501" << O(0) << P() << Reason("Besitzer nur der Benutzer selbst");
        QTest::newRow("mode 755") << "/Volumes/Ext/.Trashes/501" << O(501) << P(0755) << Reason("Rechte nicht erlaubt");
    }
    void folderAttributes()
    {
        QFETCH(QString, mac);
        QFETCH(std::optional<quint32>, owner);
        QFETCH(std::optional<qint64>, permissions);
        QFETCH(Reason, expected);
        FixturePolicy f;
        QCOMPARE(f.policy.folderAttributesViolation(f.tree.root() + mac, owner, permissions), expected);
        // The same through the operation, after the place rule.
        QCOMPARE(f.policy.violation(PrivilegedOp::makeDirectory(f.tree.root() + mac, owner, permissions)), expected);
    }

    // Checks of one operation run in the documented order.
    void operationOrder()
    {
        // Most operations here break more than one rule at once, so the Reason returned shows
        // which check comes first.
        FixturePolicy f;
        const QString bad = f.tree.root() + "/System/x";
        const QString good = f.tree.root() + "/Library/Caches/x";
        // The missing source is reported before the forbidden target.
        QCOMPARE(f.policy.violation(PrivilegedOp::copy(good + ".missing", bad)), Reason("Quelle fehlt"));
        // For a move the source is judged as a place to be written, since it disappears from
        // there, and it comes before the target. The next line has a permitted source and so
        // reaches the target's refusal.
        QCOMPARE(f.policy.violation(PrivilegedOp::move(bad, f.tree.root() + "/Library/Caches")), Reason("Systembereich"));
        QCOMPARE(f.policy.violation(PrivilegedOp::move(good, f.tree.root() + "/Library/Caches")), Reason("Sammelordner"));
        QCOMPARE(f.policy.violation(PrivilegedOp::setOwner(bad, 502, 12)), Reason("Systembereich"));
        // With the place in order, the owner 502 is reported before the group 12, which would be
        // refused as well.
        QCOMPARE(f.policy.violation(PrivilegedOp::setOwner(good, 502, 12)), Reason("Besitzer nur Benutzer oder System"));
        QCOMPARE(f.policy.violation(PrivilegedOp::forgetPackage("com.apple.x")), Reason("Paket von Apple"));
        QCOMPARE(f.policy.violation(PrivilegedOp::purgeMemory()), Reason());
    }
};

} // namespace

// Runs the class with a QCoreApplication, so no display is needed. The .moc file must be included
// after it because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestPolicy)
#include "tst_policy.moc"
