// A package update across processes: the center's install action runs the
// real install (HTTPS download, package check, backup), hands the package to
// a fixture Installer.app script that the running-apps list follows, and
// judges what the script left behind with the real post-install check and
// restore.
#include "CenterFakes.h"
#include "fixtures/HttpsFixture.h"
#include "update-install/InstallFixture.h"

#include "Paths.h"
#include "UpdateSafety.h"

#include <QtTest>

namespace {

using Kind = UpdateInfo::StatusKind;

// One data-driven test whose rows share the HTTPS server and the temporary folder, while each row
// builds its own CenterRig and so starts with a fresh app in version 1.0.
class TestCenterInstaller : public QObject
{
    Q_OBJECT

    std::unique_ptr<HttpsFixture> m_server;
    std::unique_ptr<QTemporaryDir> m_temp;
    QByteArray m_previousTmp;

private slots:
    void initTestCase()
    {
        // The run's work folders where the test can see them.
        m_temp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_temp->isValid());
        m_previousTmp = qgetenv("TMPDIR");
        // Set before any row runs, so that work folders created under TMPDIR land in m_temp, where
        // the end of installerOutcomes looks for leftovers.
        qputenv("TMPDIR", QFile::encodeName(m_temp->path()));
        m_server = std::make_unique<HttpsFixture>(QStringList{});
        QVERIFY(m_server->isValid());
        // The body is three bytes long, the same number installerOutcomes puts into item.length;
        // change both together.
        m_server->route("127.0.0.1", "/dl/A.pkg", {200, "pkg"});
    }
    void cleanupTestCase() { qputenv("TMPDIR", m_previousTmp); }

    // Each action is shell code pasted at the end of the Installer script, where $app already
    // holds the bundle's path.
    void installerOutcomes_data()
    {
        QTest::addColumn<QByteArray>("action"); // what the Installer does to the application
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("backupKept");
        QTest::newRow("new version") << QByteArray("sed -i 's|<string>1.0</string>|<string>2.0</string>|' \"$app/Contents/Info.plist\"")
                                     << int(RowState::Kind::done) << "Aktualisiert: 1.0 → 2.0" << "2.0" << true;
        QTest::newRow("unchanged") << QByteArray(":") << int(RowState::Kind::handedOff)
                                   << "Installer beendet – „A“ ist unverändert (1.0)." << "1.0" << false;
        // The version is raised as well as the executable removed, so a look at the version alone
        // would pass this as a success. The row expects the check to notice the missing file and
        // 1.0 to be back, with the backup no longer there.
        QTest::newRow("broken") << QByteArray("sed -i 's|<string>1.0</string>|<string>2.0</string>|' \"$app/Contents/Info.plist\""
                                              " && rm \"$app/Contents/MacOS/A\"")
                                << int(RowState::Kind::failed)
                                << "Die Installation ist gescheitert (die Programmdatei fehlt). Quorvel hat die "
                                   "bisherige Version 1.0 wiederhergestellt."
                                << "1.0" << false;
    }

    void installerOutcomes()
    {
        QFETCH(QByteArray, action);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QString, version);
        QFETCH(bool, backupKept);

        CenterRig rig;
        Defaults::resetShared();
        Defaults::shared().setValue("updateTrustedCertificates", m_server->caPem());
        Defaults::shared().setValue("rewardAnimation", false);
        rig.tree.fakeTool("/usr/bin/codesign");
        rig.tree.fakeTool("/usr/sbin/spctl");
        rig.tree.fakeTool("/usr/sbin/pkgutil",
                          "Package \"A.pkg\":\n   Status: signed by a developer certificate issued by Apple for distribution\n");
        const QString installed = makeRunnableApp(rig.tree, "/Applications/A.app", "com.a", "1.0");

        // The Installer runs until the test lets it act, so that the watch sees
        // it; it gives up with the tree, should the test end early.
        const QString go = rig.tree.path("/Users/Shared/go");
        const QString installer = "/System/Library/CoreServices/Installer.app";
        rig.tree.makeApp(installer, "com.apple.installer", "6.0", "1", {{"CFBundleExecutable", "Installer"}});
        // The script first polls for the go file every 0.05 seconds and only then runs the row's
        // action, so the bundle stays at 1.0 until the test creates that file.
        const QString script = rig.tree.writeFile(
            installer + "/Contents/MacOS/Installer",
            "#!/bin/sh\napp='" + installed.toUtf8() + "'\nwhile [ ! -e '" + go.toUtf8() + "' ] && [ -d '"
                + rig.tree.root().toUtf8() + "' ]; do sleep 0.05; done\n" + action + "\n");
        // The script has to be executable to be started as the bundle's program.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        UpdateCenterEnvironment env = rig.fakes.environment(rig.clock, *rig.defaults);
        const UpdateCenterEnvironment system = UpdateCenterEnvironment::system();
        // Only these three parts are the real ones; the rest of the environment stays with the
        // rig's fakes, its clock and its defaults.
        env.installer = system.installer;
        env.running = system.running;
        env.safety = system.safety;
        UpdateCenter center(env);

        UpdateInfo info = CenterRig::info(*InstalledApp::fromBundle(installed), Kind::available, "2.0");
        info.mechanism = UpdateMechanism::sparkle(std::nullopt, std::nullopt);
        SparkleItem item;
        item.downloadURL = QUrl(QStringLiteral("https://127.0.0.1:%1/dl/A.pkg").arg(m_server->httpsPort()));
        item.length = 3;
        info.sparkleItem = item;
        center.install(info, false);
        // install() is given no completion callback here, so the test follows the row's state
        // until the package has been handed over.
        QTRY_COMPARE_WITH_TIMEOUT(center.state(installed).kind, RowState::Kind::watching, 60000);
        // The script is still held at this point, so the backup must show 1.0 whatever the row's
        // action does later.
        const std::optional<UpdateSafety::Backup> backup = UpdateSafety::existingBackup("com.a");
        QVERIFY(backup);
        QCOMPARE(backup->version, std::optional<QString>("1.0"));
        const QString packages = Paths::appCaches() + "/Pakete";
        // The downloaded package has to stay on disk while the Installer is running; the same
        // folder must be empty once the outcome is judged.
        QCOMPARE(QDir(packages).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);

        // The watch sees the Installer at work and waits for it to end.
        QTRY_VERIFY_WITH_TIMEOUT(!env.running->instances("com.apple.installer").isEmpty(), 30000);
        // The clock moves only after the process is listed, so that the watch's look finds it
        // running and sets sawInstaller.
        rig.advance(40);
        QVERIFY(center.watches().value(installed).sawInstaller);
        QCOMPARE(center.state(installed).kind, RowState::Kind::watching);
        QVERIFY(rig.tree.writeFile("/Users/Shared/go").size());
        // The process must be gone from the list before the clock moves again, or the next look
        // would still find the Installer at work.
        QTRY_VERIFY_WITH_TIMEOUT(env.running->instances("com.apple.installer").isEmpty(), 30000);
        rig.advance(1);
        // This waits only for the installing state to end, so the step before it must already have
        // taken the row out of watching.
        QTRY_VERIFY_WITH_TIMEOUT(center.state(installed).kind != RowState::Kind::installing, 60000);

        QCOMPARE(int(center.state(installed).kind), kind);
        QCOMPARE(center.state(installed).text, text);
        QVERIFY(center.watches().isEmpty());
        QCOMPARE(versionAt(installed), version);
        // Holds for the broken row too, because the restored bundle has its executable again.
        QVERIFY(!UpdateSafety::problem(installed, "com.a", true));
        QCOMPARE(UpdateSafety::existingBackup("com.a").has_value(), backupKept);
        QCOMPARE(QDir(packages).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(QDir(m_temp->path()).entryList({"Quorvel-Update-*"}, QDir::AllEntries | QDir::Hidden), QStringList());
    }
};

} // namespace

QTEST_MAIN(TestCenterInstaller)
#include "tst_centerinstaller.moc"
