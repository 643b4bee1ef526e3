/*
 * Runs the whole update check against a local HTTPS server and a tree of made-up applications,
 * with one application for each outcome of interest. initTestCase points the settings at the
 * server, builds the applications and runs a single check whose results are stored in the class.
 * The slots after it read those results and the server's request log, so they depend on it and on
 * the order of declaration. sixAtOnce starts a second check of its own, with answers held back, to
 * observe how many applications are worked on at the same time.
 */
#include "BundleInspector.h"
#include "Defaults.h"
#include "UpdateChecker.h"
#include "UpdateNetwork.h"
#include "fixtures/HttpsFixture.h"
#include "fixtures/MacTree.h"

#include <QtConcurrent>
#include <QtTest>

namespace {

using Kind = UpdateInfo::StatusKind;
using Source = UpdateInfo::Source;

namespace {

// With macOS 14.5, a requirement of 15 or 15.0 is too new and one of 11 is met; the fixtures below
// use both sides.
const MacFacts appleChecker{true, *VersionNumber::parse(QStringLiteral("14.5")), QStringLiteral("sonoma")};

const QStringList hosts = {"itunes.store.example", "electron.vendor.example", "feeds.sparkle.example",
                           "formulae.brew.example", "www.pagevendor.example", "www.deadvendor.example",
                           "hold.sparkle.example"};

// The root declares the sparkle prefix, which the items need to be well-formed with namespaces.
QByteArray appcast(const QByteArray &items)
{
    return "<rss xmlns:sparkle=\"x\"><channel>" + items + "</channel></rss>";
}

// The homepage is built from the token, and outcomes expects it again as the website to open.
// extra has to begin with a comma, since it goes straight behind the artifacts.
QByteArray caskEntry(const QString &token, const QString &version, const QString &app, const QString &extra = {})
{
    return QStringLiteral("{\"token\":\"%1\",\"version\":\"%2\",\"homepage\":\"https://home.example/%1\","
                          "\"artifacts\":[{\"app\":[\"%3\"]}]%4}")
        .arg(token, version, app, extra)
        .toUtf8();
}

// Depends on the request alone and keeps no state, so the order in which parallel requests arrive
// doesn't change an answer.
HttpsFixture::Answer answerFor(const HttpsFixture::Hit &hit)
{
    // The query is cut off before matching, as the store lookup carries its bundle IDs there.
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
            // Track id 7 is a listing of kind software, not mac-software. The id of com.store.fine
            // is a text, not a number. IDs without a branch here, such as com.store.gone, are left
            // out of the results, which is how the store says it has no entry.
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
    if (key == "electron.vendor.example/odd/latest-mac.yml")
        return {200, "version: next\nfiles:\n  - url: App.dmg\n"};
    // 10,001 files are one past the bound on a release listing. The version 3.0 would be newer
    // than the installed one, so reading on regardless would show up as an update.
    if (key == "electron.vendor.example/huge/latest-mac.yml") {
        QByteArray files;
        for (int i = 0; i <= 10'000; ++i)
            files += "  - url: App-" + QByteArray::number(i) + ".dmg\n";
        return {200, "version: 3.0\nfiles:\n" + files};
    }
    // 300 nested elements lie inside rss and channel and go past the 256 levels named in the
    // expected reason.
    if (key == "feeds.sparkle.example/deep.xml")
        return {200, appcast(QByteArray("<a>").repeated(300) + QByteArray("</a>").repeated(300))};
    // The single item belongs to a beta channel and isn't offered, so the feed is readable but has
    // nothing for this Mac.
    if (key == "feeds.sparkle.example/beta.xml")
        return {200, appcast("<item><sparkle:version>9</sparkle:version><sparkle:channel>beta</sparkle:channel>"
                             "<enclosure url=\"https://feeds.sparkle.example/a.dmg\"/></item>")};
    if (key == "feeds.sparkle.example/good.xml")
        return {200, appcast("<item><sparkle:version>210</sparkle:version><sparkle:shortVersionString>2.1"
                             "</sparkle:shortVersionString><link>https://feeds.sparkle.example/info</link>"
                             "<enclosure url=\"https://feeds.sparkle.example/a.dmg\"/></item>")};
    // Matched by host alone, so the numbered feed paths of sixAtOnce all end up here.
    if (hit.host == "hold.sparkle.example") {
        // Answered only when the test releases it.
        HttpsFixture::Answer held{200, appcast("<item><sparkle:version>5</sparkle:version>"
                                               "<enclosure url=\"https://hold.sparkle.example/a.dmg\"/></item>")};
        held.hold = true;
        return held;
    }
    if (key == "feeds.sparkle.example/broken.xml")
        return {200, "<rss><channel><item>"};
    if (key == "feeds.sparkle.example/packed.xml") {
        // Says gzip, is not: no feed, whatever the status.
        HttpsFixture::Answer packed{200, appcast("<item><sparkle:version>9</sparkle:version></item>")};
        packed.headers << qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip"));
        return packed;
    }
    // The entries differ in what they prove. confirmed names a universal file and a macOS this Mac
    // meets, unproven names neither, and toonew asks for macOS 15. packed exists so that the
    // application with the undecodable feed has something to fall back on.
    if (key == "formulae.brew.example/api/cask.json")
        return {200, "[" + caskEntry("confirmed", "3.0", "Confirmed.app",
                                     ",\"url\":\"https://x/universal.dmg\",\"depends_on\":{\"macos\":{\">=\":[\"11\"]}}")
                         + "," + caskEntry("unproven", "3.0,77", "Unproven.app") + ","
                         + caskEntry("toonew", "3.0", "TooNew.app", ",\"depends_on\":{\"macos\":{\">=\":[\"15\"]}}") + ","
                         + caskEntry("current", "3.0", "Current.app") + ","
                         + caskEntry("unreleased", "unreleased", "Unreleased.app") + ","
                         + caskEntry("selfupdating", "3.0", "SelfUpdating.app") + ","
                         + caskEntry("packed", "3.0", "Packed.app") + "]"};
    // An empty body is enough, since the page is asked for with HEAD and just the status matters.
    if (key == "www.pagevendor.example/download/")
        return {200};
    // This default also serves the missing feed of SparkleGone and the dead page of Deadvendor.
    return {404, "missing"};
}

} // namespace

using Action = UpdateInfo::ActionKind;

// Qt Test runs the slots in the order they are declared, after initTestCase. requests counts what
// the first check sent, so a slot that sends more has to stand behind it.
class CheckerTest : public QObject
{
    Q_OBJECT
    MacTree m_tree;
    std::unique_ptr<HttpsFixture> m_server;
    QList<InstalledApp> m_apps;
    QList<UpdateInfo> m_results;
    // The results again, by application name. Two applications of the same name would overwrite
    // each other, so names must stay unique.
    QHash<QString, UpdateInfo> m_byName;
    int m_callbacks = 0;

    QString app(const QString &name, const QString &id, const QString &version, const QMap<QString, QString> &info = {})
    {
        return m_tree.makeApp("/Applications/" + name + ".app", id, version, "1", info);
    }

    // Reads the record from the bundle as it is at this moment. Receipts, frameworks and feed
    // files that are written after this call are not in the record, so the check has to find them
    // on disk.
    void add(const QString &path)
    {
        const auto record = InstalledApp::fromBundle(path);
        QVERIFY(record);
        m_apps << *record;
    }

    // feed is the directory on the server and so selects the answer: old, new, odd or huge.
    void electron(const QString &name, const QString &id, const QString &version, const QString &feed)
    {
        add(app(name, id, version));
        m_tree.writeFile("/Applications/" + name + ".app/Contents/Resources/app-update.yml",
                         ("provider: generic\nurl: https://electron.vendor.example/" + feed + "\n").toUtf8());
    }

    // The receipt inside the bundle makes it a store application. Its content is a single letter,
    // so its presence is what counts.
    void storeApp(const QString &name, const QString &id)
    {
        add(app(name, id, "1.0"));
        m_tree.writeFile("/Applications/" + name + ".app/Contents/_MASReceipt/receipt", "r");
    }

    // One application per outcome; every one asks the same server.
    void buildApps()
    {
        // The -setapp ending of the bundle ID is what marks it as managed.
        add(app("Managed", "com.m.m-setapp", "1.0"));
        // 50 applications fill the first store batch. The server fails any batch holding
        // com.filler.0, so the four below must be looked up in a second one to get their answers.
        for (int i = 0; i < 50; ++i)
            storeApp(QString("Filler%1").arg(i), QString("com.filler.%1").arg(i));
        for (const auto &[name, id] : {std::pair{"StoreGone", "com.store.gone"}, {"StoreIos", "com.store.ios"},
                                       {"StoreMac", "com.store.mac"}, {"StoreFine", "com.store.fine"}})
            storeApp(name, id);
        electron("ElectronOld", "com.eo.eo", "1.0", "old");
        electron("ElectronNew", "com.en.en", "1.0", "new");
        // Reads the same listing as ElectronNew but already has 2.0, so the pair differs in the
        // installed version alone.
        electron("ElectronSame", "com.es.es", "2.0", "new");
        electron("ElectronOdd", "com.eodd.eodd", "1.0", "odd");
        electron("ElectronHuge", "com.ehuge.ehuge", "1.0", "huge");
        add(app("SparkleBeta", "com.sb.sb", "1.0", {{"SUFeedURL", "https://feeds.sparkle.example/beta.xml"}}));
        add(app("SparkleGood", "com.sg.sg", "2.0", {{"SUFeedURL", "https://feeds.sparkle.example/good.xml"}}));
        add(app("SparkleBroken", "com.sx.sx", "2.0", {{"SUFeedURL", "https://feeds.sparkle.example/broken.xml"}}));
        add(app("SparkleDeep", "com.sdeep.sdeep", "2.0", {{"SUFeedURL", "https://feeds.sparkle.example/deep.xml"}}));
        add(app("SparkleGone", "com.sgone.sgone", "2.0", {{"SUFeedURL", "https://feeds.sparkle.example/gone.xml"}}));
        // This one and Packed below read the same undecodable feed. Packed also has a cask, which
        // separates a failure that is reported from one that is bridged.
        add(app("SparklePacked", "com.spacked.spacked", "2.0", {{"SUFeedURL", "https://feeds.sparkle.example/packed.xml"}}));
        add(app("Packed", "com.packed.packed", "2.0", {{"SUFeedURL", "https://feeds.sparkle.example/packed.xml"}}));
        // The framework shows that the application updates itself, though nothing tells where its
        // feed is.
        add(app("Squirrely", "com.sq.sq", "1.0"));
        m_tree.mkdir("/Applications/Squirrely.app/Contents/Frameworks/Squirrel.framework");
        add(app("SelfUpdating", "com.self.updating", "2.0")); // Sparkle without a feed address
        m_tree.mkdir("/Applications/SelfUpdating.app/Contents/Frameworks/Sparkle.framework");
        add(app("Nothing", "com.no.no", "1.0"));
        add(app("Confirmed", "com.co.co", "2.0"));
        add(app("Unproven", "com.un.un", "2.0"));
        add(app("TooNew", "com.toonew.toonew", "1.0"));
        add(app("Current", "com.cur.cur", "3.0"));
        add(app("Unreleased", "com.unr.unr", "1.0"));
        add(app("Tune", "com.tune.tune", "1.0"));
        m_tree.writeFile("/Users/tester/Library/Application Support/Tune/PersistentCache/Update/update.json",
                         "{\"version_to\":\"1.5\"}");
        // The download link stands in the executable as it would in a real binary, on a host that
        // shares its name with the bundle ID. Deadvendor is built alike, but its page answers 404.
        add(app("Pagevendor", "com.pagevendor.tool", "1.0"));
        m_tree.writeFile("/Applications/Pagevendor.app/Contents/MacOS/Pagevendor",
                         "\x7f bin https://www.pagevendor.example/download/ end");
        add(app("Deadvendor", "com.deadvendor.tool", "1.0"));
        m_tree.writeFile("/Applications/Deadvendor.app/Contents/MacOS/Deadvendor",
                         "\x7f bin https://www.deadvendor.example/download/ end");
        // A web page saved as an application. It is in the input but must get no result.
        add(app("Saved Page", "com.apple.Safari.WebApp.1234", "1.0"));
    }

private slots:
    void initTestCase()
    {
        // The order matters: the tree and empty settings come first, then the server and the
        // settings that point at it, and the check last. A reset after the settings would wipe
        // them.
        m_tree.activate();
        Defaults::resetShared();
        m_server = std::make_unique<HttpsFixture>(hosts);
        QVERIFY(m_server->isValid());
        m_server->setHandler(answerFor);
        // The .example names resolve nowhere, so requests reach the fixture through the proxy. Its
        // certificates come from its own authority, which the next setting makes trusted.
        m_server->installProxy();
        Defaults::shared().setValue("updateTrustedCertificates", m_server->caPem());
        Defaults::shared().setValue("updateLookupEndpoint", "https://itunes.store.example/lookup");
        Defaults::shared().setValue("updateCaskIndexURL", "https://formulae.brew.example/api/cask.json");
        UpdateNetwork::setConfig({{5000, 20000, UpdateNetwork::MiB}, {5000, 0, UpdateNetwork::MiB}, {5000, 0, UpdateNetwork::MiB}});

        // One check over every application; the slots below read its answers.
        buildApps();
        QMutex mutex;
        // check returns when the last application is done, so it runs on another thread while the
        // wait below keeps this thread's event loop turning. The callback may come from worker
        // threads, hence the lock around the counter.
        QFuture<QList<UpdateInfo>> future = QtConcurrent::run([&] {
            return UpdateChecker::check(m_apps, [&](const UpdateInfo &) { QMutexLocker l(&mutex); ++m_callbacks; }, appleChecker);
        });
        QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), 120000);
        m_results = future.result();
        for (const UpdateInfo &r : std::as_const(m_results))
            m_byName.insert(r.app.name, r);
    }

    // One callback per result and one result per application, apart from the saved web page.
    void everyAppOnceAndSorted()
    {
        QCOMPARE(m_results.size(), m_apps.size() - 1); // the saved web page gets nothing
        QVERIFY(!m_byName.contains("Saved Page"));
        QCOMPARE(m_callbacks, m_results.size());
        QVERIFY(m_server->maxInFlight() <= 6);
        // Sorted by name, digits by value.
        QVERIFY(m_results.indexOf(m_byName["Filler2"]) < m_results.indexOf(m_byName["Filler10"]));
    }

    // The action is an int because a row can also expect none, which is -1. Reasons and notes are
    // given by their beginning, so the end of a sentence may change without touching the table.
    void outcomes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Source>("source");
        QTest::addColumn<QString>("latest");
        QTest::addColumn<QString>("text"); // start of the reason (unknown) or the note; empty: none
        QTest::addColumn<int>("action");   // an ActionKind, or -1 for none
        QTest::addColumn<QString>("actionURL");

        const auto row = [](const char *tag, const QString &name, Kind kind, Source source, const QString &latest,
                            const QString &text, int action, const QString &url = {}) {
            QTest::newRow(tag) << name << kind << source << latest << text << action << url;
        };
        const int none = -1, inApp = int(Action::updateInApp), website = int(Action::openWebsite),
                  store = int(Action::openAppStore), install = int(Action::install);
        // A managed application isn't looked up anywhere, so source and latest version stay empty.
        row("managed", "Managed", Kind::managedByApp, Source::none, "", "Wird über Setapp aktualisiert.", inApp);
        // The batch was answered, just without this ID. That is a different finding from the
        // failed batch in the next row.
        row("store: no entry", "StoreGone", Kind::unknown, Source::none, "", "Im App Store nicht (mehr) zu finden", none);
        // A lookup that failed says so; it never reads as "not in the store".
        row("store: failed batch", "Filler0", Kind::unknown, Source::none, "",
            "Die Abfrage beim App Store ist fehlgeschlagen – bitte später erneut prüfen.", none);
        row("store: iPhone listing", "StoreIos", Kind::unknown, Source::appStore, "",
            "Der App Store führt sie nur mit der iPhone-Version", store, "macappstore://apps.apple.com/app/id7");
        // 2.0 is newer than the installed 1.0 but can't run here, so the application counts as up
        // to date and the note tells why.
        row("store: needs newer macOS", "StoreMac", Kind::upToDate, Source::appStore, "2.0",
            "Die neueste Version (2.0) braucht macOS 15.0 oder neuer.", store, "macappstore://apps.apple.com/app/id42");
        // An update is known, but the text track id gives no store link and hence no action.
        row("store: newer, no link", "StoreFine", Kind::available, Source::appStore, "2.0", "", none);
        row("electron: with reason", "ElectronOld", Kind::upToDate, Source::appFeed, "2.0",
            "Version 2.0 braucht macOS 15", inApp);
        // Although a newer version is there, the kind is managedByApp and the action leads into
        // the application, since its own updater does the work.
        row("electron: newer", "ElectronNew", Kind::managedByApp, Source::appFeed, "2.0",
            "Version 2.0 steht beim Hersteller für diesen Mac bereit.", inApp);
        row("electron: not newer", "ElectronSame", Kind::upToDate, Source::appFeed, "2.0", "", inApp);
        // The unreadable version is still passed on as it stands.
        row("electron: unreadable", "ElectronOdd", Kind::unknown, Source::appFeed, "next", "Neueste Version nicht lesbar",
            inApp);
        row("sparkle: none for this Mac", "SparkleBeta", Kind::upToDate, Source::sparkle, "",
            "Keine neuere Version für diesen Mac (Apple-Chip, macOS 14.5).", inApp);
        // The build 210 is compared and the short version 2.1 is shown. The enclosure makes this
        // the one row that ends in install.
        row("sparkle: newest by build", "SparkleGood", Kind::available, Source::sparkle, "2.1", "", install);
        // A feed that could not be read, and no cask to fall back on: the
        // feed's failure is the reason, not "nothing public".
        row("no cask, broken feed", "SparkleBroken", Kind::unknown, Source::none, "",
            "Der Update-Feed der App ist kein lesbarer Appcast.", inApp);
        // One refused for its size says why.
        row("no cask, feed too deep", "SparkleDeep", Kind::unknown, Source::none, "",
            "Der Update-Feed der App ist tiefer als 256 Ebenen verschachtelt und wurde nicht gelesen.", inApp);
        row("no cask, release feed too long", "ElectronHuge", Kind::unknown, Source::none, "",
            "Der Update-Feed der App hat mehr als", inApp);
        row("no cask, feed gone", "SparkleGone", Kind::unknown, Source::none, "",
            "Der Update-Feed der App ließ sich nicht laden (HTTP 404).", inApp);
        row("no cask, feed undecodable", "SparklePacked", Kind::unknown, Source::none, "",
            "Der Update-Feed der App ließ sich nicht laden (Antwort nicht lesbar).", inApp);
        // The failed feed is not mentioned here, because the cask has an answer to give.
        row("feed undecodable, cask answers", "Packed", Kind::unconfirmed, Source::homebrew, "3.0",
            "Öffentlich genannt: 3.0.", inApp);
        row("homebrew: no cask, own updater", "Squirrely", Kind::unknown, Source::none, "",
            "Die App prüft selbst auf Updates", inApp);
        row("homebrew: no cask, other", "Nothing", Kind::unknown, Source::none, "",
            "Keine öffentliche Versionsangabe gefunden.", none);
        // 3.0 appears in the note but not as the latest version, since it isn't one for this Mac.
        row("homebrew: no version for this Mac", "TooNew", Kind::upToDate, Source::homebrew, "",
            "Die neueste Version (3.0) braucht macOS 15 oder neuer.", website, "https://home.example/toonew");
        row("homebrew: not newer", "Current", Kind::upToDate, Source::homebrew, "3.0", "", website,
            "https://home.example/current");
        row("homebrew: unreadable", "Unreleased", Kind::unknown, Source::homebrew, "unreleased",
            "Neueste Version nicht lesbar", website, "https://home.example/unreleased");
        // The same cask data as for Unproven in effect, but the framework in the bundle shifts the
        // decision, and the action, to the application's updater.
        row("homebrew: newer, own updater", "SelfUpdating", Kind::unconfirmed, Source::homebrew, "3.0",
            "Öffentlich genannt: 3.0. Ob sie für diesen Mac (Apple-Chip, macOS 14.5) bereitsteht, entscheidet der "
            "Updater der App",
            inApp);
        row("homebrew: newer, confirmed", "Confirmed", Kind::available, Source::homebrew, "3.0", "", website,
            "https://home.example/confirmed");
        // The cask says 3.0,77; the part from the comma on is not shown.
        row("homebrew: newer, not proven", "Unproven", Kind::unconfirmed, Source::homebrew, "3.0",
            "Öffentlich genannt: 3.0. Ob sie auf diesem Mac (Apple-Chip, macOS 14.5) läuft, ist nicht belegt", website,
            "https://home.example/unproven");
        row("staged update", "Tune", Kind::managedByApp, Source::none, "1.5",
            "Update auf 1.5 ist bereits geladen (Updater der App) und wird beim nächsten Start installiert.", inApp);
        // The page gives no version, so the status stays unknown, but it is offered as the website
        // to open.
        row("live download page", "Pagevendor", Kind::unknown, Source::none, "", "Keine öffentliche Versionsangabe",
            website, "https://www.pagevendor.example/download/");
        row("dead download page", "Deadvendor", Kind::unknown, Source::none, "", "Keine öffentliche Versionsangabe",
            none);
    }

    void outcomes()
    {
        QFETCH(QString, name);
        QFETCH(Kind, kind);
        QFETCH(Source, source);
        QFETCH(QString, latest);
        QFETCH(QString, text);
        QFETCH(int, action);
        QFETCH(QString, actionURL);
        // Checked first because operator[] would insert an empty result for a missing name and the
        // slot would go on with that.
        QVERIFY(m_byName.contains(name));
        const UpdateInfo &r = m_byName[name];
        QVERIFY2(r.status.kind == kind, qPrintable(r.status.reason + " / " + r.note.value_or("")));
        QCOMPARE(r.source, source);
        QCOMPARE(r.latestVersion.value_or(QString()), latest);
        // The text sits in the reason when the status is unknown and in the note otherwise. The
        // row doesn't say which, so it is picked by kind.
        const QString said = r.status.kind == Kind::unknown ? r.status.reason : r.note.value_or(QString());
        // An empty expectation demands that nothing was said; a bare startsWith would accept any
        // text for it.
        QVERIFY2(text.isEmpty() ? said.isEmpty() : said.startsWith(text), qPrintable(said));
        // A reason never comes with a note.
        QVERIFY(r.status.kind != Kind::unknown || !r.note);
        const auto got = r.action();
        QCOMPARE(got ? int(got->kind) : -1, action);
        // Rows without an address expect an empty one, so an in-app or install action that carried
        // a URL would fail.
        if (got)
            QCOMPARE(got->url, QUrl(actionURL));
    }

    void fieldsBesideTheStatus()
    {
        QCOMPARE(m_byName["StoreMac"].storeURL, QUrl("macappstore://apps.apple.com/app/id42"));
        QCOMPARE(m_byName["StoreFine"].storeURL, std::nullopt); // a text track id gives no link
        QCOMPARE(m_byName["ElectronNew"].directDownload, QUrl("https://electron.vendor.example/new/App-arm64.dmg"));
        // The download is filled in even when the version isn't newer. ElectronOld has none, as
        // its release doesn't run on this Mac.
        QCOMPARE(m_byName["ElectronSame"].directDownload, QUrl("https://electron.vendor.example/new/App-arm64.dmg"));
        QCOMPARE(m_byName["ElectronOld"].directDownload, std::nullopt);
        QCOMPARE(m_byName["SparkleGood"].releaseNotesURL, QUrl("https://feeds.sparkle.example/info"));
        QVERIFY(m_byName["SparkleGood"].sparkleItem);
        QCOMPARE(m_byName["TooNew"].homepage, QUrl("https://home.example/toonew"));
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        QCOMPARE(m_byName["Tune"].pending, (PendingUpdate{"1.5", "Updater der App"}));
        QCOMPARE(m_byName["Pagevendor"].downloadPage, QUrl("https://www.pagevendor.example/download/"));
        QCOMPARE(m_byName["Deadvendor"].downloadPage, std::nullopt);
        // Store and managed applications get neither a page nor a staged update.
        for (const char *name : {"Managed", "StoreMac"})
            QVERIFY(!m_byName[name].downloadPage && !m_byName[name].pending);
    }

    void requests()
    {
        // Two store batches (50 + 4), the index once, appcasts with their own agent.
        QStringList lookups;
        // Many applications fall back on the cask index, yet it must be loaded once and shared.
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
            // The page is tested for existence without loading it.
            if (hit.host == "www.pagevendor.example")
                QCOMPARE(hit.method, QByteArray("HEAD"));
        }
        QCOMPARE(lookups.size(), 2);
        QCOMPARE(lookups[0].split(',').size(), 50);
        QCOMPARE(lookups[1].split(',').size(), 4);
        QCOMPARE(indexLoads, 1);
    }

    // Runs last: its own check adds requests that the slot above counts.
    // Six checks at once and no more: the server holds every feed request
    // until it sees six waiting. A seventh application (one that needs no
    // network) must not be finished before one of the six has its answer.
    void sixAtOnce()
    {
        QList<InstalledApp> apps;
        // Each application has a feed address of its own, so seven requests are needed and none
        // can be answered from another's result.
        for (int i = 1; i <= 7; ++i) {
            const QString path = app(QString("Hold%1").arg(i), QString("com.hold.h%1").arg(i), "1.0",
                                     {{"SUFeedURL", QString("https://hold.sparkle.example/feed%1.xml").arg(i)}});
            const auto record = InstalledApp::fromBundle(path);
            QVERIFY(record);
            apps << *record;
        }
        const auto store = std::find_if(m_apps.cbegin(), m_apps.cend(), [](const InstalledApp &a) { return a.name == "StoreFine"; });
        QVERIFY(store != m_apps.cend());
        // Index 6 puts it behind Hold1 to Hold6 and before Hold7. With six running it has to wait,
        // and a seventh worker would pick it up at once.
        apps.insert(6, *store);

        QMutex mutex;
        QStringList finished;
        QFuture<QList<UpdateInfo>> future = QtConcurrent::run([&] {
            return UpdateChecker::check(apps, [&](const UpdateInfo &r) { QMutexLocker l(&mutex); finished << r.app.name; },
                                        appleChecker);
        });
        // Reaching six shows that the check really works in parallel; fewer would run into the
        // timeout.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->heldCount(), 6, 120000);
        {
            // The inner block ends the lock before the next wait. Held any longer, it would block
            // the callbacks and the check could not finish.
            QMutexLocker l(&mutex);
            QVERIFY2(finished.isEmpty(), qPrintable(finished.join(", ")));
        }
        // The comma expression releases held answers again at each poll. Hold7 sends its request
        // after a place has become free, so a single release would leave it waiting.
        QTRY_VERIFY_WITH_TIMEOUT((m_server->releaseHeld(), future.isFinished()), 120000);
        QCOMPARE(future.result().size(), 8);
        QCOMPARE(finished.size(), 8);
        // Greater than 0 rules out both being first and being absent, which would give -1.
        QVERIFY(finished.indexOf("StoreFine") > 0);
        QVERIFY2(m_server->maxInFlight() <= 6, qPrintable(QString::number(m_server->maxInFlight())));
    }
};

} // namespace

// Runs without a GUI, so no display is needed. The .moc is included because the class with
// Q_OBJECT is defined in this source and not in a header.
QTEST_GUILESS_MAIN(CheckerTest)
#include "tst_checker.moc"
