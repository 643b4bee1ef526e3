/*
 * Runs in one of three roles that main picks: two client roles that perform a single removal and
 * print its outcome as plain lines, and otherwise the Qt tests. A test fills a fake Mac tree,
 * prepares the run, starts the helper, and only then launches this program again in a client role
 * with the socket, the tree root and the home as arguments. Test and client share no memory, just
 * the tree on disk and the process pipes. The tests therefore compare the printed lines exactly
 * and afterwards look at the disk themselves.
 */
#include "BuildTree.h"
#include "Paths.h"
#include "Privileged.h"
#include "Remover.h"
#include "TrashLedger.h"
#include "FileStep.h"
#include "VolumeBounds.h"

#include "fixtures/MacTree.h"
#include "fixtures/RealHelperRun.h"
#include "support/MountCases.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

// A removal and its undo through the real QuorvelHelper: this test program,
// copied to a root-owned file, is the installed app; it removes as nobody and
// the helper, as root, moves what nobody may not and forgets the receipt.

namespace {

// Confidence is fixed to certain, and fields not set here keep their defaults; a receipt still
// needs its packageID from the caller.
Leftover leftover(const QString &path, Leftover::Kind kind, bool admin)
{
    Leftover l;
    l.url = path;
    l.kind = kind;
    l.confidence = Leftover::Confidence::certain;
    l.requiresAdmin = admin;
    return l;
}

// Client mode: removes and restores, printing one line per result.
int removalClient(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The arguments come in the order the tests list them: socket, tree root, home. This has to
    // precede the first Paths call, because the paths below must point into the test's tree.
    RealHelperClient::use(argv[2], argv[3], argv[4]);

    InstalledApp example;
    example.url = Paths::system(QStringLiteral("/Applications/Example.app"));
    example.name = QStringLiteral("Example");
    example.bundleID = QStringLiteral("com.example.x");
    Leftover receipt = leftover(Paths::receipts() + QStringLiteral("/com.example.x.pkg.plist"), Leftover::Kind::receipts, true);
    // This ID, not the file name with its .plist ending, is what the test later expects after
    // --forget in the recorded pkgutil calls.
    receipt.packageID = QStringLiteral("com.example.x.pkg");
    // The expected output names the results in this order, so reordering the list changes the
    // test. Only the cache folder is marked as needing no admin rights.
    const QList<Leftover> list{leftover(Paths::user(QStringLiteral("Library/Caches/com.example.x")), Leftover::Kind::caches, false),
                               leftover(Paths::system(QStringLiteral("/Library/Application Support/Example")),
                                        Leftover::Kind::support, true),
                               receipt,
                               // Behind a folder nobody may search: gone or not cannot be told.
                               leftover(Paths::system(QStringLiteral("/Library/Locked/Example.plist")),
                                        Leftover::Kind::preferences, true)};
    const RemovalReport report = Remover::remove(list, example, RemovalMode::trash);
    // A removed item without a place in the Trash prints "-", as the forgotten receipt does. Mac
    // paths keep the output independent of where the tree lies.
    for (const Leftover &l : report.removed)
        std::printf("removed %s %s\n", qPrintable(Paths::macPath(l.url)),
                    qPrintable(l.trashedURL ? Paths::macPath(*l.trashedURL) : QStringLiteral("-")));
    for (const FailedLeftover &f : report.failed)
        std::printf("failed %s %s\n", qPrintable(Paths::macPath(f.item.url)), qPrintable(f.message));
    std::printf("can restore %d\n", int(report.canRestore()));
    // Sorted so that the line does not depend on the ledger's own order. The comparison is by
    // character code, so "Example" and "Example.plist" come before "com.example.x".
    QStringList ledger;
    for (const QString &path : TrashLedger().recentPaths())
        ledger << Paths::macPath(path);
    ledger.sort();
    std::printf("ledger %s\n", qPrintable(ledger.join(QLatin1Char(' '))));
    // Undo works from the report of the removal just made, so both must happen in this process
    // run.
    const RestoreReport restored = Remover::restore(report, example);
    for (const Leftover &l : restored.restored)
        std::printf("restored %s\n", qPrintable(Paths::macPath(l.url)));
    for (const FailedLeftover &f : restored.failed)
        std::printf("not restored %s %s\n", qPrintable(Paths::macPath(f.item.url)), qPrintable(f.message));
    // Failed items do not change the exit code; they show up as printed lines, which the test
    // compares.
    return 0;
}

// Client mode: removes one of root's folders into the Trash; right before
// the privileged batch (after it was planned) it waits for the test to
// mount something inside that folder.
int mountedClient(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    RealHelperClient::use(argv[2], argv[3], argv[4]);
    // Set before the removal starts. Steps with another name return at once; the "privileged" one
    // blocks the removal until the test answers.
    FileStep::setObserver([](const char *what, const QString &) {
        if (std::strcmp(what, "privileged") != 0)
            return;
        std::printf("batch\n");
        // Stdout is a pipe here and would be buffered: without the flush the test would wait for
        // "batch" while this process waits for the test.
        std::fflush(stdout);
        char go = 0;
        (void)!::read(STDIN_FILENO, &go, 1);
    });
    InstalledApp example;
    example.url = Paths::system(QStringLiteral("/Applications/Example.app"));
    example.name = QStringLiteral("Example");
    example.bundleID = QStringLiteral("com.example.x");
    const RemovalReport report = Remover::remove(
        {leftover(Paths::system(QStringLiteral("/Library/Application Support/Example")), Leftover::Kind::support, true)},
        example, RemovalMode::trash);
    for (const Leftover &l : report.removed)
        std::printf("removed %s\n", qPrintable(Paths::macPath(l.url)));
    for (const FailedLeftover &f : report.failed)
        std::printf("failed %s %s\n", qPrintable(Paths::macPath(f.item.url)), qPrintable(f.message));
    return 0;
}

} // namespace

class TestRealHelper : public QObject
{
    Q_OBJECT

private slots:
    void removeAndRestoreThroughTheHelper()
    {
        QUORVEL_SKIP_WITHOUT_OTHER_USER();
        MacTree tree(QStringLiteral("nobody"));
        tree.fakeToolScript("/usr/sbin/pkgutil", "case \"$1\" in --forget) exit 0 ;; *) exit 1 ;; esac\n");
        tree.writeFile("/Library/Application Support/Example/data", "root's");
        // Written before the chmod below, which leaves the folder open to its owner only, so the
        // client running as nobody cannot look inside.
        tree.writeFile("/Library/Locked/Example.plist", "<plist/>");
        ::chmod(QFile::encodeName(tree.path("/Library/Locked")).constData(), 0700);
        tree.writeFile("/Users/nobody/Library/Caches/com.example.x/cache", "mine");
        RealHelperRun run;
        QVERIFY(run.prepare(tree));
        QVERIFY2(run.startHelper(), "QuorvelHelper from the built bundle did not start");

        const auto result = run.runClient(QStringLiteral("--removal-client"), {run.socket(), tree.root(), tree.home()});
        // Checked before the lines, so that a client that broke off shows its output and errors
        // instead of a bare mismatch.
        QVERIFY2(result.exitCode == 0, qPrintable(result.out + result.err));
        QCOMPARE(result.lines(),
                 (QStringList{"removed /Users/nobody/Library/Caches/com.example.x /Users/nobody/.Trash/com.example.x",
                              "removed /Library/Application Support/Example /Users/nobody/.Trash/Example",
                              "removed /private/var/db/receipts/com.example.x.pkg.plist -",
                              // The helper moved it; only the old place cannot be seen.
                              "removed /Library/Locked/Example.plist /Users/nobody/.Trash/Example.plist",
                              "can restore 1",
                              "ledger /Users/nobody/.Trash/Example /Users/nobody/.Trash/Example.plist "
                              "/Users/nobody/.Trash/com.example.x",
                              "restored /Users/nobody/Library/Caches/com.example.x",
                              "restored /Library/Application Support/Example",
                              // What was put there cannot be told from what lies there now.
                              "not restored /Library/Locked/Example.plist Konnte nicht zurückgelegt werden"}));
        // A refused undo must leave the item in the Trash.
        QVERIFY(QFileInfo::exists(tree.userPath(".Trash/Example.plist")));
        run.stopHelper();
        QVERIFY(QFileInfo::exists(tree.path("/Library/Application Support/Example/data")));
        QVERIFY(QFileInfo::exists(tree.userPath("Library/Caches/com.example.x/cache")));
        QVERIFY(tree.calls("/usr/sbin/pkgutil").contains(QStringList{"--forget", "com.example.x.pkg"}));
    }

    // A mount made inside an item after the removal planned it, right before
    // the helper's batch: the helper looks again before it moves, keeps the
    // item with what the mount shows, and says which mount kept it, as the
    // password way's program does.
    void mountAfterThePlanKeepsTheItem()
    {
        QUORVEL_SKIP_WITHOUT_OTHER_USER();
        MacTree tree(QStringLiteral("nobody"));
        const QString item = tree.path("/Library/Application Support/Example");
        tree.writeFile("/Library/Application Support/Example/data", "root's");
        RealHelperRun run;
        QVERIFY(run.prepare(tree));
        QVERIFY2(run.startHelper(), "QuorvelHelper from the built bundle did not start");

        // Started by hand rather than with runClient, because the test has to act while the client
        // is still running.
        QProcess client;
        run.startClient(client, QStringLiteral("--mounted-client"), {run.socket(), tree.root(), tree.home()});
        QVERIFY(client.waitForStarted(60000));
        QVERIFY2(client.waitForReadyRead(180000) && client.readLine().trimmed() == "batch",
                 client.readAllStandardError().constData());
        // Mounted only after "batch" was read; any earlier and the planning could already see the
        // mount, leaving the later look untested.
        MountCase m(MountCase::bindInside, item, tree.root());
        QUORVEL_SKIP_WITHOUT(m);
        // One byte ends the client's blocking read, and the removal goes on to its batch.
        client.write("g");
        client.closeWriteChannel();
        QVERIFY(client.waitForFinished(180000));
        const QString out = QString::fromUtf8(client.readAllStandardOutput());
        QVERIFY2(client.exitCode() == 0, qPrintable(out + QString::fromUtf8(client.readAllStandardError())));
        // "batch" was already consumed by readLine, so a single line is left: the failure naming
        // the item and the mount at its "export" folder. A "removed" line would break the
        // comparison.
        QCOMPARE(out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 QStringList{QStringLiteral("failed /Library/Application Support/Example ")
                             + VolumeBounds::keptForMountText(QStringLiteral("/Library/Application Support/Example"),
                                                              QStringLiteral("/Library/Application Support/Example/export"))});
        QVERIFY(m.untouched());
        QVERIFY(QFileInfo::exists(item + "/data"));
        run.stopHelper();
    }
};

int main(int argc, char *argv[])
{
    // Five arguments are the program name, the flag, and the socket, root and home. With any other
    // count the flag falls through to the test run.
    if (argc == 5 && std::strcmp(argv[1], "--removal-client") == 0)
        return removalClient(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--mounted-client") == 0)
        return mountedClient(argc, argv);
    QCoreApplication app(argc, argv);
    TestRealHelper test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_realhelper.moc"
