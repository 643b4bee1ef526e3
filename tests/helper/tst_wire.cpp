/*
 * Checks the JSON form of privileged requests and replies, and the client's half of the local
 * socket exchange, against a fake listener in the same process. The codec tests compare exact
 * bytes, decode them again and feed in malformed documents. The socket tests follow one path: the
 * client connects, applies its trust rule, waits for the line "ready", sends a method line with
 * any framed request, and reads a framed answer. A break before the request goes out must give
 * notReached, and a break after it noReply, because by then the work may have been done.
 */
#include "HelperConnection.h"
#include "PrivilegedWire.h"
#include "SocketFolder.h"
#include "SocketIO.h"
#include "UnixSocket.h"

#include <QTest>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using Op = PrivilegedOp;

namespace {

// A stand-in listener for the client side: accepts one connection and hands
// it to `serve` on its own thread.
class FakeHelper
{
public:
    // Listening starts here in the constructor and not on the thread, so a client may connect as
    // soon as the object exists. A failed listen does not throw; the test has to ask ok().
    explicit FakeHelper(const QString &path, std::function<void(int fd)> serve) : m_path(path)
    {
        m_fd = UnixSocket::listenAt(path, 4);
        m_ok = m_fd >= 0;
        // errno is saved at once, since starting the thread below may overwrite it.
        m_error = m_ok ? 0 : errno;
        // The thread starts even when listening failed: accept on a negative descriptor fails
        // straight away and the thread ends, so the destructor can join it in either case. serve
        // is captured by copy, but whatever it refers to must outlive this object.
        m_thread = std::thread([this, serve] {
            const int c = ::accept(m_fd, nullptr, nullptr);
            if (c < 0)
                return;
            m_accepted = true;
            serve(c);
            ::close(c);
        });
    }
    // On Linux the shutdown wakes an accept that is still waiting, so a helper nobody connected to
    // can end too. The join then waits for serve to return, which means that results written by
    // serve are complete once this destructor has run.
    ~FakeHelper()
    {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
    }
    bool ok() const { return m_ok; }
    int error() const { return m_error; } // errno of a listener that is not ok
    bool accepted() const { return m_accepted; }

private:
    QString m_path;
    int m_fd = -1;
    bool m_ok = false;
    int m_error = 0;
    std::atomic<bool> m_accepted{false};
    // Must be joined before it is destroyed; a std::thread that is still joinable at that point
    // terminates the program.
    std::thread m_thread;
};

// Reads whatever the client sends until it stops or closes.
QByteArray drain(int fd, double seconds)
{
    // Done before any timed read, as in the serve functions below that call SocketIO themselves.
    SocketIO::setNonBlocking(fd);
    QByteArray all;
    QByteArray chunk;
    QString error;
    const SocketIO::Deadline deadline(seconds);
    // Reading single bytes means no length has to be known beforehand, and bytes that came before
    // the end are kept. The same deadline object is passed to each read instead of a fresh one per
    // byte. Any failed read ends the loop, so a close, a time-out and an error look alike to the
    // caller.
    while (SocketIO::readExactly(fd, 1, &chunk, deadline, &error))
        all += chunk;
    return all;
}

// Generous: only the case that is about the time-out passes a short one.
HelperConnection::Options options(const QString &socket, double timeout = 60)
{
    HelperConnection::Options o;
    o.socketPath = socket;
    o.timeoutSeconds = timeout;
    o.admitTimeoutSeconds = timeout;
    const quint32 me = quint32(::getuid());
    // The fake listener runs in this process, so its peer identity carries our own uid; a rule
    // that asks for root would refuse it in an ordinary test run. The uid is captured by value
    // because the rule outlives this function.
    o.trust = [me](const HelperConnection::PeerIdentity &peer) { return peer.uid == me; };
    return o;
}

} // namespace

// QtTest runs the private slots as tests and calls a slot once per row when a slot of the same
// name ending in _data exists. The class has no fields, so each test sets up what it needs and
// none relies on another having run.
class TestWire : public QObject
{
    Q_OBJECT

private slots:
    // One or more rows for each kind of operation. The json column holds just the operation; the
    // test adds the request around it. Members are expected in alphabetical order, not in argument
    // order: setOwner takes path, uid, gid but is written gid, path, uid.
    void encodesEveryCase_data()
    {
        QTest::addColumn<Op>("op");
        // Cells for this column need an explicit QByteArray, because QtTest stores a bare string
        // literal as a QString and the type must match the column.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("description");

        QTest::newRow("makeDirectory bare") << Op::makeDirectory("/Library/X") << QByteArray(R"({"makeDirectory":{"path":"/Library/X"}})")
                                            << R"(makeDirectory(path: "/Library/X", owner: nil, permissions: nil))";
        // JSON has no octal numbers, so mode 0700 travels as 7 * 64 = 448. The description prints
        // the same decimal value.
        QTest::newRow("makeDirectory full")
            << Op::makeDirectory("/Volumes/E/.Trashes/501", 501u, qint64(448))
            << QByteArray(R"({"makeDirectory":{"owner":501,"path":"/Volumes/E/.Trashes/501","permissions":448}})")
            << R"(makeDirectory(path: "/Volumes/E/.Trashes/501", owner: Optional(501), permissions: Optional(448)))";
        // An absent owner is left out of the JSON altogether, not written as null, while the
        // description still shows it as nil.
        QTest::newRow("makeDirectory permissions only")
            << Op::makeDirectory("/Volumes/E/.Trashes", std::nullopt, qint64(731))
            << QByteArray(R"({"makeDirectory":{"path":"/Volumes/E/.Trashes","permissions":731}})")
            << R"(makeDirectory(path: "/Volumes/E/.Trashes", owner: nil, permissions: Optional(731)))";
        QTest::newRow("copy") << Op::copy("/a", "/b") << QByteArray(R"({"copy":{"from":"/a","to":"/b"}})")
                              << R"(copy(from: "/a", to: "/b"))";
        QTest::newRow("move") << Op::move("/a", "/b") << QByteArray(R"({"move":{"from":"/a","to":"/b"}})")
                              << R"(move(from: "/a", to: "/b"))";
        // The inode is unsigned 64-bit but is written as the signed number with the same bits:
        // 18446744073709551615 is 2^64 - 1 and appears as -1. Decoding has to turn it back, or the
        // round trip in the test fails. The description keeps the unsigned form.
        QTest::newRow("move expecting an item")
            << Op::move("/a", "/b", Op::Identity{66305, 18446744073709551615ull})
            << QByteArray(R"({"move":{"expected":{"device":66305,"inode":-1},"from":"/a","to":"/b"}})")
            << R"(move(from: "/a", to: "/b", expected: 66305:18446744073709551615))";
        QTest::newRow("remove") << Op::remove("/a") << QByteArray(R"({"remove":{"path":"/a"}})") << R"(remove(path: "/a"))";
        QTest::newRow("removeIfEmpty") << Op::removeIfEmpty("/a") << QByteArray(R"({"removeIfEmpty":{"path":"/a"}})")
                                       << R"(removeIfEmpty(path: "/a"))";
        QTest::newRow("unlock") << Op::unlock("/a") << QByteArray(R"({"unlock":{"path":"/a"}})") << R"(unlock(path: "/a"))";
        // The largest 32-bit id, 2^32 - 1, stays a positive number here, unlike the inode above. A
        // reader that meets -1 as a uid refuses it.
        QTest::newRow("setOwner") << Op::setOwner("/a", 4294967295u, 0u)
                                  << QByteArray(R"({"setOwner":{"gid":0,"path":"/a","uid":4294967295}})")
                                  << R"(setOwner(path: "/a", uid: 4294967295, gid: 0))";
        QTest::newRow("bootout") << Op::bootout("system", "/Library/LaunchDaemons/x.plist")
                                 << QByteArray(R"({"bootout":{"domain":"system","plist":"/Library/LaunchDaemons/x.plist"}})")
                                 << R"(bootout(domain: "system", plist: "/Library/LaunchDaemons/x.plist"))";
        QTest::newRow("forgetPackage") << Op::forgetPackage("com.example.pkg")
                                       << QByteArray(R"({"forgetPackage":{"id":"com.example.pkg"}})")
                                       << R"(forgetPackage(id: "com.example.pkg"))";
        // A case without fields still carries an empty object, since the reader accepts neither
        // null nor an array in its place.
        QTest::newRow("purgeMemory") << Op::purgeMemory() << QByteArray(R"({"purgeMemory":{}})") << "purgeMemory";
        QTest::newRow("deleteLocalSnapshots")
            << Op::deleteLocalSnapshots("com.apple.TimeMachine.2026-05-18-091500.local")
            << QByteArray(R"({"deleteLocalSnapshots":{"name":"com.apple.TimeMachine.2026-05-18-091500.local"}})")
            << R"(deleteLocalSnapshots(name: "com.apple.TimeMachine.2026-05-18-091500.local"))";
        QTest::newRow("flushDNS") << Op::flushDNS() << QByteArray(R"({"flushDNS":{}})") << "flushDNS";
        QTest::newRow("reindexSpotlight") << Op::reindexSpotlight() << QByteArray(R"({"reindexSpotlight":{}})")
                                          << "reindexSpotlight";
        QTest::newRow("verifyStartupDisk") << Op::verifyStartupDisk() << QByteArray(R"({"verifyStartupDisk":{}})")
                                           << "verifyStartupDisk";
        // A path cannot break out of its quotes or its log line.
        QTest::newRow("escaped text") << Op::remove("/a\"b\\c\nd\x01")
                                      << QByteArray("{\"remove\":{\"path\":\"/a\\\"b\\\\c\\nd\\u0001\"}}")
                                      << "remove(path: \"/a\\\"b\\\\c\\nd\\u{1}\")";
    }

    void encodesEveryCase()
    {
        QFETCH(Op, op);
        QFETCH(QByteArray, json);
        QFETCH(QString, description);

        const PrivilegedRequest request{{op}, true};
        const QByteArray encoded = request.toJson();
        // Compares bytes, so member order and the absence of white space are fixed too. For the
        // remove row the whole text is {"ops":[{"remove":{"path":"/a"}}],"stopOnError":true}.
        QCOMPARE(encoded, QByteArray(R"({"ops":[)") + json + R"(],"stopOnError":true})");
        QCOMPARE(op.description(), description);

        // Control characters are written escaped, but never read back.
        const auto decoded = PrivilegedRequest::fromJson(encoded);
        // The QByteArray makes this a comparison of text; two char pointers would be compared by
        // address. The early return is needed because there is no decoded value to look at for
        // this row.
        if (QTest::currentDataTag() == QByteArray("escaped text")) {
            QVERIFY(!decoded);
            return;
        }
        // QVERIFY leaves the test when it fails, so the optional is dereferenced below only when
        // it holds a request.
        QVERIFY(decoded);
        QCOMPARE(*decoded, request);
    }

    // Ties each enumerator's number to its JSON name, in both directions: index 3 must be
    // "remove". Inserting or reordering a kind shifts the names after it and fails here. The loop
    // goes only as far as the list, so a kind added at the end needs its name added here as well.
    void caseOrderAndNames()
    {
        const QStringList expected = {"makeDirectory", "copy", "move", "remove", "removeIfEmpty",
                                      "unlock", "setOwner", "bootout", "forgetPackage", "purgeMemory",
                                      "deleteLocalSnapshots", "flushDNS", "reindexSpotlight", "verifyStartupDisk"};
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(Op::caseName(Op::Kind(i)), expected[i]);
            QCOMPARE(Op::kindFromCaseName(expected[i]), std::optional(Op::Kind(i)));
        }
        // Names are matched with case, which is also why an operation keyed "Remove" counts as
        // having no case key at all.
        QVERIFY(!Op::kindFromCaseName("Remove"));
    }

    // The round-trip tests lean on this comparison, so it must notice an absent owner, a different
    // kind with the same arguments, and a uid and gid that are swapped.
    void equality()
    {
        QCOMPARE(Op::makeDirectory("/a", 501u), Op::makeDirectory("/a", 501u));
        QVERIFY(Op::makeDirectory("/a", 501u) != Op::makeDirectory("/a"));
        QVERIFY(Op::copy("/a", "/b") != Op::move("/a", "/b"));
        QVERIFY(Op::setOwner("/a", 1, 2) != Op::setOwner("/a", 2, 1));
    }

    // An empty list is valid and is written as [], not left out. The reply differs in this: with
    // nothing kept, it has no "kept" member.
    void emptyRequestAndReply()
    {
        const PrivilegedRequest empty{{}, false};
        QCOMPARE(empty.toJson(), QByteArray(R"({"ops":[],"stopOnError":false})"));
        QCOMPARE(PrivilegedRequest::fromJson(empty.toJson()), std::optional(empty));
        QCOMPARE(PrivilegedResponse{}.toJson(), QByteArray(R"({"results":[]})"));
    }

    void readsWhatOthersMayWrite_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<PrivilegedRequest>("expected");

        // Only known case names count towards the one key an operation must have, so "note" beside
        // "remove" does no harm, and neither does "why" inside it.
        QTest::newRow("unknown members everywhere")
            << QByteArray(R"({"client":"x","ops":[{"note":1,"remove":{"path":"/a","why":[1]}}],"stopOnError":false})")
            << PrivilegedRequest{{Op::remove("/a")}, false};
        QTest::newRow("members inside a field-less case")
            << QByteArray(R"({"ops":[{"purgeMemory":{"path":"/x"}}],"stopOnError":true})")
            << PrivilegedRequest{{Op::purgeMemory()}, true};
        // Null and a missing member both decode to no value. The row also puts stopOnError first,
        // since member order does not matter when reading.
        QTest::newRow("null optionals are absent")
            << QByteArray(R"({"stopOnError":true,"ops":[{"makeDirectory":{"permissions":null,"owner":null,"path":"/a"}}]})")
            << PrivilegedRequest{{Op::makeDirectory("/a")}, true};
        QTest::newRow("move without an expected item")
            << QByteArray(R"({"ops":[{"move":{"from":"/a","to":"/b","expected":null}}],"stopOnError":false})")
            << PrivilegedRequest{{Op::move("/a", "/b")}, false};
        // Both ends of each range have to survive exactly. A double cannot hold
        // 9223372036854775807 and would round it to 2^63, so reading numbers through a double
        // would fail this row.
        QTest::newRow("integer limits")
            << QByteArray(R"({"ops":[{"setOwner":{"path":"/a","uid":0,"gid":4294967295}},)"
                          R"({"makeDirectory":{"path":"/b","owner":4294967295,"permissions":-9223372036854775808}},)"
                          R"({"makeDirectory":{"path":"/c","permissions":9223372036854775807}}],"stopOnError":false})")
            << PrivilegedRequest{{Op::setOwner("/a", 0, 4294967295u),
                                  Op::makeDirectory("/b", 4294967295u, std::numeric_limits<qint64>::min()),
                                  Op::makeDirectory("/c", std::nullopt, std::numeric_limits<qint64>::max())},
                                 false};
    }

    void readsWhatOthersMayWrite()
    {
        QFETCH(QByteArray, json);
        QFETCH(PrivilegedRequest, expected);
        QString error;
        const auto decoded = PrivilegedRequest::fromJson(json, &error);
        // Puts the decoder's own message into the test output when a row is refused.
        QVERIFY2(decoded, qPrintable(error));
        QCOMPARE(*decoded, expected);
    }

    void rejectsBadDocuments_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error"); // checked when not empty

        // The one message whose wording is checked. It covers both too many known case keys and
        // none.
        const QString keys = QStringLiteral("Invalid number of keys found, expected one.");
        // Wraps one operation in an otherwise valid request, so the operation is the only thing
        // wrong. stop is inserted as raw JSON: passing 1 ends the text with "stopOnError":1}.
        auto one = [](const char *op, const char *stop = "false") {
            return QByteArray(R"({"ops":[)") + op + R"(],"stopOnError":)" + stop + "}";
        };
        QTest::newRow("not JSON") << QByteArray("remove /") << QString();
        QTest::newRow("truncated") << QByteArray(R"({"ops":[{"remove":{"path":"/a"}}],"stopOnError":tr)") << QString();
        QTest::newRow("array at top") << QByteArray("[]") << QString();
        QTest::newRow("string at top") << QByteArray(R"("ops")") << QString();
        QTest::newRow("ops missing") << QByteArray(R"({"stopOnError":true})") << QString();
        QTest::newRow("ops null") << QByteArray(R"({"ops":null,"stopOnError":true})") << QString();
        QTest::newRow("ops object") << QByteArray(R"({"ops":{},"stopOnError":true})") << QString();
        QTest::newRow("stopOnError missing") << QByteArray(R"({"ops":[{"purgeMemory":{}}]})") << QString();
        // The raw literal includes the quotes, so the document holds the string "true" and not the
        // boolean.
        QTest::newRow("stopOnError string") << one(R"({"purgeMemory":{}})", R"("true")") << QString();
        QTest::newRow("stopOnError number") << one(R"({"purgeMemory":{}})", "1") << QString();
        QTest::newRow("stopOnError null") << one(R"({"purgeMemory":{}})", "null") << QString();
        QTest::newRow("two case keys") << one(R"({"remove":{"path":"/a"},"copy":{"from":"/a","to":"/b"}})") << keys;
        QTest::newRow("no case key") << one(R"({"delete":{"path":"/a"}})") << keys;
        QTest::newRow("empty op") << one("{}") << keys;
        QTest::newRow("case name in other case") << one(R"({"Remove":{"path":"/a"}})") << keys;
        QTest::newRow("op not an object") << one(R"("purgeMemory")") << QString();
        QTest::newRow("null for field-less case") << one(R"({"purgeMemory":null})") << QString();
        QTest::newRow("array for field-less case") << one(R"({"flushDNS":[]})") << QString();
        QTest::newRow("string for case value") << one(R"({"remove":"/a"})") << QString();
        QTest::newRow("path missing") << one(R"({"remove":{}})") << QString();
        QTest::newRow("path null") << one(R"({"remove":{"path":null}})") << QString();
        QTest::newRow("path number") << one(R"({"remove":{"path":1}})") << QString();
        QTest::newRow("to missing") << one(R"({"copy":{"from":"/a"}})") << QString();
        // An expected item needs both numbers; half an identity must not be taken as no
        // expectation.
        QTest::newRow("expected without inode") << one(R"({"move":{"from":"/a","to":"/b","expected":{"device":1}}})") << QString();
        QTest::newRow("expected as text") << one(R"({"move":{"from":"/a","to":"/b","expected":"1:2"}})") << QString();
        // Narrowing to 32 bits unchecked would turn -1 into 4294967295, and the 2^32 of the next
        // row into 0, which is root. Both must be refused, not wrapped.
        QTest::newRow("uid -1") << one(R"({"setOwner":{"path":"/a","uid":-1,"gid":0}})") << QString();
        QTest::newRow("uid 2^32") << one(R"({"setOwner":{"path":"/a","uid":4294967296,"gid":0}})") << QString();
        QTest::newRow("uid 1.5") << one(R"({"setOwner":{"path":"/a","uid":1.5,"gid":0}})") << QString();
        QTest::newRow("uid string") << one(R"({"setOwner":{"path":"/a","uid":"501","gid":0}})") << QString();
        QTest::newRow("gid missing") << one(R"({"setOwner":{"path":"/a","uid":501}})") << QString();
        QTest::newRow("owner -1") << one(R"({"makeDirectory":{"path":"/a","owner":-1}})") << QString();
        QTest::newRow("owner 2^32") << one(R"({"makeDirectory":{"path":"/a","owner":4294967296}})") << QString();
        QTest::newRow("permissions fraction") << one(R"({"makeDirectory":{"path":"/a","permissions":448.5}})") << QString();
        // One more than the largest signed 64-bit value, which the "integer limits" row accepts.
        QTest::newRow("permissions 2^63") << one(R"({"makeDirectory":{"path":"/a","permissions":9223372036854775808}})")
                                          << QString();
        QTest::newRow("permissions string") << one(R"({"makeDirectory":{"path":"/a","permissions":"700"}})") << QString();
        QTest::newRow("domain bool") << one(R"({"bootout":{"domain":true,"plist":"/a.plist"}})") << QString();
        // No snapshot named is no request to delete them all.
        QTest::newRow("snapshot unnamed") << one(R"({"deleteLocalSnapshots":{}})") << QString();
        QTest::newRow("snapshot name null") << one(R"({"deleteLocalSnapshots":{"name":null}})") << QString();
        // One unreadable operation spoils the whole request. The good ones before it are not
        // handed back as a shorter list.
        QTest::newRow("one bad op among good ones")
            << QByteArray(R"({"ops":[{"remove":{"path":"/a"}},{"purgeMemory":null}],"stopOnError":false})") << QString();
        // A tool would get a text other than the one judged: cut at a NUL, or
        // a name the file system spells differently.
        const char *fields[] = {
            R"({"makeDirectory":{"path":"%1"}})", R"({"copy":{"from":"%1","to":"/b"}})",
            R"({"copy":{"from":"/a","to":"%1"}})", R"({"move":{"from":"%1","to":"/b"}})",
            R"({"move":{"from":"/a","to":"%1"}})", R"({"remove":{"path":"%1"}})",
            R"({"removeIfEmpty":{"path":"%1"}})", R"({"unlock":{"path":"%1"}})",
            R"({"setOwner":{"path":"%1","uid":0,"gid":0}})", R"({"bootout":{"domain":"%1","plist":"/a.plist"}})",
            R"({"bootout":{"domain":"system","plist":"%1"}})", R"({"forgetPackage":{"id":"%1"}})",
            R"({"deleteLocalSnapshots":{"name":"%1"}})",
        };
        const char *texts[][2] = {
            {"NUL", R"(/etc/evil.plist\u0000/../../Library/LaunchDaemons/ok.plist)"},
            {"line feed", R"(/a\nb)"}, {"tab", R"(/a\tb)"}, {"escape", R"(/a\u001bb)"},
            {"DEL", R"(/a\u007fb)"}, {"C1", R"(/a\u0085b)"}, {"lone surrogate", R"(/a\ud800b)"},
        };
        // Every text is tried in every field: 13 fields times 7 texts give 91 rows. A new
        // operation with a text field needs an entry in fields to be covered.
        for (const char *field : fields) {
            for (const auto &text : texts) {
                const QString op = QString::fromLatin1(field).arg(QString::fromLatin1(text[1]));
                // The field template is passed as an argument for %s, so the %1 inside it is not
                // read as part of the format. toLatin1 loses nothing, because the escapes are
                // still spelled out in ASCII.
                QTest::addRow("%s in %s", text[0], field) << one(op.toLatin1().constData()) << QString();
            }
        }
    }

    void rejectsBadDocuments()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        QString actual;
        QVERIFY(!PrivilegedRequest::fromJson(json, &actual));
        // A refusal must always come with a reason, even in rows that do not fix its wording.
        QVERIFY(!actual.isEmpty());
        if (!error.isEmpty())
            QCOMPARE(actual, error);
    }

    void response()
    {
        // In results, null means done and a text is the reason for a failure. The third entry is a
        // null QString, which still has to be written as "" because null would report success.
        const PrivilegedResponse reply{{std::nullopt, QStringLiteral("Quelle fehlt"), QString()}};
        const QByteArray json = reply.toJson();
        QCOMPARE(json, QByteArray(R"({"results":[null,"Quelle fehlt",""]})"));
        const auto back = PrivilegedResponse::fromJson(json);
        QVERIFY(back);
        QCOMPARE(*back, reply);
        // Done and an empty reason stay apart.
        QVERIFY(!back->results[0].has_value());
        QVERIFY(back->results[2].has_value() && back->results[2]->isEmpty());

        // Unknown members are ignored in replies just as they are in requests.
        QVERIFY(PrivilegedResponse::fromJson(R"({"results":[null],"extra":1})"));
        for (const char *bad : {"", "[]", R"({})", R"({"results":null})", R"({"results":[1]})",
                                R"({"results":[null,{}]})", R"({"results":"x"})"})
            QVERIFY2(!PrivilegedResponse::fromJson(bad), bad);

        // Which reasons are mounts that stay: only failed results, each once.
        const PrivilegedResponse kept{{std::nullopt, QStringLiteral("„/x/m“ bleibt"), QStringLiteral("y")}, {1}};
        // kept holds zero-based positions in results, so 1 points at the second entry, the first
        // of the two failures.
        QCOMPARE(kept.toJson(), QByteArray(R"({"kept":[1],"results":[null,"„/x/m“ bleibt","y"]})"));
        QCOMPARE(PrivilegedResponse::fromJson(kept.toJson()), std::optional(kept));
        // In turn: a position whose result is done, one past the end, a repeat, a descending pair,
        // a fraction, a string, a bare number instead of a list, and a negative position. Valid
        // positions are therefore strictly ascending and each names a failed result.
        for (const char *bad : {R"({"results":[null,"a"],"kept":[0]})", R"({"results":["a"],"kept":[1]})",
                                R"({"results":["a","b"],"kept":[1,1]})", R"({"results":["a","b"],"kept":[1,0]})",
                                R"({"results":["a"],"kept":[0.5]})", R"({"results":["a"],"kept":["0"]})",
                                R"({"results":["a"],"kept":0})", R"({"results":["a"],"kept":[-1]})"})
            QVERIFY2(!PrivilegedResponse::fromJson(bad), bad);
    }

    // The values are spelled out as literals, so changing a constant fails here until this test is
    // changed as well.
    void identity()
    {
        QCOMPARE(PrivilegedHelperInfo::label, QStringLiteral("com.pelkam.Quorvel.Helper"));
        QCOMPARE(PrivilegedHelperInfo::plistName, QStringLiteral("com.pelkam.Quorvel.Helper.plist"));
        QCOMPARE(PrivilegedHelperInfo::appBundleID, QStringLiteral("com.pelkam.Quorvel"));
        QCOMPARE(PrivilegedHelperInfo::teamID, QStringLiteral("QVTEAM0001"));
        QCOMPARE(PrivilegedHelperInfo::version, QStringLiteral("2"));
        // The argument becomes the identifier and teamID the organisational unit of the leaf
        // certificate, so both parts of this text follow from the constants checked above.
        QCOMPARE(PrivilegedHelperInfo::requirement(PrivilegedHelperInfo::appBundleID),
                 QStringLiteral("anchor apple generic and identifier \"com.pelkam.Quorvel\" and "
                                "certificate leaf[subject.OU] = \"QVTEAM0001\""));
        QVERIFY(PrivilegedHelperInfo::requirement(PrivilegedHelperInfo::label).endsWith("QVTEAM0001\""));
    }

    // --- the client's side of the socket --------------------------------

    void clientNotReached()
    {
        SocketFolder dir;
        // No listener at all.
        auto reply = HelperConnection::run("{}", options(dir.filePath("none.sock")));
        QCOMPARE(reply.outcome, HelperConnection::Outcome::notReached);

        // A path longer than a socket address holds: refused on both sides,
        // never cut short or written past the address.
        {
            // The file name alone has 120 + 5 = 125 characters, more than the 108 bytes of
            // sun_path on Linux, so the length of the folder's path does not matter.
            const QString tooLong = dir.filePath(QString(120, QLatin1Char('l')) + QStringLiteral(".sock"));
            FakeHelper helper(tooLong, [](int) {});
            QVERIFY(!helper.ok());
            QCOMPARE(helper.error(), ENAMETOOLONG);
            reply = HelperConnection::run("{}", options(tooLong));
            QCOMPARE(reply.outcome, HelperConnection::Outcome::notReached);
        }

        // A listener that closes without admitting us never sees a request.
        {
            std::atomic<bool> sawBytes{false};
            // Closes both directions without sending the greeting, so the client meets the end of
            // the stream while it is still waiting to be admitted.
            FakeHelper helper(dir.filePath("refuse.sock"), [&](int fd) {
                ::shutdown(fd, SHUT_RDWR);
                sawBytes = !drain(fd, 0.5).isEmpty();
            });
            QVERIFY(helper.ok());
            reply = HelperConnection::run(PrivilegedRequest{{Op::purgeMemory()}, false}.toJson(),
                                          options(dir.filePath("refuse.sock")));
            QCOMPARE(reply.outcome, HelperConnection::Outcome::notReached);
            QVERIFY(!sawBytes);
        }

        // A listener we do not trust gets nothing, not even after it greets.
        {
            QByteArray received;
            FakeHelper helper(dir.filePath("untrusted.sock"), [&](int fd) {
                ::send(fd, "ready\n", 6, MSG_NOSIGNAL);
                received = drain(fd, 0.5);
            });
            QVERIFY(helper.ok());
            auto o = options(dir.filePath("untrusted.sock"));
            // Replaces the same-user rule with one that refuses everybody. The greeting is still
            // sent, so only the trust rule can hold the request back.
            o.trust = [](const HelperConnection::PeerIdentity &) { return false; };
            reply = HelperConnection::run(PrivilegedRequest{{Op::purgeMemory()}, false}.toJson(), o);
            QCOMPARE(reply.outcome, HelperConnection::Outcome::notReached);
            QVERIFY(received.isEmpty());
        }
        // Checked directly, because the fake listener has the uid of the test run and cannot play
        // both a root and a non-root peer.
        QVERIFY(HelperConnection::runsAsRoot({1, 0, 0}));
        QVERIFY(!HelperConnection::runsAsRoot({1, 1000, 1000}));
    }

    void clientNoReplyAfterSending()
    {
        SocketFolder dir;
        const QByteArray request = PrivilegedRequest{{Op::remove("/a")}, true}.toJson();

        // The helper took the request and went away: the work may be done.
        QByteArray received;
        {
            // The inner braces matter: leaving them destroys the helper and joins its thread, so
            // received is complete when it is compared below.
            FakeHelper helper(dir.filePath("drop.sock"), [&](int fd) {
                ::send(fd, "ready\n", 6, MSG_NOSIGNAL);
                SocketIO::setNonBlocking(fd);
                QString e;
                // Four bytes for "run" and its line feed, four that framing adds in front, then
                // the request itself. Taking all of it before closing makes this a lost reply and
                // not a request cut off on the way.
                SocketIO::readExactly(fd, 4 + 4 + request.size(), &received, SocketIO::Deadline(60), &e);
            });
            QVERIFY(helper.ok());
            const auto reply = HelperConnection::run(request, options(dir.filePath("drop.sock")));
            QCOMPARE(reply.outcome, HelperConnection::Outcome::noReply);
        }
        QCOMPARE(received, QByteArray("run\n") + SocketIO::framed(request));

        // No reply within the time-out.
        {
            FakeHelper helper(dir.filePath("slow.sock"), [&](int fd) {
                ::send(fd, "ready\n", 6, MSG_NOSIGNAL);
                // The helper has to stay connected longer than the client's half second; an
                // earlier close would test the dropped connection again and not the time-out.
                drain(fd, 60); // until the client gives up and closes
            });
            QVERIFY(helper.ok());
            // The short limit applies to admission too, but the greeting is sent at once, so it is
            // the wait for the reply that runs out.
            const auto reply = HelperConnection::run(request, options(dir.filePath("slow.sock"), 0.5));
            QCOMPARE(reply.outcome, HelperConnection::Outcome::noReply);
        }
    }

    void clientReadsReply()
    {
        SocketFolder dir;
        // Any payload would do: the client hands back the bytes inside the frame as they are,
        // which the comparison with reply.data shows.
        const QByteArray answer = PrivilegedResponse{{std::nullopt}}.toJson();
        QByteArray method;
        FakeHelper helper(dir.filePath("ok.sock"), [&](int fd) {
            ::send(fd, "ready\n", 6, MSG_NOSIGNAL);
            SocketIO::setNonBlocking(fd);
            QString e;
            // A version request is a method line with no framed body after it, so the helper can
            // answer as soon as it has this line.
            SocketIO::readLine(fd, 32, &method, SocketIO::Deadline(60), &e);
            const QByteArray out = SocketIO::framed(answer);
            ::send(fd, out.constData(), size_t(out.size()), MSG_NOSIGNAL);
        });
        QVERIFY(helper.ok());
        const auto reply = HelperConnection::version(options(dir.filePath("ok.sock")));
        QCOMPARE(reply.outcome, HelperConnection::Outcome::replied);
        QCOMPARE(reply.data, answer);
        // The line was read before the answer was sent, so a reply in hand means method is already
        // filled. It comes without its line feed.
        QCOMPARE(method, QByteArray("version"));
    }
};

} // namespace

// Runs the tests with a core application only, so no display is needed. The moc file has to be
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestWire)
#include "tst_wire.moc"
