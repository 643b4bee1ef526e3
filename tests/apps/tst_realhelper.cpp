#include "BuildTree.h"
#include "Paths.h"
#include "Privileged.h"
#include "Remover.h"

#include "fixtures/MacTree.h"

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

class Enabled : public ServiceRegistration
{
public:
    Status status() const override { return Status::enabled; }
    std::optional<QString> registerService() override { return std::nullopt; }
    std::optional<QString> unregisterService() override { return std::nullopt; }
    bool openApprovalSettings() override { return false; }
};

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
    Paths::setSystemRoot(QString::fromLocal8Bit(argv[3]));
    Paths::setHome(QString::fromLocal8Bit(argv[4]));
    Privileged::Environment env;
    env.bundlePath = Paths::system(QStringLiteral("/Applications/Quorvel.app"));
    env.registration = std::make_shared<Enabled>();
    env.helper.socketPath = QString::fromLocal8Bit(argv[2]);
    env.helper.timeoutSeconds = 60;
    env.promptRunner = [](const QString &, const QStringList &, double) {
        return AdminPrompt::ToolResult{127, {}, QStringLiteral("prompt used")};
    };
    Privileged::setEnvironment(env);

    InstalledApp example;
    example.url = Paths::system(QStringLiteral("/Applications/Example.app"));
    example.name = QStringLiteral("Example");
    example.bundleID = QStringLiteral("com.example.x");
    Leftover receipt = leftover(Paths::receipts() + QStringLiteral("/com.example.x.pkg.plist"), Leftover::Kind::receipts, true);
    receipt.packageID = QStringLiteral("com.example.x.pkg");
    const QList<Leftover> list{leftover(Paths::user(QStringLiteral("Library/Caches/com.example.x")), Leftover::Kind::caches, false),
                               leftover(Paths::system(QStringLiteral("/Library/Application Support/Example")),
                                        Leftover::Kind::support, true),
                               receipt,
                               // Behind a folder nobody may search: gone or not cannot be told.
                               leftover(Paths::system(QStringLiteral("/Library/Locked/Example.plist")),
                                        Leftover::Kind::preferences, true)};
    const RemovalReport report = Remover::remove(list, example, RemovalMode::trash);
    for (const Leftover &l : report.removed)
        std::printf("removed %s %s\n", qPrintable(Paths::macPath(l.url)),
                    qPrintable(l.trashedURL ? Paths::macPath(*l.trashedURL) : QStringLiteral("-")));
    for (const FailedLeftover &f : report.failed)
        std::printf("failed %s %s\n", qPrintable(Paths::macPath(f.item.url)), qPrintable(f.message));
    const RestoreReport restored = Remover::restore(report, example);
    for (const Leftover &l : restored.restored)
        std::printf("restored %s\n", qPrintable(Paths::macPath(l.url)));
    for (const FailedLeftover &f : restored.failed)
        std::printf("not restored %s %s\n", qPrintable(Paths::macPath(f.item.url)), qPrintable(f.message));
    return 0;
}

} // namespace

class TestRealHelper : public QObject
{
    Q_OBJECT

private slots:
    void removeAndRestoreThroughTheHelper()
    {
        const QString helperExe = BuildTree::helperExecutable();
        if (::geteuid() != 0 || QStandardPaths::findExecutable("setpriv").isEmpty())
            QSKIP("needs root and setpriv");
        QVERIFY2(QFileInfo(helperExe).isExecutable(), "QuorvelHelper is missing from the built bundle");

        QTemporaryDir appDir;
        ::chmod(QFile::encodeName(appDir.path()).constData(), 0755);
        const QString client = appDir.filePath(QStringLiteral("Quorvel"));
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), client));
        QCOMPARE(::chmod(QFile::encodeName(client).constData(), 0755), 0);

        MacTree tree(QStringLiteral("nobody"));
        tree.fakeToolScript("/usr/sbin/pkgutil", "case \"$1\" in --forget) exit 0 ;; *) exit 1 ;; esac\n");
        for (const char *file : {"plist", "service", "socket"})
            tree.writeFile(QStringLiteral("/Applications/Quorvel.app/Contents/Library/LaunchDaemons/com.pelkam.Quorvel.Helper.")
                           + QLatin1String(file));
        const QString bundled = tree.writeFile("/Applications/Quorvel.app/Contents/MacOS/QuorvelHelper", "#!/bin/sh\n");
        QFile::setPermissions(bundled, QFile::permissions(bundled) | QFile::ExeOwner | QFile::ExeOther);
        tree.writeFile("/Library/Application Support/Example/data", "root's");
        tree.writeFile("/Library/Locked/Example.plist", "<plist/>");
        ::chmod(QFile::encodeName(tree.path("/Library/Locked")).constData(), 0700);
        tree.writeFile("/Users/nobody/Library/Caches/com.example.x/cache", "mine");
        const QString top = QFileInfo(tree.root()).absolutePath();
        ::chmod(QFile::encodeName(top).constData(), 0755);
        QDir().mkpath(top + QStringLiteral("/calls"));
        ::chmod(QFile::encodeName(top + QStringLiteral("/calls")).constData(), 0777);
        QCOMPARE(QProcess::execute("chown", {"-R", "65534:65534", tree.home()}), 0);

        QTemporaryDir socketDir;
        ::chmod(QFile::encodeName(socketDir.path()).constData(), 0755);
        const QString socket = socketDir.filePath(QStringLiteral("helper.sock"));
        QProcess helper;
        helper.start(helperExe, {"--socket", socket, "--sysroot", tree.root(), "--client", client, "--log-stderr"});
        QVERIFY(helper.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), 10000);

        QProcess run;
        run.start(QStringLiteral("setpriv"), {"--reuid=65534", "--regid=65534", "--clear-groups", client,
                                              "--removal-client", socket, tree.root(), tree.home()});
        QVERIFY(run.waitForFinished(180000));
        const QString out = QString::fromUtf8(run.readAllStandardOutput());
        QVERIFY2(run.exitCode() == 0, qPrintable(out + run.readAllStandardError()));
        QCOMPARE(out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 (QStringList{"removed /Users/nobody/Library/Caches/com.example.x /Users/nobody/.Trash/com.example.x",
                              "removed /Library/Application Support/Example /Users/nobody/.Trash/Example",
                              "removed /private/var/db/receipts/com.example.x.pkg.plist -",
                              "failed /Library/Locked/Example.plist Konnte nicht entfernt werden",
                              "restored /Users/nobody/Library/Caches/com.example.x",
                              "restored /Library/Application Support/Example"}));
        helper.terminate();
        helper.waitForFinished(5000);
        QVERIFY(QFileInfo::exists(tree.path("/Library/Application Support/Example/data")));
        QVERIFY(QFileInfo::exists(tree.userPath("Library/Caches/com.example.x/cache")));
        QVERIFY(tree.calls("/usr/sbin/pkgutil").contains(QStringList{"--forget", "com.example.x.pkg"}));
    }
};

int main(int argc, char *argv[])
{
    if (argc == 5 && std::strcmp(argv[1], "--removal-client") == 0)
        return removalClient(argc, argv);
    QCoreApplication app(argc, argv);
    TestRealHelper test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_realhelper.moc"
