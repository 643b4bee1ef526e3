// Xcode data (fake xcrun printing simctl JSON) and package-manager caches
// (real pgrep against real child processes).
#include "cleanup/ScannerTestSupport.h"

#include "scanners/SimulatorList.h"

#include <QDir>
#include <QProcess>
#include <QTest>

namespace {

using namespace CleanupScanner;

// Checks the findings for Xcode data, simulators and package-manager caches. For Xcode, a fake
// xcrun in the test tree prints prepared JSON, which the tests can replace to see how bad answers
// are handled. For package managers, real child processes with made-up command lines stand in for
// running tools and are looked up with pgrep. Since pgrep sees the whole machine, tests skip or
// relax their checks when a matching foreign process is running.
class TestScannerDeveloper : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot by its name once after the last test, also when tests have failed.
    void cleanupTestCase();
    void simulatorJson_data();
    void simulatorJson();
    void nothingWithoutXcodeFolders();
    void developerFindings();
    void xcodeRunningBlocksEverything();
    void junkToolOutputOnlyDropsSimulators();
    void packageCaches();
    void packageManagerAtWork();
    void gradleRowsAskTogether();
    void anotherScansProbeIsNoTool();

private:
    // Owned here until cleanupTestCase(). A failed QVERIFY returns from the test at once, and
    // children kept only in a local pointer would go on running.
    QList<QProcess *> m_children;
};

namespace {

// U1 is complete; U2 lacks name and state and is expected to be left out. U1's dataPath fits the
// folder that XcodeTree::fill() creates.
const QByteArray kUnavailable = R"({"devices":{
  "com.apple.CoreSimulator.SimRuntime.iOS-16-4":[
    {"udid":"U1","name":"iPhone 8","dataPath":"/Users/tester/Library/Developer/CoreSimulator/Devices/U1/data","state":"Shutdown"},
    {"udid":"U2","dataPath":"/Users/tester/Library/Developer/CoreSimulator/Devices/U2/data"}]}})";

// One reason per runtime. Together with kDevices only R1 and R4 count as unused: R2 is not
// deletable, R3 has a device, and R5 gives "deletable" as a string instead of a boolean.
const QByteArray kRuntimes = R"({
  "A":{"identifier":"R1","runtimeIdentifier":"com.apple.CoreSimulator.SimRuntime.iOS-17-2","deletable":true,
       "version":"17.2","lastUsedAt":"2024-05-01T10:00:00Z","sizeBytes":7000000000},
  "B":{"identifier":"R2","runtimeIdentifier":"com.apple.CoreSimulator.SimRuntime.iOS-15-0","deletable":false},
  "C":{"identifier":"R3","runtimeIdentifier":"com.apple.CoreSimulator.SimRuntime.watchOS-10-0","deletable":true},
  "D":{"identifier":"R4","runtimeIdentifier":"com.apple.CoreSimulator.SimRuntime.xrOS-1-0","deletable":true,
       "lastUsedAt":"2024-05-01T10:00:00.123Z"},
  "E":{"identifier":"R5","runtimeIdentifier":"com.apple.CoreSimulator.SimRuntime.tvOS-17-0","deletable":"yes"}})";

// watchOS has a device, xrOS an empty list, and iOS 17.2 is not mentioned. The last two both mean
// that no simulator uses the runtime.
const QByteArray kDevices = R"({"devices":{
  "com.apple.CoreSimulator.SimRuntime.watchOS-10-0":[{"udid":"W1","state":"Shutdown"}],
  "com.apple.CoreSimulator.SimRuntime.xrOS-1-0":[]}})";

// Whether some process's command line matches (real pgrep, output kept quiet).
bool processMatches(const QString &pattern)
{
    QProcess p;
    p.start("pgrep", {"-f", pattern});
    // pgrep exits with 0 when something matches. A failed start, a crash or a timeout also reads
    // as "no match", so a false result is not proof that nothing runs.
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

struct XcodeTree : ScanTree
{
    // Folder with the three answer files that the fake xcrun prints.
    QString data;

    XcodeTree()
    {
        data = tree.mkdir("/private/tmp/xcrun");
        // The answer is chosen by arguments two to four; further ones are ignored. An unexpected
        // call ends with 64 and prints nothing, so a changed command in the scanner shows up as
        // missing simulators.
        tree.fakeToolScript("/usr/bin/xcrun",
                            "d='" + data.toUtf8() + "'\n"
                            "case \"$2 $3 $4\" in\n"
                            "'list devices unavailable') cat \"$d/unavailable\" ;;\n"
                            "'runtime list -j') cat \"$d/runtimes\" ;;\n"
                            "'list devices -j') cat \"$d/devices\" ;;\n"
                            "*) exit 64 ;;\n"
                            "esac\n");
        answer(kUnavailable, kRuntimes, kDevices);
    }
    // May be called again after construction: the script reads the files on each call, so new
    // answers apply from the next scan.
    void answer(const QByteArray &unavailable, const QByteArray &runtimes, const QByteArray &devices)
    {
        tree.writeFile("/private/tmp/xcrun/unavailable", unavailable);
        tree.writeFile("/private/tmp/xcrun/runtimes", runtimes);
        tree.writeFile("/private/tmp/xcrun/devices", devices);
    }
    // Kept out of the constructor so that a test can have a working xcrun without any Xcode
    // folders.
    void fill()
    {
        // Covers the naming cases: project folders with a suffix, a cache without one, several iOS
        // versions plus one without a number, and a single watchOS version.
        for (const char *f : {"DerivedData/MyApp-abcdefghij/Build/x", "DerivedData/my-app-xyz/Index/y",
                              "DerivedData/ModuleCache.noindex/z", "DerivedData/.DS_Store", "UserData/Previews/p",
                              "iOS DeviceSupport/16.4 (20E247)/a", "iOS DeviceSupport/17.2 (21C62)/a",
                              "iOS DeviceSupport/17.0 (21A329)/a", "iOS DeviceSupport/Latest/a",
                              "watchOS DeviceSupport/10.0 (21R355)/a", "Archives/2024-01-01/A.xcarchive/x",
                              "iOS Device Logs/log.db"})
            file(QStringLiteral("Library/Developer/Xcode/") + QLatin1String(f));
        file("Library/Developer/CoreSimulator/Caches/dyld/x");
        file("Library/Developer/CoreSimulator/Devices/U1/data/x");
    }
};

} // namespace

void TestScannerDeveloper::cleanupTestCase()
{
    for (QProcess *p : std::as_const(m_children)) {
        // kill() only sends the signal. Waiting lets the process end before its QProcess is
        // deleted.
        p->kill();
        p->waitForFinished(5000);
        delete p;
    }
}

void TestScannerDeveloper::simulatorJson_data()
{
    QTest::addColumn<QByteArray>("runtimes");
    QTest::addColumn<QByteArray>("devices");
    QTest::addColumn<QStringList>("ids"); // "-": no answer at all

    // Keeps R1 and R4 in the order of the input. The odd "deletable" of R5 costs only that one
    // entry, unlike the malformed rows below, which void the whole answer.
    QTest::newRow("documented shapes") << kRuntimes << kDevices << QStringList{"R1", "R4"};
    QTest::newRow("runtime not an object") << QByteArray(R"({"A":1})") << kDevices << QStringList{"-"};
    // The value under "x" is an object where a list of devices belongs. Treating it as "no
    // devices" would make runtimes look unused that may be in use.
    QTest::newRow("devices not a list") << kRuntimes << QByteArray(R"({"devices":{"x":{}}})") << QStringList{"-"};
    QTest::newRow("no devices key") << kRuntimes << QByteArray("{}") << QStringList{"-"};
    QTest::newRow("not JSON") << QByteArray("xcrun: error") << kDevices << QStringList{"-"};
}

void TestScannerDeveloper::simulatorJson()
{
    QFETCH(QStringList, ids);
    const auto runtimes = SimulatorList::unusedRuntimes(FETCHED(QByteArray, runtimes), FETCHED(QByteArray, devices));
    // No answer and an empty list are different results: the first means the output could not be
    // understood, so nothing may be concluded from it.
    if (ids == QStringList{"-"}) {
        QVERIFY(!runtimes);
        return;
    }
    QVERIFY(runtimes);
    QStringList got;
    for (const SimulatorList::Runtime &r : *runtimes)
        got << r.identifier;
    QCOMPARE(got, ids);
    QCOMPARE(runtimes->at(0).platform, QStringLiteral("iOS"));
    QCOMPARE(runtimes->at(0).size, qint64(7000000000));
    // The Z in the input means UTC, so the expected time is built in UTC and does not depend on
    // the machine's time zone.
    QCOMPARE(runtimes->at(0).lastUsed, QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
    QVERIFY(!runtimes->at(1).lastUsed); // fractional seconds are not read
    // R4 has no sizeBytes; a missing size is reported as 0 and does not drop the runtime.
    QCOMPARE(runtimes->at(1).size, qint64(0));

    const auto devices = SimulatorList::unavailableDevices(kUnavailable);
    QVERIFY(devices);
    QCOMPARE(devices->size(), 1);
    // Made from the key com.apple.CoreSimulator.SimRuntime.iOS-16-4: the part up to the last dot
    // goes and the hyphens become spaces.
    QCOMPARE(devices->first().runtimeLabel, QStringLiteral("iOS 16 4"));
    // The device's folder, that is dataPath without its last part "data".
    QCOMPARE(devices->first().folder, QStringLiteral("/Users/tester/Library/Developer/CoreSimulator/Devices/U1"));
}

void TestScannerDeveloper::nothingWithoutXcodeFolders()
{
    XcodeTree t;
    QVERIFY(Scanners::developer(scanContext()).isEmpty());
    // Not only no findings: xcrun must not even be started when there are no Xcode folders.
    QVERIFY(t.tree.calls("/usr/bin/xcrun").isEmpty());
}

void TestScannerDeveloper::developerFindings()
{
    XcodeTree t;
    t.fill();
    const QList<CleanupItem> found = Scanners::developer(scanContext());
    const QString xcode = t.home("Library/Developer/Xcode");

    const QStringList names = titles(found);
    // Project titles lose the part after the last hyphen: "my-app-xyz" becomes "my-app". iOS 17.2
    // and watchOS 10.0 are absent because each is the newest of its platform. "xrOS " ends in a
    // space since R4 has no version to put there.
    QCOMPARE(QSet<QString>(names.begin(), names.end()),
             (QSet<QString>{"MyApp", "my-app", "ModuleCache.noindex", ".DS_Store", "SwiftUI-Vorschauen",
                            "iOS Latest", "iOS 16.4 (20E247)", "iOS 17.0 (21A329)", "Archive 2024-01-01",
                            "Simulator-Caches", "Geräteprotokolle", "Simulator iPhone 8",
                            "Simulator-Laufzeit iOS 17.2", "Simulator-Laufzeit xrOS "}));
    // Device support: oldest first, the newest stays.
    QStringList support;
    // Collected in the order of the scan, so the comparison below checks the sorting too.
    // Simulator and runtime titles start with "Simulator" and do not get in.
    for (const CleanupItem &i : found) {
        if (i.title.startsWith("iOS "))
            support << i.title;
    }
    QCOMPARE(support, (QStringList{"iOS Latest", "iOS 16.4 (20E247)", "iOS 17.0 (21A329)"}));

    // The pointer is used unchecked here and below: the comparison of all titles above has already
    // ended the test if one was missing.
    const CleanupItem *derived = findingTitled(found, "MyApp");
    QCOMPARE(derived->url, xcode + "/DerivedData/MyApp-abcdefghij");
    QCOMPARE(derived->detail, QStringLiteral("Build-Daten (DerivedData)"));
    QCOMPARE(derived->status.kind, Kind::safe);
    QVERIFY(derived->preselected);
    // Named even though Xcode is not running in this test: the condition belongs to the finding,
    // not to the current state.
    QCOMPARE(derived->requiresClosed, QStringList{"com.apple.dt.Xcode"});
    QVERIFY(derived->size > 0 && derived->modified);

    // Archives are builds someone chose to keep, so they are offered as likely and not ticked.
    const CleanupItem *archive = findingTitled(found, "Archive 2024-01-01");
    QCOMPARE(archive->status.kind, Kind::likely);
    QVERIFY(!archive->preselected);

    const CleanupItem *simulator = findingTitled(found, "Simulator iPhone 8");
    QCOMPARE(simulator->url, t.home("Library/Developer/CoreSimulator/Devices/U1"));
    QCOMPARE(simulator->detail, QStringLiteral("nicht mehr nutzbar (iOS 16 4)"));
    // The url shows the folder, but the action carries the udid, here U1, instead of treating the
    // finding as plain files.
    QCOMPARE(simulator->action, CleanupItem::Action::simulator("U1"));
    QVERIFY(simulator->preselected);

    const CleanupItem *runtime = findingTitled(found, "Simulator-Laufzeit iOS 17.2");
    // A runtime has no folder of its own in the finding, so the url is the general CoreSimulator
    // folder. The size is therefore the sizeBytes of the JSON, not measured on disk.
    QCOMPARE(runtime->url, t.home("Library/Developer/CoreSimulator"));
    QCOMPARE(runtime->action, CleanupItem::Action::simulatorRuntime("R1"));
    QCOMPARE(runtime->size, qint64(7000000000));
    QCOMPARE(runtime->status.kind, Kind::likely);
    // Only the beginning is compared; the date that follows is left open.
    QVERIFY(runtime->detail.startsWith(QStringLiteral("kein Simulator dafür eingerichtet · zuletzt benutzt ")));
    const CleanupItem *bare = findingTitled(found, "Simulator-Laufzeit xrOS ");
    // The time of R4 could not be read, so the part about the last use is missing altogether and
    // modified stays unset.
    QCOMPARE(bare->detail, QStringLiteral("kein Simulator dafür eingerichtet"));
    QVERIFY(!bare->modified);
    QCOMPARE(bare->size, qint64(0));

    // The dispatcher keeps the runtime of size 0 (not a file finding) and
    // orders everything by size.
    const QList<CleanupItem> scanned = scan(CleanupCategory::developer, scanContext());
    QVERIFY(findingTitled(scanned, "Simulator-Laufzeit xrOS "));
    // The 7,000,000,000 bytes of the runtime far exceed the small test files, so it must come
    // first.
    QCOMPARE(scanned.first().title, QStringLiteral("Simulator-Laufzeit iOS 17.2"));
    QCOMPARE(scanned.size(), found.size());
}

void TestScannerDeveloper::xcodeRunningBlocksEverything()
{
    XcodeTree t;
    t.fill();
    const QString text = "Xcode läuft – zum Bereinigen bitte beenden.";
    const QList<CleanupItem> found = Scanners::developer(scanContext({}, {"com.apple.dt.Xcode"}));
    // The same 14 findings as in developerFindings(): a running Xcode blocks them but hides none.
    QCOMPARE(found.size(), 14);
    for (const CleanupItem &i : found) {
        QCOMPARE(i.status, CleanupItem::Status::blocked(text));
        QVERIFY(!i.preselected);
        // The unusable simulator keeps its own explanation as reason. That Xcode must be quit is
        // then said by the status alone.
        if (i.action.kind == CleanupItem::Action::Kind::simulator)
            QCOMPARE(i.reason, QStringLiteral("Die Laufzeit dieses Simulators ist nicht mehr installiert – Xcode kann "
                                              "ihn nicht mehr starten."));
        else
            QCOMPARE(i.reason, text);
    }
}

void TestScannerDeveloper::junkToolOutputOnlyDropsSimulators()
{
    XcodeTree t;
    t.fill();
    // Three kinds of bad answer: no JSON, empty output, and a list where "devices" should be an
    // object.
    t.answer("not json", "", "{\"devices\":[]}");
    const QList<CleanupItem> found = Scanners::developer(scanContext());
    // 14 findings without the one simulator and the two runtimes leave 11, all of them plain
    // files.
    QCOMPARE(found.size(), 11);
    for (const CleanupItem &i : found)
        QCOMPARE(i.action.kind, CleanupItem::Action::Kind::files);
}

void TestScannerDeveloper::packageCaches()
{
    ScanTree t;
    for (const char *f : {".npm/_cacache/index-v5/a", ".npm/_cacache/content-v2/b", ".npm/_cacache/.hidden",
                          ".gradle/caches/modules-2/x", ".gradle/wrapper/dists/gradle-8/y", ".m2/repository/org/a",
                          ".cocoapods/repos/trunk/b"})
        t.file(QLatin1String(f));
    // This file is passed to the scan as open and has to block the Cargo row.
    const QString open = t.file(".cargo/registry/cache/index/z.crate");
    // An empty cache folder: Yarn must not appear in the list of titles.
    t.dir(".yarn/berry/cache");

    const QList<CleanupItem> found =
        Scanners::devPackages(scanContext({}, {"com.google.android.studio"}, {open}));
    // Compared as a list, so the order of the rows is fixed too; the indexes used below rely on
    // it.
    QCOMPARE(titles(found), (QStringList{"npm", "Gradle", "Gradle (Wrapper-Versionen)", "Cargo (Rust)", "Maven",
                                         "CocoaPods (Spec-Verzeichnisse)"}));
    const CleanupItem &npm = found.at(0);
    QCOMPARE(npm.url, t.home(".npm/_cacache"));
    QCOMPARE(npm.detail, QStringLiteral("~/.npm/_cacache"));
    // index-v5, content-v2 and the hidden file .hidden: hidden entries inside a cache count as
    // targets.
    QCOMPARE(npm.targets.size(), 3);
    // A real npm on the machine would rightly block this row. Only the status checks are dropped
    // then; the rest of the test still runs.
    if (processMatches("npm-cli\\.js|npx-cli\\.js"))
        qWarning("an npm process of someone else runs: its status is not checked");
    else {
        QCOMPARE(npm.status.kind, Kind::safe);
        QVERIFY(npm.preselected);
        QCOMPARE(npm.reason, QStringLiteral("Heruntergeladene Pakete – npm lädt sie beim nächsten Build bei Bedarf neu."));
    }
    // Both Gradle rows, caches and wrapper versions, are blocked by Android Studio, although no
    // process called Gradle is started here.
    for (int i : {1, 2}) {
        QCOMPARE(found.at(i).status, CleanupItem::Status::blocked("Android Studio läuft – bitte beenden."));
        QCOMPARE(found.at(i).requiresClosed, QStringList{"com.google.android.studio"});
        QVERIFY(!found.at(i).preselected);
    }
    QCOMPARE(found.at(3).status, CleanupItem::Status::blocked("Wird gerade benutzt."));
    QCOMPARE(found.at(3).reason, QStringLiteral("Wird gerade benutzt."));
    // Maven and CocoaPods: these folders may hold packages built locally that cannot be downloaded
    // again, so they are never ticked.
    for (int i : {4, 5}) {
        QCOMPARE(found.at(i).status.kind, Kind::likely);
        QVERIFY(!found.at(i).preselected);
        QVERIFY(found.at(i).reason.startsWith(QStringLiteral("Lokales Paketverzeichnis – enthält evtl. selbst gebaute "
                                                             "Pakete (z. B. „mvn install“)")));
        QVERIFY(found.at(i).requiresClosed.isEmpty());
    }
}

void TestScannerDeveloper::packageManagerAtWork()
{
    ScanTree t;
    t.file(".npm/_cacache/index-v5/a");
    t.file(".m2/repository/org/a");
    auto *child = new QProcess;
    // Handed over before the start, so the child is ended in cleanupTestCase() whatever check
    // fails from here on.
    m_children << child;
    // "exec -a" gives sleep a made-up first argument, so its command line reads like npm at work
    // without npm being installed. exec keeps the process id, so kill() later reaches sleep
    // itself.
    child->start("bash", {"-c", "exec -a 'node /usr/local/lib/node_modules/npm/bin/npm-cli.js install' sleep 600"});
    QVERIFY(child->waitForStarted());
    // waitForStarted() says nothing about when the command line becomes visible to pgrep, so the
    // scan has to wait until a search finds it.
    QTRY_VERIFY_WITH_TIMEOUT(processMatches("npm-cli\\.js install"), 20000);

    const QList<CleanupItem> found = Scanners::devPackages(scanContext());
    // Maven stays in the list beside the blocked npm: a busy tool concerns only its own row.
    QCOMPARE(titles(found), (QStringList{"npm", "Maven"}));
    QCOMPARE(found.at(0).status, CleanupItem::Status::blocked("npm läuft gerade – bitte später bereinigen."));
    QCOMPARE(found.at(0).reason, QStringLiteral("npm läuft gerade – bitte später bereinigen."));
    QVERIFY(!found.at(0).preselected);
}

// The two Gradle rows watch the same processes. Asked at the same moment,
// each query would see the other's command line, which holds the pattern,
// and call Gradle busy; asked once, the answer is Gradle's alone.
void TestScannerDeveloper::gradleRowsAskTogether()
{
    const QString pattern = QStringLiteral("GradleDaemon|GradleWrapperMain|org\\.gradle\\.launcher");
    if (processMatches(pattern))
        QSKIP("a Gradle process of someone else runs");
    ScanTree t;
    t.file(".gradle/caches/modules-2/a");
    t.file(".gradle/wrapper/dists/gradle-8.5-bin/b");
    // Whether two queries overlap is a matter of timing, so a single good round would prove
    // little.
    for (int round = 0; round < 20; ++round) {
        const QList<CleanupItem> found = Scanners::devPackages(scanContext());
        QCOMPARE(titles(found), (QStringList{"Gradle", "Gradle (Wrapper-Versionen)"}));
        for (const CleanupItem &item : found)
            QVERIFY2(item.status.kind == Kind::safe, qPrintable(QStringLiteral("round %1: %2").arg(round).arg(item.reason)));
    }
}

// Another scan's probe of the same pattern (the app's and a second one, or
// a test's beside it) runs with the pattern on its command line: it is no
// Gradle at work. A Gradle daemon is.
void TestScannerDeveloper::anotherScansProbeIsNoTool()
{
    ScanTree t;
    t.file(".gradle/caches/modules-2/a");
    // pgrep as the system's, noting the pattern it was given.
    const QString asked = t.tree.path("/private/tmp/pgrep-patterns");
    // Notes the second argument, the pattern, and then becomes the real pgrep. With exec, output
    // and exit code pass through unchanged, and no shell stays behind with the pattern on its
    // command line.
    t.tree.fakeToolScript("/usr/bin/pgrep", "printf '%s\\n' \"$2\" >> '" + asked.toUtf8() + "'\nexec /usr/bin/pgrep \"$@\"\n");
    // An empty list yields a default item, so a missing row fails at the title comparison instead
    // of reading past the end of the list.
    const auto gradle = [] {
        const QList<CleanupItem> found = Scanners::devPackages(scanContext());
        return found.isEmpty() ? CleanupItem{} : found.first();
    };
    const CleanupItem first = gradle();
    QCOMPARE(first.title, QStringLiteral("Gradle"));
    // The state before any child is started. If Gradle is busy already, the rounds below could not
    // tell a false alarm from a real one.
    if (first.status.kind != Kind::safe)
        QSKIP("a Gradle process of someone else runs");
    QFile file(asked);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The pattern is taken from what the scanner asked, so the test keeps fitting when the
    // scanner's pattern changes. value(0) gives an empty string if nothing was noted, which the
    // next check reports.
    const QString pattern = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts).value(0);
    QVERIFY(!pattern.isEmpty());

    // Ended with the test: other test runs on the machine see them too.
    std::vector<std::unique_ptr<QProcess>> children;
    // Declared after the vector and therefore run before it is destroyed; it also runs when a
    // check returns early.
    auto end = qScopeGuard([&] {
        for (auto &child : children) {
            child->kill();
            child->waitForFinished(5000);
        }
    });
    const auto running = [&children](const QString &commandLine) {
        auto *child = children.emplace_back(std::make_unique<QProcess>()).get();
        // The argument after the script becomes $0 in bash, and exec -a makes it the first
        // argument of sleep. Passed this way, the special characters of the pattern need no
        // quoting.
        child->start("bash", {"-c", "exec -a \"$0\" sleep 600", commandLine});
        if (!child->waitForStarted())
            return false;
        const QString cmdline = QStringLiteral("/proc/%1/cmdline").arg(child->processId());
        // Before the exec the command line starts with "bash"; the wait ends only once it starts
        // with the wanted text. Reading it from /proc ties this test to Linux.
        return QTest::qWaitFor([&] {
            QFile f(cmdline);
            return f.open(QIODevice::ReadOnly) && f.readAll().startsWith(commandLine.toUtf8());
        }, 20000);
    };
    // From now on a process that looks like another scan's probe stays alive, so each round below
    // is sure to meet it, unlike a real probe that ends at once.
    QVERIFY(running(QStringLiteral("/usr/bin/pgrep -f ") + pattern));
    for (int round = 0; round < 3; ++round) {
        const CleanupItem item = gradle();
        QVERIFY2(item.status.kind == Kind::safe, qPrintable(QStringLiteral("round %1: %2").arg(round).arg(item.reason)));
    }
    QVERIFY(running(QStringLiteral("java -cp gradle-launcher.jar org.gradle.launcher.daemon.bootstrap.GradleDaemon 8.5")));
    // The fake probe is still running too. The daemon must be recognised beside it, so ignoring
    // probes must not mean ignoring every match.
    QCOMPARE(gradle().reason, QStringLiteral("Gradle läuft gerade – bitte später bereinigen."));
}

} // namespace

// As in the caches test, no GUI is started; a QCoreApplication is enough for QProcess and the
// waits.
QTEST_GUILESS_MAIN(TestScannerDeveloper)
#include "tst_scanner_developer.moc"
