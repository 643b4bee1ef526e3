/*
 * Plays two parts in one executable, chosen by main from the arguments. As a test it builds the
 * tree, starts the helper on a socket, and runs a copy of itself under another user as the client.
 * The client calls backup, replace and restore in that order, since each needs the state the one
 * before it left, and prints a line for each. Those printed lines are all the test learns from the
 * client, so their format and the expected list must change together.
 */
#include "BuildTree.h"
#include "support/PromptHelper.h"
#include "Clock.h"
#include "InstallFixture.h"
#include "OtherUser.h"
#include "SocketFolder.h"
#include "Paths.h"
#include "Privileged.h"
#include "Replacement.h"
#include "Restore.h"
#include "UpdateSafety.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

// An update and its undo through the real QuorvelHelper: this test program,
// copied to a root-owned file, is the installed app. As nobody it backs up a
// root-owned application in a root-owned /Applications, replaces it and puts
// the backup back; the helper, as root, does the moves nobody may not.

namespace {

const QString kID = QStringLiteral("com.example.X");

// Reports the service as enabled whatever is asked of it, so that the client can count on a
// registered helper without registering anything on the test machine.
class Enabled : public ServiceRegistration
{
public:
    Status status() const override { return Status::enabled; }
    std::optional<QString> registerService() override { return std::nullopt; }
    std::optional<QString> unregisterService() override { return std::nullopt; }
    bool openApprovalSettings() override { return false; }
};

// Uses lstat, so a symbolic link reports its own owner and not its target's. A root-owned file
// gives "0:0", and a path that can't be read gives "-".
QString ownerOf(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("-");
    return QStringLiteral("%1:%2").arg(st.st_uid).arg(st.st_gid);
}

// Client mode: backup, replacement and restore, one line per result.
int updateClient(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The roots are set before the first Paths::system call below, which builds its result from
    // them. The arguments are the socket, the system root and the home, in the order the test
    // passes them.
    Paths::setSystemRoot(QString::fromLocal8Bit(argv[3]));
    Paths::setHome(QString::fromLocal8Bit(argv[4]));
    Privileged::Environment env;
    env.bundlePath = Paths::system(QStringLiteral("/Applications/Quorvel.app"));
    env.registration = std::make_shared<Enabled>();
    env.helper.socketPath = QString::fromLocal8Bit(argv[2]);
    env.helper.timeoutSeconds = 120;
    // Walking steps run the build's helper program, as the app runs its bundle's.
    env.helperProgram = PromptHelper::program();
    // Printing here puts an extra line into the client's output, so a fallback to the password
    // prompt fails the comparison in the test instead of passing unnoticed.
    env.promptRunner = [](const QString &, const QStringList &, double) {
        std::printf("prompt used\n");
        return AdminPrompt::ToolResult{127, {}, QStringLiteral("prompt used")};
    };
    Privileged::setEnvironment(env);
    // Reports 2^50 free bytes for each path, so the fill level of the test machine's disk can't
    // decide the result.
    UpdateSafety::setFreeSpaceProbe([](const QString &) { return std::optional<qint64>(qint64(1) << 50); });

    const QString installed = Paths::system(QStringLiteral("/Applications/X.app"));
    UpdateSafety::Failure failure;
    const std::optional<UpdateSafety::Backup> backup =
        UpdateSafety::backup(installed, kID, QStringLiteral("X"), 0, &failure, Clock::system());
    // A failed backup still ends with status 0: the test then compares the printed message with
    // the expected lines, which shows the cause better than an exit code.
    if (!backup) {
        std::printf("backup failed %s\n", qPrintable(failure.message));
        return 0;
    }
    std::printf("backup %s %lld:%lld\n", qPrintable(backup->version.value_or(QString())), backup->owner, backup->group);

    std::optional<QString> trashed;
    const auto replaced = UpdateInstaller::replace(installed, Paths::system(QStringLiteral("/private/tmp/Quorvel-Update-0A1B/entpackt/X.app")), QStringLiteral("X"),
                                                   &trashed);
    // An error prints its message where the version would stand. The first two words of the Trash
    // name are kept, so "X (alt 1700000000).app" becomes "X (alt" and the changing number stays
    // out of the comparison.
    std::printf("replaced %s %s %s\n", qPrintable(replaced ? replaced->message : versionAt(installed)),
                qPrintable(trashed ? QFileInfo(*trashed).fileName().section(QLatin1Char(' '), 0, 1) : QStringLiteral("-")),
                qPrintable(trashed ? versionAt(*trashed) : QStringLiteral("-")));

    const std::optional<UpdateSafety::Failure> restored = UpdateSafety::restore(*backup);
    // The owner is read from the bundle and from a file inside it, because setting it on the outer
    // folder alone would not be enough.
    std::printf("restored %s %s %s\n", qPrintable(restored ? restored->message : versionAt(installed)),
                qPrintable(ownerOf(installed)), qPrintable(ownerOf(installed + QStringLiteral("/Contents/Info.plist"))));
    return 0;
}

} // namespace

class TestRealHelperUpdate : public QObject
{
    Q_OBJECT

private slots:
    void replaceAndRestoreThroughTheHelper()
    {
        const QString helperExe = BuildTree::helperExecutable();
        QUORVEL_SKIP_WITHOUT_OTHER_USER();
        QVERIFY2(QFileInfo(helperExe).isExecutable(), "QuorvelHelper is missing from the built bundle");

        // QTemporaryDir makes its folder accessible to its owner only. Without mode 0755 user
        // 65534 could not reach the client inside it.
        QTemporaryDir appDir;
        ::chmod(QFile::encodeName(appDir.path()).constData(), 0755);
        const QString client = appDir.filePath(QStringLiteral("Quorvel"));
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), client));
        QCOMPARE(::chmod(QFile::encodeName(client).constData(), 0755), 0);

        MacTree tree(QStringLiteral("nobody"));
        for (const char *file : {"plist", "service", "socket"})
            tree.writeFile(QStringLiteral("/Applications/Quorvel.app/Contents/Library/LaunchDaemons/com.pelkam.Quorvel.Helper.")
                           + QLatin1String(file));
        const QString bundled = tree.writeFile("/Applications/Quorvel.app/Contents/MacOS/QuorvelHelper", "#!/bin/sh\n");
        QFile::setPermissions(bundled, QFile::permissions(bundled) | QFile::ExeOwner | QFile::ExeOther);
        // Root's application in root's /Applications; the new version in nobody's work folder.
        makeRunnableApp(tree, QStringLiteral("/Applications/X.app"), kID, QStringLiteral("1.0"));
        // The run's work folder: the only place outside the allowed areas the helper copies from.
        const QString work = QStringLiteral("/private/tmp/Quorvel-Update-0A1B/entpackt/X.app");
        makeRunnableApp(tree, work, kID, QStringLiteral("2.0"), QStringLiteral("2"), QByteArray(7000, 'n'));
        // Has to come after the bundle is written, since this test writes as root and later files
        // would stay root's.
        QCOMPARE(QProcess::execute("chown", {"-R", "65534:65534", tree.path(QStringLiteral("/private/tmp/Quorvel-Update-0A1B"))}), 0);
        ::chmod(QFile::encodeName(tree.path(QStringLiteral("/private/tmp/Quorvel-Update-0A1B"))).constData(), 0700);
        // The folder above the tree is opened as well, because the client passes through it on the
        // way to each path in the tree.
        const QString top = QFileInfo(tree.root()).absolutePath();
        ::chmod(QFile::encodeName(top).constData(), 0755);
        QCOMPARE(QProcess::execute("chown", {"-R", "65534:65534", tree.home()}), 0);

        SocketFolder socketDir;
        QVERIFY(socketDir.openToOthers());
        const QString socket = socketDir.filePath(QStringLiteral("helper.sock"));
        QProcess helper;
        helper.start(helperExe, {"--socket", socket, "--sysroot", tree.root(), "--client", client, "--log-stderr"});
        // The wait below also ends when the helper quits early, and the check after it then shows
        // what the helper wrote to its error output.
        QVERIFY(helper.waitForStarted(5000));
        // Bounded far beyond a loaded machine's start-up time.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket) || helper.state() == QProcess::NotRunning, 120000);
        QVERIFY2(QFileInfo::exists(socket), helper.readAllStandardError().constData());

        QProcess run;
        // Clearing the supplementary groups matters: with root's groups kept, the client could
        // have more access than the user it runs as.
        run.start(QStringLiteral("setpriv"), {"--reuid=65534", "--regid=65534", "--clear-groups", client,
                                              "--update-client", socket, tree.root(), tree.home()});
        QVERIFY(run.waitForFinished(180000));
        const QString out = QString::fromUtf8(run.readAllStandardOutput());
        // The helper is stopped before its error output is read, so that the log is complete.
        helper.terminate();
        helper.waitForFinished(5000);
        const QString err = QString::fromUtf8(run.readAllStandardError()) + QString::fromUtf8(helper.readAllStandardError());
        QVERIFY2(run.exitCode() == 0, qPrintable(out + err));
        if (!out.contains(QLatin1String("replaced 2.0")))
            qInfo("%s\n%s", qPrintable(out), qPrintable(err));
        // The first line holds the recorded version and owner. The second holds the version now in
        // place, the start of the Trash name and the version found there. The third holds the
        // version after the undo and both owners.
        QCOMPARE(out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 (QStringList{"backup 1.0 0:0", "replaced 2.0 X (alt 1.0", "restored 1.0 0:0 0:0"}));
        // The version the restore replaced went to nobody's Trash; nothing is left next to the app.
        QCOMPARE(stagingLeft(tree.path(QStringLiteral("/Applications"))), QStringList());
        const QStringList trash = QDir(tree.userPath(QStringLiteral(".Trash"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // One is version 1.0 from the replacement, the other version 2.0 from the restore.
        QCOMPARE(trash.size(), 2);
    }
};

int main(int argc, char *argv[])
{
    // Decided before QTest sees the arguments, as it would reject the unknown option, and before
    // the QCoreApplication below, as updateClient creates its own. The count of five is the
    // program, the flag and three paths.
    if (argc == 5 && std::strcmp(argv[1], "--update-client") == 0)
        return updateClient(argc, argv);
    QCoreApplication app(argc, argv);
    TestRealHelperUpdate test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_realhelper.moc"
