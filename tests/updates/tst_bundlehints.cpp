/*
 * Checks what can be learned about an application's updates from its bundle and its caches: links
 * in the executable, the Electron feed file, the release listing behind that feed, and updates
 * already downloaded but not installed. The pure functions get bytes or URLs straight from data
 * rows. The functions that read the disk get a bundle tree built by MacTree and a record made by
 * appAt, which carries the path of that tree. Hints are cached between calls, so init empties the
 * cache before a slot or row runs. Within stagedUpdates the steps build on one another and must
 * keep their order.
 */
#include "BundleInspector.h"
#include "fixtures/MacTree.h"

#include <QtTest>

#include <sys/stat.h>

namespace {

namespace {

// Fills the record by hand instead of reading the bundle, so a test can claim a version that the
// bundle on disk does not have. hintsFromBundle and stagedUpdates depend on that.
InstalledApp appAt(const QString &url, const QString &id, const QString &name, const QString &version = "1.0")
{
    InstalledApp app;
    app.url = url;
    app.bundleID = id;
    app.name = name;
    app.version = version;
    return app;
}

// The two Macs differ in the processor flag alone, so a different choice of download can come from
// nothing else. At 14.5, a release that asks for macOS 15.0 is too new for both.
const MacFacts apple{true, *VersionNumber::parse(QStringLiteral("14.5")), QStringLiteral("sonoma")};
const MacFacts intel{false, *VersionNumber::parse(QStringLiteral("14.5")), QStringLiteral("sonoma")};

} // namespace

class BundleHintsTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row. Without it,
    // hints kept from an earlier slot could answer for a bundle that has since been rebuilt.
    void init() { BundleInspector::clearCacheForTesting(); }

    void linkScanner_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("expected");
        // The length is passed because the text starts with a zero byte, where the plain
        // constructor would stop and give an empty array. 14 bytes are two zeros around a link of
        // 12, one short of the 13 that the next row shows to be enough.
        QTest::newRow("12 bytes dropped") << QByteArray("\0http://a.bcd\0", 14) << QStringList{};
        QTest::newRow("13 bytes kept") << QByteArray("\0http://a.bcde\0", 15) << QStringList{"http://a.bcde"};
        // The scheme is matched by case: an upper-case HTTPS is not taken as the start of a link.
        QTest::newRow("upper case no match") << QByteArray("HTTPS://example.com/x\0") << QStringList{};
        // A repeated link is listed once, at the place of its first appearance, and the list is
        // not sorted: b stays before a.
        QTest::newRow("order and repeats")
            << QByteArray("https://b.example.com/ https://a.example.com/ https://b.example.com/ ")
            << QStringList{"https://b.example.com/", "https://a.example.com/"};
        // The 14 characters of the prefix and 286 letters make 300. The input has 414, and the
        // rest is cut off while the link itself is kept.
        QTest::newRow("cut at 300") << QByteArray("https://x.com/" + QByteArray(400, 'a'))
                                    << QStringList{QString("https://x.com/" + QString(286, u'a'))};
        QTest::newRow("stops at quote") << QByteArray("\"https://x.example.com/d\"") << QStringList{"https://x.example.com/d"};
        // Five bytes are fewer than the shortest scheme prefix, so a scanner that compares ahead
        // must not read past the end here.
        QTest::newRow("too short data") << QByteArray("http:") << QStringList{};
    }
    void linkScanner()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, expected);
        QCOMPARE(BundleInspector::linkTexts(bytes), expected);
    }

    // The two predicates and the score are separate questions. A URL that is neither endpoint nor
    // page still scores 1 here, so a score alone doesn't say that a link is usable; it ranks links
    // that passed a predicate.
    void pageRules_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("endpoint");
        QTest::addColumn<bool>("page");
        QTest::addColumn<int>("score");
        QTest::newRow("update service") << "https://example.com/update/check" << true << false << 1;
        // The path contains update as in the row above, but the .dmg ending marks a file to load,
        // which is no service to ask.
        QTest::newRow("update dmg") << "https://example.com/update/app.dmg" << false << false << 1;
        QTest::newRow("download page") << "https://example.com/download/" << false << true << 1;
        // The one row with score 2. Plain http doesn't keep a link from being a page.
        QTest::newRow("download html mac") << "http://example.com/download/mac.html" << false << true << 2;
        // Here the host name makes it a download page, as the path has no download in it.
        QTest::newRow("download host") << "https://download.example.com/index.php" << false << true << 1;
        QTest::newRow("image not page") << "https://example.com/download/app.dmg" << false << false << 1;
        QTest::newRow("beta host") << "https://beta.example.com/download" << false << false << 1;
        QTest::newRow("encoded") << "https://example.com/download/a%20b" << false << false << 1;
        QTest::newRow("analytics host") << "https://analytics.example.com/download" << false << false << 1;
        QTest::newRow("no segment") << "https://example.com/get" << false << false << 1;
    }
    void pageRules()
    {
        QFETCH(QString, url);
        QFETCH(bool, endpoint);
        QFETCH(bool, page);
        QFETCH(int, score);
        QCOMPARE(BundleInspector::isUpdateEndpoint(QUrl(url)), endpoint);
        QCOMPARE(BundleInspector::isDownloadPage(QUrl(url)), page);
        QCOMPARE(BundleInspector::score(QUrl(url)), score);
    }

    // Puts four sources of hints into one bundle and expects each to land in its own field: the
    // Info.plist key, the feed file, and two kinds of link from the executable.
    void hintsFromBundle()
    {
        MacTree tree;
        const QString app = tree.makeApp("/Applications/Vendo.app", "com.vendosoft.vendo", "1.0", "1",
                                         {{"KSUpdateURL", "https://tools.vendosoft.com/service/update2"}});
        // Truncate replaces whatever makeApp put there, so the links below are the whole content
        // of the executable.
        QFile exe(app + "/Contents/MacOS/Vendo");
        QVERIFY(exe.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The literal is split after \x7f because E is a hex digit and would be read as part of
        // the escape. Of the links, the first page scores 1 and mac.html scores 2, so the later
        // one must win. The other.org link has a host unrelated to the bundle ID, and the last one
        // still holds a %s placeholder.
        exe.write(QByteArray("\x7f" "ELF junk https://www.vendosoft.com/download/ x "
                             "http://www.vendosoft.com/downloads/mac.html y "
                             "https://api.vendosoft.com/v1/autoupdate z https://other.org/download/ "
                             "https://www.vendosoft.com/%s/download/"));
        exe.close();
        // The address is quoted and ends in a slash. The expected feed shows that the quotes are
        // stripped and no second slash is added before latest-mac.yml.
        tree.writeFile("/Applications/Vendo.app/Contents/Resources/app-update.yml",
                       "provider: generic\nurl: 'https://updates.vendosoft.com/app/'\n");
        const auto hints = BundleInspector::hints(appAt(app, "com.vendosoft.vendo", "Vendo"));
        QCOMPARE(hints.electronFeed, QUrl("https://updates.vendosoft.com/app/latest-mac.yml"));
        QCOMPARE(hints.keystoneURL, QUrl("https://tools.vendosoft.com/service/update2"));
        QCOMPARE(hints.updateEndpoint, QUrl("https://api.vendosoft.com/v1/autoupdate"));
        QCOMPARE(hints.downloadPage, QUrl("https://www.vendosoft.com/downloads/mac.html")); // score 2 beats 1, upgraded
        // Cached per version: a changed bundle keeps its hints until the version changes.
        QFile::remove(app + "/Contents/Resources/app-update.yml");
        // The feed file is gone by now, so equal hints can come from the cache alone.
        QCOMPARE(BundleInspector::hints(appAt(app, "com.vendosoft.vendo", "Vendo")), hints);
        // Version 1.1 misses the cached entry of 1.0. The bundle is read again and has no feed
        // file any more.
        QVERIFY(!BundleInspector::hints(appAt(app, "com.vendosoft.vendo", "Vendo", "1.1")).electronFeed);
    }

    // Opening a FIFO for reading normally blocks until somebody opens it for writing, and nobody
    // does here. The inspector has to notice that the executable is no regular file and return
    // empty hints.
    void fifoExecutableDoesNotHang()
    {
        MacTree tree;
        const QString app = tree.makeApp("/Applications/Pipe.app", "com.pipeworks.pipe", "1.0");
        // mkfifo fails when the path exists, so a file that makeApp left there has to go first.
        QFile::remove(app + "/Contents/MacOS/Pipe");
        QCOMPARE(::mkfifo(QFile::encodeName(app + "/Contents/MacOS/Pipe").constData(), 0600), 0);
        QCOMPARE(BundleInspector::hints(appAt(app, "com.pipeworks.pipe", "Pipe")), BundleInspector::Hints{});
    }

    // An empty expectation stands for no feed. The address is built as url, slash, channel, then
    // -mac.yml, with latest as the channel when the file names none.
    void electronFeedFile_data()
    {
        QTest::addColumn<QByteArray>("yml");
        QTest::addColumn<QString>("expected");
        QTest::newRow("generic") << QByteArray("provider: generic\nurl: https://x.example.com/r\n")
                                 << "https://x.example.com/r/latest-mac.yml";
        QTest::newRow("generic slash, channel") << QByteArray("provider: \"generic\"\nurl: https://x.example.com/r/\nchannel: beta\n")
                                                << "https://x.example.com/r/beta-mac.yml";
        // A feed over plain http is refused. It isn't upgraded to https, unlike the download page
        // in hintsFromBundle.
        QTest::newRow("http") << QByteArray("provider: generic\nurl: http://x.example.com/r\n") << "";
        // The address comes from owner and repo below the base passed as second argument, so both
        // are needed. The next row lacks repo and gives nothing.
        QTest::newRow("github") << QByteArray("provider: github\nowner: acme\nrepo: tool\n")
                                << "https://code.example.com/acme/tool/releases/latest/download/latest-mac.yml";
        QTest::newRow("github no repo") << QByteArray("provider: github\nowner: acme\n") << "";
        // Keys count at the top level only; the same keys indented under publish are ignored.
        QTest::newRow("nested ignored") << QByteArray("publish:\n  provider: generic\n  url: https://x.example.com/\n") << "";
        // A feed file with CRLF line ends gives no feed, whereas a release listing with CRLF is
        // read, as releaseCandidates shows.
        QTest::newRow("CRLF") << QByteArray("provider: generic\r\nurl: https://x.example.com/r\r\n") << "";
        QTest::newRow("s3") << QByteArray("provider: s3\nurl: https://x.example.com/r\n") << "";
    }
    void electronFeedFile()
    {
        QFETCH(QByteArray, yml);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QFile f(dir.filePath("app-update.yml"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(yml);
        // Closing flushes the buffered text; before that, electronFeed could open the path and
        // find an empty file.
        f.close();
        const auto feed = BundleInspector::electronFeed(f.fileName(), "https://code.example.com");
        QCOMPARE(feed ? feed->toString() : QString(), expected);
    }

    void releaseCandidates_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("appleSilicon");
        QTest::addColumn<QString>("download");
        QTest::addColumn<QString>("reason");
        // The zip for Intel stands before the dmg for Intel. Taking the first match would pass the
        // arm64 row but fail the second one.
        const QByteArray two = "version: 2.0\nfiles:\n  - url: App-2.0-x64.zip\n  - url: App-2.0-arm64.dmg\n"
                               "  - url: App-2.0-x64.dmg\n";
        QTest::newRow("arm64") << two << true << "https://u.example.com/r/App-2.0-arm64.dmg" << "";
        QTest::newRow("intel dmg before zip") << two << false << "https://u.example.com/r/App-2.0-x64.dmg" << "";
        QTest::newRow("intel without build")
            << QByteArray("version: 2.0\nfiles:\n  - url: App-arm64.zip\n") << false << ""
            << "Version 2.0 gibt es nicht für diesen Mac (Intel-Prozessor).";
        // Files without a processor in their name suit either Mac, and a pkg is preferred to a
        // zip.
        QTest::newRow("unmarked both") << QByteArray("version: 2.0\nfiles:\n  - url: App.zip\n  - url: App.pkg\n")
                                       << false << "https://u.example.com/r/App.pkg" << "";
        QTest::newRow("absolute") << QByteArray("version: 2.0\nfiles:\n  - url: 'https://cdn.example.com/App.dmg'\n")
                                  << true << "https://cdn.example.com/App.dmg" << "";
        // The space after 15.0 is deliberate: it must not show up in the reason. 15.0 is above the
        // 14.5 of both Macs, so the dmg is not offered.
        QTest::newRow("newer macOS")
            << QByteArray("version: 2.0\nminimumSystemVersion: 15.0 \nfiles:\n  - url: App.dmg\n") << true << ""
            << "Version 2.0 braucht macOS 15.0 oder neuer.";
        QTest::newRow("no files") << QByteArray("version: 2.0\n") << true << ""
                                  << "Version 2.0 gibt es nicht für diesen Mac (Apple-Chip).";
        QTest::newRow("CRLF") << QByteArray("version: 2.0\r\nfiles:\r\n  - url: App-2.0-arm64.dmg\r\n") << true
                              << "https://u.example.com/r/App-2.0-arm64.dmg" << "";
        QTest::newRow("CRLF, quoted absolute")
            << QByteArray("version: '2.0'\r\nfiles:\r\n  - url: 'https://cdn.example.com/App.dmg'\r\n") << true
            << "https://cdn.example.com/App.dmg" << "";
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBFversion: 2.0\nfiles:\n  - url: App.dmg\n") << true
                                         << "https://u.example.com/r/App.dmg" << "";
        // The loop adds 9,999 zips, and the dmg makes it exactly 10,000. The dmg must still be
        // chosen, so the list is read to its last entry.
        QByteArray many = "version: 2.0\nfiles:\n";
        for (int i = 1; i < 10'000; ++i)
            many += "  - url: App-" + QByteArray::number(i) + ".zip\n";
        QTest::newRow("10,000 files") << many + "  - url: App.dmg\n" << true << "https://u.example.com/r/App.dmg" << "";
        // Counted in characters: three bytes each.
        const QString euros(16'000, QChar(0x20AC));
        // The name has 16,004 characters but 48,004 bytes. A bound applied to bytes would refuse
        // it, as releaseFeedBounds refuses 16,385 characters.
        QTest::newRow("a name of 16,000 characters")
            << "version: 2.0\nfiles:\n  - url: " + euros.toUtf8() + ".dmg\n" << true
            << QUrl("https://u.example.com/r/" + euros + ".dmg").toString() << "";
    }

    // A release feed past a bound gives no release and says why.
    void releaseFeedBounds_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure");
        QByteArray many = "version: 2.0\nfiles:\n";
        // Counting from 0 to 10,000 inclusive gives 10,001 entries, one more than the largest list
        // accepted above.
        for (int i = 0; i <= 10'000; ++i)
            many += "  - url: App-" + QByteArray::number(i) + ".zip\n";
        QTest::newRow("10,001 files") << many << "mehr als";
        QTest::newRow("version of 16,385 characters") << "version: " + QByteArray(16'385, '1') + "\n" << "Zeichen";
        // 16,381 letters and the four of .dmg make 16,385 characters.
        QTest::newRow("name of 16,385 characters")
            << "version: 2.0\nfiles:\n  - url: " + QByteArray(16'381, 'a') + ".dmg\n" << "Zeichen";
    }
    void releaseFeedBounds()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        QString said;
        // The fourth argument receives the reason. The check covers its opening and one fragment,
        // so the wording between them may change freely.
        QVERIFY(!BundleInspector::electronRelease(body, QUrl("https://u.example.com/r/latest-mac.yml"), apple, &said));
        QVERIFY2(said.startsWith(u"Der Update-Feed der App") && said.contains(failure), qPrintable(said));
    }
    void releaseCandidates()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, appleSilicon);
        QFETCH(QString, download);
        QFETCH(QString, reason);
        const auto release = BundleInspector::electronRelease(body, QUrl("https://u.example.com/r/latest-mac.yml"),
                                                              appleSilicon ? apple : intel);
        // Must hold before the lines below dereference the release. It also says that a listing
        // with a version counts as a release, even without a file for this Mac.
        QVERIFY(release);
        QCOMPARE(release->version, QStringLiteral("2.0"));
        QCOMPARE(release->download ? release->download->toString() : QString(), download);
        QCOMPARE(release->reason.value_or(QString()), reason);
        // Without a version there is no release at all. This doesn't depend on the row and simply
        // runs again with each.
        QVERIFY(!BundleInspector::electronRelease("files: []\n", QUrl("https://u.example.com/x.yml"), apple));
    }

    // Staged versions fall as the precedence of their source rises: Sparkle 1.3, ShipIt 1.2, the
    // update.json 1.1. A rule that took the highest version would therefore fail at the second
    // source.
    void stagedUpdates()
    {
        MacTree tree;
        const QString app = tree.makeApp("/Applications/Tune.app", "com.tune.player", "1.0");
        const InstalledApp tune = appAt(app, "com.tune.player", "Tune", "1.0");
        const QString home = tree.home();
        QCOMPARE(BundleInspector::pendingUpdate(tune, home), std::nullopt);

        // Sparkle: the fifth level is too deep, the fourth is found.
        tree.makeApp("/Users/tester/Library/Caches/com.tune.player/org.sparkle-project.Sparkle/Installation/a/b/c/d/Tune.app",
                     "com.tune.player", "1.4");
        QCOMPARE(BundleInspector::pendingUpdate(tune, home), std::nullopt);
        tree.makeApp("/Users/tester/Library/Caches/com.tune.player/org.sparkle-project.Sparkle/Installation/a/b/c/Tune.app",
                     "com.tune.player", "1.3");
        QCOMPARE(BundleInspector::pendingUpdate(tune, home)->version, QStringLiteral("1.3"));

        // ShipIt pointing at another application's bundle is ignored; at ours it wins over Sparkle.
        const QString other = tree.makeApp("/Users/tester/staged/Other.app", "com.other.app", "9.0");
        // The state file is JSON in spite of its .plist name, and holds the bundle as an encoded
        // file URL.
        tree.writeFile("/Users/tester/Library/Caches/com.tune.player.ShipIt/ShipItState.plist",
                       "{\"updateBundleURL\":\"" + QUrl::fromLocalFile(other).toEncoded() + "\"}");
        QCOMPARE(BundleInspector::pendingUpdate(tune, home)->version, QStringLiteral("1.3"));
        const QString ours = tree.makeApp("/Users/tester/staged/Tune.app", "com.tune.player", "1.2");
        tree.writeFile("/Users/tester/Library/Caches/com.tune.player.ShipIt/ShipItState.plist",
                       "{\"updateBundleURL\":\"" + QUrl::fromLocalFile(ours).toEncoded() + "\"}");
        QCOMPARE(BundleInspector::pendingUpdate(tune, home)->source, QStringLiteral("Updater der App (Squirrel)"));

        // Spotify style wins over both, unless its update path is gone.
        tree.writeFile("/Users/tester/Library/Application Support/Tune/PersistentCache/Update/update.json",
                       "{\"version_to\":\"1.1\",\"update_path\":\"/nonexistent/x\"}");
        QCOMPARE(BundleInspector::pendingUpdate(tune, home)->version, QStringLiteral("1.2"));
        tree.writeFile("/Users/tester/Library/Application Support/Tune/PersistentCache/Update/update.json",
                       "{\"version_to\":\"1.1\"}");
        QCOMPARE(BundleInspector::pendingUpdate(tune, home)->source, QStringLiteral("Updater der App"));

        // Not newer, or no installed version: nothing.
        QCOMPARE(BundleInspector::pendingUpdate(appAt(app, "com.tune.player", "Tune", "1.3"), home), std::nullopt);
        InstalledApp unversioned = tune;
        unversioned.version.reset();
        QCOMPARE(BundleInspector::pendingUpdate(unversioned, home), std::nullopt);
    }
};

} // namespace

QTEST_GUILESS_MAIN(BundleHintsTest)
#include "tst_bundlehints.moc"
