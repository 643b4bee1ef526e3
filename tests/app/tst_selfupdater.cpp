/*
 * Runs the updater end to end against a local web server and a temporary Mac folder tree, and
 * checks what reaches the disk, the server and the user. A typical test installs a small app
 * bundle holding a feed address and public key, builds a zipped newer bundle, signs it with the
 * matching secret key and serves it with a feed. It then starts an updater whose clock, window,
 * termination and relaunch are replaced by a manual clock and counters, so days pass at once and
 * the test process stays alive. init() gives each test a new tree, new defaults and a new server,
 * while the key pair and the temporary folder last for the whole run. cleanup() waits for the
 * updater to settle, destroys it and checks that no staging folder remains.
 */
#include "SelfUpdater.h"

#include "AppInfo.h"
#include "BackgroundMode.h"
#include "Clock.h"
#include "Defaults.h"
#include "Download.h"
#include "fixtures/HttpsFixture.h"
#include "fixtures/MacTree.h"
#include "helper/TreeSnapshot.h"
#include "Theme.h"
#include "ui-kit/KitTestSupport.h"
#include "ui-kit/LayoutChecks.h"
#include "update-install/ArchiveMaker.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <sodium.h>

namespace {

namespace {

// Shared by the installed bundle and the update archives. An archive must carry the same
// identifier to be accepted, which the "otherApp" row tests by using another one.
const QString kIDSelfupdater = QStringLiteral("com.pelkam.Quorvel");

// One feed entry, filled by position in the tests, so the order of the fields matters. The strings
// go into the XML without escaping and must not contain characters such as & or <.
struct FeedItem
{
    // Decides which item is newer, while shortVersion is the text that foundVersion() returns.
    QString version;     // sparkle:version (build)
    QString shortVersion;
    QString url;         // download address
    QString signature;   // empty: none
    QString channel;     // empty: default channel
};

// Writes the items in the order given. An empty list still yields a well-formed feed, which the
// tests use for the answer that there is no update.
QByteArray appcast(const QList<FeedItem> &items)
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<rss version=\"2.0\" "
                     "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel>";
    for (const FeedItem &i : items) {
        xml += "<item><title>" + i.shortVersion.toUtf8() + "</title>";
        // The element is left out altogether for the default channel, so the updater sees a
        // missing channel and not an empty one.
        if (!i.channel.isEmpty())
            xml += "<sparkle:channel>" + i.channel.toUtf8() + "</sparkle:channel>";
        xml += "<sparkle:version>" + i.version.toUtf8() + "</sparkle:version><sparkle:shortVersionString>"
            + i.shortVersion.toUtf8() + "</sparkle:shortVersionString><enclosure url=\"" + i.url.toUtf8()
            + "\" type=\"application/octet-stream\"";
        // Without a signature the attribute is missing, which is the case the "unsigned" row
        // needs.
        if (!i.signature.isEmpty())
            xml += " sparkle:edSignature=\"" + i.signature.toUtf8() + "\"";
        xml += "/></item>";
    }
    return xml + "</channel></rss>\n";
}

// A zipped Quorvel.app of the given identity.
QByteArray bundleZip(const QString &dir, const QString &bundleID, const QString &version, const QString &build,
                     QMap<QString, QString> info = {})
{
    // insert() replaces an existing value, so the identity arguments win over the same keys in
    // info. Other keys, such as the feed address, are kept.
    info.insert("CFBundleIdentifier", bundleID);
    info.insert("CFBundleShortVersionString", version);
    info.insert("CFBundleVersion", build);
    info.insert("CFBundleName", "Quorvel");
    info.insert("CFBundleExecutable", "Quorvel");
    const QByteArray plist = xmlPlist(info);
    // The archive lies in the same folder as the staging folders, but its name does not match the
    // pattern in stagingFolders(), so it is not taken for a leftover.
    const QString path = dir + QStringLiteral("/update.zip");
    // Each call uses the same path, so the archive of an earlier call is removed before the new
    // one is written.
    QFile::remove(path);
    // The payload file carries the version in its name. Finding payload-2.0 in the installed app
    // later shows that the bundle's content was replaced, not just its Info.plist.
    const bool ok = writeArchive(path, true,
                                 {folder("Quorvel.app"), folder("Quorvel.app/Contents"),
                                  file("Quorvel.app/Contents/Info.plist", plist), folder("Quorvel.app/Contents/MacOS"),
                                  file("Quorvel.app/Contents/MacOS/Quorvel", "#!/bin/sh\nexit 0\n"),
                                  folder("Quorvel.app/Contents/Resources"),
                                  file("Quorvel.app/Contents/Resources/payload-" + version, "new")});
    // A failed write or read gives an empty array instead of stopping the test here.
    QFile f(path);
    if (!ok || !f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Gives the text form used both for SUPublicEDKey in the Info.plist and for the signatures in the
// feed.
QString base64(const unsigned char *data, size_t size)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).toBase64());
}

// Searches the plist as plain text and does not parse it: it takes the first <string> after the
// key, so it suits only keys whose value is a string. A missing file or key gives an empty string.
QString plistString(const QString &bundle, const QString &key)
{
    const QString text = QString::fromUtf8([&] {
        QFile f(bundle + QStringLiteral("/Contents/Info.plist"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }());
    const qsizetype k = text.indexOf(QStringLiteral("<key>") + key + QStringLiteral("</key>"));
    const qsizetype a = text.indexOf(QStringLiteral("<string>"), k);
    const qsizetype b = text.indexOf(QStringLiteral("</string>"), a);
    // The opening tag is 8 characters long. With <string> at 40 and </string> at 51 the value is
    // mid(48, 3), for example "100". The test of k is needed because a search from -1 starts at
    // the last character and does not fail by itself.
    return k < 0 || a < 0 || b < 0 ? QString() : text.mid(a + 8, b - a - 8);
}

} // namespace

// Holds the state shared by the tests. The updater keeps a pointer to m_clock and callbacks that
// use this object, so cleanup() destroys it after each test.
class TestSelfUpdater : public QObject
{
    Q_OBJECT

    std::unique_ptr<HttpsFixture> m_server;
    // Stands in as TMPDIR for the whole run, so staging folders appear here and can be counted.
    std::unique_ptr<QTemporaryDir> m_temp;
    std::unique_ptr<MacTree> m_tree;
    // Set only by startUpdater(). Tests that use a local or the shared updater leave it null, and
    // cleanup() allows for that.
    std::unique_ptr<SelfUpdater> m_updater;
    QByteArray m_previousTmp;
    // Written into the installed app's Info.plist by install(); the secret half below signs the
    // archives in sign().
    unsigned char m_public[crypto_sign_PUBLICKEYBYTES];
    unsigned char m_secret[crypto_sign_SECRETKEYBYTES];
    QString m_bundle;
    // Moves only when a test advances it, so the schedule can be tested to the millisecond.
    ManualClock m_clock;
    int m_windows = 0;
    int m_terminations = 0;
    // One entry for each relaunch, with the program first and its arguments after it.
    QList<QStringList> m_relaunches;

    QString https(const QString &path) const
    {
        // The port belongs to the current server, and init() replaces that for each test, so
        // addresses must be built inside the test. The path has to begin with a slash.
        return QStringLiteral("https://127.0.0.1:%1%2").arg(m_server->httpsPort()).arg(path);
    }
    QString http(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server->httpPort()).arg(path);
    }
    QString sign(const QByteArray &data) const
    {
        unsigned char sig[crypto_sign_BYTES];
        // The signature covers the raw bytes of the archive, so changing any of them afterwards
        // makes it invalid. The length pointer may be null because a detached signature has the
        // fixed size crypto_sign_BYTES.
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char *>(data.constData()),
                             quint64(data.size()), m_secret);
        return base64(sig, sizeof sig);
    }
    // The installed app at 1.0 (build 100) with its feed and key.
    void install(const QString &feed)
    {
        // The key is always present, while an empty feed leaves SUFeedURL out altogether, which is
        // how an app without an update address is made.
        QMap<QString, QString> extra{{"SUPublicEDKey", base64(m_public, sizeof m_public)}};
        if (!feed.isEmpty())
            extra.insert("SUFeedURL", feed);
        m_bundle = m_tree->makeApp(QStringLiteral("/Applications/Quorvel.app"), kIDSelfupdater, QStringLiteral("1.0"),
                                   QStringLiteral("100"), extra);
        // Makes the new bundle the one that AppInfo reports as the running app. Tests therefore
        // call install() before they start an updater.
        AppInfo::setBundlePathForTesting(m_bundle);
    }
    void serve(const QList<FeedItem> &items)
    {
        // May be called again during a test to change what the next check finds, as
        // scheduleAndAutomaticDownload() does between its two checks.
        m_server->route(QStringLiteral("127.0.0.1"), QStringLiteral("/appcast.xml"), {200, appcast(items)});
    }
    SelfUpdater &startUpdater()
    {
        m_updater = std::make_unique<SelfUpdater>(nullptr);
        // The callbacks count or record calls instead of acting on them, so a requested
        // termination does not end the test process. The environment is set before start(), so
        // that the schedule runs on the manual clock from the beginning.
        SelfUpdater::Environment env;
        env.clock = &m_clock;
        env.showWindow = [this] { ++m_windows; };
        env.terminate = [this] { ++m_terminations; };
        env.relaunch = [this](const QString &program, const QStringList &args) { m_relaunches << (QStringList{program} + args); };
        m_updater->setEnvironment(env);
        m_updater->start();
        // The reference stays valid until cleanup() or another startUpdater() call destroys the
        // updater.
        return *m_updater;
    }
    int hitsOn(const QString &target) const
    {
        int n = 0;
        // The target has to match exactly, so a request with a query string would not be counted.
        for (const HttpsFixture::Hit &h : m_server->hits())
            n += h.target == target;
        return n;
    }
    QStringList stagingFolders() const
    {
        // Looks for files and hidden entries as well as folders, so a leftover of another kind is
        // noticed too.
        return QDir(m_temp->path()).entryList({QStringLiteral("Quorvel-Selbstupdate-*")}, QDir::AllEntries | QDir::Hidden);
    }
    // Runs a check the user asked for and waits for its end.
    void checkByUser(SelfUpdater &u)
    {
        u.checkForUpdates();
        // The condition is tested before any waiting, so this relies on canCheck() being false
        // when checkForUpdates() returns, unless the check ended within the call. The end may be a
        // find, no update or a failure; the caller looks at the phase.
        QTRY_VERIFY_WITH_TIMEOUT(u.canCheck(), 30000);
    }

private slots:
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        // sodium_init() returns 0 the first time, 1 if the library was already initialised and -1
        // on failure, so 1 must pass as well. It has to come before the key pair is made.
        QVERIFY(sodium_init() >= 0);
        crypto_sign_keypair(m_public, m_secret);
        m_temp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_temp->isValid());
        // Saved before it is overwritten, so that cleanupTestCase() can put it back.
        m_previousTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_temp->path()));
        m_server = std::make_unique<HttpsFixture>(QStringList{});
        QVERIFY(m_server->isValid());
        // Kept below the 30 second waits in the tests, so a stalled download ends with the
        // updater's own failure before the test gives up.
        UpdateInstaller::setInactivityLimitMs(20000);
    }
    void cleanupTestCase()
    {
        qputenv("TMPDIR", m_previousTmp);
        AppInfo::setBundlePathForTesting({});
    }
    void init()
    {
        m_tree = std::make_unique<MacTree>();
        QVERIFY(m_tree->isValid());
        m_tree->activate();
        // Drops stored choices such as the beta channel or automatic updates, which would
        // otherwise carry over from the test before.
        Defaults::resetShared();
        Defaults::shared().setValue(QStringLiteral("updateTrustedCertificates"), m_server->caPem());
        // A global flag that a staged update sets to true. refusalsChangeNothing() checks that it
        // stays false, so it must start that way.
        BackgroundMode::quitAllowed = false;
        m_windows = 0;
        m_terminations = 0;
        m_relaunches.clear();
        // A new server has no routes and no recorded hits, so tests can compare hit counts with
        // exact numbers.
        m_server = std::make_unique<HttpsFixture>(QStringList{});
        QVERIFY(m_server->isValid());
        // Written after the server was replaced, so that the stored certificate is that of the
        // server that will answer the test.
        Defaults::shared().setValue(QStringLiteral("updateTrustedCertificates"), m_server->caPem());
    }
    void cleanup()
    {
        // A test may stop early at a failed check with a request still under way. Waiting here
        // lets that end before the updater is destroyed.
        if (m_updater)
            QTRY_VERIFY_WITH_TIMEOUT(m_updater->canCheck(), 30000);
        // Destroyed before the folders are counted and before the tree with the installed app
        // goes.
        m_updater.reset();
        // Whatever happened, no staging is left behind once an update is settled.
        QCOMPARE(stagingFolders(), QStringList());
        m_tree.reset();
    }

    // A newer version is loaded, proven and staged privately; it goes in when
    // the app ends, and the app starts again only when that was asked for.
    void installsNewerVersion_data()
    {
        // The index passed to press() while an update is on offer: 0 installs and relaunches, 1
        // installs when the app quits.
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("relaunches");
        QTest::newRow("install and relaunch") << 0 << true;
        QTest::newRow("install on quit") << 1 << false;
    }
    void installsNewerVersion()
    {
        QFETCH(int, button);
        QFETCH(bool, relaunches);
        install(https(QStringLiteral("/appcast.xml")));
        const QByteArray zip = bundleZip(m_temp->path(), kIDSelfupdater, QStringLiteral("2.0"), QStringLiteral("200"));
        m_server->route(QStringLiteral("127.0.0.1"), QStringLiteral("/Quorvel-2.0.zip"), {200, zip});
        // Both items are newer than the installed build 100. The updater has to choose 200 and not
        // stop at 150, the first one that would do.
        serve({{"150", "1.5", https("/old.zip"), sign("old"), {}},
               {"200", "2.0", https("/Quorvel-2.0.zip"), sign(zip), {}}});
        SelfUpdater &u = startUpdater();

        checkByUser(u);
        QCOMPARE(u.phase(), SelfUpdater::Phase::found);
        QCOMPARE(u.foundVersion(), std::optional<QString>(QStringLiteral("2.0")));
        QVERIFY(u.hasResult());
        QCOMPARE(m_windows, 2); // checking, then found
        QVERIFY(u.lastCheck());

        u.press(button);
        if (relaunches) {
            // Here the updater itself asks for the end of the app once the update is staged. For
            // install on quit it only reaches the ready phase and must not ask.
            QTRY_COMPARE_WITH_TIMEOUT(m_terminations, 1, 30000);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(u.phase(), SelfUpdater::Phase::ready, 30000);
            QCOMPARE(m_terminations, 0);
        }
        // Staged privately; nothing installed yet; the end of the app may pass.
        QVERIFY(BackgroundMode::quitAllowed);
        QVERIFY(u.staged());
        struct stat st {};
        // lstat() looks at the entry itself and would not follow a symbolic link.
        QCOMPARE(::lstat(QFile::encodeName(u.staged()->folder).constData(), &st), 0);
        // The mask removes the file type bits but keeps the set-id and sticky bits, so the mode
        // must be exactly 0700.
        QCOMPARE(st.st_mode & 07777, mode_t(0700));
        // absolutePath() is the parent folder, so the staging folder must lie directly in the
        // temporary folder.
        QCOMPARE(QFileInfo(u.staged()->folder).absolutePath(), QDir(m_temp->path()).absolutePath());
        // The installed app is still build 100 at this point; the replacement happens in the
        // finishOnQuit() call below.
        QCOMPARE(plistString(m_bundle, "CFBundleVersion"), QStringLiteral("100"));

        QVERIFY(u.finishOnQuit());
        QCOMPARE(plistString(m_bundle, "CFBundleVersion"), QStringLiteral("200"));
        QVERIFY(QFileInfo::exists(m_bundle + QStringLiteral("/Contents/Resources/payload-2.0")));
        // The replaced bundle must be in the user's trash as the single entry, and still be build
        // 100.
        const QStringList trashed = QDir(m_tree->userPath(QStringLiteral(".Trash"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(trashed.size(), 1);
        QCOMPARE(plistString(m_tree->userPath(".Trash/" + trashed.first()), "CFBundleVersion"), QStringLiteral("100"));
        if (relaunches)
            QCOMPARE(m_relaunches, QList<QStringList>{{m_bundle + QStringLiteral("/Contents/MacOS/Quorvel")}});
        else
            QVERIFY(m_relaunches.isEmpty());
        QVERIFY(!u.finishOnQuit()); // once

        // The feed with the app's own user agent; the old item never loaded.
        QCOMPARE(hitsOn("/Quorvel-2.0.zip"), 1);
        QCOMPARE(hitsOn("/old.zip"), 0);
        QCOMPARE(m_server->hits().first().userAgent, QByteArray("Quorvel/1.0 Sparkle/2"));
    }

    // The app ends to remove itself: the prepared update is not installed
    // then, and its private folder goes.
    void removalDropsThePreparedUpdate()
    {
        install(https(QStringLiteral("/appcast.xml")));
        const QByteArray zip = bundleZip(m_temp->path(), kIDSelfupdater, QStringLiteral("2.0"), QStringLiteral("200"));
        m_server->route(QStringLiteral("127.0.0.1"), QStringLiteral("/Quorvel-2.0.zip"), {200, zip});
        serve({{"200", "2.0", https("/Quorvel-2.0.zip"), sign(zip), {}}});
        SelfUpdater &u = startUpdater();
        checkByUser(u);
        QCOMPARE(u.phase(), SelfUpdater::Phase::found);
        u.press(1);
        QTRY_COMPARE_WITH_TIMEOUT(u.phase(), SelfUpdater::Phase::ready, 30000);
        QVERIFY(u.staged());
        // Copied now, so that the path can still be checked after the update has been dropped.
        const QString folder = u.staged()->folder;

        u.forgoForRemoval();
        QVERIFY(!u.finishOnQuit());
        QCOMPARE(plistString(m_bundle, "CFBundleVersion"), QStringLiteral("100"));
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(m_relaunches.isEmpty());
    }

    // Items of the beta channel are offered unless the user left it; a
    // missing or malformed choice counts as joined.
    void betaChannel_data()
    {
        // An invalid QVariant stands for the missing setting.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("offered");
        QTest::newRow("missing") << QVariant() << "2.0b1";
        QTest::newRow("text") << QVariant(QStringLiteral("nein")) << "2.0b1";
        QTest::newRow("on") << QVariant(true) << "2.0b1";
        QTest::newRow("off") << QVariant(false) << "1.5";
    }
    void betaChannel()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, offered);
        install(https(QStringLiteral("/appcast.xml")));
        // The alpha item has the highest build but must never be offered, so picking the newest
        // item without looking at its channel would fail in every row. With beta the answer is
        // build 190, without it 150.
        serve({{"150", "1.5", https("/a.zip"), sign("a"), {}},
               {"190", "2.0b1", https("/b.zip"), sign("b"), QStringLiteral("beta")},
               {"300", "3.0a1", https("/c.zip"), sign("c"), QStringLiteral("alpha")}});
        Defaults::shared().setValue(QStringLiteral("updateKanalBeta"), stored);
        SelfUpdater &u = startUpdater();
        // The same rule as an expression: only a stored value that is really a bool and false
        // means that the user left the channel. The text "nein" is not a bool and so counts as
        // joined.
        QCOMPARE(u.receivesBeta(), !stored.isValid() || stored.typeId() != QMetaType::Bool || stored.toBool());
        checkByUser(u);
        QCOMPARE(u.foundVersion(), std::optional<QString>(offered));
    }

    // Joining the beta channel looks at once; leaving it does not.
    void joiningBetaChecksAtOnce()
    {
        install(https(QStringLiteral("/appcast.xml")));
        serve({{"190", "2.0b1", https("/b.zip"), sign("b"), QStringLiteral("beta")}});
        Defaults::shared().setValue(QStringLiteral("updateKanalBeta"), false);
        // With automatic updates off, a background find is offered in a window and not downloaded
        // straight away.
        Defaults::shared().setValue(QStringLiteral("SUAutomaticallyUpdate"), false);
        SelfUpdater &u = startUpdater();
        u.setReceivesBeta(false);
        QCOMPARE(hitsOn("/appcast.xml"), 0);
        u.setReceivesBeta(true);
        QCOMPARE(Defaults::shared().value(QStringLiteral("updateKanalBeta")), QVariant(true));
        QTRY_COMPARE_WITH_TIMEOUT(u.foundVersion(), std::optional<QString>(QStringLiteral("2.0b1")), 30000);
        // Exactly one request also shows that the earlier setReceivesBeta(false) call did not
        // cause a late one.
        QCOMPARE(hitsOn("/appcast.xml"), 1);
        // A background find opens the window with the offer.
        QCOMPARE(u.phase(), SelfUpdater::Phase::found);
        // One call, for the find. A check by the user gives two, because its window already opens
        // while checking.
        QCOMPARE(m_windows, 1);
    }

    // The same or an older version is no update; nothing is loaded.
    void sameOrOlderIgnored_data()
    {
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("version");
        QTest::newRow("same") << "100" << "1.0";
        QTest::newRow("older") << "99" << "0.9";
        // The build decides, not the display version: 90 is below the installed 100, although 9.0
        // looks higher than 1.0.
        QTest::newRow("older build, higher display version") << "90" << "9.0";
    }
    void sameOrOlderIgnored()
    {
        QFETCH(QString, build);
        QFETCH(QString, version);
        install(https(QStringLiteral("/appcast.xml")));
        serve({{build, version, https("/x.zip"), sign("x"), {}}});
        SelfUpdater &u = startUpdater();
        checkByUser(u);
        QCOMPARE(u.phase(), SelfUpdater::Phase::upToDate);
        QVERIFY(u.hasResult());
        QCOMPARE(u.foundVersion(), std::nullopt);
        QCOMPARE(hitsOn("/x.zip"), 0);
    }

    // Bad feeds and bad downloads change nothing and say why in German.
    void refusalsChangeNothing_data()
    {
        // kind selects the one thing refusalsChangeNothing() spoils; reason is the complete
        // message the user must see.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("http feed") << "httpFeed"
                                   << "Die Update-Adresse von Quorvel ist nicht verschlüsselt (kein https). Es wurde "
                                      "nichts verändert.";
        QTest::newRow("http download") << "httpDownload"
                                       << "Die Download-Adresse des Updates ist nicht verschlüsselt (kein https). Es "
                                          "wurde nichts verändert.";
        QTest::newRow("redirect to http") << "redirect"
                                          << "Download fehlgeschlagen: Der Server leitet auf eine unverschlüsselte "
                                             "Adresse um. Es wurde nichts verändert.";
        QTest::newRow("tampered archive") << "tampered"
                                          << "Die Signatur des Updates passt nicht zum Schlüssel des Herstellers. Es "
                                             "wurde nichts verändert.";
        QTest::newRow("unsigned") << "unsigned" << "Das Update ist nicht vom Hersteller signiert. Es wurde nichts verändert.";
        QTest::newRow("signature for another key") << "otherKey"
                                                   << "Die Signatur des Updates passt nicht zum Schlüssel des "
                                                      "Herstellers. Es wurde nichts verändert.";
        QTest::newRow("wrong identifier") << "otherApp"
                                          << "Das Update-Archiv ließ sich nicht entpacken oder enthält keine passende "
                                             "App. Es wurde nichts verändert.";
        QTest::newRow("bundle older than announced") << "olderBundle"
                                                     << "Die geladene Version ist nicht neuer als die installierte. Es "
                                                        "wurde nichts verändert.";
        QTest::newRow("unreadable feed") << "brokenFeed"
                                         << "Der Update-Feed von Quorvel ließ sich nicht laden oder lesen. Es wurde "
                                            "nichts verändert.";
    }
    void refusalsChangeNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QString feed = https(QStringLiteral("/appcast.xml"));
        if (kind == "httpFeed")
            feed = http(QStringLiteral("/appcast.xml"));
        install(feed);
        // For "otherApp" and "olderBundle" the archive is wrong but correctly signed, so it passes
        // the signature check and is refused because of its content. The feed still announces
        // build 200 in both cases.
        QByteArray zip = bundleZip(m_temp->path(), kind == "otherApp" ? QStringLiteral("com.other.App") : kIDSelfupdater,
                                   kind == "olderBundle" ? QStringLiteral("0.9") : QStringLiteral("2.0"),
                                   kind == "olderBundle" ? QStringLiteral("90") : QStringLiteral("200"));
        // Signed before the archive is altered below, so for "tampered" the signature belongs to
        // the intact bytes.
        QString signature = sign(zip);
        if (kind == "unsigned")
            signature.clear();
        if (kind == "otherKey") {
            // This signature is correct for the archive but comes from a new key pair, so it does
            // not fit the public key in the installed app.
            unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES], sig[crypto_sign_BYTES];
            crypto_sign_keypair(pk, sk);
            crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char *>(zip.constData()),
                                 quint64(zip.size()), sk);
            signature = base64(sig, sizeof sig);
        }
        if (kind == "tampered")
            zip[zip.size() / 2] = char(zip[zip.size() / 2] ^ 0x20);
        QString url = https(QStringLiteral("/Quorvel-2.0.zip"));
        if (kind == "httpDownload")
            url = http(QStringLiteral("/Quorvel-2.0.zip"));
        if (kind == "redirect") {
            // The feed names an https address, and only the server's answer points to http. The
            // target is served below, so the missing hit at the end shows that the redirect was
            // not followed.
            HttpsFixture::Answer moved{302};
            moved.headers = {{"Location", http(QStringLiteral("/Quorvel-2.0.zip")).toUtf8()}};
            m_server->route(QStringLiteral("127.0.0.1"), QStringLiteral("/moved.zip"), moved);
            url = https(QStringLiteral("/moved.zip"));
        }
        m_server->route(QStringLiteral("127.0.0.1"), QStringLiteral("/Quorvel-2.0.zip"), {200, zip});
        // Answered with status 200 but cut off in the middle, so the failure comes from reading
        // the feed and not from the transfer.
        if (kind == "brokenFeed")
            m_server->route(QStringLiteral("127.0.0.1"), QStringLiteral("/appcast.xml"), {200, "<rss><channel><item>"});
        else
            serve({{"200", "2.0", url, signature, {}}});
        // Taken after the install and before the updater exists, so any later difference in the
        // folder comes from the updater.
        const TreeSnapshot before = TreeSnapshot::relative(m_tree->path(QStringLiteral("/Applications")));

        SelfUpdater &u = startUpdater();
        checkByUser(u);
        // Some refusals already end the check; others need the archive and come only after the
        // install button. Both ways must end in the failed phase.
        if (u.phase() == SelfUpdater::Phase::found) {
            u.press(0);
            QTRY_VERIFY_WITH_TIMEOUT(u.phase() == SelfUpdater::Phase::failed, 30000);
        }
        QCOMPARE(u.phase(), SelfUpdater::Phase::failed);
        QCOMPARE(u.message(), reason);
        QCOMPARE(u.failure(), std::optional<QString>(reason));
        QVERIFY(!u.staged());
        QVERIFY(!u.finishOnQuit());
        QCOMPARE(m_terminations, 0);
        QVERIFY(!BackgroundMode::quitAllowed);
        QVERIFY(m_relaunches.isEmpty());
        const TreeSnapshot after = TreeSnapshot::relative(m_tree->path(QStringLiteral("/Applications")));
        QVERIFY2(after == before, qPrintable(before.diff(after)));
        QCOMPARE(QDir(m_tree->userPath(QStringLiteral(".Trash"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
        if (kind == "httpFeed" || kind == "noFeed") {
            // Nothing asked, nothing recorded, nothing scheduled.
            QCOMPARE(m_server->hits().size(), 0);
            QVERIFY(!u.lastCheck());
            // Two full intervals would bring at least one scheduled check if one had been planned.
            m_clock.advanceMs(2 * SelfUpdater::checkIntervalMs);
            QCOMPARE(m_server->hits().size(), 0);
        }
        if (kind == "redirect")
            QCOMPARE(hitsOn("/Quorvel-2.0.zip"), 0);
    }

    // Background checks: the first a minute after start, then daily; with
    // automatic downloads an update is staged without a window and goes in on quit.
    void scheduleAndAutomaticDownload()
    {
        install(https(QStringLiteral("/appcast.xml")));
        const QByteArray zip = bundleZip(m_temp->path(), kIDSelfupdater, QStringLiteral("2.0"), QStringLiteral("200"));
        m_server->route(QStringLiteral("127.0.0.1"), QStringLiteral("/Quorvel-2.0.zip"), {200, zip});
        // The first check is to find nothing, so that the find comes from the daily check after
        // it.
        serve({});
        Defaults::shared().setValue(QStringLiteral("SUAutomaticallyUpdate"), true);
        SelfUpdater &u = startUpdater();
        QVERIFY(u.automaticallyChecks());
        QVERIFY(u.automaticallyInstalls());
        QVERIFY(!u.lastCheck());

        // Stops one millisecond short of the delay, and the next step reaches it exactly, which
        // tests the boundary from both sides.
        m_clock.advanceMs(SelfUpdater::firstCheckDelayMs - 1);
        QCOMPARE(hitsOn("/appcast.xml"), 0);
        m_clock.advanceMs(1);
        QTRY_VERIFY_WITH_TIMEOUT(u.hasResult(), 30000);
        QTRY_VERIFY(u.canCheck());
        // Can be compared exactly because the manual clock has not moved since the check began.
        QCOMPARE(u.lastCheck(), std::optional<QDateTime>(m_clock.now()));
        QCOMPARE(u.foundVersion(), std::nullopt);

        serve({{"200", "2.0", https("/Quorvel-2.0.zip"), sign(zip), {}}});
        m_clock.advanceMs(SelfUpdater::checkIntervalMs);
        QTRY_COMPARE_WITH_TIMEOUT(u.phase(), SelfUpdater::Phase::ready, 30000);
        // One request from the first check and one from the daily check.
        QCOMPARE(hitsOn("/appcast.xml"), 2);
        QCOMPARE(m_windows, 0);
        QCOMPARE(m_terminations, 0);
        QVERIFY(BackgroundMode::quitAllowed);
        QVERIFY(u.finishOnQuit());
        QCOMPARE(plistString(m_bundle, "CFBundleVersion"), QStringLiteral("200"));
        QVERIFY(m_relaunches.isEmpty());

        // Switched off, the schedule stops.
        u.setAutomaticallyChecks(false);
        // The time for two more daily checks passes, yet the count stays at 2.
        m_clock.advanceMs(2 * SelfUpdater::checkIntervalMs);
        QCOMPARE(hitsOn("/appcast.xml"), 2);
    }

    // The update window of the shared updater, light and dark, through a find,
    // the download, the prepared update, the up-to-date answer and a failure,
    // into render/selfupdate-<phase>-<appearance>.png: nothing cut off, no
    // QML warnings.
    void rendersWindow_data() { KitTestSupport::addAppearanceRows(); }
    void rendersWindow()
    {
        QFETCH(Theme::Appearance, appearance);
        QFETCH(QString, name);
        // The appearance is set on the shared theme and would affect later tests, so it is
        // released again at the end.
        Theme::shared().pinAppearance(appearance);
        install(https(QStringLiteral("/appcast.xml")));
        // The new version names the same feed and key.
        const QByteArray zip = bundleZip(m_temp->path(), kIDSelfupdater, QStringLiteral("2.0"), QStringLiteral("200"),
                                         {{"SUFeedURL", https(QStringLiteral("/appcast.xml"))},
                                          {"SUPublicEDKey", base64(m_public, sizeof m_public)}});
        // Slows the download so that there is time for a picture of it. A piece is a thirtieth of
        // the archive plus one byte, so at most 30 pieces are needed: 3000 bytes go in pieces of
        // 101. At 40 ms each that is about 1.2 seconds.
        HttpsFixture::Answer slow{200, zip};
        slow.trickleMs = 40;
        slow.trickleBytes = int(zip.size() / 30) + 1;
        m_server->route(QStringLiteral("127.0.0.1"), QStringLiteral("/Quorvel-2.0.zip"), slow);
        FeedItem item{"200", "2.0", https("/Quorvel-2.0.zip"), sign(zip), {}};
        serve({item});

        // The window shows the shared updater, so a local one would not do. It outlives the test
        // and is used again for the second appearance, which is why the test must leave it idle.
        SelfUpdater &u = SelfUpdater::shared();
        // showWindow is not set here, because the real window has to open.
        SelfUpdater::Environment env;
        env.clock = &m_clock;
        env.terminate = [this] { ++m_terminations; };
        env.relaunch = [this](const QString &program, const QStringList &args) { m_relaunches << (QStringList{program} + args); };
        u.setEnvironment(env);
        u.start();
        KitTestSupport::WarningCollector warnings;
        // Saves a picture of the visible update window for one phase, then checks its layout and
        // that it shows the updater's current title and message.
        const auto shoot = [&](const QString &phase) {
            QQuickWindow *window = nullptr;
            for (QWindow *w : QGuiApplication::topLevelWindows()) {
                if (w->objectName() == QLatin1String("selfUpdateWindow") && w->isVisible())
                    window = qobject_cast<QQuickWindow *>(w);
            }
            QVERIFY2(window, qPrintable(phase));
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QTest::qWait(150);
            const QImage image = window->grabWindow();
            QVERIFY(image.save(QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("selfupdate-%1-%2.png").arg(phase, name))));
            const QStringList found = LayoutChecks::problems(window->contentItem());
            QVERIFY2(found.isEmpty(), qPrintable(phase + QLatin1Char('\n') + found.join(QLatin1Char('\n'))));
            // The window shows the app's one updater, not an instance of its own.
            QStringList texts;
            // Walks the item tree level by level. Any visible item with a text property counts,
            // whatever its type, so the check does not depend on how the window is built.
            QList<QQuickItem *> items{window->contentItem()};
            while (!items.isEmpty()) {
                QQuickItem *item = items.takeFirst();
                items << item->childItems();
                if (item->isVisible() && item->property("text").isValid())
                    texts << item->property("text").toString();
            }
            QVERIFY2(texts.contains(u.title()) && texts.contains(u.message()), qPrintable(texts.join(u'|')));
        };

        u.checkForUpdates();
        QTRY_COMPARE_WITH_TIMEOUT(u.phase(), SelfUpdater::Phase::found, 30000);
        shoot(QStringLiteral("found"));
        u.press(1);
        // Waits for a fifth of the download, but also stops if the download is already over, so a
        // fast transfer does not lead to a timeout. The picture is then skipped.
        QTRY_VERIFY_WITH_TIMEOUT(u.progress() > 0.2 || u.phase() != SelfUpdater::Phase::downloading, 30000);
        if (u.phase() == SelfUpdater::Phase::downloading)
            shoot(QStringLiteral("downloading"));
        QTRY_COMPARE_WITH_TIMEOUT(u.phase(), SelfUpdater::Phase::ready, 30000);
        u.checkForUpdates(); // shows the prepared update again
        shoot(QStringLiteral("ready"));
        QVERIFY(u.finishOnQuit());

        // finishOnQuit() has just installed build 200, the same build the feed offers, so this
        // check ends up to date with the feed unchanged.
        u.checkForUpdates();
        QTRY_COMPARE_WITH_TIMEOUT(u.phase(), SelfUpdater::Phase::upToDate, 30000);
        shoot(QStringLiteral("uptodate"));
        u.press(0);
        m_server->route(QStringLiteral("127.0.0.1"), QStringLiteral("/appcast.xml"), {200, "<rss><channel><item>"});
        u.checkForUpdates();
        QTRY_COMPARE_WITH_TIMEOUT(u.phase(), SelfUpdater::Phase::failed, 30000);
        shoot(QStringLiteral("failed"));
        u.press(0);
        // The last press closes the failure. The shared updater has to be idle again before the
        // next appearance uses it.
        QCOMPARE(u.phase(), SelfUpdater::Phase::idle);
        QVERIFY(m_relaunches.isEmpty());
        QStringList unexpected;
        for (const QString &m : warnings.messages()) {
            // Messages with this prefix are the updater's own log lines and are expected; any
            // other message counts as a warning from the window.
            if (!m.startsWith(QLatin1String("Selbst-Update:")))
                unexpected << m;
        }
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1Char('\n'))));
        Theme::shared().pinAppearance(std::nullopt);
    }

    // Without an update address the check cannot be started at all: the menu
    // item is off and says why in German, and nothing is asked or shown.
    void noFeedAddressDisablesTheCheck_data()
    {
        QTest::addColumn<bool>("hasFeed");
        QTest::newRow("no address") << false;
        QTest::newRow("address") << true;
    }
    void noFeedAddressDisablesTheCheck()
    {
        QFETCH(bool, hasFeed);
        install(hasFeed ? https(QStringLiteral("/appcast.xml")) : QString());
        serve({});
        // A local updater, so canCheck() can be read straight after start(). It is gone before
        // cleanup() runs.
        SelfUpdater u(nullptr);
        SelfUpdater::Environment env;
        env.clock = &m_clock;
        env.showWindow = [this] { ++m_windows; };
        u.setEnvironment(env);
        u.start();
        QCOMPARE(u.canCheck(), hasFeed);
        if (hasFeed) {
            QCOMPARE(u.unavailableReason(), QString());
            u.checkForUpdates();
            QTRY_VERIFY_WITH_TIMEOUT(u.canCheck(), 30000);
            QCOMPARE(u.phase(), SelfUpdater::Phase::upToDate);
            return;
        }
        QCOMPARE(u.unavailableReason(), QStringLiteral("In dieser Ausgabe von Quorvel ist keine Update-Adresse "
                                                       "eingetragen – sie kann nicht nach Updates suchen."));
        // Both ways of starting a check, by the user and in the background, must do nothing: no
        // phase change, no window, no failure and no request.
        u.checkForUpdates();
        u.checkInBackground();
        QCOMPARE(u.phase(), SelfUpdater::Phase::idle);
        QCOMPARE(m_windows, 0);
        QVERIFY(!u.failure());
        QCOMPARE(m_server->hits().size(), 0);
        // The schedule never runs a check either.
        m_clock.advanceMs(2 * SelfUpdater::checkIntervalMs);
        // Lets pending events run first, so that a check started by the clock would have had its
        // chance to act.
        QCoreApplication::processEvents();
        QCOMPARE(m_server->hits().size(), 0);
        QVERIFY(!u.canCheck());
    }

    // Before start the updater reports nothing and a check does nothing.
    void nothingBeforeStart()
    {
        install(https(QStringLiteral("/appcast.xml")));
        // No environment is set and start() is not called, so this covers the constructor alone.
        // The installed app has a feed address, so a missing address cannot be the reason for the
        // refusal.
        SelfUpdater u(nullptr);
        QVERIFY(!u.canCheck());
        QVERIFY(!u.isRunning());
        QVERIFY(!u.automaticallyChecks());
        QVERIFY(!u.lastCheck());
        u.checkForUpdates();
        QCOMPARE(u.phase(), SelfUpdater::Phase::idle);
        QCOMPARE(m_server->hits().size(), 0);
    }
};

} // namespace

// Supplies main() with the application object. The moc file is included below because the class
// with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestSelfUpdater)
#include "tst_selfupdater.moc"
