#include "BundleInspector.h"
#include "Defaults.h"
#include "UpdateChecker.h"
#include "UpdateNetwork.h"
#include "fixtures/HttpsFixture.h"
#include "fixtures/MacTree.h"

#include <QtConcurrent>
#include <QtTest>

using Kind = UpdateInfo::StatusKind;
using Source = UpdateInfo::Source;

namespace {

const MacFacts apple{true, *VersionNumber::parse(QStringLiteral("14.5")), QStringLiteral("sonoma")};

const QStringList hosts = {"itunes.store.example", "electron.vendor.example", "feeds.sparkle.example",
                           "formulae.brew.example", "www.pagevendor.example", "www.deadvendor.example"};

QByteArray appcast(const QByteArray &items)
{
    return "<rss xmlns:sparkle=\"x\"><channel>" + items + "</channel></rss>";
}

QByteArray caskEntry(const QString &token, const QString &version, const QString &app, const QString &extra = {})
{
    return QStringLiteral("{\"token\":\"%1\",\"version\":\"%2\",\"homepage\":\"https://home.example/%1\","
                          "\"artifacts\":[{\"app\":[\"%3\"]}]%4}")
        .arg(token, version, app, extra)
        .toUtf8();
}

HttpsFixture::Answer answerFor(const HttpsFixture::Hit &hit)
{
    const QString path = hit.target.section(u'?', 0, 0);
    const QString key = hit.host + path;
    if (key == "itunes.store.example/lookup") {
        const QUrlQuery query(QUrl(hit.target).query());
        const QStringList ids = query.queryItemValue("bundleId").split(u',');
        if (ids.contains("com.filler.0"))
            return {503, "busy"}; // the first batch fails, the second still counts
        QByteArray results;
        for (const QString &id : ids) {
            QByteArray r;
            if (id == "com.store.ios")
                r = "{\"bundleId\":\"com.store.ios\",\"version\":\"3.0\",\"trackId\":7,\"kind\":\"software\"}";
            else if (id == "com.store.mac")
                r = "{\"bundleId\":\"com.store.mac\",\"version\":\"2.0\",\"trackId\":42,\"kind\":\"mac-software\","
                    "\"minimumOsVersion\":\"15.0\"}";
            else if (id == "com.store.fine")
                r = "{\"bundleId\":\"com.store.fine\",\"version\":\"2.0\",\"trackId\":\"43\",\"kind\":\"mac-software\"}";
            if (!r.isEmpty())
                results += (results.isEmpty() ? "" : ",") + r;
        }
        return {200, "{\"results\":[" + results + "]}"};
    }
    if (key == "electron.vendor.example/old/latest-mac.yml")
        return {200, "version: 2.0\nminimumSystemVersion: 15\nfiles:\n  - url: App.dmg\n"};
    if (key == "electron.vendor.example/new/latest-mac.yml")
        return {200, "version: 2.0\nfiles:\n  - url: App-arm64.dmg\n  - url: App-x64.dmg\n"};
    if (key == "feeds.sparkle.example/beta.xml")
        return {200, appcast("<item><sparkle:version>9</sparkle:version><sparkle:channel>beta</sparkle:channel>"
                             "<enclosure url=\"https://feeds.sparkle.example/a.dmg\"/></item>")};
    if (key == "feeds.sparkle.example/good.xml")
        return {200, appcast("<item><sparkle:version>210</sparkle:version><sparkle:shortVersionString>2.1"
                             "</sparkle:shortVersionString><link>https://feeds.sparkle.example/info</link>"
                             "<enclosure url=\"https://feeds.sparkle.example/a.dmg\"/></item>")};
    if (key == "feeds.sparkle.example/broken.xml")
        return {200, "<rss><channel><item>"};
    if (key == "formulae.brew.example/api/cask.json")
        return {200, "[" + caskEntry("confirmed", "3.0", "Confirmed.app",
                                     ",\"url\":\"https://x/universal.dmg\",\"depends_on\":{\"macos\":{\">=\":[\"11\"]}}")
                         + "," + caskEntry("unproven", "3.0,77", "Unproven.app") + ","
                         + caskEntry("broken", "3.0", "Broken.app") + "]"};
    if (key == "www.pagevendor.example/download/")
        return {200};
    return {404, "missing"};
}

} // namespace

class CheckerTest : public QObject
{
    Q_OBJECT
    MacTree m_tree;
    std::unique_ptr<HttpsFixture> m_server;

    QString app(const QString &name, const QString &id, const QString &version, const QMap<QString, QString> &info = {})
    {
        return m_tree.makeApp("/Applications/" + name + ".app", id, version, "1", info);
    }

private slots:
    void initTestCase()
    {
        m_tree.activate();
        Defaults::resetShared();
        m_server = std::make_unique<HttpsFixture>(hosts);
        QVERIFY(m_server->isValid());
        m_server->setHandler(answerFor);
        m_server->installProxy();
        Defaults::shared().setValue("updateTrustedCertificates", m_server->caPem());
        Defaults::shared().setValue("updateLookupEndpoint", "https://itunes.store.example/lookup");
        Defaults::shared().setValue("updateCaskIndexURL", "https://formulae.brew.example/api/cask.json");
        UpdateNetwork::setConfig({{5000, 20000, UpdateNetwork::MiB}, {5000, 0, UpdateNetwork::MiB}, {5000, 0, UpdateNetwork::MiB}});
    }

    void endToEnd()
    {
        QList<InstalledApp> apps;
        const auto add = [&](const QString &path) {
            auto record = InstalledApp::fromBundle(path);
            QVERIFY(record);
            apps << *record;
        };
        add(app("Managed", "com.m.m-setapp", "1.0"));
        for (int i = 0; i < 50; ++i) {
            const QString name = QString("Filler%1").arg(i);
            app(name, QString("com.filler.%1").arg(i), "1.0");
            m_tree.writeFile("/Applications/" + name + ".app/Contents/_MASReceipt/receipt", "r");
            add(m_tree.path("/Applications/" + name + ".app"));
        }
        for (const auto &[name, id] : {std::pair{"StoreGone", "com.store.gone"}, {"StoreIos", "com.store.ios"},
                                       {"StoreMac", "com.store.mac"}, {"StoreFine", "com.store.fine"}}) {
            add(app(name, id, "1.0"));
            m_tree.writeFile(QString("/Applications/") + name + ".app/Contents/_MASReceipt/receipt", "r");
        }
        add(app("ElectronOld", "com.eo.eo", "1.0"));
        m_tree.writeFile("/Applications/ElectronOld.app/Contents/Resources/app-update.yml",
                         "provider: generic\nurl: https://electron.vendor.example/old\n");
        add(app("ElectronNew", "com.en.en", "1.0"));
        m_tree.writeFile("/Applications/ElectronNew.app/Contents/Resources/app-update.yml",
                         "provider: generic\nurl: https://electron.vendor.example/new\n");
        add(app("SparkleBeta", "com.sb.sb", "1.0", {{"SUFeedURL", "https://feeds.sparkle.example/beta.xml"}}));
        add(app("SparkleGood", "com.sg.sg", "2.0", {{"SUFeedURL", "https://feeds.sparkle.example/good.xml"}}));
        add(app("SparkleBroken", "com.sx.sx", "2.0", {{"SUFeedURL", "https://feeds.sparkle.example/broken.xml"}}));
        add(app("Squirrely", "com.sq.sq", "1.0"));
        m_tree.mkdir("/Applications/Squirrely.app/Contents/Frameworks/Squirrel.framework");
        add(app("Nothing", "com.no.no", "1.0"));
        add(app("Confirmed", "com.co.co", "2.0"));
        add(app("Unproven", "com.un.un", "2.0"));
        add(app("Tune", "com.tune.tune", "1.0"));
        m_tree.writeFile("/Users/tester/Library/Application Support/Tune/PersistentCache/Update/update.json",
                         "{\"version_to\":\"1.5\"}");
        const QString live = app("Pagevendor", "com.pagevendor.tool", "1.0");
        m_tree.writeFile("/Applications/Pagevendor.app/Contents/MacOS/Pagevendor",
                         "\x7f bin https://www.pagevendor.example/download/ end");
        app("Deadvendor", "com.deadvendor.tool", "1.0");
        m_tree.writeFile("/Applications/Deadvendor.app/Contents/MacOS/Deadvendor",
                         "\x7f bin https://www.deadvendor.example/download/ end");
        add(live);
        add(m_tree.path("/Applications/Deadvendor.app"));
        add(app("Saved Page", "com.apple.Safari.WebApp.1234", "1.0"));

        QMutex mutex;
        int callbacks = 0;
        QFuture<QList<UpdateInfo>> future = QtConcurrent::run([&] {
            return UpdateChecker::check(apps, [&](const UpdateInfo &) { QMutexLocker l(&mutex); ++callbacks; }, apple);
        });
        QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), 120000);
        const QList<UpdateInfo> results = future.result();
        QCOMPARE(results.size(), apps.size() - 1); // the saved web page gets nothing
        QCOMPARE(callbacks, results.size());
        QVERIFY(m_server->maxInFlight() <= 6);

        QHash<QString, UpdateInfo> by;
        for (const UpdateInfo &r : results)
            by.insert(r.app.name, r);
        const auto expect = [&](const QString &name, Kind kind, Source source, const QString &latest,
                                const QString &notePrefix) {
            const UpdateInfo &r = by[name];
            QVERIFY2(r.status.kind == kind, qPrintable(name + ": " + r.status.reason + " / " + r.note.value_or("")));
            QVERIFY2(r.source == source, qPrintable(name));
            QCOMPARE(r.latestVersion.value_or(QString()), latest);
            const QString text = r.status.kind == Kind::unknown ? r.status.reason : r.note.value_or(QString());
            QVERIFY2(notePrefix.isEmpty() ? text.isEmpty() : text.startsWith(notePrefix), qPrintable(name + ": " + text));
        };
        expect("Managed", Kind::managedByApp, Source::none, "", "Wird über Setapp aktualisiert.");
        expect("StoreGone", Kind::unknown, Source::none, "", "Im App Store nicht (mehr) zu finden");
        expect("StoreIos", Kind::unknown, Source::appStore, "", "Der App Store führt sie nur mit der iPhone-Version");
        expect("StoreMac", Kind::upToDate, Source::appStore, "2.0", "Die neueste Version (2.0) braucht macOS 15.0");
        expect("StoreFine", Kind::available, Source::appStore, "2.0", "");
        QCOMPARE(by["StoreMac"].storeURL, QUrl("macappstore://apps.apple.com/app/id42"));
        QCOMPARE(by["StoreFine"].storeURL, std::nullopt); // a text track id gives no link
        expect("Filler0", Kind::unknown, Source::none, "", "Im App Store nicht (mehr)");
        expect("ElectronOld", Kind::upToDate, Source::appFeed, "2.0", "Version 2.0 braucht macOS 15");
        expect("ElectronNew", Kind::managedByApp, Source::appFeed, "2.0", "Version 2.0 steht beim Hersteller");
        QCOMPARE(by["ElectronNew"].directDownload, QUrl("https://electron.vendor.example/new/App-arm64.dmg"));
        expect("SparkleBeta", Kind::upToDate, Source::sparkle, "", "Keine neuere Version für diesen Mac (Apple-Chip, macOS 14.5).");
        expect("SparkleGood", Kind::available, Source::sparkle, "2.1", ""); // build 1 against item version 210
        QCOMPARE(by["SparkleGood"].releaseNotesURL, QUrl("https://feeds.sparkle.example/info"));
        expect("SparkleBroken", Kind::unknown, Source::none, "", "Die App prüft selbst auf Updates");
        expect("Squirrely", Kind::unknown, Source::none, "", "Die App prüft selbst auf Updates");
        expect("Nothing", Kind::unknown, Source::none, "", "Keine öffentliche Versionsangabe gefunden.");
        expect("Confirmed", Kind::available, Source::homebrew, "3.0", "");
        expect("Unproven", Kind::unconfirmed, Source::homebrew, "3.0", "Öffentlich genannt: 3.0. Ob sie auf diesem Mac");
        expect("Tune", Kind::managedByApp, Source::none, "1.5", "Update auf 1.5 ist bereits geladen (Updater der App)");
        QCOMPARE(by["Pagevendor"].downloadPage, QUrl("https://www.pagevendor.example/download/"));
        QCOMPARE(by["Deadvendor"].downloadPage, std::nullopt);

        // Requests: two store batches (50 + 4), the index once, appcasts with their own agent.
        QStringList lookups;
        int indexLoads = 0;
        for (const auto &hit : m_server->hits()) {
            if (hit.host == "itunes.store.example") {
                lookups << QUrlQuery(QUrl(hit.target).query()).queryItemValue("bundleId");
                QCOMPARE(hit.userAgent, QByteArray("Quorvel (Update-Pruefung; macOS)"));
            }
            if (hit.target == "/api/cask.json")
                ++indexLoads;
            if (hit.target == "/good.xml")
                QCOMPARE(hit.userAgent, QByteArray("SparkleGood/2.0 Sparkle/2"));
        }
        QCOMPARE(lookups.size(), 2);
        QCOMPARE(lookups[0].split(',').size(), 50);
        QCOMPARE(lookups[1].split(',').size(), 4);
        QCOMPARE(indexLoads, 1);
        // Sorted by name, digits by value.
        QVERIFY(results.indexOf(by["Filler2"]) < results.indexOf(by["Filler10"]));
    }
};

QTEST_GUILESS_MAIN(CheckerTest)
#include "tst_checker.moc"
