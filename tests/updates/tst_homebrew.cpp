/*
 * Checks how a Homebrew cask catalogue is turned into the one cask and version that suit an
 * installed application on a given Mac. The first slots hand small JSON texts straight to the
 * parser and follow the result through the choice between casks and the filter by chip and macOS.
 * The later ones run whole lookups against a local HTTPS server and a temporary Mac tree. There
 * the shared Defaults carry the certificate and the catalogue address, so they are reset and
 * filled before the first lookup. The server's hit count then tells an answer from the cache from
 * a download.
 */
#include "Clock.h"
#include "Defaults.h"
#include "HomebrewIndex.h"
#include "PropertyList.h"
#include "UpdateNetwork.h"
#include "fixtures/HttpsFixture.h"
#include "fixtures/MacTree.h"

#include <QtConcurrent>
#include <QtTest>

namespace {

namespace {

// The first value is true for an Apple chip and false for Intel, the last is the codename used to
// find a variation. The parse result is dereferenced unchecked, so the literals must stay readable
// version numbers.
const MacFacts appleSonomaHomebrew{true, *VersionNumber::parse(QStringLiteral("14.5")), QStringLiteral("sonoma")};
const MacFacts intelSonomaHomebrew{false, *VersionNumber::parse(QStringLiteral("14.5")), QStringLiteral("sonoma")};
// A macOS without a known codename, for the case where no variation can be looked up by name.
const MacFacts appleFuture{true, *VersionNumber::parse(QStringLiteral("20.0")), std::nullopt};

// Builds the JSON text of one cask. Nothing is escaped, so the arguments must not contain quotes
// or backslashes. The extra text lands behind the artifacts list and therefore has to begin with a
// comma. The multi-argument arg() replaces all markers in one pass, so a percent marker inside a
// value is left as it is.
QByteArray entry(const QString &token, const QString &version, const QString &app, const QString &extra = {})
{
    // The object with the target beside the app name makes the list mixed, so the parser has to
    // take the string and step over the object.
    return QStringLiteral("{\"token\":\"%1\",\"version\":\"%2\",\"artifacts\":[{\"app\":[\"%3\",{\"target\":\"x.app\"}]}]%4}")
        .arg(token, version, app, extra)
        .toUtf8();
}

// Joins entries into a JSON array without checking them, so a row can also slip in a broken or
// incomplete entry. An empty list gives "[]".
QByteArray index(const QList<QByteArray> &entries)
{
    QByteArray out = "[";
    // The size is 1 while only the opening bracket is there, which keeps the comma away from the
    // first entry.
    for (const QByteArray &e : entries)
        out += (out.size() > 1 ? "," : "") + e;
    return out + "]";
}

} // namespace

// Qt Test runs each private slot as a test. A slot with a partner ending in _data runs once for
// each row of that partner, the others run once.
class HomebrewTest : public QObject
{
    Q_OBJECT
private slots:
    void parse()
    {
        // One catalogue mixes good, odd and unusable entries, because a bad entry must not cost
        // the others. The first has two readable minimum versions and one unreadable, both chips,
        // and a variation that is a number instead of an object.
        const auto table = HomebrewIndex::parse(index({
            entry("example", "2.0", "Example.app",
                  ",\"homepage\":\"https://example.com\",\"auto_updates\":true,\"url\":\"https://e.com/e.dmg\","
                  "\"depends_on\":{\"macos\":{\">=\":[\"11\",\"10.15\",\"x\"],\"==\":[\"9\"]},\"arch\":[{\"type\":\"arm\"},{\"type\":\"intel\"}]},"
                  "\"variations\":{\"sonoma\":{\"version\":\"1.9\",\"url\":\"https://e.com/i.dmg\"},\"bad\":3}"),
            entry("latest-app", "latest", "Latest.app"),
            "{\"token\":\"noversion\"}",
            entry("armonly", "3", "Arm.app", ",\"depends_on\":{\"arch\":[{\"type\":\"arm\"}]}"),
        }));
        QVERIFY(table);
        // Casks are filed under the app's bundle name in lower case, so "Example.app" is found as
        // "example.app". The value is a list, as several casks can install the same app.
        QCOMPARE(table->value("example.app").size(), 1);
        const auto c = table->value("example.app").first();
        // Of "11", "10.15" and "x" the lowest readable version counts. The "9" under "==" is lower
        // still but has no say in the minimum.
        QCOMPARE(c.minimumMacOS, QStringLiteral("10.15"));
        // A cask that names both chips requires neither, while the single "arm" of armonly below
        // becomes a requirement.
        QCOMPARE(c.requiredArch, std::nullopt);
        QVERIFY(c.autoUpdates);
        QCOMPARE(c.homepage, QUrl("https://example.com"));
        // The variation "bad" holds 3 and is dropped, leaving "sonoma".
        QCOMPARE(c.variations.size(), 1);
        QCOMPARE(c.variations.value("sonoma").version, QStringLiteral("1.9"));
        // The version "latest" cannot be compared with an installed one, so such a cask does not
        // get into the table.
        QVERIFY(!table->contains("latest.app"));
        QCOMPARE(table->value("arm.app").first().requiredArch, QStringLiteral("arm"));
        // No table at all is different from an empty lookup: a web page, an array without objects
        // and a top-level object are each refused as a catalogue.
        QVERIFY(!HomebrewIndex::parse("<html>portal</html>"));
        QVERIFY(!HomebrewIndex::parse("[1,2]"));
        QVERIFY(!HomebrewIndex::parse("{\"a\":1}"));
    }

    // The installed version steers the choice between casks for the same app. 115.3 shares its
    // major number with 115.14, so the lts cask wins although 128.0 is higher. 130.1 shares it
    // with none and falls to the plain cask.
    void choice_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("same major lts") << "115.3" << "example@lts";
        QTest::newRow("newer major plain") << "130.1" << "example";
        QTest::newRow("unreadable matches unreadable") << "n/a" << "example";
    }
    // All four casks install Example.app and end up in one list. The source cask with version 1
    // and the beta are there to be passed over in every row.
    void choice()
    {
        QFETCH(QString, installed);
        QFETCH(QString, expected);
        const auto table = HomebrewIndex::parse(index({entry("example@beta", "129.0b1", "Example.app"),
                                                       entry("example", "128.0", "Example.app"),
                                                       entry("example@lts", "115.14", "Example.app"),
                                                       entry("example@source", "1", "Example.app")}));
        QCOMPARE(HomebrewIndex::choose(table->value("example.app"), installed)->token, expected);
        // The list keeps the catalogue's order, so mid(0, 1) leaves just the beta. With nothing
        // else on offer there is no choice, rather than a beta pushed on the user.
        QVERIFY(!HomebrewIndex::choose(table->value("example.app").mid(0, 1), installed));
    }

    // Each row adds text to the same cask, version 2.0, and says what an Apple and an Intel Mac
    // get on macOS 14.5. The two booleans are a separate question: whether the entry positively
    // speaks for this Mac, which can be false even where a version is offered.
    void forThisMac_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<QString>("apple");  // version, or "!" + reason start
        QTest::addColumn<QString>("intel");
        QTest::addColumn<bool>("confirmsApple");
        QTest::addColumn<bool>("confirmsIntel");
        // Without any requirement the version is offered to both, but nothing in the entry
        // confirms either Mac.
        QTest::newRow("plain") << QByteArray() << "2.0" << "2.0" << false << false;
        // 15 is above 14.5, so both Macs get the reason with the wanted macOS in it. For Intel the
        // start of the sentence is enough.
        QTest::newRow("needs newer macOS") << QByteArray(",\"depends_on\":{\"macos\":{\">=\":[\"15\"]}}")
                                           << "!Die neueste Version (2.0) braucht macOS 15 oder neuer." << "!Die neueste"
                                           << false << false;
        // 12 is below 14.5, so the macOS condition is met and the chip alone decides.
        QTest::newRow("arm only") << QByteArray(",\"depends_on\":{\"macos\":{\">=\":[\"12\"]},\"arch\":[{\"type\":\"arm\"}]}")
                                  << "2.0" << "!Die neueste Version (2.0) gibt es nur für Macs mit Apple-Chip." << true
                                  << false;
        // The Intel Mac is offered the version but not confirmed: this entry names a chip and says
        // nothing about macOS, unlike the row above.
        QTest::newRow("intel only") << QByteArray(",\"depends_on\":{\"arch\":[{\"type\":\"intel\"}]}")
                                    << "!Die neueste Version (2.0) gibt es nur für Intel-Macs." << "2.0" << false << false;
        // The key is the bare codename on Intel and has "arm64_" in front on an Apple chip. Both
        // Macs find their own variation, whose version replaces the 2.0 of the cask.
        QTest::newRow("codename variation") << QByteArray(",\"variations\":{\"arm64_sonoma\":{\"version\":\"2.1\"},"
                                                          "\"sonoma\":{\"version\":\"1.9\",\"url\":\"https://x/i.dmg\"}}")
                                            << "2.1" << "1.9" << true << true;
        // No chip is required by the entry itself, yet "arm64" in the download's name keeps the
        // Intel Mac out.
        QTest::newRow("arm download on Intel") << QByteArray(",\"url\":\"https://x/app-arm64.dmg\",\"depends_on\":{\"macos\":{\">=\":[\"11\"]}}")
                                               << "2.0" << "!Die neueste Version (2.0) gibt es nur für Macs mit Apple-Chip."
                                               << true << false;
        // "universal" in the name outweighs the "arm64" beside it, so the Intel Mac keeps its
        // version.
        QTest::newRow("universal") << QByteArray(",\"url\":\"https://x/app-universal-arm64.dmg\",\"depends_on\":{\"macos\":{\">=\":[\"11\"]}}")
                                   << "2.0" << "2.0" << true << true;
    }
    void forThisMac()
    {
        QFETCH(QByteArray, extra);
        QFETCH(QString, apple);
        QFETCH(QString, intel);
        QFETCH(bool, confirmsApple);
        QFETCH(bool, confirmsIntel);
        const auto cask = HomebrewIndex::parse(index({entry("c", "2.0", "C.app", QString::fromUtf8(extra))}))->value("c.app").first();
        const auto a = cask.forThisMac(appleSonomaHomebrew), i = cask.forThisMac(intelSonomaHomebrew);
        // Exactly one of version and reason is set. The lines below depend on it, since they
        // dereference the reason whenever the version is missing.
        QVERIFY(bool(a.version) != bool(a.reason) && bool(i.version) != bool(i.reason));
        // The exclamation mark keeps a refusal apart from a version, so one text column can hold
        // either. The comparison is by start, which lets a row give just the beginning of a long
        // reason.
        const QString aText = a.version ? *a.version : u'!' + *a.reason;
        const QString iText = i.version ? *i.version : u'!' + *i.reason;
        QVERIFY2(aText.startsWith(apple), qPrintable(aText));
        QVERIFY2(iText.startsWith(intel), qPrintable(iText));
        QCOMPARE(cask.confirmsThisMac(appleSonomaHomebrew), confirmsApple);
        QCOMPARE(cask.confirmsThisMac(intelSonomaHomebrew), confirmsIntel);
    }

    // Without a codename no key fits exactly. In sorted order the keys are arm64_linux,
    // arm64_sonoma and arm64_ventura, and the expected 1.9 belongs to the first that is not Linux,
    // not to the last and not to the cask's own 2.0.
    void sortedVariationWithoutCodename()
    {
        const auto cask = HomebrewIndex::parse(index({entry("c", "2.0", "C.app",
            ",\"variations\":{\"arm64_ventura\":{\"version\":\"1.8\"},\"arm64_sonoma\":{\"version\":\"1.9\"},\"arm64_linux\":{\"version\":\"0\"}}")}))
                              ->value("c.app").first();
        QCOMPARE(cask.forThisMac(appleFuture).version, QStringLiteral("1.9"));
    }

    // Rows combine the age and content of the cache file with the server's answer. The cache holds
    // 1.0 and the server offers 9.0, so the version found afterwards shows which of the two was
    // used.
    void loadingAndCache_data()
    {
        QTest::addColumn<int>("ageSeconds"); // -1: no cache file
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("downloads");
        QTest::addColumn<QString>("version"); // of Example.app afterwards, "" for none
        QTest::addColumn<QString>("cacheVersion");
        QTest::addColumn<bool>("catalogueRead");
        QTest::addColumn<QByteArray>("cache"); // what the cache file holds when there is one
        const QByteArray fresh = index({entry("example", "9.0", "Example.app")});
        const QByteArray cached = index({entry("example", "1.0", "Example.app")});
        // The limit is 20 hours, or 72000 seconds. 71940 is still fresh and causes no download,
        // while exactly 72000 in the next row is already due.
        QTest::newRow("19h59m cached") << 19 * 3600 + 59 * 60 << 200 << fresh << false << "1.0" << "1.0" << true << cached;
        QTest::newRow("20h renewed") << 20 * 3600 << 200 << fresh << true << "9.0" << "9.0" << true << cached;
        QTest::newRow("missing renewed") << -1 << 200 << fresh << true << "9.0" << "9.0" << true << cached;
        // A week is far beyond the limit, but an old catalogue is better than none when the server
        // fails.
        QTest::newRow("old kept on failure") << 7 * 86400 << 503 << QByteArray() << true << "1.0" << "1.0" << true
                                             << cached;
        // Status 200 is not enough: the body must parse as a catalogue before it may replace the
        // cache.
        QTest::newRow("portal page kept out") << 21 * 3600 << 200 << QByteArray("<html>Anmelden</html>") << true << "1.0"
                                              << "1.0" << true << cached;
        // No catalogue could be read: the index says so, beside "no cask".
        QTest::newRow("nothing at all") << -1 << 500 << QByteArray() << true << "" << "" << false << cached;
        // Age alone does not make a cache usable. At one hour it would be fresh, but it cannot be
        // read and is downloaded again.
        QTest::newRow("fresh but damaged cache renewed") << 3600 << 200 << fresh << true << "9.0" << "9.0" << true
                                                         << QByteArray("[{\"token\":");
        QTest::newRow("damaged cache, download fails") << 7 * 86400 << 503 << QByteArray() << true << "" << "" << false
                                                       << QByteArray("[{\"token\":");
        // Megabytes in many pieces, the one wanted cask last: the reader
        // follows the file the download writes, to its end.
        QList<QByteArray> many;
        // The umlaut takes two bytes in UTF-8, so a reader that works in pieces can meet a split
        // character among the 30000 fillers.
        for (int i = 0; i < 30000; ++i)
            many << entry(QStringLiteral("filler-%1").arg(i), "1.%1", QStringLiteral("Füller %1.app").arg(i));
        many << entry("example", "9.1", "Example.app");
        QTest::newRow("large, wanted last") << 21 * 3600 << 200 << index(many) << true << "9.1" << "9.1" << true << cached;
        // A catalogue that breaks off after megabytes is no catalogue.
        QByteArray cut = index(many);
        // The lost third includes the wanted cask and the closing bracket. The entries before the
        // cut are well formed, so the fault shows only at the end, and the cached 1.0 must survive
        // it.
        cut.chop(cut.size() / 3);
        QTest::newRow("large, broken off") << 21 * 3600 << 200 << cut << true << "1.0" << "1.0" << true << cached;
    }
    void loadingAndCache()
    {
        QFETCH(int, ageSeconds);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, downloads);
        QFETCH(QString, version);
        QFETCH(QString, cacheVersion);
        QFETCH(bool, catalogueRead);
        QFETCH(QByteArray, cache);

        // The tree is activated before anything asks for a path, so that the cache file and the
        // settings belong to this row.
        MacTree tree;
        tree.activate();
        Defaults::resetShared();
        HttpsFixture server({"formulae.brew.example"});
        QVERIFY(server.isValid());
        // The host name exists only in the fixture, so requests have to go through its proxy, and
        // its certificate has to be trusted through the setting below.
        server.installProxy();
        Defaults::shared().setValue("updateTrustedCertificates", server.caPem());
        Defaults::shared().setValue("updateCaskIndexURL", "https://formulae.brew.example/api/cask.json");
        HttpsFixture::Answer answer;
        answer.status = status;
        answer.body = body;
        // The answer is held back for 50 ms, which gives the four lookups below time to overlap
        // while the load is running.
        answer.delayMs = 50;
        server.route("formulae.brew.example", "/api/cask.json", answer);

        // Both the file's time stamp and the index use this clock, so the age is exact to the
        // second however long the row takes. The index keeps working with the pointer, so the
        // clock is declared first and outlives it.
        ManualClock clock;
        const QString file = HomebrewIndex::cacheFile();
        if (ageSeconds >= 0) {
            QDir().mkpath(QFileInfo(file).path());
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(cache);
            f.close();
            // After the write: closing a written file would stamp it anew.
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The modification time is what the index reads as the age of the catalogue.
            QVERIFY(f.setFileTime(clock.now().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
            f.close();
        }

        HomebrewIndex homebrew(&clock);
        InstalledApp app;
        app.url = tree.path("/Applications/Example.app");
        app.version = "1.0";
        // Four concurrent asks share one load.
        QList<QFuture<HomebrewIndex::Lookup>> asks;
        for (int i = 0; i < 4; ++i)
            asks << QtConcurrent::run([&] { return homebrew.lookup(app); });
        // Waits with the event loop running. Once all four are finished, result() below returns at
        // once.
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(asks.begin(), asks.end(), [](auto &f) { return f.isFinished(); }), 60000);
        for (auto &f : asks) {
            // An empty cask has two meanings, and the second value separates them: the catalogue
            // was read and lacks the app, or no catalogue could be read.
            const auto [cask, read] = f.result();
            QCOMPARE(cask ? cask->version : QString(), version);
            QCOMPARE(read, catalogueRead);
        }
        // Four lookups may cost one request at most, and none while the cache is fresh.
        QCOMPARE(server.hits().size(), downloads ? 1 : 0);
        // Reads the file from disk again, since the lookup could answer correctly and still leave
        // a wrong cache behind.
        const auto cached = HomebrewIndex::parse(PropertyList::readRegularFile(file));
        QCOMPARE(cached && cached->contains("example.app") ? cached->value("example.app").first().version : QString(),
                 cacheVersion);
        // The download's own file is gone: renamed to the cache, or removed.
        const QStringList beside = QDir(QFileInfo(file).path()).entryList(QDir::Files | QDir::Hidden);
        // A file that was there before stays even if it is damaged and the download fails. Only a
        // row that began without a cache and got no catalogue leaves the folder empty.
        const bool cacheLeft = !cacheVersion.isEmpty() || ageSeconds >= 0;
        QCOMPARE(beside, cacheLeft ? QStringList{QFileInfo(file).fileName()} : QStringList());
        // The application proxy holds for the whole process, so it must not stay pointed at this
        // row's server.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    }

    // A catalogue that could not be loaded is tried again by the next check,
    // not kept as failed for the whole run.
    void failedCatalogueIsTriedAgain()
    {
        MacTree tree;
        tree.activate();
        Defaults::resetShared();
        HttpsFixture server({"formulae.brew.example"});
        QVERIFY(server.isValid());
        server.installProxy();
        Defaults::shared().setValue("updateTrustedCertificates", server.caPem());
        Defaults::shared().setValue("updateCaskIndexURL", "https://formulae.brew.example/api/cask.json");
        HttpsFixture::Answer failing;
        failing.status = 503;
        server.route("formulae.brew.example", "/api/cask.json", failing);

        ManualClock clock;
        HomebrewIndex homebrew(&clock);
        InstalledApp app;
        app.url = tree.path("/Applications/Example.app");
        app.version = "1.0";
        const HomebrewIndex::Lookup first = homebrew.lookup(app);
        QVERIFY(!first.catalogueRead);
        QCOMPARE(homebrew.lookup(app).catalogueRead, false); // the same check asks no second time
        // Two lookups, one request: the failure is remembered until retryUnread() is called.
        QCOMPARE(server.hits().size(), 1);

        HttpsFixture::Answer answering;
        answering.body = index({entry("example", "9.0", "Example.app")});
        server.route("formulae.brew.example", "/api/cask.json", answering);
        // Clears the remembered failure. Without this call the next lookup would repeat the old
        // result and never reach the new answer.
        homebrew.retryUnread();
        const HomebrewIndex::Lookup second = homebrew.lookup(app);
        QVERIFY(second.catalogueRead);
        QCOMPARE(second.cask ? second.cask->version : QString(), QStringLiteral("9.0"));
        // One request for the failed load and one for the repeated one.
        QCOMPARE(server.hits().size(), 2);
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    }

    // Only the casks of the applications asked for are kept; one asked for
    // later comes from the cache file, not from a second download.
    void laterNamesFromTheCache()
    {
        MacTree tree;
        tree.activate();
        Defaults::resetShared();
        HttpsFixture server({"formulae.brew.example"});
        QVERIFY(server.isValid());
        server.installProxy();
        Defaults::shared().setValue("updateTrustedCertificates", server.caPem());
        Defaults::shared().setValue("updateCaskIndexURL", "https://formulae.brew.example/api/cask.json");
        server.route("formulae.brew.example", "/api/cask.json",
                     HttpsFixture::Answer(200, index({entry("example", "9.0", "Example.app"), entry("other", "3.0", "Other.app")})));
        // With no cache file the first lookup has to download, which makes the single hit at the
        // end meaningful.
        QFile::remove(HomebrewIndex::cacheFile());
        const auto installed = [&](const QString &name) {
            InstalledApp app;
            app.url = tree.path("/Applications/" + name);
            app.version = "1.0";
            return app;
        };
        HomebrewIndex homebrew;
        // One after the other: the first asks only for Example.app.
        auto asks = QtConcurrent::run([&] {
            // A braced list is evaluated from left to right, so Example.app is finished before
            // Other.app is asked for. As plain function arguments the order would be open.
            return QList<std::optional<HomebrewIndex::Cask>>{homebrew.cask(installed("Example.app")),
                                                             homebrew.cask(installed("Other.app")),
                                                             homebrew.cask(installed("Missing.app"))};
        });
        QTRY_VERIFY_WITH_TIMEOUT(asks.isFinished(), 60000);
        const auto casks = asks.result();
        QCOMPARE(casks[0]->version, QStringLiteral("9.0"));
        QCOMPARE(casks[1]->version, QStringLiteral("3.0"));
        // Missing.app is in neither the memory nor the file, and looking for it must not start
        // another download either.
        QVERIFY(!casks[2]);
        QCOMPARE(server.hits().size(), 1);
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    }
};

} // namespace

// Starts a QCoreApplication without a GUI, so the test needs no display but still has the event
// loop that the waits rely on.
QTEST_GUILESS_MAIN(HomebrewTest)
#include "tst_homebrew.moc"
