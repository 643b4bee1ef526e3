// The demo Mac that scripts/run starts the app on: an app installed by a
// package shows its receipt's leftovers in the uninstall section, the user
// has a temporary folder of the demo's own, and the system-changing tools
// under its root change only the root.
#include "ChildGroup.h"
#include "DemoMac.h"
#include "AppRecords.h"
#include "Defaults.h"
#include "UpdateChecker.h"
#include "LeftoverFinder.h"
#include "Paths.h"
#include "Shell.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

namespace {

class TestDemoMac : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    DemoMac::Layout m_layout;

    QString run(const QString &macTool, const QStringList &args, int *status = nullptr)
    {
        QProcess p;
        p.start(m_layout.root + macTool, args);
        p.waitForFinished(30000);
        if (status)
            *status = p.exitCode();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QString why;
        const auto layout = DemoMac::write(m_dir.filePath(QStringLiteral("demo")), &why);
        QVERIFY2(layout, qPrintable(why));
        m_layout = *layout;
        Paths::setSystemRoot(m_layout.root);
        Paths::setHome(m_layout.home);
    }
    void cleanupTestCase()
    {
        Paths::setSystemRoot(QString());
        Paths::setHome(QString());
    }

    void packageLeftoversShowForThePackagedApps_data()
    {
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("package");
        QTest::addColumn<QStringList>("installed"); // beside the bundle, as the package's receipt says
        QTest::newRow("VLC") << "VLC" << "org.videolan.vlc.pkg"
                             << QStringList{"/usr/local/bin/vlc", "/Library/Internet Plug-Ins/VLC Plugin.plugin/Contents/MacOS/VLC Plugin"};
        QTest::newRow("Docker") << "Docker" << "com.docker.pkg.Docker"
                                << QStringList{"/usr/local/bin/docker", "/usr/local/bin/docker-compose"};
    }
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
            if (l.kind == Leftover::Kind::receipts)
                receipts << l.packageID.value_or(QString());
            else if (l.confidence == Leftover::Confidence::receipt)
                files << Paths::macPath(l.url);
        }
        QCOMPARE(receipts, QStringList{package});
        for (const QString &path : installed)
            QVERIFY2(files.contains(path), qPrintable(files.join(", ")));
    }

    void pkgutilForgetsOnlyUnderTheRoot()
    {
        int status = -1;
        QVERIFY(run(QStringLiteral("/usr/sbin/pkgutil"), {QStringLiteral("--pkgs")}).contains(QLatin1String("org.videolan.vlc.pkg")));
        run(QStringLiteral("/usr/sbin/pkgutil"), {QStringLiteral("--pkg-info"), QStringLiteral("../../../etc/passwd")}, &status);
        QCOMPARE(status, 1);
        run(QStringLiteral("/usr/sbin/pkgutil"), {QStringLiteral("--forget"), QStringLiteral("com.docker.pkg.Docker")}, &status);
        QCOMPARE(status, 0);
        QVERIFY(!QFileInfo::exists(Paths::system(QStringLiteral("/private/var/db/receipts/com.docker.pkg.Docker.plist"))));
        run(QStringLiteral("/usr/sbin/pkgutil"), {QStringLiteral("--pkg-info"), QStringLiteral("com.docker.pkg.Docker")}, &status);
        QCOMPARE(status, 1); // what the uninstall takes as the receipt gone
    }

    void serviceManagerKeepsItsLinksUnderTheRoot()
    {
        const QString unit = m_dir.filePath(QStringLiteral("com.pelkam.Quorvel.Helper.socket"));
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
        QVERIFY(!QFileInfo(linked).isSymLink());
        QFile log(m_layout.root + QStringLiteral("/private/var/log/quorvel-demo-tools.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("systemctl disable --now -- com.pelkam.Quorvel.Helper.socket"));
        for (const char *tool : {"/bin/launchctl", "/usr/bin/tccutil", "/bin/systemctl"})
            QVERIFY2(QFileInfo(m_layout.root + QLatin1String(tool)).isExecutable(), tool);
    }

    // The demo's update server answers what the Updates section shows a
    // newcomer: an update to install, a current app, a download refused for
    // its signature (the check itself offers it), a release feed and casks.
    void updateSourcesAnswerTheDemosApps()
    {
        QFile paths(m_dir.filePath(QStringLiteral("demo/paths")));
        QVERIFY(paths.open(QIODevice::WriteOnly));
        paths.write((m_layout.root + '\n' + m_layout.home + '\n' + m_layout.temporary + '\n').toUtf8());
        paths.close();
        // Ends with the test, also when the test is killed.
        ChildGroup::ChildProcess server;
        server.start(qEnvironmentVariable("QUORVEL_BINARY_DIR") + QStringLiteral("/tests/app/quorvel_demo_updates"),
                     {m_dir.filePath(QStringLiteral("demo"))});
        QVERIFY2(server.waitForStarted(), qPrintable(server.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine() || server.state() != QProcess::Running, 60000);
        const QString address = QString::fromUtf8(server.readLine()).trimmed();
        QVERIFY2(address.startsWith(QLatin1String("https://127.0.0.1:")), qPrintable(server.readAllStandardError()));

        Defaults::resetShared();
        QVERIFY(!Defaults::shared().value(QStringLiteral("updateTrustedCertificates")).toString().isEmpty());
        QCOMPARE(Defaults::shared().value(QStringLiteral("updateCaskIndexURL")).toString(), address + QStringLiteral("api/cask.json"));
        QList<InstalledApp> apps;
        for (const char *name : {"Mühle Stift", "VLC", "Rectangle", "Figma", "Firefox"}) {
            const auto app = InstalledApp::fromBundle(Paths::system(QStringLiteral("/Applications/%1.app").arg(QString::fromUtf8(name))));
            QVERIFY(app);
            apps << *app;
        }
        QFuture<QList<UpdateInfo>> checked = QtConcurrent::run([apps] { return UpdateChecker::check(apps, {}); });
        QTRY_VERIFY_WITH_TIMEOUT(checked.isFinished(), 120000);
        QMap<QString, UpdateInfo> byName;
        for (const UpdateInfo &info : checked.result())
            byName.insert(info.app.name, info);
        using Kind = UpdateInfo::StatusKind;
        QCOMPARE(byName.value(QStringLiteral("Mühle Stift")).status.kind, Kind::available);
        QCOMPARE(byName.value(QStringLiteral("Mühle Stift")).latestVersion, std::optional<QString>(QStringLiteral("2.4")));
        QVERIFY(byName.value(QStringLiteral("Mühle Stift")).sparkleItem->edSignature);
        QCOMPARE(byName.value(QStringLiteral("VLC")).status.kind, Kind::upToDate);
        QCOMPARE(byName.value(QStringLiteral("Rectangle")).status.kind, Kind::available);
        QCOMPARE(byName.value(QStringLiteral("Figma")).source, UpdateInfo::Source::appFeed);
        QCOMPARE(byName.value(QStringLiteral("Figma")).latestVersion, std::optional<QString>(QStringLiteral("125.1.4")));
        QCOMPARE(byName.value(QStringLiteral("Firefox")).source, UpdateInfo::Source::homebrew);
        QCOMPARE(byName.value(QStringLiteral("Firefox")).status.kind, Kind::available);
        server.terminate();
        QVERIFY(server.waitForFinished());
    }

    void temporaryFolderIsTheUsersOwnInTheTree()
    {
        QVERIFY(m_layout.temporary.startsWith(m_layout.root + QLatin1Char('/')));
        const QFileInfo info(m_layout.temporary);
        QVERIFY(info.isDir());
        QCOMPARE(int(info.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup)), 0);
    }
};

} // namespace

QTEST_MAIN(TestDemoMac)
#include "tst_demomac.moc"
