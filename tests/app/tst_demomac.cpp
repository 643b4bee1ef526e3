// The demo Mac that scripts/run starts the app on: an app installed by a
// package shows its receipt's leftovers in the uninstall section, the user
// has a temporary folder of the demo's own, and the system-changing tools
// under its root change only the root. A scan of every cleanup category,
// those a user switches on too, finds something in each; its apps have icons of their
// own, last uses and, for some, Homebrew as their source.
#include "ChildGroup.h"
#include "DemoMac.h"
#include "AppIconCache.h"
#include "AppInfo.h"
#include "AppRecords.h"
#include "AppScanner.h"
#include "CleanupPrefs.h"
#include "CleanupScanner.h"
#include "Defaults.h"
#include "UpdateChecker.h"
#include "LeftoverFinder.h"
#include "Paths.h"
#include "Readings.h"
#include "Shell.h"
#include "Clock.h"
#include "MaintenanceCenter.h"
#include "MaintenanceTexts.h"
#include "SavingsCenter.h"
#include "SystemStatus.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

#include <cerrno>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Turns the status kind into the word used in the status column of
// cleanupFindsWhatTheDemoHolds_data, so a failed comparison prints two readable words. A value
// outside the four cases gives an empty string, which matches no row.
QString statusName(const CleanupItem::Status &status)
{
    switch (status.kind) {
    case CleanupItem::Status::Kind::safe: return QStringLiteral("safe");
    case CleanupItem::Status::Kind::likely: return QStringLiteral("likely");
    case CleanupItem::Status::Kind::infoOnly: return QStringLiteral("infoOnly");
    case CleanupItem::Status::Kind::blocked: return QStringLiteral("blocked");
    }
    return {};
}

// The slots run in the order they are declared and share one demo tree, which some of them change
// for good. The leftovers test needs Docker's receipt, which the pkgutil test then forgets; the
// snapshot test expects all three snapshots and leaves two, and the purgeable test uses those up.
// A new test that deletes something belongs after the tests that still need it.
class TestDemoMac : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Filled once by initTestCase. Its root is put in front of each Mac path that run starts, so
    // tests cannot call run before the tree is written.
    DemoMac::Layout m_layout;

    // Stays empty until findings() is first called; being empty is also the sign that the scan has
    // not been done yet.
    QHash<CleanupCategory, QList<CleanupItem>> m_findings;

    QString run(const QString &macTool, const QStringList &args, int *status = nullptr)
    {
        QProcess p;
        p.start(m_layout.root + macTool, args);
        p.waitForFinished(30000);
        if (status)
            *status = p.exitCode();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // What the scanners find in every category, with the demo's temporary
    // folder and tools (scanned once).
    const QHash<CleanupCategory, QList<CleanupItem>> &findings()
    {
        if (!m_findings.isEmpty())
            return m_findings;
        // TMPDIR belongs to the whole process, so its value is kept here and put back after the
        // scan; otherwise later tests and the programs they start would go on using the demo's
        // folder.
        const QByteArray tmpdir = qgetenv("TMPDIR");
        qputenv("TMPDIR", m_layout.temporary.toUtf8());
        Defaults::resetShared();
        // One context serves the scans of all categories, so it has to be made after TMPDIR points
        // into the demo.
        const CleanupScanner::Context context = CleanupScanner::context(true, true);
        // The demo keeps the app's defaults; a user switches the others on.
        for (CleanupCategory category : CleanupCategories::all())
            m_findings.insert(category, CleanupScanner::scan(category, context));
        qputenv("TMPDIR", tmpdir);
        return m_findings;
    }

private slots:
    // Runs before the first test, and if a check fails here Qt Test runs none of the others. The
    // language is fixed to German because later tests compare titles and messages in German, such
    // as "Absturzberichte" and " sofort frei.", which must not depend on the machine's language.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QString why;
        // On failure the layout is empty and why holds the reason, which becomes the failure
        // message.
        const auto layout = DemoMac::write(m_dir.filePath(QStringLiteral("demo")), &why);
        QVERIFY2(layout, qPrintable(why));
        m_layout = *layout;
        Paths::setSystemRoot(m_layout.root);
        Paths::setHome(m_layout.home);
        AppInfo::setLanguageCodeForTesting(QStringLiteral("de"));
    }
    // Runs after the last test, while the tree still exists: m_dir removes its folder only when
    // the test object is destroyed.
    void cleanupTestCase()
    {
        Paths::setSystemRoot(QString());
        Paths::setHome(QString());
    }

    void packageLeftoversShowForThePackagedApps_data()
    {
        // The column names and types have to match the QFETCH lines of the test that goes with
        // this table, as Qt looks the values up by name while the test runs.
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("package");
        QTest::addColumn<QStringList>("installed"); // beside the bundle, as the package's receipt says
        QTest::newRow("VLC") << "VLC" << "org.videolan.vlc.pkg"
                             << QStringList{"/usr/local/bin/vlc", "/Library/Internet Plug-Ins/VLC Plugin.plugin/Contents/MacOS/VLC Plugin"};
        QTest::newRow("Docker") << "Docker" << "com.docker.pkg.Docker"
                                << QStringList{"/usr/local/bin/docker", "/usr/local/bin/docker-compose"};
    }
    // Checks one packaged app per row. The receipts must be exactly the one package, while the
    // files need only include the listed paths, so a receipt may name more files than the row
    // does.
    void packageLeftoversShowForThePackagedApps()
    {
        QFETCH(QString, app);
        QFETCH(QString, package);
        QFETCH(QStringList, installed);
        const auto bundle = InstalledApp::fromBundle(Paths::system(QStringLiteral("/Applications/%1.app").arg(app)));
        QVERIFY(bundle);
        const QList<Leftover> found = LeftoverFinder::find(*bundle, {*bundle});
        QStringList receipts, files;
        for (const Leftover &l : found) {
            // The kind is asked first, so the entry for the receipt itself goes into receipts and
            // not among the files. The files are turned back into Mac paths, without the demo's
            // root, to be comparable with the table.
            if (l.kind == Leftover::Kind::receipts)
                receipts << l.packageID.value_or(QString());
            else if (l.confidence == Leftover::Confidence::receipt)
                files << Paths::macPath(l.url);
        }
        QCOMPARE(receipts, QStringList{package});
        for (const QString &path : installed)
            QVERIFY2(files.contains(path), qPrintable(files.join(", ")));
    }

    // Goes through the life of one receipt: listed, forgotten, then unknown. It removes Docker's
    // receipt from the shared tree, so it has to stay after the test that looks for Docker's
    // leftovers.
    void pkgutilForgetsOnlyUnderTheRoot()
    {
        // Starts at a value that is neither of the expected codes, so a comparison can pass only
        // on what run has stored.
        int status = -1;
        QVERIFY(run(QStringLiteral("/usr/sbin/pkgutil"), {QStringLiteral("--pkgs")}).contains(QLatin1String("org.videolan.vlc.pkg")));
        // The identifier is a relative path that climbs out of the receipts folder; the tool has
        // to answer 1, as it does for a package it does not know.
        run(QStringLiteral("/usr/sbin/pkgutil"), {QStringLiteral("--pkg-info"), QStringLiteral("../../../etc/passwd")}, &status);
        QCOMPARE(status, 1);
        run(QStringLiteral("/usr/sbin/pkgutil"), {QStringLiteral("--forget"), QStringLiteral("com.docker.pkg.Docker")}, &status);
        QCOMPARE(status, 0);
        QVERIFY(!QFileInfo::exists(Paths::system(QStringLiteral("/private/var/db/receipts/com.docker.pkg.Docker.plist"))));
        run(QStringLiteral("/usr/sbin/pkgutil"), {QStringLiteral("--pkg-info"), QStringLiteral("com.docker.pkg.Docker")}, &status);
        QCOMPARE(status, 1); // what the uninstall takes as the receipt gone
    }

    // The disk-image stand-in "attaches" into the empty mount point it is
    // given and empties only a mount point it attached itself.
    void diskImageToolDetachesOnlyWhatItAttached()
    {
        const QString hdiutil = QStringLiteral("/usr/bin/hdiutil");
        const QString image = m_layout.home + QStringLiteral("/Downloads/Rectangle0.80.dmg");
        // The space and the umlauts are there on purpose: the name must come through the tool's
        // arguments and its plist output unchanged, as the check of the info output compares it
        // letter by letter.
        const QString mount = m_dir.filePath(QStringLiteral("Prüfung Ä"));
        const QString busy = m_dir.filePath(QStringLiteral("belegt"));
        QVERIFY(QDir().mkpath(mount) && QDir().mkpath(busy));
        QFile kept(busy + QStringLiteral("/bleibt.txt"));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.close();
        int status = -1;
        // The folder already holds a file, so attaching there must fail. Were it allowed, a later
        // detach would empty the folder with the user's file in it.
        run(hdiutil, {QStringLiteral("attach"), image, QStringLiteral("-nobrowse"), QStringLiteral("-mountpoint"), busy}, &status);
        QCOMPARE(status, 1);
        run(hdiutil, {QStringLiteral("attach"), image, QStringLiteral("-readonly"), QStringLiteral("-mountpoint"), mount,
                      QStringLiteral("-quiet")}, &status);
        QCOMPARE(status, 0);
        QVERIFY(QFileInfo::exists(mount + QStringLiteral("/Rectangle.app/Contents/Info.plist")));
        // The info output is how a caller learns which image sits at which mount point, so both
        // paths must appear in it as whole string elements.
        const QString info = run(hdiutil, {QStringLiteral("info"), QStringLiteral("-plist")});
        QVERIFY2(info.contains(QStringLiteral("<string>%1</string>").arg(image)), qPrintable(info));
        QVERIFY(info.contains(QStringLiteral("<string>%1</string>").arg(mount)));

        // None of these three was attached by the tool: a folder with a file in it, the folder the
        // image lies in, and the root directory. Each must be refused even with -force.
        for (const QString &other : {busy, m_layout.home + QStringLiteral("/Downloads"), QStringLiteral("/")}) {
            run(hdiutil, {QStringLiteral("detach"), other, QStringLiteral("-force")}, &status);
            QCOMPARE(status, 1);
        }
        QVERIFY(kept.exists());
        // The image lies in Downloads, so its being there shows that the refused detach did not
        // empty that folder.
        QVERIFY(QFileInfo::exists(image));
        run(hdiutil, {QStringLiteral("detach"), mount, QStringLiteral("-force"), QStringLiteral("-quiet")}, &status);
        QCOMPARE(status, 0);
        // Hidden entries are counted too, so a dot file left behind by the detach would fail the
        // check.
        QVERIFY(QDir(mount).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        QVERIFY(!run(hdiutil, {QStringLiteral("info"), QStringLiteral("-plist")}).contains(image));
    }

    // The snapshot stand-in: the demo's three snapshots, listed as tmutil
    // lists them (the reader takes them as the real tool's), deleted one by
    // its date; a path, a date with more after it or an unknown date deletes
    // nothing. The snapshots are files under the root.
    void snapshotToolDeletesOneByItsDate()
    {
        const QString tmutil = QStringLiteral("/usr/bin/tmutil");
        const QString folder = m_layout.root + QStringLiteral("/private/var/db/quorvel-demo-snapshots");
        QList<LocalSnapshot> listed = LocalSnapshot::list();
        QStringList names;
        for (const LocalSnapshot &s : listed) {
            names << s.name;
            // The date is taken from the snapshot's name and is optional; a name that could not be
            // read would leave it empty.
            QVERIFY(s.date);
        }
        // Oldest first. The date is written year first, so sorting by name, as QDir does by
        // default, is also sorting by time, and one list serves both comparisons.
        const QStringList all{"com.apple.TimeMachine.2026-05-17-091500.local",
                              "com.apple.TimeMachine.2026-05-18-091500.local",
                              "com.apple.TimeMachine.2026-05-19-091500.local"};
        QCOMPARE(names, all);
        QCOMPARE(QDir(folder).entryList(QDir::Files), all);

        // The name contains the date of a snapshot that does exist. A tool that looked for a date
        // anywhere in its argument would delete that snapshot, and one that took the argument as a
        // path would delete this file.
        const QString outside = m_dir.filePath(QStringLiteral("bleibt 2026-05-18-091500.local"));
        QFile kept(outside);
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.close();
        int status = -1;
        // In turn: a path, a real date continued as a path, a real date with more text after it, a
        // well-formed date no snapshot has, and a wildcard that would match all the snapshots if a
        // shell expanded it.
        for (const QString &bad : {outside, QStringLiteral("2026-05-18-091500/../x"), QStringLiteral("2026-05-18-091500 x"),
                                   QStringLiteral("2031-01-01-000000"), QStringLiteral("*")}) {
            run(tmutil, {QStringLiteral("deletelocalsnapshots"), bad}, &status);
            QCOMPARE(status, 1);
        }
        QVERIFY(kept.exists());
        QCOMPARE(QDir(folder).entryList(QDir::Files), all);

        // The middle one is chosen, so the first and the third must remain; a tool that went by
        // position, deleting the first or the last, would show here. The two left over are what
        // the purgeable test starts with.
        const QString said = run(tmutil, {QStringLiteral("deletelocalsnapshots"), QStringLiteral("2026-05-18-091500")}, &status);
        QCOMPARE(status, 0);
        QVERIFY2(said.contains(QStringLiteral("Deleted local snapshot '2026-05-18-091500'")), qPrintable(said));
        QCOMPARE(LocalSnapshot::list().size(), 2);
        QCOMPARE(QDir(folder).entryList(QDir::Files), (QStringList{all.at(0), all.at(2)}));
    }

    // The purgeable-space job on the demo measures the demo's volume (its
    // stand-in df, where each snapshot holds 1.5 GB): it frees and books
    // exactly what the snapshots held, whatever else writes to the disk the
    // demo lies on meanwhile. Before, the card shows that much as purgeable
    // ("Löschbar"), in the words the job's result then uses; after, none.
    void purgeableJobMeasuresTheDemosVolume()
    {
        // Two are left when the snapshot test ran before, three when this test runs alone. The
        // expected sums are therefore worked out from the size of the list.
        const QList<LocalSnapshot> snapshots = LocalSnapshot::list();
        QVERIFY(!snapshots.isEmpty());
        // 1464844 blocks of 1024 bytes are 1,500,000,256 bytes. Two snapshots make 3,000,000,512,
        // more than a 32-bit int can hold, hence the 64-bit arithmetic here and below.
        const qint64 held = 1464844LL * 1024;
        const std::optional<DiskStats> before = DiskStats::current();
        QVERIFY(before);
        QCOMPARE(before->availableIncludingPurgeable - before->available, qint64(snapshots.size()) * held);
        // Has to be taken before the job runs, since afterwards nothing is purgeable; the job's
        // message is compared with it at the end.
        const QString shown = MaintenanceTexts::purgeableSize(*before);
        // Time on this clock passes only when the waiting loop below advances it.
        ManualClock clock;
        Defaults defaults(m_dir.filePath(QStringLiteral("purgeable.plist")));
        SystemStatus status(clock);
        SavingsCenter savings(m_dir.filePath(QStringLiteral("purgeable-savings.json")), clock);
        // The functions below hand out references to the local objects above. Those are declared
        // before the center and so outlive it; keep that order.
        MaintenanceCenter::Environment env;
        env.clock = &clock;
        env.defaults = [&defaults]() -> Defaults & { return defaults; };
        env.status = [&status]() -> SystemStatus & { return status; };
        env.savings = [&savings]() -> SavingsCenter & { return savings; };
        env.helperStatus = [] { return Privileged::HelperStatus::enabled; };
        env.rewardsEnabled = [] { return false; };
        // What the demo's helper does: the stand-in deletes the snapshots, while
        // the disk under the demo fills by 200 MB.
        const QString noise = m_dir.filePath(QStringLiteral("other writer"));
        env.require = [this, noise](const QList<PrivilegedOp> &ops, const QString &) -> std::optional<Privileged::Failure> {
            QFile other(noise);
            if (!other.open(QIODevice::WriteOnly))
                return Privileged::Failure{QStringLiteral("no noise"), false};
            const QByteArray block(1024 * 1024, 'n');
            // 200 blocks of 1 MiB are 209,715,200 bytes. Measured on the real disk, the gain from
            // two snapshots would come out as about 2.79 GB instead of 3.00 GB, and the exact
            // comparison of the savings would fail.
            for (int i = 0; i < 200; ++i)
                other.write(block);
            // Flushing hands Qt's buffer to the system and fsync makes the system write it out, so
            // the space is really taken before the snapshots go.
            other.flush();
            ::fsync(other.handle());
            int code = -1;
            run(QStringLiteral("/usr/bin/tmutil"), {QStringLiteral("deletelocalsnapshots"), QStringLiteral("/")}, &code);
            Q_UNUSED(ops);
            return code == 0 ? std::nullopt : std::optional(Privileged::Failure{QStringLiteral("tmutil"), false});
        };
        MaintenanceCenter center(env);
        const QFuture<void> job = center.freePurgeable(snapshots);
        // The job may wait on timers of the manual clock, which nobody else moves, so each round
        // handles events and then advances the clock by 10 ms if a timer is pending. Without that,
        // such a wait would last until the limit of two real minutes.
        QVERIFY(QTest::qWaitFor([&] {
            QCoreApplication::processEvents();
            if (clock.pendingTimers() > 0)
                clock.advanceMs(10);
            return job.isFinished();
        }, 120000));
        // Removed as soon as the job is over, before any check can end the test and leave 200 MB
        // lying about.
        QFile::remove(noise);
        const MaintenanceCenter::Outcome outcome = center.outcomes().value(MaintenanceCenter::Job::purgeable);
        QVERIFY2(outcome.success, qPrintable(outcome.message));
        // The savings file is this test's own, so the total holds nothing but what this job
        // booked.
        QCOMPARE(savings.total(), qint64(snapshots.size()) * held);
        QCOMPARE(outcome.message, shown + QStringLiteral(" sofort frei."));
        QVERIFY(LocalSnapshot::list().isEmpty());
        const std::optional<DiskStats> after = DiskStats::current();
        QVERIFY(after);
        QCOMPARE(after->availableIncludingPurgeable, after->available);
    }

    void serviceManagerKeepsItsLinksUnderTheRoot()
    {
        const QString unit = m_dir.filePath(QStringLiteral("com.pelkam.Quorvel.Helper.socket"));
        // The unnamed QFile is destroyed at the end of the statement, which closes it and leaves
        // an empty file for the link to point to.
        QFile(unit).open(QIODevice::WriteOnly);
        int status = -1;
        run(QStringLiteral("/usr/bin/systemctl"), {QStringLiteral("link"), unit}, &status);
        QCOMPARE(status, 0);
        const QString linked = m_layout.root + QStringLiteral("/etc/systemd/system/com.pelkam.Quorvel.Helper.socket");
        QCOMPARE(QFileInfo(linked).symLinkTarget(), unit);
        QCOMPARE(run(QStringLiteral("/usr/bin/systemctl"), {QStringLiteral("is-enabled"), QStringLiteral("com.pelkam.Quorvel.Helper.socket")}).trimmed(),
                 QStringLiteral("linked"));
        run(QStringLiteral("/usr/bin/systemctl"), {QStringLiteral("disable"), QStringLiteral("--now"), QStringLiteral("--"),
                                                   QStringLiteral("com.pelkam.Quorvel.Helper.socket")}, &status);
        QCOMPARE(status, 0);
        // Asks for the link itself, because exists() follows links and would also say no for a
        // link whose target is gone.
        QVERIFY(!QFileInfo(linked).isSymLink());
        QFile log(m_layout.root + QStringLiteral("/private/var/log/quorvel-demo-tools.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The log keeps each argument of the call, the "--" included, so it shows how the tool was
        // called and not merely what came of it.
        QVERIFY(log.readAll().contains("systemctl disable --now -- com.pelkam.Quorvel.Helper.socket"));
        for (const char *tool : {"/bin/launchctl", "/usr/bin/tccutil", "/bin/systemctl"})
            QVERIFY2(QFileInfo(m_layout.root + QLatin1String(tool)).isExecutable(), tool);
    }

    // The demo's update server answers what the Updates section shows a
    // newcomer: an update to install, a current app, a download refused for
    // its signature (the check itself offers it), a release feed and casks.
    void updateSourcesAnswerTheDemosApps()
    {
        // Three lines: root, home and temporary folder. Written before the server starts, as the
        // server is given the same demo folder as its argument.
        QFile paths(m_dir.filePath(QStringLiteral("demo/paths")));
        QVERIFY(paths.open(QIODevice::WriteOnly));
        paths.write((m_layout.root + '\n' + m_layout.home + '\n' + m_layout.temporary + '\n').toUtf8());
        paths.close();
        // Ends with the test, also when the test is killed.
        ChildGroup::ChildProcess server;
        // The server is a program from the build folder, so QUORVEL_BINARY_DIR has to be set in
        // the test's environment.
        server.start(qEnvironmentVariable("QUORVEL_BINARY_DIR") + QStringLiteral("/tests/app/quorvel_demo_updates"),
                     {m_dir.filePath(QStringLiteral("demo"))});
        QVERIFY2(server.waitForStarted(), qPrintable(server.errorString()));
        // Also ends when the server has stopped, so a crash at the start fails at once on the next
        // check, with the server's error output, instead of after a minute.
        QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine() || server.state() != QProcess::Running, 60000);
        // The first line is the server's address and ends in a slash: "api/cask.json" is appended
        // to it below without one.
        const QString address = QString::fromUtf8(server.readLine()).trimmed();
        QVERIFY2(address.startsWith(QLatin1String("https://127.0.0.1:")), qPrintable(server.readAllStandardError()));

        // The settings are read anew from here on, with the server running; the certificate and
        // the cask address checked next must be among them.
        Defaults::resetShared();
        QVERIFY(!Defaults::shared().value(QStringLiteral("updateTrustedCertificates")).toString().isEmpty());
        QCOMPARE(Defaults::shared().value(QStringLiteral("updateCaskIndexURL")).toString(), address + QStringLiteral("api/cask.json"));
        QList<InstalledApp> apps;
        for (const char *name : {"Mühle Stift", "VLC", "Rectangle", "Figma", "Firefox"}) {
            const auto app = InstalledApp::fromBundle(Paths::system(QStringLiteral("/Applications/%1.app").arg(QString::fromUtf8(name))));
            QVERIFY(app);
            apps << *app;
        }
        // Runs on a pool thread so that the event loop here keeps turning while the test waits.
        // The list of apps is copied into the function and does not depend on this one's locals.
        QFuture<QList<UpdateInfo>> checked = QtConcurrent::run([apps] { return UpdateChecker::check(apps, {}); });
        QTRY_VERIFY_WITH_TIMEOUT(checked.isFinished(), 120000);
        // Keyed by app name, so the checks do not depend on the order of the results.
        QMap<QString, UpdateInfo> byName;
        for (const UpdateInfo &info : checked.result())
            byName.insert(info.app.name, info);
        using Kind = UpdateInfo::StatusKind;
        QCOMPARE(byName.value(QStringLiteral("Mühle Stift")).status.kind, Kind::available);
        QCOMPARE(byName.value(QStringLiteral("Mühle Stift")).latestVersion, std::optional<QString>(QStringLiteral("2.4")));
        // The item is reached without a check of its own; the status and version compared just
        // before show that an update was found for this app.
        QVERIFY(byName.value(QStringLiteral("Mühle Stift")).sparkleItem->edSignature);
        QCOMPARE(byName.value(QStringLiteral("VLC")).status.kind, Kind::upToDate);
        QCOMPARE(byName.value(QStringLiteral("Rectangle")).status.kind, Kind::available);
        QCOMPARE(byName.value(QStringLiteral("Figma")).source, UpdateInfo::Source::appFeed);
        QCOMPARE(byName.value(QStringLiteral("Figma")).latestVersion, std::optional<QString>(QStringLiteral("125.1.4")));
        QCOMPARE(byName.value(QStringLiteral("Firefox")).source, UpdateInfo::Source::homebrew);
        QCOMPARE(byName.value(QStringLiteral("Firefox")).status.kind, Kind::available);
        // The update to install keeps the app's icon.
        QProcess archive;
        // Only lists the archive without unpacking it. It needs bsdtar on the machine running the
        // test.
        archive.start(QStringLiteral("bsdtar"), {QStringLiteral("-tf"), m_dir.filePath(QStringLiteral("demo/updates/downloads/muehle-stift-2.4.zip"))});
        QVERIFY(archive.waitForFinished(60000));
        QVERIFY(QString::fromUtf8(archive.readAllStandardOutput()).contains(QLatin1String(".app/Contents/Resources/AppIcon.icns")));
        server.terminate();
        QVERIFY(server.waitForFinished());
    }

    // Every category, on from the start or switched on, finds something a
    // user of a Mac would have.
    void cleanupFindsSomethingInEveryCategory()
    {
        // The empty categories are collected first, so one failure names them all instead of
        // stopping at the first.
        QStringList empty;
        for (CleanupCategory category : CleanupCategories::all()) {
            if (findings().value(category).isEmpty())
                empty << CleanupCategories::rawValue(category);
        }
        QVERIFY2(empty.isEmpty(), qPrintable(QStringLiteral("nothing found in: ") + empty.join(QStringLiteral(", "))));
    }

    // One row per expected finding: the category's raw value, the exact German title, the status
    // word and whether the item is ticked beforehand. In these rows the safe items are ticked and
    // the others are not; a new row should say so on purpose if it differs.
    void cleanupFindsWhatTheDemoHolds_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("proposed");
        QTest::newRow("old logs") << "logs" << "Absturzberichte" << "safe" << true;
        QTest::newRow("installed image") << "installers" << "Rectangle0.80.dmg" << "safe" << true;
        // 125.1.4 is also the version the update test expects as Figma's latest, so this image is
        // newer than the installed app and is shown for information only.
        QTest::newRow("newer image") << "installers" << "Figma-125.1.4.dmg" << "infoOnly" << false;
        QTest::newRow("package of a removed app") << "installers" << "Zoom.pkg" << "likely" << false;
        QTest::newRow("macOS installer") << "macosInstallers" << "Install macOS Sonoma" << "safe" << true;
        QTest::newRow("download folder") << "abortedDownloads" << "Urlaubsfotos Südtirol.zip" << "safe" << true;
        QTest::newRow("download file") << "abortedDownloads" << "ubuntu-24.04.1-desktop-amd64.iso" << "safe" << true;
        QTest::newRow("mail") << "mailDownloads" << "Geöffnete Anhänge" << "safe" << true;
        QTest::newRow("firmware") << "deviceFirmware" << "iPhone15,2_18.1_22B83_Restore.ipsw" << "safe" << true;
        QTest::newRow("npm") << "devPackages" << "npm" << "safe" << true;
        QTest::newRow("Firefox cache") << "browserCaches" << "Firefox" << "safe" << true;
        QTest::newRow("Claude Code") << "aiTools" << "Claude Code" << "safe" << true;
        QTest::newRow("VS Code") << "aiTools" << "Visual Studio Code" << "safe" << true;
        QTest::newRow("Cursor") << "aiTools" << "Cursor" << "safe" << true;
        QTest::newRow("Ollama") << "aiModels" << "Ollama" << "likely" << false;
        QTest::newRow("Hugging Face") << "aiModels" << "Hugging Face" << "likely" << false;
        QTest::newRow("phone backup") << "deviceBackups" << "„iPhone von Lena“" << "likely" << false;
        QTest::newRow("large old file") << "largeFiles" << "Umzug Köln 2024.mov" << "likely" << false;
        QTest::newRow("removed app's data") << "orphans" << "com.evernote.Evernote" << "likely" << false;
        QTest::newRow("removed app's settings") << "orphans" << "us.zoom.xos" << "likely" << false;
        QTest::newRow("history") << "privacy" << "Safari – Verlauf" << "likely" << false;
    }
    void cleanupFindsWhatTheDemoHolds()
    {
        QFETCH(QString, category);
        QFETCH(QString, title);
        QFETCH(QString, status);
        QFETCH(bool, proposed);
        QStringList seen;
        // The raw value is turned back into a category and used without a check, so the first
        // column must hold a name that CleanupCategories knows.
        for (const CleanupItem &item : findings().value(*CleanupCategories::fromRawValue(category))) {
            if (item.title == title) {
                // The package caches are held back while their tool runs
                // anywhere on the machine (another test may run one).
                const bool toolRuns = category == QLatin1String("devPackages") && title == QLatin1String("npm")
                    && QProcess::execute(QStringLiteral("pgrep"), {QStringLiteral("-f"), QStringLiteral("npm-cli\\.js|npx-cli\\.js")}) == 0;
                // pgrep exits with 0 when it finds a matching process, and it is started for the
                // npm row alone. While npm runs, status and tick are left out, but the item must
                // still be there and have a size.
                if (toolRuns)
                    qWarning("%s runs on this machine: its status is not checked", qPrintable(title));
                else {
                    QCOMPARE(statusName(item.status), status);
                    QCOMPARE(item.preselected, proposed);
                }
                QVERIFY(item.size > 0);
                return;
            }
            seen << item.title;
        }
        // Reached only when no title matched. The titles found are listed, which makes a misspelt
        // or untranslated one easy to see.
        QFAIL(qPrintable(QStringLiteral("not found; found: ") + seen.join(QStringLiteral(", "))));
    }

    // The uninstall and updates lists show each app with a picture of its
    // own, read from its bundle as on a Mac, never the generic one.
    void appsHaveIconsOfTheirOwn()
    {
        const QList<InstalledApp> apps = AppScanner::scan(true);
        // Without a minimum, a scan that found nothing would pass, as the loop below would check
        // no app at all.
        QVERIFY(apps.size() >= 10);
        const QImage generic = AppIconCache::generic(64);
        QHash<QByteArray, QString> pictures;
        for (const InstalledApp &app : apps) {
            // Both pictures are brought to the same pixel format, so they differ only if their
            // pixels do and not because of how they are stored.
            const QImage icon = AppIconCache::icon(app.url, 64).convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QVERIFY2(icon != generic.convertToFormat(QImage::Format_ARGB32_Premultiplied), qPrintable(app.name));
            // The copied pixels serve as the key: 64 by 64 at 4 bytes each makes 16384 bytes. Two
            // apps with the same picture meet in the hash, and the message names both.
            const QByteArray bits(reinterpret_cast<const char *>(icon.constBits()), icon.sizeInBytes());
            QVERIFY2(!pictures.contains(bits), qPrintable(app.name + QStringLiteral(" looks like ") + pictures.value(bits)));
            pictures.insert(bits, app.name);
        }
    }

    // Each app was last used some time ago, as the system records it on the
    // bundle; some came from Homebrew, the others honestly from nowhere known.
    void appsHaveLastUsesAndSources()
    {
        const QString probe = m_dir.filePath(QStringLiteral("probe"));
        QFile(probe).open(QIODevice::WriteOnly);
        // Last uses are stored as extended attributes on the bundles. A file system that cannot
        // keep them is the machine's limit and not a fault of the demo, so the test is skipped
        // there.
        if (::setxattr(QFile::encodeName(probe).constData(), "user.probe", "1", 1, 0) != 0 && errno == ENOTSUP)
            QSKIP("this file system keeps no extended attributes");
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QSet<QDateTime> uses;
        QMap<QString, InstalledApp::Source> sources;
        for (const InstalledApp &app : AppScanner::scan(true)) {
            QVERIFY2(app.lastUsed, qPrintable(app.name));
            QVERIFY2(*app.lastUsed < now && *app.lastUsed > now.addYears(-2), qPrintable(app.name));
            uses << *app.lastUsed;
            sources.insert(app.name, app.source);
        }
        // Times and names are both collected without duplicates, so equal counts mean that no two
        // apps share a last use.
        QVERIFY(uses.size() == sources.size());
        using S = InstalledApp::Source;
        for (const char *name : {"Firefox", "Visual Studio Code", "Spotify", "Slack"})
            QCOMPARE(sources.value(QString::fromUtf8(name)), S::homebrew);
        for (const char *name : {"Mühle Stift", "VLC", "Docker", "Figma"})
            QCOMPARE(sources.value(QString::fromUtf8(name)), S::other);
    }

    // The slash after the root matters: without it, a neighbouring folder whose name merely begins
    // like the root's would pass as inside it.
    void temporaryFolderIsTheUsersOwnInTheTree()
    {
        QVERIFY(m_layout.temporary.startsWith(m_layout.root + QLatin1Char('/')));
        const QFileInfo info(m_layout.temporary);
        QVERIFY(info.isDir());
        // Reading and writing must be denied to the group and to others: mode 0700 passes, 0750
        // fails because the group may read.
        QCOMPARE(int(info.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup)), 0);
    }
};

} // namespace

// The class is declared in this source file, so the moc output included below is needed for its
// signals and slots to link.
QTEST_MAIN(TestDemoMac)
#include "tst_demomac.moc"
