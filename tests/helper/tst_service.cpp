/*
 * Tests the helper's service on three levels: requests handed to it directly, calls over a socket
 * within this process, and the real helper program with a separate client. The in-process tests
 * use a Harness that records operations instead of carrying them out and runs idle time on a
 * manual clock, so minutes pass at once. Over a socket the client blocks in its own thread while
 * the test's thread turns the event loop that answers it. The end-to-end tests give the helper a
 * temporary tree with fake system tools and read its log after stopping it. The program can also
 * act as a wire client, which main decides before any test runs.
 */
#include "BuildTree.h"
#include "Clock.h"
#include "HelperHarness.h"
#include "HelperConnection.h"
#include "HelperService.h"
#include "MacTree.h"
#include "PrivilegedWire.h"
#include "SocketFolder.h"
#include "SocketIO.h"
#include "UnixSocket.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QThread>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using Op = PrivilegedOp;
using namespace HelperHarness;

namespace {

// Result given to each operation that a preceding failure kept from running. It must match the
// service's text exactly.
const QString kSkipped = QStringLiteral("Nicht ausgeführt (vorheriger Schritt fehlgeschlagen)");
// Single result for a request that could not be read, however many operations it held.
const QString kUnreadable = QStringLiteral("Auftrag nicht lesbar");

using Results = QList<std::optional<QString>>;

// An in-process service with everything injected: operations whose path
// contains "fail" fail with "kaputt: <path>", every call and log line recorded.
struct Harness
{
    // Declared before service, like the other members its callbacks use: they exist when the
    // service is built and outlive it when the Harness is destroyed.
    ManualClock clock;
    // Guards logLines and performed, because the callbacks can run on a worker thread while the
    // test's thread looks on.
    std::mutex mutex;
    QStringList logLines;
    QList<Op> performed;
    // Optional hook that runs inside an operation, letting a test hold the operation open for as
    // long as it likes.
    std::function<void()> duringPerform;
    HelperService service;

    explicit Harness(HelperService::Config config = {}) : service(withDefaults(std::move(config))) {}

    // Always sets the clock and the log, but keeps a perform function the test brought along. The
    // callbacks hold this, so a Harness must stay where it was built.
    HelperService::Config withDefaults(HelperService::Config config)
    {
        config.clock = &clock;
        if (!config.perform)
            config.perform = [this](const Op &op, const HelperPolicy &) -> std::optional<QString> {
                {
                    std::lock_guard lock(mutex);
                    performed.append(op);
                }
                // Called after the lock is released. A hook that blocks would otherwise keep the
                // mutex and stall every other thread that wants to record something.
                if (duringPerform)
                    duringPerform();
                if (op.path().contains(QLatin1String("fail")))
                    return QStringLiteral("kaputt: ") + op.path();
                return std::nullopt;
            };
        config.log = [this](const QString &line) {
            std::lock_guard lock(mutex);
            logLines.append(line);
        };
        return config;
    }

    static HelperPolicy policy() { return HelperPolicy(501, 20, QStringLiteral("/Users/anna")); }

    // Hands the request straight to handleRun on the calling thread, with no socket or peer check.
    // A reply that cannot be parsed turns into a marker no test expects, so it shows up as a
    // failed comparison.
    Results run(const QByteArray &json)
    {
        const auto reply = PrivilegedResponse::fromJson(service.handleRun(json, policy()));
        return reply ? reply->results : Results{QStringLiteral("<unreadable reply>")};
    }
};

// Builds a request with one remove operation per path; an empty list gives a valid request without
// operations.
QByteArray request(const QStringList &paths, bool stopOnError)
{
    PrivilegedRequest r;
    r.stopOnError = stopOnError;
    for (const QString &p : paths)
        r.ops.append(Op::remove(p));
    return r.toJson();
}

// A service on a socket in `dir` that admits every peer (`refusal` unset).
HelperService::Config listeningIn(const SocketFolder &dir, std::optional<QString> refusal = std::nullopt)
{
    HelperService::Config config;
    config.socketPath = dir.filePath("h.sock");
    // The refusal is captured by value because the check runs long after this function has
    // returned.
    config.peerCheck = [refusal](const PeerCredentials &) { return refusal; };
    // Ignores the peer's uid. The connecting process has the uid of the test run, while the log
    // lines and paths are written for uid 501.
    config.policyFor = [](quint32) { return Harness::policy(); };
    return config;
}

// One call from another thread, while this one runs the service's event loop.
HelperConnection::Reply callFromThread(const QString &socket, const char *method, const QByteArray &json = {})
{
    HelperConnection::Options o;
    o.socketPath = socket;
    o.timeoutSeconds = 60;
    // The client checks the service it reaches as well; this accepts it without a look, since the
    // service is the test itself.
    o.trust = [](const HelperConnection::PeerIdentity &) { return true; };
    HelperConnection::Reply reply;
    std::atomic<bool> done{false};
    std::thread client([&] {
        // The reply is stored before done is set, so the waiting thread finds it complete once it
        // sees the flag.
        reply = qstrcmp(method, "version") == 0 ? HelperConnection::version(o) : HelperConnection::run(json, o);
        done = true;
    });
    // The service answers on this thread, so keep its loop turning until the
    // client is through; the client ends by itself after its own time-out.
    while (!QTest::qWaitFor([&] { return done.load(); }, 1000)) {
    }
    // The thread refers to locals of this function, so it must have ended before the function
    // returns.
    client.join();
    return reply;
}

// The slots go from pure request handling through idle exit and the in-process socket to the real
// helper program.
class TestService : public QObject
{
    Q_OBJECT

private slots:
    // --- requests, in process ---------------------------------------------

    void stopOnError_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<bool>("stopOnError");
        QTest::addColumn<Results>("expected");
        QTest::addColumn<int>("performed");

        // No operations means no results, and the request still counts as readable.
        QTest::newRow("empty") << QStringList{} << true << Results{} << 0;
        QTest::newRow("first of three fails, go on")
            << QStringList{"/fail", "/b", "/c"} << false << Results{"kaputt: /fail", std::nullopt, std::nullopt} << 3;
        // /a succeeds and /fail fails, so /c and /d are never performed. The reply still has four
        // entries, one per operation in order, while only two were carried out.
        QTest::newRow("second of four fails, stop")
            << QStringList{"/a", "/fail", "/c", "/d"} << true
            << Results{std::nullopt, "kaputt: /fail", kSkipped, kSkipped} << 2;
        // A failure in the last place leaves nothing to skip, so the skipped text does not appear.
        QTest::newRow("last fails, stop") << QStringList{"/a", "/fail"} << true
                                          << Results{std::nullopt, "kaputt: /fail"} << 2;
        QTest::newRow("none fails, stop") << QStringList{"/a", "/b"} << true << Results{std::nullopt, std::nullopt} << 2;
        QTest::newRow("two fail, go on") << QStringList{"/fail1", "/fail2"} << false
                                         << Results{"kaputt: /fail1", "kaputt: /fail2"} << 2;
    }

    void stopOnError()
    {
        QFETCH(QStringList, paths);
        QFETCH(bool, stopOnError);
        QFETCH(Results, expected);
        QFETCH(int, performed);

        Harness h;
        QCOMPARE(h.run(request(paths, stopOnError)), expected);
        QCOMPARE(h.performed.size(), performed);
        // One log line per performed operation, none for skipped ones.
        QCOMPARE(h.logLines.size(), performed);
        // A finished request must no longer count as active, or the service could never exit when
        // idle.
        QCOMPARE(h.service.activeCount(), 0);
    }

    void unreadableRequests_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("not JSON") << QByteArray("\x01\x02 kein JSON");
        QTest::newRow("empty") << QByteArray();
        // A missing stopOnError makes the whole request unreadable instead of falling back to a
        // default. Three operations still get one result, not three.
        QTest::newRow("no stopOnError, three ops")
            << QByteArray(R"({"ops":[{"purgeMemory":{}},{"flushDNS":{}},{"remove":{"path":"/a"}}]})");
        // The request is read completely before anything runs: the first operation is valid, yet
        // it is not performed because the second lacks its path.
        QTest::newRow("one bad op") << QByteArray(R"({"ops":[{"remove":{"path":"/a"}},{"remove":{}}],"stopOnError":false})");
    }

    void unreadableRequests()
    {
        QFETCH(QByteArray, json);
        Harness h;
        // Exactly one result comes back, and the next two checks make sure that nothing was
        // performed or logged.
        QCOMPARE(h.run(json), Results{kUnreadable});
        QVERIFY(h.performed.isEmpty());
        QVERIFY(h.logLines.isEmpty());
    }

    void logLines()
    {
        Harness h;
        // Covers an operation with optional values, one that fails and one without arguments,
        // since each is written to the log in a different form.
        PrivilegedRequest r{{Op::makeDirectory("/Volumes/E/.Trashes/501", 501u, qint64(448)), Op::remove("/x/fail"),
                             Op::purgeMemory()},
                            false};
        h.run(r.toJson());
        QCOMPARE(h.logLines,
                 QStringList({
                     "QuorvelHelper uid=501 makeDirectory(path: \"/Volumes/E/.Trashes/501\", owner: Optional(501), "
                     "permissions: Optional(448)) → OK",
                     "QuorvelHelper uid=501 remove(path: \"/x/fail\") → kaputt: /x/fail",
                     "QuorvelHelper uid=501 purgeMemory → OK",
                 }));
        // Placeholders in a path are not expanded.
        h.logLines.clear();
        // The path holds %1 and %2, which chained QString::arg calls would fill with later
        // arguments and so falsify the log.
        h.run(request({"/%1 %2/fail"}, false));
        QCOMPARE(h.logLines, QStringList{"QuorvelHelper uid=501 remove(path: \"/%1 %2/fail\") → kaputt: /%1 %2/fail"});
    }

    void keepsTheClientRequirement()
    {
        Harness h;
        QCOMPARE(h.service.clientRequirement(),
                 QStringLiteral("anchor apple generic and identifier \"com.pelkam.Quorvel\" and "
                                "certificate leaf[subject.OU] = \"QVTEAM0001\""));
        // The socket tests and the end-to-end test compare their version replies with the same
        // "2", so a new version has to be changed there too.
        QCOMPARE(HelperService::version(), QStringLiteral("2"));
    }

    // --- idle exit, in process on a manual clock --------------------------

    void idleExit_data()
    {
        QTest::addColumn<QList<int>>("activity"); // seconds after start with a request
        QTest::addColumn<int>("exitAt");          // second of the check that exits

        // The first check comes 60 s after the start and then one every 30 s. The service exits at
        // a check that finds more than 60 s without activity.
        QTest::newRow("never used") << QList<int>{} << 90;     // 60 s is not more than 60 s
        QTest::newRow("early request") << QList<int>{10} << 90;
        // The check at 90 finds exactly 60 s, which is not enough, so the next one at 120 decides.
        QTest::newRow("exactly 60 s before a check") << QList<int>{30} << 120;
        QTest::newRow("request at 50") << QList<int>{50} << 120;
        QTest::newRow("later request") << QList<int>{80} << 150;
        // The check at 150 finds 10 s since the request at 140, the one at 180 finds 40 s, and the
        // one at 210 finds 70 s and exits.
        QTest::newRow("postponed again") << QList<int>{80, 140} << 210;
        // The last request is at 160. The checks at 180 and 210 find 20 s and 50 s, the one at 240
        // finds 80 s.
        QTest::newRow("busy throughout") << QList<int>{40, 80, 120, 160} << 240;
    }

    void idleExit()
    {
        QFETCH(QList<int>, activity);
        QFETCH(int, exitAt);

        Harness h;
        QSignalSpy spy(&h.service, &HelperService::idleExit);
        h.service.start();
        QCOMPARE(h.service.msUntilNextCheck(), 60000);
        int exitedAt = -1;
        // Steps second by second: first the request, then the check, then the clock. A request in
        // the same second as a check, such as 120 in the last row, therefore counts before the
        // check is made. The limit of 600 ends the loop if the service never exits.
        for (int t = 0; t <= 600 && exitedAt < 0; ++t) {
            if (activity.contains(t))
                h.run(request({}, false));
            if (h.service.tick())
                exitedAt = t;
            h.clock.advanceSeconds(1);
        }
        QCOMPARE(exitedAt, exitAt);
        QCOMPARE(spy.count(), 1);
        // Later ticks keep reporting the decision, but the signal is not sent a second time.
        QVERIFY(h.service.tick()); // stays decided, signals once
        QCOMPARE(spy.count(), 1);
    }

    void lateTickJudgesEachCheckAtItsTime()
    {
        Harness h;
        h.service.start();
        h.clock.advanceSeconds(35);
        h.run(request({}, false));
        // Checks at 60 and 90 found 25 s and 55 s; the one at 120 finds 85 s.
        h.clock.advanceSeconds(60); // now 95
        QVERIFY(!h.service.tick());
        // Both overdue checks were caught up on, so the next one is due at 120, which is 25 s
        // after 95. Counting 30 s from the late tick would shift the whole schedule.
        QCOMPARE(h.service.msUntilNextCheck(), 25000);
        h.clock.advanceSeconds(30); // now 125, tick late
        // The tick comes at 125 but judges the check due at 120, 85 s after the request at 35.
        QVERIFY(h.service.tick());
    }

    // Holds an operation open on a worker thread while this thread moves the clock and asks for
    // checks.
    void neverExitsWithARequestInFlight()
    {
        Harness h;
        // entered reports that the operation has begun; release lets it finish. Together they fix
        // the order of the two threads without any sleeping.
        QSemaphore entered;
        QSemaphore release;
        h.duringPerform = [&] {
            entered.release();
            release.acquire();
        };
        h.service.start();
        h.clock.advanceSeconds(10);
        Results results;
        std::thread worker([&] { results = h.run(request({"/slow"}, true)); });
        // The clock may move on only once the operation is really running; before that, a check
        // would see an idle service.
        QVERIFY(entered.tryAcquire(1, 5000));

        // The tool runs for ten minutes; every check in between finds it busy.
        for (int t = 10; t < 610; ++t) {
            h.clock.advanceSeconds(1);
            QVERIFY2(!h.service.tick(), qPrintable(QString::number(t)));
        }
        // The worker must be let go before the join, or both threads would wait for each other.
        // results is read only after the join.
        release.release();
        worker.join();
        QCOMPARE(results, Results{std::nullopt});
        // Its end counts as activity: 60 s later is not enough, 90 s is.
        h.clock.advanceSeconds(60);
        // The operation ended at 610 and it is now 670. The last check due was at 660 and found
        // just 50 s; at 700 the one from 690 has found 80 s.
        QVERIFY(!h.service.tick());
        h.clock.advanceSeconds(30);
        QVERIFY(h.service.tick());
    }

    // --- the socket, in process -------------------------------------------

    void admittedConnectionKeepsItAliveUntilClosed()
    {
        SocketFolder dir;
        HelperService::Config config = listeningIn(dir);
        // Measured in real time, unlike the idle time on the manual clock, so it is kept short.
        config.requestTimeoutSeconds = 0.5;
        Harness h(config);
        QString error;
        QVERIFY2(h.service.listen(&error), qPrintable(error));

        // A client that connects and then says nothing.
        const int fd = UnixSocket::connectTo(config.socketPath);
        QVERIFY(fd >= 0);
        // Waiting here also turns the event loop, which the service needs to accept the
        // connection.
        QTRY_COMPARE_WITH_TIMEOUT(h.service.activeCount(), 1, 60000);

        h.clock.advanceSeconds(300);
        // Five minutes without a request have gone by, but an open connection alone is enough to
        // hold the helper.
        QVERIFY(!h.service.tick());
        // The stalled client is dropped after the request time-out.
        QTRY_COMPARE_WITH_TIMEOUT(h.service.activeCount(), 0, 60000);
        ::close(fd);
        h.clock.advanceSeconds(30);
        // The client was dropped at 300 and it is now 330, yet the helper exits. A connection that
        // never sent a request holds the helper while it lasts but does not restart the idle time.
        QVERIFY(h.service.tick());
        QVERIFY(!QFileInfo::exists(config.socketPath)); // the socket goes with the helper
    }

    void refusedPeerIsNotActivity()
    {
        SocketFolder dir;
        Harness h(listeningIn(dir, QStringLiteral("not the app")));
        QVERIFY(h.service.listen());

        // Late enough that a wrongly counted refusal would show: the check at 90 would then find
        // 10 s of idle time instead of 90.
        h.clock.advanceSeconds(80);
        const HelperConnection::Reply reply = callFromThread(dir.filePath("h.sock"), "run", request({"/a"}, false));
        // A refused client gets no reply at all and sees the helper as not reachable, not an error
        // result.
        QCOMPARE(reply.outcome, HelperConnection::Outcome::notReached);
        QVERIFY(h.performed.isEmpty());
        h.clock.advanceSeconds(10);
        QVERIFY(h.service.tick()); // the check at 90 s still finds it idle
    }

    // Asking for the version keeps nothing alive; a run does.
    void versionIsNoActivity()
    {
        SocketFolder dir;
        Harness h(listeningIn(dir));
        QVERIFY(h.service.listen());
        const QString socket = dir.filePath("h.sock");

        // The run at 10 is the last real activity. The version call follows at 65, and the check
        // at 90 would find 25 s and not exit if it counted.
        h.clock.advanceSeconds(10);
        QCOMPARE(callFromThread(socket, "run", request({}, false)).outcome, HelperConnection::Outcome::replied);
        h.clock.advanceSeconds(55);
        const HelperConnection::Reply version = callFromThread(socket, "version");
        QCOMPARE(version.outcome, HelperConnection::Outcome::replied);
        QCOMPARE(version.data, QByteArray("2"));
        // The connection must be gone before the check, since an open one would hold the helper
        // regardless of idle time.
        QTRY_COMPARE_WITH_TIMEOUT(h.service.activeCount(), 0, 60000);
        // The check at 90 s finds 80 s since the run.
        h.clock.advanceSeconds(25);
        QVERIFY(h.service.tick());
    }

    void runOverTheSocket()
    {
        SocketFolder dir;
        Harness h(listeningIn(dir));
        QVERIFY(h.service.listen());

        const HelperConnection::Reply reply =
            callFromThread(dir.filePath("h.sock"), "run", request({"/a", "/fail", "/c"}, true));
        QCOMPARE(reply.outcome, HelperConnection::Outcome::replied);
        const auto response = PrivilegedResponse::fromJson(reply.data);
        QVERIFY(response);
        // The extra parentheses keep the commas in the braces from being read as separate macro
        // arguments.
        QCOMPARE(response->results, (Results{std::nullopt, "kaputt: /fail", kSkipped}));
        QTRY_COMPARE_WITH_TIMEOUT(h.service.activeCount(), 0, 60000);
    }

    // An ordinary file at the socket's path must survive: listen() fails with a message and does
    // not clear the path for itself.
    void refusesToReplaceAFile()
    {
        SocketFolder dir;
        QFile f(dir.filePath("h.sock"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        HelperService::Config config;
        config.socketPath = f.fileName();
        Harness h(config);
        QString error;
        QVERIFY(!h.service.listen(&error));
        QVERIFY(!error.isEmpty());
        QVERIFY(QFileInfo(f.fileName()).isFile());
    }

    // --- the real helper, end to end --------------------------------------

    void endToEnd_data()
    {
        QTest::addColumn<bool>("stopOnError");
        QTest::addColumn<QStringList>("ops"); // trash | system | reindex | flush
        QTest::addColumn<QStringList>("results");
        QTest::addColumn<int>("toolCalls");
        QTest::addColumn<int>("logLines");

        // Marks success in the table, because a QStringList cannot hold an unset value; endToEnd
        // turns it back into an empty optional.
        const QString ok = QStringLiteral("<done>");
        // The first two operations each write a log line, one of them for the refusal. The third
        // is skipped, so it neither runs a tool nor appears in the log.
        QTest::newRow("stop after a refused path")
            << true << QStringList{"trash", "system", "reindex"} << QStringList{ok, "Systembereich", kSkipped} << 0 << 2;
        // The same three operations without stopping: the refusal no longer holds back reindex,
        // which gives one tool call and three log lines.
        QTest::newRow("go on after a refused path")
            << false << QStringList{"system", "trash", "reindex"} << QStringList{"Systembereich", ok, ok} << 1 << 3;
        // The failing tool is the fake dscacheutil, and toolCalls counts only mdutil, hence 0. The
        // flush itself is logged, the skipped reindex is not.
        QTest::newRow("failing tool stops the rest")
            << true << QStringList{"flush", "reindex"} << QStringList{"dns kaputt", kSkipped} << 0 << 1;
        QTest::newRow("empty request") << true << QStringList{} << QStringList{} << 0 << 0;
    }

    // Runs the real helper on a temporary tree and a client as another user, then compares reply,
    // files, tool calls and log with the row.
    void endToEnd()
    {
        QFETCH(bool, stopOnError);
        QFETCH(QStringList, ops);
        QFETCH(QStringList, results);
        QFETCH(int, toolCalls);
        QFETCH(int, logLines);
        QUORVEL_SKIP_WITHOUT_OTHER_USER();
        ClientExe client;
        QVERIFY(client.prepare());

        // The client runs as nobody, so the tree's home must be that account's for its trash to
        // count as the user's own.
        MacTree tree(QStringLiteral("nobody"));
        const QString trashed = tree.writeFile("/Users/nobody/.Trash/alt.txt", "x");
        const QString system = tree.writeFile("/System/Library/keep.txt", "x");
        tree.fakeTool("/usr/bin/mdutil");
        // Ends with status 1 and an error text. The expected result is that text without its line
        // break.
        tree.fakeTool("/usr/bin/dscacheutil", {}, 1, "dns kaputt\n");
        tree.fakeTool("/usr/bin/killall");

        PrivilegedRequest request;
        request.stopOnError = stopOnError;
        QStringList expectedLog;
        for (const QString &name : ops) {
            if (name == "trash")
                request.ops.append(Op::remove(trashed));
            else if (name == "system")
                request.ops.append(Op::remove(system));
            else if (name == "reindex")
                request.ops.append(Op::reindexSpotlight());
            else
                request.ops.append(Op::flushDNS());
        }

        HelperProcess helper(tree.root(), client.exe);
        QVERIFY(helper.waitReady());
        const ClientResult r = runClient(client.exe, nobody, helper.socket(), "run", request.toJson());
        QCOMPARE(r.outcome, QStringLiteral("replied"));
        Results expected;
        // The helper reports success as an unset result, so the marker has to be translated before
        // the comparison.
        for (const QString &t : results)
            expected.append(t == "<done>" ? std::nullopt : std::optional(t));
        QCOMPARE(resultsOf(r), expected);

        QCOMPARE(tree.calls("/usr/bin/mdutil").size(), toolCalls);
        // Flushing uses both tools in turn, and after the failure of dscacheutil the second step
        // must not follow. The other rows never flush.
        QVERIFY(tree.calls("/usr/bin/killall").isEmpty());
        // Looks at the disk and not just the reply: a refused path must still be there, and the
        // trashed file is gone exactly when its removal was asked for.
        QVERIFY(QFileInfo::exists(system));
        QCOMPARE(QFileInfo::exists(trashed), !ops.contains("trash"));

        // Stops the helper first, so the log is complete when it is counted.
        const QStringList log = helper.stopAndLogOperations();
        QCOMPARE(log.size(), logLines);
        for (const QString &line : log)
            QVERIFY2(line.startsWith(QStringLiteral("QuorvelHelper uid=65534 ")), qPrintable(line));
        if (ops.contains("system"))
            QVERIFY(log.contains(QStringLiteral("QuorvelHelper uid=65534 remove(path: \"%1\") → Systembereich").arg(system)));
    }

    void endToEndUnreadableAndVersion()
    {
        QUORVEL_SKIP_WITHOUT_OTHER_USER();
        ClientExe client;
        QVERIFY(client.prepare());
        MacTree tree(QStringLiteral("nobody"));
        tree.fakeTool("/usr/bin/mdutil");
        HelperProcess helper(tree.root(), client.exe);
        QVERIFY(helper.waitReady());

        // The missing stopOnError again, this time across the process boundary: two operations,
        // one unreadable result, and no tool call further down.
        ClientResult r = runClient(client.exe, nobody, helper.socket(), "run",
                                   R"({"ops":[{"reindexSpotlight":{}},{"reindexSpotlight":{}}]})");
        QCOMPARE(r.outcome, QStringLiteral("replied"));
        QCOMPARE(resultsOf(r), Results{kUnreadable});

        r = runClient(client.exe, nobody, helper.socket(), "version");
        QCOMPARE(r.outcome, QStringLiteral("replied"));
        QCOMPARE(r.data, QByteArray("2"));

        QVERIFY(tree.calls("/usr/bin/mdutil").isEmpty());
        // Neither an unreadable request nor a version call is an operation, so neither leaves an
        // operation line.
        QVERIFY(helper.stopAndLogOperations().isEmpty());
    }

    void endToEndRefusals()
    {
        QUORVEL_SKIP_WITHOUT_OTHER_USER();
        ClientExe client;
        QVERIFY(client.prepare());
        MacTree tree(QStringLiteral("nobody"));
        tree.fakeTool("/usr/bin/mdutil");
        HelperProcess helper(tree.root(), client.exe);
        QVERIFY(helper.waitReady());
        const QByteArray reindex = PrivilegedRequest{{Op::reindexSpotlight()}, false}.toJson();

        // Another program of the same user.
        ClientResult r = runClient(QCoreApplication::applicationFilePath(), nobody, helper.socket(), "run", reindex);
        // The client was this test program in its wire-client mode, run as the permitted user. It
        // is refused because its executable is not the one the helper was started with.
        QCOMPARE(r.outcome, QStringLiteral("notReached"));
        // The right program, but running as root.
        r = runClient(client.exe, 0, helper.socket(), "run", reindex);
        // The right executable does not help when the peer runs as root.
        QCOMPARE(r.outcome, QStringLiteral("notReached"));
        QVERIFY(tree.calls("/usr/bin/mdutil").isEmpty());

        // The app as nobody still gets through afterwards.
        r = runClient(client.exe, nobody, helper.socket(), "run", reindex);
        // Shows that refusing others leaves the helper serving, and that the earlier calls failed
        // because of the peer and not the request, which is the same throughout.
        QCOMPARE(r.outcome, QStringLiteral("replied"));
        QCOMPARE(resultsOf(r), Results{std::nullopt});
        QCOMPARE(tree.calls("/usr/bin/mdutil").size(), 1);
        // A refused peer gets a line of its own, with the reason.
        const QStringList log = helper.stopAndLog();
        // Only the admitted call counts as an operation. The two refusals are looked for
        // separately below, each with its own reason and each exactly once.
        QCOMPARE(log.filter(QStringLiteral("QuorvelHelper uid=")),
                 QStringList{"QuorvelHelper uid=65534 reindexSpotlight → OK"});
        QVERIFY2(log.filter(QStringLiteral(": peer is not the client executable")).size() == 1, qPrintable(log.join('\n')));
        QVERIFY2(log.filter(QStringLiteral("uid=0: peer runs as root")).size() == 1, qPrintable(log.join('\n')));
    }

    // The helper starts normally even though its client file is open to the group; the refusal
    // comes only when that client connects. Even a version call is turned away.
    void endToEndClientMustBeRootOwned()
    {
        QUORVEL_SKIP_WITHOUT_OTHER_USER();
        ClientExe client;
        QVERIFY(client.prepare());
        // Writable by its group: nobody may trust it.
        ::chmod(QFile::encodeName(client.exe).constData(), 0775);
        MacTree tree(QStringLiteral("nobody"));
        HelperProcess helper(tree.root(), client.exe);
        QVERIFY(helper.waitReady());
        const ClientResult r = runClient(client.exe, nobody, helper.socket(), "version");
        QCOMPARE(r.outcome, QStringLiteral("notReached"));
    }

    void shippedUnitsMatchTheService()
    {
        // As the build generates them into the bundle.
        const QString dir = BuildTree::launchDaemons() + QLatin1Char('/');
        // Returns an empty string when the file cannot be opened.
        auto read = [&](const QString &name) {
            QFile f(dir + name);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        const QString socket = read(PrivilegedHelperInfo::label + QStringLiteral(".socket"));
        const QString service = read(PrivilegedHelperInfo::label + QStringLiteral(".service"));
        // Needed for the last check as well: a unit that could not be read contains no PrivateTmp
        // line either and would pass it.
        QVERIFY(!socket.isEmpty() && !service.isEmpty());
        // The line breaks on both sides demand a complete line, so a longer path that merely
        // begins the same way does not match.
        QVERIFY(socket.contains(QStringLiteral("\nListenStream=") + PrivilegedHelperInfo::socketPath + QLatin1Char('\n')));
        QVERIFY(service.contains(QStringLiteral("\nAlso=") + PrivilegedHelperInfo::label + QStringLiteral(".socket")));
        // Copy sources in the user's temporary folders must be visible to the
        // helper as they are to the app.
        QVERIFY(!service.contains(QStringLiteral("PrivateTmp=yes")));
    }

};

} // namespace

// Written out because the program has a second role: the tests start this same executable as the
// client in another process.
int main(int argc, char *argv[])
{
    // Decided before the application and the test object exist. As a client, the process must make
    // its one call and end with that result, not run the tests again.
    if (argc == 4 && std::strcmp(argv[1], "--wire-client") == 0)
        return HelperHarness::wireClient(argv[2], argv[3]);
    QCoreApplication app(argc, argv);
    TestService test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_service.moc"
