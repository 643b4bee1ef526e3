/*
 * Runs the app scan against a made-up macOS tree and checks which bundles it returns and in what
 * order. initTestCase() first installs the mount table, the app's own identifier, the bundles and
 * a fake mdfind, then scans twice, without and with Apple's apps, and keeps both results. places()
 * and the sorting test just read these stored lists. The Spotlight failure test replaces the tool
 * and scans afresh, so it changes the shared tree but not the stored lists.
 */
#include "AppInfo.h"
#include "AppScanner.h"
#include "MacTree.h"
#include "MountTable.h"
#include "Paths.h"

#include <QtTest>

namespace {

// Which bundles the scan lists, built once in a Mac-like tree: the walk of
// both applications folders, what the (fake) Spotlight adds, the place test
// and the Apple switch.
class TestAppScanner : public QObject
{
    Q_OBJECT

    std::unique_ptr<MacTree> m_tree;
    QStringList m_withoutApple; // macOS paths, in list order
    QStringList m_withApple;

    // Signs the bundle only when a team is given. This lets two bundles with Apple identifiers
    // differ in nothing but the signature, which the Apple rows below rely on.
    QString app(const QString &macPath, const QString &id, const QString &team = {})
    {
        const QString a = m_tree->makeApp(macPath, id, QStringLiteral("1"));
        if (!team.isEmpty())
            m_tree->signApp(a, team);
        return a;
    }

    // Turns the real locations in the temporary tree back into macOS paths, so the expectations do
    // not depend on the temp folder. Order and duplicates are kept, because the tests check both.
    static QStringList macPaths(const QList<InstalledApp> &apps)
    {
        QStringList out;
        for (const InstalledApp &a : apps)
            out << Paths::macPath(a.url);
        return out;
    }

private slots:
    void initTestCase()
    {
        m_tree = std::make_unique<MacTree>();
        m_tree->activate();
        const QString r = m_tree->root();
        // The lines follow the layout of Linux's mountinfo, with %1 replaced by the tree's real
        // root. Image is a read-only mount, Net is a network file system, and Data is local and
        // writable, so it is the one volume whose app may be listed.
        MountTable::setOverride(QStringLiteral(
            "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
            "40 21 7:4 / %1/Volumes/Image ro,nosuid shared:40 - hfsplus /dev/loop4 ro\n"
            "41 21 0:52 / %1/Volumes/Net rw,relatime shared:41 - nfs4 fileserver:/export rw,vers=4.2\n"
            "44 21 8:3 / %1/Volumes/Data rw,relatime shared:44 - ext4 /dev/sdb1 rw\n").arg(r));
        // Gives the scan an identity to compare with, so that the bundle with the same identifier
        // below is recognised as the app itself and left out.
        AppInfo::setInfoDictionaryForTesting(QVariantMap{{"CFBundleIdentifier", "com.pelkam.Quorvel"}});

        app("/Applications/Alpha 10.app", "com.example.alpha10");
        app("/Applications/alpha 9.app", "com.example.alpha9");
        app("/Applications/Utilities/Util.app", "com.example.util");
        app("/Applications/a/b/Three.app", "com.example.three");
        // Four and Deep lie in the same folder, and the fake Spotlight reports Deep alone. The
        // difference between them shows where the walk ends and what Spotlight adds.
        app("/Applications/a/b/c/Four.app", "com.example.four");
        app("/Applications/a/b/c/Deep.app", "com.example.deep");
        app("/Applications/.hidden/Hidden.app", "com.example.hidden");
        app("/Applications/Outer.app", "com.example.outer");
        app("/Applications/Outer.app/Contents/Library/LoginItems/Inner.app", "com.example.inner");
        app("/Applications/Upper.APP", "com.example.upper");
        app("/Users/tester/Applications/Mine.app", "com.example.mine");
        app("/Users/tester/.Trash/Old.app", "com.example.old");
        app("/Users/tester/Library/Hidden/Lib.app", "com.example.lib");
        app("/Users/other/Applications/Theirs.app", "com.example.theirs");
        app("/Users/Shared/Shared.app", "com.example.shared");
        app("/Volumes/Data/Ext.app", "com.example.ext");
        app("/Volumes/Net/Net.app", "com.example.net");
        app("/Volumes/Image/Image.app", "com.example.image");
        // The link points to a bundle that is listed anyway and Spotlight reports it too, yet it
        // must not show up as a second app.
        m_tree->symlink(m_tree->path("/Applications/Alpha 10.app"), "/Applications/Link.app");
        // The Apple cases: a signed app, an unsigned one, a Safari web app without a team, and an
        // identifier whose prefix is written in capitals.
        app("/Applications/Notes.app", "com.apple.Notes", "APPLETEAM");
        app("/Applications/Mail.app", "com.apple.mail");
        app("/Applications/Web.app", "com.apple.Safari.WebApp.1234");
        app("/Applications/Mixed.app", "COM.apple.mixed");
        app("/Applications/Quorvel.app", "com.pelkam.Quorvel");

        // Spotlight knows some of them again, some only it knows, and odd lines.
        m_tree->fakeTool("/usr/bin/mdfind",
                         "/Applications/a/b/c/Deep.app\n/Applications/alpha 9.app\n"
                         "/Applications/Outer.app/Contents/Library/LoginItems/Inner.app\n"
                         "/Users/tester/.Trash/Old.app\n/Users/tester/Library/Hidden/Lib.app\n"
                         "/Users/other/Applications/Theirs.app\n/Users/Shared/Shared.app\n"
                         "/Volumes/Data/Ext.app\n/Volumes/Net/Net.app\n/Volumes/Image/Image.app\n"
                         "\nrelative/Thing.app\n/Applications/Link.app\n/Applications/Upper.APP\n");

        // Scans only now, since the result depends on the mounts, the identity, the bundles and
        // the fake tool all being in place.
        m_withoutApple = macPaths(AppScanner::scan(false));
        m_withApple = macPaths(AppScanner::scan(true));
    }

    void cleanupTestCase()
    {
        // The mount table and the dictionary are process-wide overrides, so they are taken back
        // before the tree they describe is deleted.
        MountTable::setOverride(std::nullopt);
        AppInfo::setInfoDictionaryForTesting(std::nullopt);
        m_tree.reset();
    }

    // The two flags tell whether the path is expected in the list without and in the list with
    // Apple's apps.
    void places_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("withoutApple");
        QTest::addColumn<bool>("withApple");
        QTest::newRow("top level") << "/Applications/Alpha 10.app" << true << true;
        QTest::newRow("utilities") << "/Applications/Utilities/Util.app" << true << true;
        QTest::newRow("depth 3") << "/Applications/a/b/Three.app" << true << true;
        // Depth counts the levels below the applications folder: a/b/Three.app is 3 and still
        // found, a/b/c/Four.app is 4 and out of the walk's reach.
        QTest::newRow("depth 4 by walk") << "/Applications/a/b/c/Four.app" << false << false;
        QTest::newRow("depth 4 from Spotlight") << "/Applications/a/b/c/Deep.app" << true << true;
        QTest::newRow("hidden folder") << "/Applications/.hidden/Hidden.app" << false << false;
        QTest::newRow("nested in a bundle") << "/Applications/Outer.app/Contents/Library/LoginItems/Inner.app" << false << false;
        QTest::newRow("capital extension") << "/Applications/Upper.APP" << false << false;
        QTest::newRow("home applications") << "/Users/tester/Applications/Mine.app" << true << true;
        QTest::newRow("trash") << "/Users/tester/.Trash/Old.app" << false << false;
        QTest::newRow("user library") << "/Users/tester/Library/Hidden/Lib.app" << false << false;
        // Spotlight does report this bundle, so its absence shows that the place test also applies
        // to Spotlight's results.
        QTest::newRow("other home") << "/Users/other/Applications/Theirs.app" << false << false;
        QTest::newRow("shared") << "/Users/Shared/Shared.app" << true << true;
        QTest::newRow("local volume") << "/Volumes/Data/Ext.app" << true << true;
        QTest::newRow("network volume") << "/Volumes/Net/Net.app" << false << false;
        QTest::newRow("read-only volume") << "/Volumes/Image/Image.app" << false << false;
        QTest::newRow("link") << "/Applications/Link.app" << false << false;
        QTest::newRow("apple with team") << "/Applications/Notes.app" << false << true;
        // The Apple identifier keeps it out of the first list, and the missing team keeps it out
        // of the second as well.
        QTest::newRow("apple without team") << "/Applications/Mail.app" << false << false;
        QTest::newRow("safari web app") << "/Applications/Web.app" << false << true;
        // The prefix is compared with regard to case, so "COM.apple.mixed" counts as an ordinary
        // app and appears in both lists.
        QTest::newRow("apple prefix in other case") << "/Applications/Mixed.app" << true << true;
        QTest::newRow("itself") << "/Applications/Quorvel.app" << false << false;
    }

    void places()
    {
        QFETCH(QString, path);
        QFETCH(bool, withoutApple);
        QFETCH(bool, withApple);
        // Counts instead of asking whether the path is contained: alpha 9 is found by the walk and
        // by Spotlight, and a duplicate would give 2 instead of 1.
        QCOMPARE(m_withoutApple.count(path), withoutApple ? 1 : 0);
        QCOMPARE(m_withApple.count(path), withApple ? 1 : 0);
    }

    // A plain character comparison would put "Alpha 10" first, both for its capital A and because
    // 1 sorts before 9. Ignoring case and comparing the digits as numbers puts 9 before 10.
    void sortedByNameNumericallyIgnoringCase()
    {
        const qsizetype nine = m_withoutApple.indexOf("/Applications/alpha 9.app");
        const qsizetype ten = m_withoutApple.indexOf("/Applications/Alpha 10.app");
        // indexOf() gives -1 for a missing entry, and -1 < 0 would pass the order check, so both
        // have to be present first.
        QVERIFY(nine >= 0 && ten >= 0);
        QVERIFY(nine < ten);
    }

    void spotlightFailureAddsNothing_data()
    {
        QTest::addColumn<int>("status"); // -1: the tool is missing
        QTest::newRow("missing") << -1;
        QTest::newRow("failed") << 1;
    }

    // Deep.app can be found through Spotlight alone, so its absence shows that the tool's answer
    // was not used, while Three.app shows that the walk still works.
    void spotlightFailureAddsNothing()
    {
        const QString tool = m_tree->path("/usr/bin/mdfind");
        const QByteArray out = "/Applications/a/b/c/Deep.app\n";
        QFETCH(int, status);
        // In the "failed" row the tool still prints a valid path but exits with status 1, so the
        // output has to be dropped because of the status. fakeTool() also puts back the file that
        // the "missing" row removed.
        if (status < 0)
            QFile::remove(tool);
        else
            m_tree->fakeTool("/usr/bin/mdfind", out, status);
        QVERIFY(!macPaths(AppScanner::scan(false)).contains("/Applications/a/b/c/Deep.app"));
        QVERIFY(macPaths(AppScanner::scan(false)).contains("/Applications/a/b/Three.app"));
    }
};

} // namespace

QTEST_GUILESS_MAIN(TestAppScanner)
#include "tst_appscanner.moc"
