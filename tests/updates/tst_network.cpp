/*
 * Drives UpdateNetwork and the reachability probe of BundleInspector against a local HTTPS fixture
 * that stands in for the example hosts behind a proxy. A test registers an answer with route(),
 * starts the blocking call, usually on a worker thread while the test thread runs events, and then
 * checks the result and what the server recorded. All tests share one server, one set of limits
 * and one defaults entry for the trusted CA. Limits are renewed before every test, whereas a test
 * that changes the proxy or the CA entry has to put it back itself.
 */
#include "BundleInspector.h"
#include "Defaults.h"
#include "UpdateNetwork.h"
#include "fixtures/HttpsFixture.h"
#include "fixtures/MacTree.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QtConcurrent>
#include <QtTest>

namespace {

using UpdateNetwork::Response;
using Failure = UpdateNetwork::Response::Failure;

namespace {

// Runs the blocking call on a worker thread while this thread serves the fixture.
Response call(const UpdateNetwork::Request &request)
{
    // The blocking fetch gets a copy of the request, so callers share state with its onData only
    // through pointers such as a shared_ptr.
    QFuture<Response> f = QtConcurrent::run([request] { return UpdateNetwork::fetch(request); });
    // Calling result() at once would block this thread, so events are pumped until the worker is
    // done. The 20 ms bound each pass, which keeps the finished check coming round under steady
    // traffic.
    while (!f.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return f.result();
}

UpdateNetwork::Request get(const QString &url, UpdateNetwork::Session session = UpdateNetwork::Session::update)
{
    UpdateNetwork::Request r;
    r.url = QUrl(url);
    r.session = session;
    return r;
}

// Pipes the data through the gzip program, which must be on the search path, and returns its
// standard output.
QByteArray gzip(const QByteArray &data)
{
    QProcess p;
    p.start(QStringLiteral("gzip"), {QStringLiteral("-c")});
    p.write(data);
    // gzip finishes only at end of input; with the channel left open the wait below would run into
    // its 60 seconds.
    p.closeWriteChannel();
    p.waitForFinished(60'000);
    return p.readAllStandardOutput();
}

} // namespace

// Qt Test runs the argument-free private slots in the order they are declared, with init() before
// every data row. heldThenAhead() takes arguments, so it is not run as a test but serves two of
// them as a helper.
class NetworkTest : public QObject
{
    Q_OBJECT
    MacTree m_tree;
    // Declared after m_tree and therefore destroyed before it.
    std::unique_ptr<HttpsFixture> m_server;

private slots:
    // The CA entry is written after the defaults are reset, so that it lands in the instance the
    // tests use. Without it no HTTPS fetch from the fixture would verify.
    void initTestCase()
    {
        m_tree.activate();
        Defaults::resetShared();
        m_server = std::make_unique<HttpsFixture>(QStringList{"feeds.vendor.example", "cdn.vendor.example"});
        // A failure here makes Qt Test skip all test functions, so none of them checks the server
        // again.
        QVERIFY(m_server->isValid());
        Defaults::shared().setValue("updateTrustedCertificates", m_server->caPem());
        m_server->installProxy();
    }

    // Each group holds the idle limit, the total limit (0 for none) and the body cap in bytes; the
    // groups belong to the update session, the standard session and largeData(). Tests may set
    // limits of their own without restoring them, because this runs again before the next row.
    void init() { UpdateNetwork::setConfig({{2000, 4000, 1000}, {2000, 0, 1000}, {2000, 0, 4000}}); }
    void cleanupTestCase() { UpdateNetwork::setConfig({}); }

    // The update session sends a fixed agent, a request's own userAgent replaces it, and the
    // standard session must send something else.
    void userAgents()
    {
        m_server->route("feeds.vendor.example", "/a", {200, "A"});
        QCOMPARE(call(get("https://feeds.vendor.example/a")).body, QByteArray("A"));
        auto custom = get("https://feeds.vendor.example/a");
        custom.userAgent = "Foo/2.1 Sparkle/2";
        QVERIFY(call(custom).ok());
        QVERIFY(call(get("https://feeds.vendor.example/a", UpdateNetwork::Session::standard)).ok());
        const auto hits = m_server->hits();
        // Hits add up over the whole run, so this count holds only while no earlier test reaches
        // the server.
        QCOMPARE(hits.size(), 3);
        QCOMPARE(hits[0].userAgent, QByteArray("Quorvel (Update-Pruefung; macOS)"));
        QCOMPARE(hits[1].userAgent, QByteArray("Foo/2.1 Sparkle/2"));
        QVERIFY(hits[2].userAgent != hits[0].userAgent);
        QCOMPARE(hits[0].method, QByteArray("GET"));
        QCOMPARE(hits[0].target, QStringLiteral("/a"));
    }

    void statuses_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("failure");
        QTest::newRow("200 empty") << 200 << QByteArray() << int(Failure::none);
        QTest::newRow("204") << 204 << QByteArray() << int(Failure::none);
        QTest::newRow("404") << 404 << QByteArray("gone") << int(Failure::badStatus);
        QTest::newRow("500") << 500 << QByteArray("oops") << int(Failure::badStatus);
        QTest::newRow("503") << 503 << QByteArray() << int(Failure::badStatus);
        // The update session's cap is 1000 bytes: 1001 is one too many, while exactly 1000 still
        // passes in the next row.
        QTest::newRow("over the cap") << 200 << QByteArray(1001, 'x') << int(Failure::tooLarge);
        QTest::newRow("at the cap") << 200 << QByteArray(1000, 'x') << int(Failure::none);
    }
    void statuses()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, failure);
        m_server->route("feeds.vendor.example", "/s", {status, body});
        // The route is registered as /s, so the query must not keep the fixture from finding it.
        const Response r = call(get("https://feeds.vendor.example/s?x=1"));
        QCOMPARE(int(r.failure), failure);
        // For a body over the cap the status is compared with itself, which leaves its value open.
        QCOMPARE(r.status, failure == int(Failure::tooLarge) ? r.status : status);
        // A failed response carries no body, even where the server sent one, as with "gone" for
        // 404.
        if (r.ok())
            QCOMPARE(r.body, body);
        else
            QVERIFY(r.body.isEmpty());
    }

    // A HEAD answer announces the length of the page it leaves out.
    void pageProbes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("pageBytes");
        QTest::addColumn<bool>("reachable");
        QTest::newRow("200 with a length") << 200 << 500 << true;
        // 5000 is above every cap set in init(), yet only the length is announced, so it must not
        // count as too large.
        QTest::newRow("200, page above the cap") << 200 << 5000 << true;
        QTest::newRow("moved") << 301 << 0 << true;
        // 405 turns down the method, not the page, so the page counts as present.
        QTest::newRow("HEAD refused") << 405 << 20 << true;
        QTest::newRow("gone") << 404 << 20 << false;
        QTest::newRow("server error") << 500 << 20 << false;
    }
    void pageProbes()
    {
        QFETCH(int, status);
        QFETCH(int, pageBytes);
        QFETCH(bool, reachable);
        m_server->route("cdn.vendor.example", "/download/", {status, QByteArray(pageBytes, 'p')});
        const QUrl page("https://cdn.vendor.example/download/");
        QFuture<bool> f = QtConcurrent::run([page] { return BundleInspector::isReachable(page); });
        // The macro runs the event loop while it waits for the worker.
        QTRY_VERIFY_WITH_TIMEOUT(f.isFinished(), 60000);
        QCOMPARE(f.result(), reachable);
        // The newest hit being a HEAD shows that no GET follows, not even after a 405.
        QCOMPARE(m_server->hits().last().method, QByteArray("HEAD"));
    }

    // 3000 bytes would break the 1000 of the other two groups but fit the 4000 for large data;
    // 4001 is one byte over. Registering the same path again replaces the answer.
    void largeDataHasItsOwnCap()
    {
        m_server->route("cdn.vendor.example", "/index.json", {200, QByteArray(3000, 'i')});
        QCOMPARE(UpdateNetwork::largeData(QUrl("https://cdn.vendor.example/index.json")).body.size(), 3000);
        m_server->route("cdn.vendor.example", "/index.json", {200, QByteArray(4001, 'i')});
        QCOMPARE(UpdateNetwork::largeData(QUrl("https://cdn.vendor.example/index.json")).failure, Failure::tooLarge);
    }

    // The body of an answer outside 200–299 never reaches a reader of pieces.
    void errorBodiesAreNotHandedOn()
    {
        // 900 bytes stay below the cap of 1000, so the failure can come only from the status.
        m_server->route("cdn.vendor.example", "/gone.json", {404, QByteArray(900, 'e')});
        // Shared, because the request and its callback are copied into the worker; every copy adds
        // to the same counter.
        auto handed = std::make_shared<qint64>(0);
        UpdateNetwork::Request request = get("https://cdn.vendor.example/gone.json", UpdateNetwork::Session::standard);
        request.onData = [handed](QByteArrayView piece) {
            *handed += piece.size();
            return true;
        };
        const Response r = call(request);
        QCOMPARE(r.failure, Failure::badStatus);
        QCOMPARE(r.status, 404);
        QCOMPARE(*handed, 0);
    }

    void idleAndTotalLimits()
    {
        HttpsFixture::Answer stall{200, QByteArray(50, 's')};
        stall.stall = true;
        m_server->route("feeds.vendor.example", "/stall", stall);
        // With a total limit of 60000, the timeout seen here must come from the idle limit of 300.
        UpdateNetwork::setConfig({{300, 60000, 1000}, {300, 0, 1000}, {300, 0, 1000}});
        QCOMPARE(call(get("https://feeds.vendor.example/stall")).failure, Failure::timedOut);

        // Steady data keeps the idle limit quiet; the total limit ends it.
        HttpsFixture::Answer trickle{200, QByteArray(900, 't')};
        trickle.trickleMs = 20;
        m_server->route("feeds.vendor.example", "/trickle", trickle);
        // Gaps of 20 ms stay far below the idle limit of 5000, so only the total limit of 400 can
        // end this one.
        UpdateNetwork::setConfig({{5000, 400, 1000}, {5000, 0, 1000}, {5000, 0, 1000}});
        QCOMPARE(call(get("https://feeds.vendor.example/trickle")).failure, Failure::timedOut);
        // The default session has no total limit: the same trickle ends well.
        HttpsFixture::Answer shortTrickle{200, QByteArray(40, 't')};
        shortTrickle.trickleMs = 20;
        m_server->route("feeds.vendor.example", "/short", shortTrickle);
        // The total limit of 100 is set for the update session alone, so the standard session must
        // pick its own group to get all 40 bytes.
        UpdateNetwork::setConfig({{5000, 100, 1000}, {5000, 0, 1000}, {5000, 0, 1000}});
        QCOMPARE(call(get("https://feeds.vendor.example/short", UpdateNetwork::Session::standard)).body.size(), 40);
    }

    void otherHostsAndStrangersAreRefused()
    {
        // This host is not among the names given to the fixture, so the proxy turns it away and
        // notes it with the default HTTPS port.
        const Response r = call(get("https://elsewhere.example.org/x"));
        QCOMPARE(r.failure, Failure::transport);
        QVERIFY(m_server->refusedHosts().contains("elsewhere.example.org:443"));

        // Without the extra CA the server's certificate is not trusted.
        Defaults::shared().setValue("updateTrustedCertificates", QVariant());
        m_server->route("feeds.vendor.example", "/a", {200, "A"});
        // userAgents() gets an answer to the same request with the CA in place, so the missing CA
        // makes the difference.
        QCOMPARE(call(get("https://feeds.vendor.example/a")).failure, Failure::transport);
        // Later tests need the CA again.
        Defaults::shared().setValue("updateTrustedCertificates", m_server->caPem());
    }

    // On a thread of its own: a connection asked for ahead to `later`, a
    // request to a held answer, then the request to `later`. Returns once
    // the held request and the connection ahead are both connected.
    void heldThenAhead(const QString &later, QFuture<QList<Response>> *running)
    {
        // The held answer keeps the worker in its first fetch until releaseHeld(), which gives the
        // caller time to act while the connection ahead is open and unused.
        HttpsFixture::Answer held{200, "A"};
        held.hold = true;
        m_server->route("feeds.vendor.example", "/held", held);
        // Read before the worker starts, or a quick connection would already be in the count.
        const int before = m_server->tlsConnections();
        *running = QtConcurrent::run([later] {
            // Declared first so that it spans preconnect() and both fetches.
            UpdateNetwork::ThreadSessions sessions;
            // Uses the same session as the later fetch; the held request goes through the update
            // session instead.
            UpdateNetwork::preconnect(QUrl(later), UpdateNetwork::Session::standard);
            const Response first = UpdateNetwork::fetch(get("https://feeds.vendor.example/held"));
            return QList<Response>{first, UpdateNetwork::fetch(get(later, UpdateNetwork::Session::standard))};
        });
        // One connection is for the held request and one is opened ahead. On a timeout the macro
        // returns from this helper only, so callers must ask currentTestFailed().
        QTRY_COMPARE_WITH_TIMEOUT(m_server->tlsConnections(), before + 2, 60000);
    }

    // A connection asked for ahead opens while the thread's request before
    // it awaits its answer, and the request it was asked for uses it: one
    // connection per request, none more.
    void connectionOpenedAheadIsUsed()
    {
        m_server->route("cdn.vendor.example", "/b", {200, "B"});
        const int before = m_server->tlsConnections();
        const qsizetype hitsBefore = m_server->hits().size();
        QFuture<QList<Response>> f;
        heldThenAhead("https://cdn.vendor.example/b", &f);
        // Releasing the answer lets the worker finish even though the test gives up.
        if (QTest::currentTestFailed()) {
            m_server->releaseHeld();
            return;
        }
        QCOMPARE(m_server->tlsConnections(), before + 2);
        m_server->releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(f.isFinished(), 60000);
        const QList<Response> r = f.result();
        QCOMPARE(r[0].body, QByteArray("A"));
        QCOMPARE(r[1].body, QByteArray("B"));
        // Still two after both answers: the fetch of /b took the open connection instead of making
        // a third.
        QCOMPARE(m_server->tlsConnections(), before + 2);
        // Opening a connection ahead is no hit of its own; only the two fetches count.
        QCOMPARE(m_server->hits().size(), hitsBefore + 2);
    }

    // The trusted certificates change while a connection opened ahead (under
    // the old ones) waits: the request verifies anew and is refused.
    void trustChangeClosesKeptConnections()
    {
        m_server->route("cdn.vendor.example", "/c", {200, "C"});
        QFuture<QList<Response>> f;
        heldThenAhead("https://cdn.vendor.example/c", &f);
        if (QTest::currentTestFailed()) {
            m_server->releaseHeld();
            return;
        }
        // Must come after both connections are up and before the release: the held request has
        // already been verified and still gets its "A", while the next one starts under the new
        // trust.
        Defaults::shared().setValue("updateTrustedCertificates", QVariant());
        m_server->releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(f.isFinished(), 60000);
        // Restored only once the worker is done, or the second request could verify again, and
        // ahead of the checks, since a failing one returns at once.
        Defaults::shared().setValue("updateTrustedCertificates", m_server->caPem());
        const QList<Response> r = f.result();
        QCOMPARE(r[0].body, QByteArray("A"));
        QCOMPARE(r[1].failure, Failure::transport);
        const auto hits = m_server->hits();
        // No hit for /c means the request was not sent over the old connection either.
        QVERIFY(std::none_of(hits.cbegin(), hits.cend(), [](const HttpsFixture::Hit &h) { return h.target == "/c"; }));
    }

    // Straight to 127.0.0.1, where the reply reads only a little ahead of
    // the fetching thread: whole bodies arrive whole, however they are framed.
    void bodiesArriveWhole_data()
    {
        QTest::addColumn<bool>("secure");
        QTest::addColumn<QString>("framing");
        QTest::addColumn<bool>("compressed");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("streamed");
        // Gives 2 × 3 × 2 = 12 rows, with names such as "https, chunked, gzip".
        for (const bool secure : {true, false})
            for (const QString framing : {"length", "chunked", "closed"})
                for (const bool compressed : {false, true})
                    QTest::addRow("%s, %s%s", secure ? "https" : "http", qPrintable(framing), compressed ? ", gzip" : "")
                        << secure << framing << compressed << 3'000'000 << false;
        QTest::newRow("https, small") << true << "length" << false << 700 << false;
        QTest::newRow("https, handed over in pieces") << true << "length" << false << 3'000'000 << true;
        QTest::newRow("http, chunked, handed over in pieces") << false << "chunked" << false << 3'000'000 << true;
    }
    void bodiesArriveWhole()
    {
        QFETCH(bool, secure);
        QFETCH(QString, framing);
        QFETCH(bool, compressed);
        QFETCH(int, size);
        QFETCH(bool, streamed);
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        // A guard, because a failing check returns early and the later tests still need the proxy.
        const auto restore = qScopeGuard([this] { m_server->installProxy(); });
        UpdateNetwork::setConfig({{5000, 60000, 64 * UpdateNetwork::MiB}, {5000, 0, 64 * UpdateNetwork::MiB},
                                  {5000, 0, 64 * UpdateNetwork::MiB}});
        QByteArray body(size, Qt::Uninitialized);
        // Seeded with the size, so a row gets the same body in every run. Random letters make a
        // lost or misplaced piece show, and they keep the gzip form well above a megabyte.
        QRandomGenerator random(size);
        for (char &c : body)
            c = char('a' + random.bounded(26));
        HttpsFixture::Answer answer{200, compressed ? gzip(body) : body};
        answer.chunked = framing == "chunked";
        // "length" sets neither flag, so the answer keeps its plain framing.
        answer.noLength = framing == "closed";
        if (compressed)
            answer.headers << qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip"));
        m_server->route("127.0.0.1", "/whole", answer);
        const QString url = secure ? QStringLiteral("https://127.0.0.1:%1/whole").arg(m_server->httpsPort())
                                   : QStringLiteral("http://127.0.0.1:%1/whole").arg(m_server->httpPort());
        UpdateNetwork::Request request = get(url, UpdateNetwork::Session::standard);
        auto pieces = std::make_shared<QByteArray>();
        if (streamed)
            request.onData = [pieces](QByteArrayView piece) {
                pieces->append(piece);
                return true;
            };
        const Response r = call(request);
        QCOMPARE(int(r.failure), int(Failure::none));
        // A streamed body is judged by the joined pieces, any other by the response; both must
        // equal the data before compression.
        QCOMPARE(streamed ? *pieces : r.body, body);
    }

    // A body that does not decode as its encoding says is no answer, even
    // with status 200.
    void undecodableBodyFails_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("chunked");
        const QByteArray feed = "<rss><channel><item><title>1.0</title></item></channel></rss>";
        // Plain XML lacks the gzip signature, so decoding fails at the first bytes.
        QTest::newRow("gzip that is none") << QByteArray("gzip") << feed << false;
        QTest::newRow("gzip that is none, chunked") << QByteArray("gzip") << feed << true;
        QTest::newRow("deflate that is none") << QByteArray("deflate") << feed << false;
        QByteArray bent = gzip(feed.repeated(50));
        // XOR with a nonzero value is sure to change both bytes. They lie in the middle, so header
        // and trailer stay intact and the damage shows only while inflating.
        bent[bent.size() / 2] = char(bent[bent.size() / 2] ^ 0x5a);
        bent[bent.size() / 2 + 1] = char(bent[bent.size() / 2 + 1] ^ 0x5a);
        QTest::newRow("gzip damaged inside") << QByteArray("gzip") << bent << false;
    }
    void undecodableBodyFails()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, body);
        QFETCH(bool, chunked);
        HttpsFixture::Answer answer{200, body};
        answer.chunked = chunked;
        answer.headers << qMakePair(QByteArray("Content-Encoding"), encoding);
        m_server->route("feeds.vendor.example", "/packed", answer);
        const Response r = call(get("https://feeds.vendor.example/packed"));
        // The server's 200 is kept, but the failure is transport and the raw bytes are not passed
        // on.
        QCOMPARE(int(r.failure), int(Failure::transport));
        QCOMPARE(r.status, 200);
        QVERIFY(r.body.isEmpty());
    }

    // File URLs go through the same fetch; a path that does not exist gives a transport failure
    // rather than a status.
    void fileURLs()
    {
        const QString file = m_tree.writeFile("/Users/tester/feed.xml", "<rss/>");
        QCOMPARE(call(get(QUrl::fromLocalFile(file).toString())).body, QByteArray("<rss/>"));
        QCOMPARE(call(get(QUrl::fromLocalFile(file + "x").toString())).failure, Failure::transport);
    }
};

} // namespace

QTEST_GUILESS_MAIN(NetworkTest)
#include "tst_network.moc"
