/*
 * Runs a whole update check against a local HTTPS fixture whose catalogue route answers 503, and
 * compares the status and the German reason given for one application at a time. initTestCase sets
 * up the Mac tree, the server, the proxy and the settings once; each data row then adds its own
 * bundle to that shared tree. The rows differ in what the bundle offers besides the catalogue:
 * nothing, an updater framework, a feed that is missing or a feed that answers.
 */
#include "Defaults.h"
#include "HomebrewIndex.h"
#include "UpdateChecker.h"
#include "UpdateNetwork.h"
#include "fixtures/HttpsFixture.h"
#include "fixtures/MacTree.h"

#include <QtConcurrent>
#include <QtTest>

// A check in which the cask index cannot be had (the download fails and no
// cache file is left): in a process of its own, as the index is loaded once
// a run. Every application that only the index could answer says that the
// index failed, never that nothing public exists.

namespace {

using InfoKeys = QMap<QString, QString>;
const MacFacts appleFailed{true, *VersionNumber::parse(QStringLiteral("14.5")), QStringLiteral("sonoma")};

class FailedSourcesTest : public QObject
{
    Q_OBJECT
    MacTree m_tree;
    std::unique_ptr<HttpsFixture> m_server;

private slots:
    void initTestCase()
    {
        m_tree.activate();
        Defaults::resetShared();
        m_server = std::make_unique<HttpsFixture>(QStringList{"formulae.brew.example", "feeds.sparkle.example"});
        QVERIFY(m_server->isValid());
        m_server->route("formulae.brew.example", "/api/cask.json", {503, "busy"});
        // Version 1 equals the "1" passed to makeApp below, which lets the row of the answering
        // feed expect upToDate. No route is set for /gone.xml, and the row using it expects HTTP
        // 404.
        m_server->route("feeds.sparkle.example", "/good.xml",
                        {200, "<rss xmlns:sparkle=\"x\"><channel><item><sparkle:version>1</sparkle:version>"
                              "<enclosure url=\"https://feeds.sparkle.example/a.dmg\"/></item></channel></rss>"});
        m_server->installProxy();
        Defaults::shared().setValue("updateTrustedCertificates", m_server->caPem());
        Defaults::shared().setValue("updateCaskIndexURL", "https://formulae.brew.example/api/cask.json");
        // A catalogue left on disk could answer in place of the failed download, and the rows
        // would no longer see the index fail.
        QFile::remove(HomebrewIndex::cacheFile());
    }

    void indexThatFailedIsNamed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<InfoKeys>("info");
        QTest::addColumn<QString>("framework"); // a folder under Contents/Frameworks, or empty
        QTest::addColumn<UpdateInfo::StatusKind>("kind");
        QTest::addColumn<QString>("reason");
        const QString failed = QStringLiteral("Der Homebrew-Katalog ließ sich nicht laden – bitte später erneut prüfen.");
        using Info = InfoKeys;
        QTest::newRow("no source of its own") << "Nothing" << Info{} << "" << UpdateInfo::StatusKind::unknown << failed;
        QTest::newRow("own updater") << "Squirrely" << Info{} << "Squirrel.framework" << UpdateInfo::StatusKind::unknown
                                     << failed;
        QTest::newRow("Sparkle without a feed") << "Selfish" << Info{} << "Sparkle.framework"
                                                << UpdateInfo::StatusKind::unknown << failed;
        // The feed that failed first is the one named.
        QTest::newRow("feed gone as well") << "Gone" << Info{{"SUFeedURL", "https://feeds.sparkle.example/gone.xml"}}
                                           << "" << UpdateInfo::StatusKind::unknown
                                           << "Der Update-Feed der App ließ sich nicht laden (HTTP 404).";
        // A source that answers needs no index.
        QTest::newRow("feed answers") << "Good" << Info{{"SUFeedURL", "https://feeds.sparkle.example/good.xml"}} << ""
                                      << UpdateInfo::StatusKind::upToDate << "";
    }
    void indexThatFailedIsNamed()
    {
        QFETCH(QString, name);
        QFETCH(InfoKeys, info);
        QFETCH(QString, framework);
        QFETCH(UpdateInfo::StatusKind, kind);
        QFETCH(QString, reason);
        // The name must differ from row to row, as path and bundle identifier come from it: "Good"
        // gives /Applications/Good.app and com.failed.good.
        const QString path = m_tree.makeApp("/Applications/" + name + ".app", "com.failed." + name.toLower(), "1.0", "1", info);
        if (!framework.isEmpty())
            m_tree.mkdir("/Applications/" + name + ".app/Contents/Frameworks/" + framework);
        const auto app = InstalledApp::fromBundle(path);
        QVERIFY(app);
        // The check runs on a pool thread while QTRY_VERIFY_WITH_TIMEOUT keeps this thread's event
        // loop turning; a blocking wait would starve objects that live here. The lambda holds its
        // own copy of app, since a failed wait returns from this function while the check may
        // still run.
        QFuture<QList<UpdateInfo>> f = QtConcurrent::run([app] { return UpdateChecker::check({*app}, {}, appleFailed); });
        QTRY_VERIFY_WITH_TIMEOUT(f.isFinished(), 120000);
        const QList<UpdateInfo> results = f.result();
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.first().status.kind, kind);
        QCOMPARE(results.first().status.reason, reason);
    }
};

} // namespace

QTEST_GUILESS_MAIN(FailedSourcesTest)
#include "tst_failedsources.moc"
