// Hostile file work for the real QuorvelHelper, from the installed client run
// as an ordinary user: a tree deeper than any thread stack allows for
// recursion, parent folders swapped for links while the helper makes
// folders, paths far beyond any real one, a sparse file, and copies that
// would hand the client what it cannot read.

#include "HelperHarness.h"
#include "MacTree.h"
#include "HelperResult.h"
#include "TreeSnapshot.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTest>

#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace HelperHarness;
using Op = PrivilegedOp;
using Results = QList<std::optional<QString>>;

namespace {

#define COMPARE_TREES(before, after) QVERIFY2((before) == (after), qPrintable((before).diff(after)))

QByteArray enc(const QString &p) { return QFile::encodeName(p); }

// A tree for the client nobody that it can pass through, as on a real system.
struct Fixture
{
    MacTree tree{QStringLiteral("nobody")};
    ClientExe client;

    bool prepare()
    {
        ::chmod(enc(QFileInfo(tree.root()).path()).constData(), 0755);
        return client.prepare();
    }
    QString path(const QString &mac) const { return tree.path(mac); }
    QString caches(const QString &name) const { return tree.home() + QStringLiteral("/Library/Caches/") + name; }
    QString clientsFolder(const QString &name)
    {
        const QString p = tree.mkdir(QStringLiteral("/Users/nobody/Library/Caches/") + name);
        ::lchown(enc(p).constData(), nobody, nobody);
        return p;
    }
};

Results runAs(const Fixture &f, const HelperProcess &helper, const QList<Op> &ops, bool stopOnError = false)
{
    return resultsOf(runClient(f.client.exe, nobody, helper.socket(), QStringLiteral("run"),
                               PrivilegedRequest{ops, stopOnError}.toJson()));
}

QByteArray digest(const QString &path)
{
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return f.open(QIODevice::ReadOnly) && hash.addData(&f) ? hash.result() : QByteArray();
}

// Swap mode: exchanges "x" with "xl" and "y" with "yl" in `folder` as fast as
// it can until it is killed.
int swapLoop(const char *folder)
{
    const int dir = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return 2;
    std::printf("swapping\n");
    std::fflush(stdout);
    for (;;) {
        ::renameat2(dir, "x", dir, "xl", RENAME_EXCHANGE);
        ::renameat2(dir, "y", dir, "yl", RENAME_EXCHANGE);
    }
}

// Repeat mode: sends the request on standard input `count` times over one
// connection each, "%N" replaced by the round; prints one line per reply.
int repeatClient(const char *socket, int count)
{
    if (!HelperConnection::protectProcess())
        return 3;
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return 2;
    const QByteArray request = in.readAll();
    HelperConnection::Options options;
    options.socketPath = QString::fromLocal8Bit(socket);
    options.timeoutSeconds = 50;
    for (int i = 0; i < count; ++i) {
        const auto reply = HelperConnection::run(QByteArray(request).replace("%N", QByteArray::number(i)), options);
        const QByteArray line = reply.outcome == HelperConnection::Outcome::replied ? reply.data : "<no reply>";
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fputc('\n', stdout);
    }
    return 0;
}

class TestHostileFiles : public QObject
{
    Q_OBJECT

private slots:
    // 300 levels of 64 KiB files once overflowed a connection thread's stack
    // into its neighbour's: the copy is whole and the helper serves on.
    void deepCopyLeavesTheHelperServing()
    {
        QUORVEL_SKIP_WITHOUT_OTHER_USER();
        Fixture f;
        QVERIFY(f.prepare());
        const QString top = f.clientsFolder(QStringLiteral("deep"));
        const QByteArray block(64 * 1024, 'u');
        QString folder = top;
        for (int i = 0; i < 300; ++i) {
            QFile data(folder + QStringLiteral("/data"));
            QVERIFY(data.open(QIODevice::WriteOnly));
            data.write(block);
            data.close();
            folder += QStringLiteral("/d");
            QVERIFY(QDir().mkdir(folder));
        }
        HelperProcess helper(f.tree.root(), f.client.exe);
        QVERIFY(helper.waitReady());
        QCOMPARE(runAs(f, helper, {Op::copy(top, f.caches("deep copy"))}), Results{std::nullopt});
        COMPARE_TREES(TreeSnapshot::relative(top), TreeSnapshot::relative(f.caches("deep copy")));

        QVERIFY(helper.running());
        QCOMPARE(runAs(f, helper, {Op::remove(f.caches("deep copy"))}), Results{std::nullopt});
        QVERIFY(!QFileInfo::exists(f.caches("deep copy")));
    }

    // A parent swapped for a link to a protected folder between the check
    // and the making: whatever the timing, nothing appears there.
    void swappedParentsCreateNothingOutside()
    {
        QUORVEL_SKIP_WITHOUT_OTHER_USER();
        Fixture f;
        QVERIFY(f.prepare());
        QTemporaryDir decoy;
        ::chmod(enc(decoy.path()).constData(), 0755);
        QVERIFY(QDir().mkpath(decoy.path() + "/inside"));
        f.tree.writeFile("/System/Library/Decoy/keep", "keep");
        const QString swap = f.clientsFolder(QStringLiteral("swap"));
        for (const char *name : {"x", "y"})
            f.clientsFolder(QStringLiteral("swap/") + QLatin1String(name));
        QVERIFY(QFile::link(decoy.path() + "/inside", swap + "/xl"));
        QVERIFY(QFile::link(f.path("/System/Library/Decoy"), swap + "/yl"));
        for (const char *name : {"xl", "yl"})
            ::lchown(enc(swap + QLatin1Char('/') + QLatin1String(name)).constData(), nobody, nobody);
        const QString own = f.tree.writeFile("/Users/nobody/Library/Caches/own.txt", "own");
        ::lchown(enc(own).constData(), nobody, nobody);
        const auto guarded = [&] {
            return TreeSnapshot({decoy.path(), f.path("/System"), f.path("/Library"), f.path("/Applications")});
        };
        const TreeSnapshot before = guarded();

        HelperProcess helper(f.tree.root(), f.client.exe);
        QVERIFY(helper.waitReady());
        QProcess swapper;
        startAs(swapper, nobody, f.client.exe, {"--swap-loop", swap});
        QVERIFY(swapper.waitForReadyRead(10000));

        PrivilegedRequest request{{}, false};
        for (const QString &pair : {QStringLiteral("x"), QStringLiteral("y")}) {
            request.ops << Op::makeDirectory(swap + "/" + pair + "/m%N/sub")
                        << Op::copy(own, swap + "/" + pair + "/c%N/own.txt");
        }
        QProcess client;
        client.setProcessEnvironment(cleanEnvironment());
        startAs(client, nobody, f.client.exe, {"--repeat-client", helper.socket(), "300"});
        client.write(request.toJson());
        client.closeWriteChannel();
        QVERIFY(client.waitForFinished(240000));
        swapper.kill();
        swapper.waitForFinished(5000);

        const QList<QByteArray> replies = client.readAllStandardOutput().split('\n').mid(0, 300);
        QCOMPARE(replies.size(), 300);
        // Every refusal says why; none is a failure reported as the absence of one.
        const QString noError = QString::fromLocal8Bit(std::strerror(0));
        for (const QByteArray &reply : replies) {
            const auto response = PrivilegedResponse::fromJson(reply);
            QVERIFY2(response, reply.constData());
            for (const std::optional<QString> &result : response->results)
                QVERIFY2(!result || (!result->isEmpty() && *result != noError), reply.constData());
        }
        COMPARE_TREES(before, guarded());
    }

    // 16,000 and 50,000 components once cost 500 MB and 4.7 GB: each is
    // refused at once, and the helper's peak memory stays under 64 MiB.
    void longPathsKeepMemoryBounded()
    {
        QUORVEL_SKIP_WITHOUT_OTHER_USER();
        Fixture f;
        QVERIFY(f.prepare());
        HelperProcess helper(f.tree.root(), f.client.exe);
        QVERIFY(helper.waitReady());
        const QString tooLong(QStringLiteral("Pfad zu lang"));
        for (int components : {16000, 50000}) {
            const QString path = f.caches(QStringLiteral("a")) + QStringLiteral("/a").repeated(components - 1);
            const Results results = runAs(f, helper, {Op::makeDirectory(path), Op::copy(path, f.caches("b")),
                                                      Op::remove(path), Op::setOwner(path, nobody, nobody)});
            QCOMPARE(results, (Results{tooLong, tooLong, tooLong, tooLong}));
        }
        const qint64 peak = statusKiB(QString::number(helper.pid()), "VmHWM");
        QVERIFY(peak > 0);
        QVERIFY2(peak < 64 * 1024, qPrintable(QStringLiteral("peak %1 KiB").arg(peak)));
        QVERIFY(!QFileInfo::exists(f.caches("a")));
    }

    // A 512 MiB file that costs its owner a few KiB costs the copy no more.
    void sparseCopyKeepsItsHoles()
    {
        QUORVEL_SKIP_WITHOUT_OTHER_USER();
        Fixture f;
        QVERIFY(f.prepare());
        const QString sparse = f.caches(QStringLiteral("sparse"));
        QFile file(sparse);
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (const qint64 at : {qint64(0), qint64(100) << 20, (qint64(512) << 20) - 5}) {
            file.seek(at);
            file.write("data!");
        }
        file.close();
        ::lchown(enc(sparse).constData(), nobody, nobody);
        struct stat source {};
        QCOMPARE(::stat(enc(sparse).constData(), &source), 0);
        if (source.st_blocks * 512 > (qint64(1) << 20))
            QSKIP("no holes on this file system");

        HelperProcess helper(f.tree.root(), f.client.exe);
        QVERIFY(helper.waitReady());
        QCOMPARE(runAs(f, helper, {Op::copy(sparse, f.caches("sparse copy"))}), Results{std::nullopt});
        struct stat copy {};
        QCOMPARE(::stat(enc(f.caches("sparse copy")).constData(), &copy), 0);
        QCOMPARE(copy.st_size, source.st_size);
        QVERIFY2(copy.st_blocks * 512 <= source.st_blocks * 512 + (1 << 20),
                 qPrintable(QString::number(qint64(copy.st_blocks) * 512)));
        QCOMPARE(digest(f.caches("sparse copy")), digest(sparse));
    }

    // The helper never hands the client content it could not read itself,
    // not through a copy and a change of owner afterwards.
    void copyReadsOnlyWhatTheClientCould_data()
    {
        QTest::addColumn<QString>("source");   // below the client's Caches or a macOS path
        QTest::addColumn<QString>("expected"); // "@" stands for the tree
        QTest::newRow("another name of root's file")
            << "loot" << "@/Users/nobody/Library/Caches/loot/passwd: für den Benutzer nicht lesbar";
        QTest::newRow("own file in a closed folder")
            << "/Library/Vendor/closed/mine.txt" << "@/Library/Vendor/closed: für den Benutzer nicht lesbar";
        QTest::newRow("own folder outside the allowed places")
            << "/Users/nobody/Documents/loot" << "Außerhalb der erlaubten Bereiche";
    }
    void copyReadsOnlyWhatTheClientCould()
    {
        QFETCH(QString, source);
        QFETCH(QString, expected);
        QUORVEL_SKIP_WITHOUT_OTHER_USER();
        Fixture f;
        QVERIFY(f.prepare());
        QTemporaryDir outside;
        const QString secret = outside.filePath("master.passwd");
        QFile s(secret);
        QVERIFY(s.open(QIODevice::WriteOnly));
        s.write("root:secret");
        s.close();
        ::chmod(enc(secret).constData(), 0600);
        const QString loot = f.clientsFolder(QStringLiteral("loot"));
        QCOMPARE(::link(enc(secret).constData(), enc(loot + "/passwd").constData()), 0);
        const QString documents = f.tree.mkdir("/Users/nobody/Documents/loot");
        ::lchown(enc(documents).constData(), nobody, nobody);
        f.tree.writeFile("/Users/nobody/Documents/loot/readme", "mine");
        ::chmod(enc(f.tree.mkdir("/Library/Vendor/closed")).constData(), 0700);
        ::lchown(enc(f.tree.writeFile("/Library/Vendor/closed/mine.txt", "mine")).constData(), nobody, nobody);

        const QString from = source.startsWith(QLatin1Char('/')) ? f.path(source) : f.caches(source);
        const QString to = f.caches(QStringLiteral("new/copy"));
        const TreeSnapshot before({f.tree.root(), outside.path()});
        HelperProcess helper(f.tree.root(), f.client.exe);
        QVERIFY(helper.waitReady());
        const Results results = runAs(f, helper, {Op::copy(from, to), Op::setOwner(to, nobody, nobody)}, true);
        QCOMPARE(results, (Results{QString(expected).replace(QLatin1Char('@'), f.tree.root()),
                                   QStringLiteral("Nicht ausgeführt (vorheriger Schritt fehlgeschlagen)")}));
        COMPARE_TREES(before, TreeSnapshot({f.tree.root(), outside.path()}));
    }
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "--wire-client") == 0)
        return wireClient(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "--swap-loop") == 0)
        return swapLoop(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "--repeat-client") == 0)
        return repeatClient(argv[2], std::atoi(argv[3]));
    QCoreApplication app(argc, argv);
    TestHostileFiles test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hostilefiles.moc"
