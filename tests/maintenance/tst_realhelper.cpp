#include "BuildTree.h"
#include "Defaults.h"
#include "MaintenanceCenter.h"
#include "Paths.h"
#include "Privileged.h"
#include "RewardCenter.h"
#include "SavingsCenter.h"
#include "SystemStatus.h"

#include "fixtures/MacTree.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

// One maintenance pass through the real QuorvelHelper: this test program,
// copied to a root-owned file, is the installed app; it runs the pass as
// nobody and the helper, as root, runs the privileged jobs' fake tools in the
// tree.

namespace {

class Enabled : public ServiceRegistration
{
public:
    Status status() const override { return Status::enabled; }
    std::optional<QString> registerService() override { return std::nullopt; }
    std::optional<QString> unregisterService() override { return std::nullopt; }
    bool openApprovalSettings() override { return false; }
};

// Client mode: the pass over the tree at `root` with `home`, through the
// helper at `socket`. Prints one line per outcome.
int maintenanceClient(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qputenv("TZ", "UTC");
    Paths::setSystemRoot(QString::fromLocal8Bit(argv[3]));
    Paths::setHome(QString::fromLocal8Bit(argv[4]));

    Privileged::Environment env;
    env.bundlePath = Paths::system(QStringLiteral("/Applications/Quorvel.app"));
    env.registration = std::make_shared<Enabled>();
    env.helper.socketPath = QString::fromLocal8Bit(argv[2]);
    env.helper.timeoutSeconds = 60;
    // The password way must not be taken: it fails loudly.
    env.promptRunner = [](const QString &, const QStringList &, double) {
        return AdminPrompt::ToolResult{127, {}, QStringLiteral("prompt used")};
    };
    Privileged::setEnvironment(env);

    ManualClock clock;
    Defaults defaults(Paths::preferencesFile());
    defaults.setValue(QStringLiteral("maintenanceProfile"), QStringLiteral("custom"));
    defaults.setValue(QStringLiteral("maintenanceCustomSelection"), QStringList{"dns", "memory", "quickLook"});
    SystemStatus status(clock);
    SavingsCenter savings(Paths::appSupport() + QStringLiteral("/Freigegeben.json"), clock);

    MaintenanceCenter::Environment e;
    e.clock = &clock;
    e.defaults = [&]() -> Defaults & { return defaults; };
    e.status = [&]() -> SystemStatus & { return status; };
    e.savings = [&]() -> SavingsCenter & { return savings; };
    e.rewardsEnabled = [] { return false; };
    e.reward = [](const Reward &) {};
    MaintenanceCenter center(e);

    QFuture<void> pass = center.runAll();
    QDeadlineTimer deadline(120000);
    while (!pass.isFinished() && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        if (clock.pendingTimers() > 0)
            clock.advanceMs(10);
        else
            QThread::msleep(1);
    }
    for (MaintenanceCenter::Job j : center.queue().isEmpty() ? MaintenanceCenter::allJobs() : center.queue()) {
        if (center.outcomes().contains(j)) {
            const auto o = center.outcomes().value(j);
            std::printf("%s %d %s\n", qPrintable(MaintenanceCenter::rawValue(j)), int(o.success), qPrintable(o.message));
        }
    }
    return pass.isFinished() ? 0 : 3;
}

} // namespace

class TestRealHelper : public QObject
{
    Q_OBJECT

private slots:
    void passThroughTheHelper()
    {
        const QString helperExe = BuildTree::helperExecutable();
        if (::geteuid() != 0 || QStandardPaths::findExecutable("setpriv").isEmpty())
            QSKIP("needs root and setpriv");
        QVERIFY2(QFileInfo(helperExe).isExecutable(), "QuorvelHelper is missing from the built bundle");

        // The installed app: root-owned, not writable by others.
        QTemporaryDir appDir;
        ::chmod(QFile::encodeName(appDir.path()).constData(), 0755);
        const QString client = appDir.filePath(QStringLiteral("Quorvel"));
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), client));
        QCOMPARE(::chmod(QFile::encodeName(client).constData(), 0755), 0);

        MacTree tree(QStringLiteral("nobody"));
        for (const char *tool : {"/usr/sbin/purge", "/usr/bin/dscacheutil", "/usr/bin/killall", "/usr/bin/qlmanage"})
            tree.fakeTool(tool);
        for (const char *file : {"plist", "service", "socket"})
            tree.writeFile(QStringLiteral("/Applications/Quorvel.app/Contents/Library/LaunchDaemons/com.pelkam.Quorvel.Helper.")
                           + QLatin1String(file));
        const QString bundled = tree.writeFile("/Applications/Quorvel.app/Contents/MacOS/QuorvelHelper", "#!/bin/sh\n");
        QFile::setPermissions(bundled, QFile::permissions(bundled) | QFile::ExeOwner | QFile::ExeOther);
        // Nobody reads the tree, owns its home and may record its own tool calls.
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

        QProcess pass;
        pass.start(QStringLiteral("setpriv"), {"--reuid=65534", "--regid=65534", "--clear-groups", client,
                                               "--maintenance-client", socket, tree.root(), tree.home()});
        QVERIFY(pass.waitForFinished(180000));
        const QString out = QString::fromUtf8(pass.readAllStandardOutput());
        QVERIFY2(pass.exitCode() == 0, qPrintable(out + pass.readAllStandardError()));
        QCOMPARE(out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 (QStringList{"memory 1 Arbeitsspeicher freigegeben – es war kaum etwas zwischengespeichert.",
                              "dns 1 DNS-Cache geleert – Adressen werden ab jetzt neu abgefragt.",
                              "quickLook 1 Vorschaubilder werden neu erzeugt – im Finder erscheinen sie beim nächsten "
                              "Anzeigen wieder."}));

        // The privileged jobs went through the helper as nobody's requests;
        // Quick Look ran as nobody itself.
        QCOMPARE(tree.calls("/usr/sbin/purge"), QList<QStringList>{QStringList{}});
        QCOMPARE(tree.calls("/usr/bin/dscacheutil"), QList<QStringList>{{"-flushcache"}});
        QCOMPARE(tree.calls("/usr/bin/killall"), (QList<QStringList>{{"-HUP", "mDNSResponder"}}));
        QCOMPARE(tree.calls("/usr/bin/qlmanage"), (QList<QStringList>{{"-r", "cache"}, {"-r"}}));
        helper.terminate();
        helper.waitForFinished(5000);
        QCOMPARE(QString::fromUtf8(helper.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 (QStringList{"QuorvelHelper uid=65534 purgeMemory → OK", "QuorvelHelper uid=65534 flushDNS → OK"}));

        QFile log(tree.userPath("Library/Logs/Quorvel/Wartung.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines.at(0).endsWith(QStringLiteral(" DURCHGANG memory, dns, quickLook")));
        QVERIFY(lines.at(2).endsWith(QStringLiteral(" OK     dns: DNS-Cache geleert – Adressen werden ab jetzt neu abgefragt.")));
    }
};

int main(int argc, char *argv[])
{
    if (argc == 5 && std::strcmp(argv[1], "--maintenance-client") == 0)
        return maintenanceClient(argc, argv);
    QCoreApplication app(argc, argv);
    TestRealHelper test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_realhelper.moc"
