// What a confirmation named is what is replaced: an update offered for 1.0
// and a restore that names 2.0 as the version to go to the Trash look at the
// bundle in place right before they act, with the real install and restore,
// and leave another version there untouched.
#include "CenterFakes.h"
#include "FileStep.h"
#include "fixtures/HttpsFixture.h"
#include "update-install/ArchiveMaker.h"
#include "update-install/InstallFixture.h"

#include "UpdateSafety.h"

#include <QDirIterator>
#include <QtTest>

#include <atomic>
#include <cstring>

namespace {

using Kind = UpdateInfo::StatusKind;

// The version another updater puts in place, at the first file step of the
// job whose path holds `fragment` (on the job's thread, right before it).
struct Meanwhile
{
    static inline QString fragment;
    static inline QString bundle;
    static inline std::atomic<bool> done{false};

    static void observe(const char *, const QString &path)
    {
        if (done || !path.contains(fragment))
            return;
        done = true;
        raise(bundle, "3.0", "3");
    }
    static void raise(const QString &app, const QString &version, const QString &build)
    {
        QFile f(app + "/Contents/Info.plist");
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(xmlPlist({{"CFBundleIdentifier", "com.a"}, {"CFBundleName", "A"}, {"CFBundleExecutable", "A"},
                          {"CFBundleShortVersionString", version}, {"CFBundleVersion", build}}));
    }
    static void arm(const QString &at, const QString &app)
    {
        bundle = app;
        fragment = at;
        done = false;
        FileStep::setObserver(&observe);
    }
    static void disarm() { FileStep::setObserver(nullptr); }
};

QList<ArchiveItem> itemsOf(const QString &bundle, const QString &prefix)
{
    QList<ArchiveItem> items{folder(prefix)};
    QDirIterator it(bundle, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList paths;
    while (it.hasNext())
        paths << it.next();
    paths.sort();
    for (const QString &p : paths) {
        const QString name = prefix + p.mid(bundle.size());
        if (QFileInfo(p).isDir()) {
            items << folder(name);
        } else {
            QFile f(p);
            f.open(QIODevice::ReadOnly);
            items << file(name, f.readAll());
        }
    }
    return items;
}

QStringList trashOf(const CenterRig &rig)
{
    return QDir(rig.tree.userPath(".Trash")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

class TestCenterGuards : public QObject
{
    Q_OBJECT

    std::unique_ptr<HttpsFixture> m_server;
    std::unique_ptr<QTemporaryDir> m_temp;
    QByteArray m_previousTmp;

    // The center on the real install, restore and running applications.
    static UpdateCenterEnvironment realEnvironment(CenterRig &rig)
    {
        UpdateCenterEnvironment env = rig.fakes.environment(rig.clock, *rig.defaults);
        const UpdateCenterEnvironment system = UpdateCenterEnvironment::system();
        env.installer = system.installer;
        env.running = system.running;
        env.safety = system.safety;
        return env;
    }
    static void prepare(CenterRig &rig)
    {
        UpdateSafety::setFreeSpaceProbe([](const QString &) { return std::optional<qint64>(qint64(1) << 50); });
        rig.tree.fakeTool("/usr/bin/codesign");
        rig.tree.fakeTool("/usr/sbin/spctl");
    }

private slots:
    void initTestCase()
    {
        m_temp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_temp->isValid());
        m_previousTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_temp->path()));
        m_server = std::make_unique<HttpsFixture>(QStringList{});
        QVERIFY(m_server->isValid());
    }
    void cleanupTestCase() { qputenv("TMPDIR", m_previousTmp); }
    void cleanup()
    {
        Meanwhile::disarm();
        UpdateSafety::setFreeSpaceProbe({});
    }

    // The dialog said "„A“ auf 2.0 aktualisieren?" for 1.0; by the time it is
    // confirmed, or while the update runs, the app's own updater put 3.0 in
    // place. Nothing is replaced, the row says why and the app is checked again.
    void updateOfferedForAnotherVersion_data()
    {
        // The file step (by its path) before which 3.0 arrives; empty: before the confirmation.
        QTest::addColumn<QString>("when");
        QTest::addColumn<QString>("text");
        const QString changed = "„A“ liegt inzwischen in Version 3.0 vor, nicht mehr in 1.0 – es wurde nichts ersetzt.";
        QTest::newRow("before the confirmation") << "" << changed;
        QTest::newRow("while it is backed up") << "App.sicherung.neu" << changed;
        QTest::newRow("right before the swap") << "Quorvel-Update-" << changed;
        QTest::newRow("another version, still older")
            << "1.5" << "„A“ liegt inzwischen in Version 1.5 vor, nicht mehr in 1.0 – es wurde nichts ersetzt.";
        QTest::newRow("the download is older")
            << "older" << "Die geladene Version 2.0 ist nicht neuer als die installierte Version 3.0 von „A“ – es wurde nichts ersetzt.";
    }
    void updateOfferedForAnotherVersion()
    {
        QFETCH(QString, when);
        QFETCH(QString, text);
        CenterRig rig;
        prepare(rig);
        Defaults::resetShared();
        Defaults::shared().setValue("updateTrustedCertificates", m_server->caPem());
        Defaults::shared().setValue("rewardAnimation", false);
        const QString installed = makeRunnableApp(rig.tree, "/Applications/A.app", "com.a", "1.0");
        const QString next = makeRunnableApp(rig.tree, "/Users/Shared/build/A.app", "com.a", "2.0", "2", QByteArray(2000, 'n'));
        const QString zip = m_temp->filePath("A-2.0.zip");
        QVERIFY(writeArchive(zip, true, itemsOf(next, "A.app")));
        QDir(QFileInfo(next).path()).removeRecursively();
        QFile z(zip);
        QVERIFY(z.open(QIODevice::ReadOnly));
        const QByteArray body = z.readAll();
        m_server->route("127.0.0.1", "/dl/A-2.0.zip", {200, body});

        UpdateCenter center(realEnvironment(rig));
        UpdateInfo info = CenterRig::info(*InstalledApp::fromBundle(installed), Kind::available, "2.0");
        info.mechanism = UpdateMechanism::sparkle(std::nullopt, std::nullopt);
        SparkleItem item;
        item.downloadURL = QUrl(QStringLiteral("https://127.0.0.1:%1/dl/A-2.0.zip").arg(m_server->httpsPort()));
        item.length = body.size();
        info.sparkleItem = item;
        QCOMPARE(info.latestVersion, std::optional<QString>("2.0"));
        QCOMPARE(info.app.version, std::optional<QString>("1.0"));

        if (when.isEmpty() || when == "older")
            Meanwhile::raise(installed, "3.0", "3");
        if (when == "older")
            info.app = *InstalledApp::fromBundle(installed); // offered for 3.0 as it is, yet the download is 2.0
        if (when == "1.5") {
            Meanwhile::raise(installed, "1.5", "15");
            rig.fakes.answers.insert("com.a", info); // still offered: 2.0 is newer than 1.5
        } else if (!when.isEmpty() && when != "older") {
            Meanwhile::arm(when, installed);
        }
        const qsizetype checksBefore = rig.fakes.checkCalls.size();
        bool finished = false;
        center.install(info, false, [&] { finished = true; });
        QTRY_VERIFY_WITH_TIMEOUT(finished, 60000);

        const QString inPlace = when == "1.5" ? QStringLiteral("1.5") : QStringLiteral("3.0");
        QCOMPARE(center.state(installed), RowState::failed(text));
        QCOMPARE(versionAt(installed), inPlace);
        QCOMPARE(trashOf(rig), QStringList());
        QVERIFY(stagingLeft(QFileInfo(installed).path()).isEmpty());
        QVERIFY(!UpdateSafety::existingBackup("com.a"));
        QVERIFY(center.recentUpdates().isEmpty());
        // Checked again, so that the row offers what fits the version in place.
        QCOMPARE(rig.fakes.checkCalls.size(), checksBefore + 1);
        QCOMPARE(rig.fakes.checkCalls.last().first().version, std::optional<QString>(inPlace));
        if (when == "1.5") {
            // Still offered: its row says why, with the version in place now.
            QCOMPARE(center.available().size(), 1);
            QCOMPARE(center.available().first().app.version, std::optional<QString>("1.5"));
            QVERIFY(!center.restoreNotice());
            return;
        }
        // Current now, the row left the available updates: the notice says why.
        QVERIFY(center.available().isEmpty());
        QCOMPARE(center.restoreNotice(), std::optional(Notice{text, false}));
    }

    // "„A“ auf Version 1.0 zurücksetzen? … Version 2.0 in den Papierkorb": with
    // 3.0 in place by then, or arriving while the backup is copied back, 3.0
    // stays, so do the backup and the entry, and the notice says why.
    void restoreNamesWhatGoesToTheTrash_data()
    {
        QTest::addColumn<QString>("when"); // as above; "named": 2.0 stays in place as the dialog said
        QTest::newRow("before the confirmation") << "";
        QTest::newRow("while the backup is copied back") << ".quorvel-sicherung";
        QTest::newRow("as named") << "named";
    }
    void restoreNamesWhatGoesToTheTrash()
    {
        QFETCH(QString, when);
        CenterRig rig;
        prepare(rig);
        const QString installed = makeRunnableApp(rig.tree, "/Applications/A.app", "com.a", "1.0");
        UpdateSafety::Failure failure;
        QVERIFY2(UpdateSafety::backup(installed, "com.a", "A", 0, &failure, rig.clock), qPrintable(failure.message));
        QDir(installed).removeRecursively();
        makeRunnableApp(rig.tree, "/Applications/A.app", "com.a", "2.0", "2");
        const RecentUpdate record{installed, "A", "com.a", "1.0", "2.0", rig.clock.now(), "Über Quorvel installiert", {}, {}, {}};
        rig.defaults->setValue("updateHistory", RecentUpdate::encode({record}));
        UpdateCenter center(realEnvironment(rig));
        QVERIFY(center.previousVersion(record));

        if (when.isEmpty())
            Meanwhile::raise(installed, "3.0", "3");
        if (when.startsWith('.'))
            Meanwhile::arm(when, installed);
        bool finished = false;
        center.restorePrevious(record, [&] { finished = true; });
        QTRY_VERIFY_WITH_TIMEOUT(finished, 60000);

        if (when == "named") {
            QCOMPARE(center.restoreNotice(),
                     std::optional(Notice{"„A“ ist wieder auf Version 1.0. Die neuere Version liegt im Papierkorb.", true}));
            QCOMPARE(versionAt(installed), QStringLiteral("1.0"));
            QCOMPARE(trashOf(rig).size(), 1);
            return;
        }
        QCOMPARE(center.restoreNotice(),
                 std::optional(Notice{"Die vorherige Version von „A“ ließ sich nicht wiederherstellen: An ihrer Stelle "
                                      "liegt inzwischen Version 3.0, nicht 2.0 – es wurde nichts verändert.",
                                      false}));
        QCOMPARE(versionAt(installed), QStringLiteral("3.0"));
        QCOMPARE(trashOf(rig), QStringList());
        QVERIFY(stagingLeft(QFileInfo(installed).path()).isEmpty());
        QVERIFY(UpdateSafety::existingBackup("com.a"));
        QCOMPARE(center.recentUpdates().size(), 1);
    }

    // "„A“ auf Version 1.0 zurücksetzen?": a copy edited to 0.9 at equal size,
    // or a backup that keeps another version than the question named, is not
    // put back; 2.0 stays, so do the backup and the entry, and the notice says why.
    void restorePutsBackWhatTheQuestionNamed_data()
    {
        QTest::addColumn<QString>("edit");  // the copy's version after the backup, empty: unchanged
        QTest::addColumn<QString>("named"); // what the question named
        QTest::addColumn<QString>("reason");
        QTest::newRow("copy edited") << "0.9" << "1.0" << "Die Sicherung enthält Version 0.9, nicht 1.0 – es wurde nichts verändert.";
        QTest::newRow("another backup than named") << "" << "0.8" << "Die Sicherung enthält Version 1.0, nicht 0.8 – es wurde nichts verändert.";
    }
    void restorePutsBackWhatTheQuestionNamed()
    {
        QFETCH(QString, edit);
        QFETCH(QString, named);
        QFETCH(QString, reason);
        CenterRig rig;
        prepare(rig);
        const QString installed = makeRunnableApp(rig.tree, "/Applications/A.app", "com.a", "1.0");
        UpdateSafety::Failure failure;
        QVERIFY2(UpdateSafety::backup(installed, "com.a", "A", 0, &failure, rig.clock), qPrintable(failure.message));
        QDir(installed).removeRecursively();
        makeRunnableApp(rig.tree, "/Applications/A.app", "com.a", "2.0", "2");
        if (!edit.isEmpty()) {
            QFile plist(UpdateSafety::root() + "/com.a/App.sicherung/Contents/Info.plist");
            QVERIFY(plist.open(QIODevice::ReadWrite));
            QByteArray text = plist.readAll();
            const qsizetype at = text.indexOf("<string>1.0</string>", text.indexOf("CFBundleShortVersionString"));
            QVERIFY(at > 0);
            text.replace(at + 8, 3, edit.toUtf8());
            QVERIFY(plist.seek(0) && plist.write(text) == text.size());
        }
        const RecentUpdate record{installed, "A", "com.a", "1.0", "2.0", rig.clock.now(), "Über Quorvel installiert", {}, {}, {}};
        rig.defaults->setValue("updateHistory", RecentUpdate::encode({record}));
        UpdateCenter center(realEnvironment(rig));
        QVERIFY(center.previousVersion(record));

        bool finished = false;
        center.restorePrevious(record, [&] { finished = true; }, named);
        QTRY_VERIFY_WITH_TIMEOUT(finished, 60000);
        QCOMPARE(center.restoreNotice(),
                 std::optional(Notice{"Die vorherige Version von „A“ ließ sich nicht wiederherstellen: " + reason, false}));
        QCOMPARE(versionAt(installed), QStringLiteral("2.0"));
        QCOMPARE(trashOf(rig), QStringList());
        QVERIFY(stagingLeft(QFileInfo(installed).path()).isEmpty());
        QVERIFY(UpdateSafety::existingBackup("com.a"));
        QCOMPARE(center.recentUpdates().size(), 1);
    }
};

QTEST_MAIN(TestCenterGuards)
#include "tst_centerguards.moc"
