#include "BuildTree.h"
#include "Defaults.h"
#include "MaintenanceCenter.h"
#include "Paths.h"
#include "Privileged.h"
#include "RewardCenter.h"
#include "SavingsCenter.h"
#include "SystemStatus.h"

#include "fixtures/MacTree.h"
#include "fixtures/RealHelperRun.h"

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

// Client mode: the pass over the tree at `root` with `home`, through the
// helper at `socket`. Prints one line per outcome.
int maintenanceClient(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qputenv("TZ", "UTC");
    RealHelperClient::use(argv[2], argv[3], argv[4]);

    ManualClock clock;
    Defaults defaults(Paths::preferencesFile());
    defaults.setValue(QStringLiteral("maintenanceProfile"), QStringLiteral("custom"));
    defaults.setValue(QStringLiteral("maintenanceCustomSelection"), QStringList{"dns", "memory", "quickLook"});
    // The machine's memory moves with whatever else runs beside the test:
    // one fixed reading keeps the fake purge's gain at what it did, nothing.
    SystemStatus::Readers readers;
    const std::optional<MemoryStats> memory = MemoryStats::current();
    readers.memory = [memory] { return memory; };
    SystemStatus status(clock, readers);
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
        QUORVEL_SKIP_WITHOUT_OTHER_USER();
        MacTree tree(QStringLiteral("nobody"));
        for (const char *tool : {"/usr/sbin/purge", "/usr/bin/dscacheutil", "/usr/bin/killall", "/usr/bin/qlmanage"})
            tree.fakeTool(tool);
        RealHelperRun run;
        QVERIFY(run.prepare(tree));
        QVERIFY2(run.startHelper(), "QuorvelHelper from the built bundle did not start");

        const auto result = run.runClient(QStringLiteral("--maintenance-client"), {run.socket(), tree.root(), tree.home()});
        QVERIFY2(result.exitCode == 0, qPrintable(result.out + result.err));
        QCOMPARE(result.lines(),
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
        QCOMPARE(run.stopHelper(),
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
