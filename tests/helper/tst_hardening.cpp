// Hostile requests to the real QuorvelHelper, from the installed client run as
// an ordinary user: launchctl's argument, the policy around launch items,
// volume Trash folders and the shared folder, and a flood of connections.

#include "HelperHarness.h"
#include "MacTree.h"
#include "TreeSnapshot.h"
#include "UnixSocket.h"

#include <QDir>
#include <QTest>

#include <cerrno>
#include <vector>

#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>

using namespace HelperHarness;
using Op = PrivilegedOp;
using Reason = std::optional<QString>;
// Checks, row by row, what a privileged helper answers to requests and what is left on disk
// afterwards. A Fixture builds a fake macOS tree, run() starts a helper on it and sends one
// operation as nobody, and the test compares the answer, the calls recorded by fake tools and
// snapshots of the tree. An empty Reason means the operation was carried out, and a text is the
// exact refusal. The same executable also acts as the client and as the flooder, chosen by its
// arguments in main. Declaring the metatype lets addColumn and QFETCH carry a Reason.
Q_DECLARE_METATYPE(Reason)

namespace {

const QString kUnreadable = QStringLiteral("Auftrag nicht lesbar");

// A macro rather than a function, so that a failure returns from the test itself. The argument
// after appears twice in the expansion, so an expression such as f.snapshot() can run again to
// build the diff text.
#define COMPARE_TREES(before, after) QVERIFY2((before) == (after), qPrintable((before).diff(after)))

// The operation with its macOS paths placed in the tree.
Op inTree(const Op &op, const MacTree &tree)
{
    // The root is put in front as plain text, without cleaning: "/etc/evil.plist" becomes the root
    // followed by "/etc/evil.plist", and doubled slashes, dots or a NUL stay as the row wrote
    // them. A text that does not begin with a slash, an empty one included, passes unchanged.
    return withPaths(op, [&](const QString &mac) { return mac.startsWith(QLatin1Char('/')) ? tree.root() + mac : mac; });
}

// A tree for the client nobody whose folders the client can pass through, as
// it can on a real system.
struct Fixture
{
    MacTree tree{QStringLiteral("nobody")};

    // The mode goes on the folder that holds the root, not on the root itself. 0755 lets other
    // users enter and list it but not write there.
    Fixture() { ::chmod(QFile::encodeName(QFileInfo(tree.root()).path()).constData(), 0755); }

    // Returns the real path inside the tree, not the macOS path it was given. The owner number
    // also serves as the group.
    QString put(const QString &mac, uid_t owner, mode_t mode, const QByteArray &content = "<plist/>")
    {
        const QString path = tree.writeFile(mac, content);
        own(path, owner, mode);
        return path;
    }
    QString folder(const QString &mac, uid_t owner, mode_t mode)
    {
        const QString path = tree.mkdir(mac);
        own(path, owner, mode);
        return path;
    }
    static void own(const QString &path, uid_t owner, mode_t mode)
    {
        // Owner first, mode second: a change of owner can clear set-id bits, so the mode has to be
        // the last word.
        QVERIFY(::lchown(QFile::encodeName(path).constData(), owner, owner) == 0);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode) == 0);
    }
    TreeSnapshot snapshot() const { return TreeSnapshot({tree.root()}); }

    // One operation through the real helper; its results and log lines.
    QList<std::optional<QString>> run(const ClientExe &client, const Op &op, QStringList *log = nullptr)
    {
        // Each call gets its own helper, which lives no longer than this function, so no state in
        // the helper carries over from one row to the next.
        HelperProcess helper(tree.root(), client.exe);
        // The text returned here equals none of the expected reasons, so a helper that fails to
        // start shows up as a failed comparison and cannot pass for a refusal.
        if (!helper.waitReady())
            return {QStringLiteral("<helper did not start>")};
        const ClientResult r = runClient(client.exe, nobody, helper.socket(), "run",
                                         PrivilegedRequest{{inTree(op, tree)}, false}.toJson());
        // Reading the log stops the helper, so this has to come after the client has its answer.
        if (log)
            *log = helper.stopAndLogOperations();
        return resultsOf(r);
    }
};

// Flood mode: opens `count` connections to the helper, counts those it
// greets, reports, and holds them all until standard input closes.
int flood(const char *socketPath, int count)
{
    HelperConnection::protectProcess();
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    // A process may raise its soft limit up to the hard limit without privileges. The flood needs
    // one descriptor for each connection.
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    // The 64 spare descriptors cover what the process has open besides the flood: for 1124
    // connections the limit must be at least 1188. Below that the flood could not reach its size,
    // so it prints a "skip" line, which connectionFlood turns into a skipped test.
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < rlim_t(count) + 64) {
        std::printf("skip: %llu descriptors\n", static_cast<unsigned long long>(limit.rlim_cur));
        return 0;
    }
    std::vector<int> fds;
    // All connections are opened before a single greeting is read, so they compete for the helper
    // at the same time. None is closed here; they end with the process.
    for (int i = 0; i < count; ++i) {
        const int fd = UnixSocket::connectTo(QByteArray(socketPath));
        if (fd < 0) {
            std::printf("error: connect %d\n", errno);
            return 2;
        }
        fds.push_back(fd);
    }
    int admitted = 0;
    for (const int fd : fds) {
        pollfd p{fd, POLLIN, 0};
        char greeting[6];
        // Poll waits up to 20 seconds for each connection. One that the other side closed also
        // wakes it, but recv then yields fewer than the six bytes of "ready\n", so it does not
        // count as admitted.
        if (::poll(&p, 1, 20000) == 1 && ::recv(fd, greeting, sizeof(greeting), MSG_WAITALL) == 6
            && std::memcmp(greeting, "ready\n", 6) == 0)
            ++admitted;
    }
    std::printf("admitted %d of %d\n", admitted, count);
    // Standard output is a pipe here and therefore fully buffered. Without the flush the line
    // would stay in the buffer while the loop below blocks, and the test would wait for it in
    // vain.
    std::fflush(stdout);
    char c;
    // fread returns 0 once the test closes the write channel. Until then the process stays alive
    // and keeps its connections open.
    while (std::fread(&c, 1, 1, stdin) == 1) {
    }
    return 0;
}

} // namespace

// Qt Test calls each _data slot once to fill the table and then the slot of the same name once per
// row. Each row builds a new Fixture, so an operation that changes the tree cannot influence the
// next row. For a refusal the tests also demand an unchanged tree, not just the right text.
class TestHardening : public QObject
{
    Q_OBJECT

private slots:
    // launchctl reads the very file the policy judged, or is not started.
    void bootout_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("plist");   // macOS path; "<nul>" stands for a NUL character
        QTest::addColumn<QString>("setup");   // "linkAgents": the user's LaunchAgents is a link
        QTest::addColumn<Reason>("expected");
        QTest::addColumn<QString>("handedOver"); // the path launchctl gets

        const QString daemon = QStringLiteral("/Library/LaunchDaemons/com.ok.plist");
        const QString agents = QStringLiteral("/Users/nobody/Library/LaunchAgents/");
        QTest::newRow("system daemon") << "system" << daemon << QString() << Reason() << daemon;
        // The request has a doubled slash and a "." in it, yet launchctl must receive the plain
        // path: the helper hands over the cleaned form, not the text it was sent.
        QTest::newRow("cleaned first") << "system" << "/Library//LaunchDaemons/./com.ok.plist" << QString() << Reason()
                                       << daemon;
        QTest::newRow("own agent") << "user" << agents + "com.agent.plist" << QString() << Reason()
                                   << agents + "com.agent.plist";
        // A file owned by root is accepted in the user's folder as well; compare "another user's
        // agent" below, which is refused.
        QTest::newRow("root's agent in own folder") << "user" << agents + "com.rootagent.plist" << QString() << Reason()
                                                    << agents + "com.rootagent.plist";
        // Read as a whole, the two ".." cancel "etc" and the file name, which leaves the permitted
        // /Library/LaunchDaemons/com.ok.plist. Read as a C string it ends at the NUL and names
        // /etc/evil.plist. The two readings differ, so the request must be refused as unreadable.
        QTest::newRow("NUL cuts the path") << "system" << "/etc/evil.plist<nul>/../../Library/LaunchDaemons/com.ok.plist"
                                           << QString() << Reason(kUnreadable) << QString();
        QTest::newRow("line feed") << "system" << daemon + "\n" << QString() << Reason(kUnreadable) << QString();
        // Cleaned as text, "lnk/.." vanishes and leaves the user's own com.agent.plist. The file
        // system follows lnk to Caches/deep/er first, so ".." leads to Caches/deep and to a
        // different com.agent.plist with the content "<elsewhere/>".
        QTest::newRow("link before dot-dot") << "user" << agents + "lnk/../com.agent.plist" << QString()
                                             << Reason("Ungültiger Pfad") << QString();
        // The link points to com.ok.plist, which is accepted under its own path, so the link alone
        // is the ground for refusal.
        QTest::newRow("plist is a link") << "user" << agents + "com.link.plist" << QString()
                                         << Reason("Pfad enthält eine Verknüpfung") << QString();
        // Here the plist is an ordinary file of the user and only the folder above it is a link,
        // so the check has to cover the whole path and not just its last part.
        QTest::newRow("launch folder is a link") << "user" << agents + "com.agent.plist" << "linkAgents"
                                                 << Reason("Pfad enthält eine Verknüpfung") << QString();
        QTest::newRow("user's file among daemons") << "system" << "/Library/LaunchAgents/com.user.plist" << QString()
                                                   << Reason("Hintergrunddienst gehört nicht dem System") << QString();
        QTest::newRow("another user's agent") << "user" << agents + "com.other.plist" << QString()
                                              << Reason("Hintergrunddienst gehört nicht dem System") << QString();
        QTest::newRow("missing") << "system" << "/Library/LaunchDaemons/com.none.plist" << QString()
                                 << Reason("Kein Hintergrunddienst einer App") << QString();
        // A folder with a fitting name gets the same answer as a missing file.
        QTest::newRow("a folder") << "system" << "/Library/LaunchDaemons/com.folder.plist" << QString()
                                  << Reason("Kein Hintergrunddienst einer App") << QString();
    }
    void bootout()
    {
        QFETCH(QString, domain);
        QFETCH(QString, plist);
        QFETCH(QString, setup);
        QFETCH(Reason, expected);
        QFETCH(QString, handedOver);
        QUORVEL_SKIP_WITHOUT_OTHER_USER();
        ClientExe client;
        QVERIFY(client.prepare());

        Fixture f;
        // The fake tool takes the place of launchctl in the tree and records its arguments, which
        // calls() reads back below.
        f.tree.fakeTool("/bin/launchctl");
        f.put("/Library/LaunchDaemons/com.ok.plist", 0, 0644);
        f.put("/Library/LaunchAgents/com.user.plist", nobody, 0644);
        f.put("/etc/evil.plist", 0, 0600, "<secret/>");
        f.folder("/Library/LaunchDaemons/com.folder.plist", 0, 0755);
        f.put("/Users/nobody/Library/LaunchAgents/com.agent.plist", nobody, 0644);
        f.put("/Users/nobody/Library/LaunchAgents/com.rootagent.plist", 0, 0644);
        f.put("/Users/nobody/Library/LaunchAgents/com.other.plist", daemonUser, 0644);
        f.put("/Users/nobody/Library/Caches/deep/com.agent.plist", nobody, 0644, "<elsewhere/>");
        f.folder("/Users/nobody/Library/Caches/deep/er", nobody, 0755);
        f.tree.symlink(f.tree.path("/Users/nobody/Library/Caches/deep/er"), "/Users/nobody/Library/LaunchAgents/lnk");
        f.tree.symlink(f.tree.path("/Library/LaunchDaemons/com.ok.plist"),
                       "/Users/nobody/Library/LaunchAgents/com.link.plist");
        if (setup == QLatin1String("linkAgents")) {
            const QString agents = f.tree.path("/Users/nobody/Library/LaunchAgents");
            // The files stay the same under the new name and remain reachable through the link, so
            // the link is the only difference from the "own agent" row.
            QVERIFY(QDir().rename(agents, agents + ".real"));
            QVERIFY(QFile::link(agents + ".real", agents));
        }

        // The data rows write the NUL as a visible mark, and the real character is put in only
        // here. Rows without the mark are unchanged.
        const QString path = plist.replace(QStringLiteral("<nul>"), QString(QChar(0)));
        // Taken after all preparation, the renamed folder included, so that a difference later on
        // can only come from the run.
        const TreeSnapshot before = f.snapshot();
        QStringList log;
        const auto results = f.run(client, Op::bootout(domain, path), &log);
        QCOMPARE(results, (QList<std::optional<QString>>{expected}));
        // A refusal must come before any effect: launchctl was not started and the tree is as it
        // was.
        if (expected) {
            QVERIFY(f.tree.calls("/bin/launchctl").isEmpty());
            COMPARE_TREES(before, f.snapshot());
            return;
        }
        // The user domain becomes "gui/" with the numeric id of the calling user, so this expects
        // nobody to have the id 65534.
        const QString target = domain == QLatin1String("system") ? QStringLiteral("system") : QStringLiteral("gui/65534");
        // The whole list is compared, so a second call or an extra argument fails as well.
        const QList<QStringList> expectedCalls{{QStringLiteral("bootout"), target, f.tree.path(handedOver)}};
        QCOMPARE(f.tree.calls("/bin/launchctl"), expectedCalls);
        QCOMPARE(log.size(), 1);
    }

    // Planting or taking over launch items, the volume's Trash of all users,
    // other users' files in /Users/Shared; and the uses the app's features
    // make of the same places, which stay allowed.
    void policyMends_data()
    {
        QTest::addColumn<Op>("op");
        QTest::addColumn<Reason>("expected");
        QTest::addColumn<QString>("thereAfter"); // for an allowed operation: what exists afterwards

        // These texts are compared literally with the helper's answers, so a change of wording
        // there has to be made here too.
        const Reason launch("Ordner für Hintergrunddienste");
        const Reason notRoots("Quelle gehört nicht dem System");
        const Reason allTrashes("Papierkorb aller Benutzer");
        const Reason notOwn("Objekt gehört nicht dem Benutzer");
        const QString trash = QStringLiteral("/Users/nobody/.Trash/");
        const QString daemons = QStringLiteral("/Library/LaunchDaemons/");
        const QString tools = QStringLiteral("/Library/PrivilegedHelperTools/");
        const QString volumeTrash = QStringLiteral("/Volumes/Ext/.Trashes");

        // launch items: nothing new goes in, nothing there changes hands
        QTest::newRow("copy a plist among the daemons") << Op::copy(trash + "evil.plist", daemons + "evil.plist") << launch << QString();
        // The target looks like a cache folder, but lnk leads to LaunchDaemons. The policy must
        // judge where the copy would end up, not how the path is spelled.
        QTest::newRow("copy through a linked folder") << Op::copy(trash + "evil.plist", "/Library/Caches/lnk/evil.plist")
                                                      << launch << QString();
        QTest::newRow("copy a helper tool") << Op::copy(trash + "evil.plist", tools + "evil") << launch << QString();
        QTest::newRow("folder among the daemons") << Op::makeDirectory(daemons + "evil") << launch << QString();
        // The mode 01333 is accepted for the volume's .Trashes further down; among the launch
        // items neither the name nor the mode helps.
        QTest::newRow("Trash-style folder among the agents")
            << Op::makeDirectory("/Library/LaunchAgents/.Trashes", nobody, qint64(01333)) << launch << QString();
        QTest::newRow("daemon given to the user") << Op::setOwner(daemons + "com.ok.plist", nobody, nobody) << launch
                                                  << QString();
        // Giving a file to root is refused too: a plist written by the user would otherwise become
        // one that counts as the system's.
        QTest::newRow("user's agent given to root") << Op::setOwner("/Library/LaunchAgents/com.user.plist", 0, 0)
                                                    << launch << QString();
        QTest::newRow("helper tool given to the user") << Op::setOwner(tools + "com.ok.helper", nobody, nobody) << launch
                                                       << QString();
        // Unlike a copy, a move into these folders is not refused outright. It depends on the
        // source, which is why the reason is a different one here and why "restore a removed
        // daemon" succeeds.
        QTest::newRow("user's plist moved in") << Op::move(trash + "evil.plist", daemons + "evil.plist") << notRoots
                                               << QString();
        // The folder itself belongs to root, but user.plist inside belongs to nobody, so the check
        // has to go through the contents.
        QTest::newRow("root's folder with a user's file moved in")
            << Op::move(trash + "rootdir", tools + "rootdir") << notRoots << QString();
        // Ownership by root is not enough: with mode 0666 anyone could rewrite the file after the
        // move.
        QTest::newRow("root's world-writable file moved in")
            << Op::move(trash + "rootwritable.plist", "/Library/LaunchAgents/x.plist") << notRoots << QString();
        QTest::newRow("restore a removed daemon")
            << Op::move(trash + "com.ok.restored.plist", daemons + "com.ok.restored.plist") << Reason()
            << daemons + "com.ok.restored.plist";
        QTest::newRow("uninstall a daemon to the Trash") << Op::move(daemons + "com.ok.plist", trash + "com.ok.plist")
                                                         << Reason() << trash + "com.ok.plist";
        // With nothing named to exist afterwards, this row checks only that the helper reports
        // success.
        QTest::newRow("remove a helper tool") << Op::remove(tools + "com.ok.helper") << Reason() << QString();
        // the volume's Trash of all users
        QTest::newRow(".Trashes given away") << Op::setOwner(volumeTrash, nobody, nobody) << allTrashes << QString();
        QTest::newRow(".Trashes moved") << Op::move(volumeTrash, "/Volumes/Ext/Stolen.app") << allTrashes << QString();
        QTest::newRow(".Trashes removed") << Op::remove(volumeTrash) << allTrashes << QString();
        QTest::newRow(".Trashes unlocked") << Op::unlock(volumeTrash) << allTrashes << QString();
        // The link vol leads back to /Volumes/Ext, so this path names the same .Trashes as the
        // rows above.
        QTest::newRow(".Trashes through a link") << Op::setOwner("/Volumes/Ext/Tools.app/vol/.Trashes", nobody, nobody)
                                                 << allTrashes << QString();
        // The fixture has already made this folder with the same mode, so the row shows that
        // asking for an existing one succeeds.
        QTest::newRow(".Trashes made") << Op::makeDirectory(volumeTrash, std::nullopt, qint64(01333)) << Reason()
                                       << volumeTrash;
        // The file x inside is looked for afterwards, which shows that the contents survived the
        // change of owner.
        QTest::newRow("own volume Trash given to the user") << Op::setOwner(volumeTrash + "/65534", nobody, nobody)
                                                            << Reason() << volumeTrash + "/65534/x";
        // /Users/Shared
        QTest::newRow("another user's shared file taken") << Op::setOwner("/Users/Shared/other.txt", nobody, nobody)
                                                          << notOwn << QString();
        QTest::newRow("another user's shared file unlocked") << Op::unlock("/Users/Shared/other.txt") << notOwn
                                                             << QString();
        QTest::newRow("another user's shared file copied") << Op::copy("/Users/Shared/other.txt", trash + "stolen.txt")
                                                           << Reason("Quelle gehört nicht dem Benutzer") << QString();
        // ownDir belongs to the caller, but theirs.txt inside does not. Changing the owner of the
        // whole folder would hand over that file too.
        QTest::newRow("own folder holding another user's file")
            << Op::setOwner("/Users/Shared/ownDir", nobody, nobody) << notOwn << QString();
        QTest::newRow("own folder holding another user's file, copied")
            << Op::copy("/Users/Shared/ownDir", trash + "ownDir") << Reason("Quelle gehört nicht dem Benutzer")
            << QString();
        QTest::newRow("own shared file given to root") << Op::setOwner("/Users/Shared/own.txt", 0, 0) << Reason()
                                                       << "/Users/Shared/own.txt";
        QTest::newRow("own shared folder copied") << Op::copy("/Users/Shared/ownClean", trash + "ownClean") << Reason()
                                                  << trash + "ownClean/a.txt";
    }
    void policyMends()
    {
        QFETCH(Op, op);
        QFETCH(Reason, expected);
        QFETCH(QString, thereAfter);
        QUORVEL_SKIP_WITHOUT_OTHER_USER();
        ClientExe client;
        QVERIFY(client.prepare());

        Fixture f;
        f.put("/Library/LaunchDaemons/com.ok.plist", 0, 0644);
        f.put("/Library/LaunchAgents/com.user.plist", nobody, 0644);
        f.put("/Library/PrivilegedHelperTools/com.ok.helper", 0, 0755);
        f.put("/Users/nobody/.Trash/evil.plist", nobody, 0644);
        f.put("/Users/nobody/.Trash/com.ok.restored.plist", 0, 0644);
        f.folder("/Users/nobody/.Trash/rootdir", 0, 0755);
        f.put("/Users/nobody/.Trash/rootdir/user.plist", nobody, 0644);
        // The owner is right and the mode is not, which separates the check for write permission
        // from the check for ownership.
        f.put("/Users/nobody/.Trash/rootwritable.plist", 0, 0666);
        f.tree.symlink(f.tree.path("/Library/LaunchDaemons"), "/Library/Caches/lnk");
        // Mode 01333 lets every user create entries but not list them, and the sticky bit keeps
        // users from removing each other's.
        f.folder("/Volumes/Ext/.Trashes", 0, 01333);
        f.folder("/Volumes/Ext/.Trashes/65534", nobody, 0700);
        f.put("/Volumes/Ext/.Trashes/65534/x", nobody, 0644);
        f.folder("/Volumes/Ext/Tools.app", nobody, 0755);
        f.tree.symlink(f.tree.path("/Volumes/Ext"), "/Volumes/Ext/Tools.app/vol");
        f.put("/Users/Shared/other.txt", daemonUser, 0600, "secret");
        f.put("/Users/Shared/own.txt", nobody, 0644);
        f.folder("/Users/Shared/ownDir", nobody, 0755);
        f.put("/Users/Shared/ownDir/theirs.txt", daemonUser, 0600, "secret");
        f.folder("/Users/Shared/ownClean", nobody, 0755);
        f.put("/Users/Shared/ownClean/a.txt", nobody, 0644);

        const TreeSnapshot before = f.snapshot();
        const auto results = f.run(client, op);
        QCOMPARE(results, (QList<std::optional<QString>>{expected}));
        if (expected)
            COMPARE_TREES(before, f.snapshot());
        else if (!thereAfter.isEmpty()) {
            // An allowed operation is judged by its result and by this one path; the rest of the
            // tree is not compared.
            QVERIFY2(QFileInfo::exists(f.tree.path(thereAfter)), qPrintable(thereAfter));
        }
    }

    // One user holding more connections than the helper has descriptors, and
    // reconnecting: another user's call still goes through.
    void connectionFlood()
    {
        QUORVEL_SKIP_WITHOUT_OTHER_USER();
        if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
            QSKIP("needs prlimit (util-linux)");
        ClientExe client;
        QVERIFY(client.prepare());
        Fixture f;
        f.tree.fakeTool("/usr/bin/mdutil");
        constexpr int helperDescriptors = 1024;
        HelperProcess helper(f.tree.root(), client.exe, helperDescriptors);
        QVERIFY2(helper.waitReady(), qPrintable(helper.output()));

        QProcess flooder;
        flooder.setProcessEnvironment(cleanEnvironment());
        // 1024 + 100 makes 1124 connections, more than the helper could hold even if it used all
        // its descriptors for them. They come from daemonUser, while the call further down comes
        // from nobody.
        startAs(flooder, daemonUser, client.exe,
                {"--flood", helper.socket(), QString::number(helperDescriptors + 100)});
        QVERIFY(flooder.waitForStarted(5000));
        QByteArray said;
        // The line may arrive in pieces, so reading goes on until the line feed. The loop also
        // ends after 60 seconds of silence or when the flooder exits, and the checks below then
        // see what came so far.
        while (!said.contains('\n') && flooder.waitForReadyRead(60000))
            said += flooder.readAllStandardOutput();
        if (said.startsWith("skip"))
            QSKIP(said.constData());
        QVERIFY2(said.startsWith("admitted "), said.constData());
        // "admitted 12 of 1124" split at spaces has the number at index 1, here 12.
        const int admitted = said.split(' ').value(1).toInt();
        // At least one connection must be served, or the helper would be shutting this user out
        // completely. Fewer than 100 of 1124 shows that a limit stops the user long before the
        // descriptors run out.
        QVERIFY2(admitted >= 1 && admitted < 100, said.constData());

        // While the flood holds its connections, nobody's app is served.
        const ClientResult r = runClient(client.exe, nobody, helper.socket(), "run",
                                         PrivilegedRequest{{Op::reindexSpotlight()}, false}.toJson());
        // Three steps: an answer came at all, it reports success, and the fake mdutil really ran
        // exactly once.
        QCOMPARE(r.outcome, QStringLiteral("replied"));
        QCOMPARE(resultsOf(r), (QList<std::optional<QString>>{std::nullopt}));
        QCOMPARE(f.tree.calls("/usr/bin/mdutil").size(), 1);

        // The flooder waits for the end of its input, so the channel must be closed before waiting
        // for it to finish.
        flooder.closeWriteChannel();
        QVERIFY(flooder.waitForFinished(30000));
        QVERIFY(helper.running());
        // The flood is a line in the log, not a thousand.
        const QStringList log = helper.stopAndLog();
        // With fewer than 100 of 1124 admitted, more than a thousand connections were turned away,
        // yet fewer than 100 lines may say so. At least one must, so that the flood can still be
        // noticed. The text expects daemonUser to have the id 1.
        const qsizetype lines = log.filter(QStringLiteral("uid=1: too many connections")).size();
        QVERIFY2(lines >= 1 && lines < 100, qPrintable(QString::number(lines)));
    }
};

int main(int argc, char *argv[])
{
    // Both special modes have to be handled before Qt Test starts, which would take their
    // arguments for its own. They return without running a test.
    if (argc == 4 && std::strcmp(argv[1], "--wire-client") == 0)
        return wireClient(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "--flood") == 0)
        return flood(argv[2], std::atoi(argv[3]));
    QCoreApplication app(argc, argv);
    TestHardening test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hardening.moc"
