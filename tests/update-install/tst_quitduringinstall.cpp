// Quitting while an update runs: the app's process quits as the real one
// does (its event loop ends, the application object goes) in a child, with a
// server that sends a byte now and then and never finishes, and with a swap
// whose signature check never returns. The download ends at once and its
// work folder goes; a swap under way is waited for a few seconds only, and
// the app stays in its place.
#include "ArchiveMaker.h"
#include "InstallFixture.h"

#include "InstallRun.h"
#include "Paths.h"
#include "UpdateSafety.h"
#include "fixtures/HttpsFixture.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QDeadlineTimer>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

const QString kID = QStringLiteral("com.example.X");

// ---- the child: the app with one install running, quitting at `when`

int childInstall(const QStringList &args)
{
    const QString root = args.value(0), home = args.value(1), when = args.value(3);
    Paths::setSystemRoot(root);
    Paths::setHome(home);
    UpdateSafety::setFreeSpaceProbe([](const QString &) { return std::optional<qint64>(qint64(1) << 50); });
    const std::optional<InstalledApp> app = InstalledApp::fromBundle(Paths::system(QStringLiteral("/Applications/X.app")));
    if (!app)
        return 2;
    UpdateInfo info;
    info.app = *app;
    info.mechanism = UpdateMechanism::sparkle(std::nullopt, std::nullopt);
    info.latestVersion = QStringLiteral("2.0");
    SparkleItem item;
    item.downloadURL = QUrl(args.value(2));
    info.sparkleItem = item;
    auto quitting = std::make_shared<std::atomic<bool>>(false);
    const auto step = [when, quitting](const UpdateInstaller::Step &s) {
        using K = UpdateInstaller::Step::Kind;
        const bool now = when == QLatin1String("download") ? s.kind == K::downloading && s.received > 0
                                                           : s.kind == K::securing;
        if (now && !quitting->exchange(true)) {
            std::fprintf(stderr, "@@quit\n");
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        }
    };
    // Over plain http the origin check is left out, as the user may choose.
    UpdateInstaller::installAsync(info, false, true, step, {});
    return QCoreApplication::exec();
}

// ---- the parent

QList<ArchiveItem> itemsOf(const QString &bundle, const QString &prefix)
{
    QList<ArchiveItem> items{folder(prefix)};
    QDirIterator it(bundle, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList paths;
    while (it.hasNext())
        paths << it.next();
    paths.sort();
    for (const QString &p : paths) {
        QFile f(p);
        if (QFileInfo(p).isDir())
            items << folder(prefix + p.mid(bundle.size()));
        else if (f.open(QIODevice::ReadOnly))
            items << file(prefix + p.mid(bundle.size()), f.readAll());
    }
    return items;
}

struct Child
{
    QProcess process;
    QTemporaryDir temp; // the child's TMPDIR, where its work folder goes

    void start(const MacTree &tree, const QString &url, const QString &when)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), temp.path());
        process.setProcessEnvironment(env);
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--install"), tree.root(), tree.home(), url, when});
    }
    // The server answers on this thread: the wait keeps its events going.
    bool waitForEnd()
    {
        QDeadlineTimer limit(120000);
        while (process.state() != QProcess::NotRunning && !limit.hasExpired())
            QTest::qWait(20);
        return process.state() == QProcess::NotRunning;
    }
    QStringList workFolders() const
    {
        return QDir(temp.path()).entryList({QStringLiteral("Quorvel-Update-*")}, QDir::AllEntries | QDir::Hidden);
    }
};

} // namespace

class TestQuitDuringInstall : public QObject
{
    Q_OBJECT

private slots:
    // A server that drips one byte every 200 ms of a body it never finishes:
    // before, the quit waited for the whole transfer.
    void quitEndsADownload()
    {
        MacTree tree;
        tree.activate();
        const QString installed = makeRunnableApp(tree, QStringLiteral("/Applications/X.app"), kID, QStringLiteral("1.0"));
        HttpsFixture server(QStringList{});
        QVERIFY(server.isValid());
        HttpsFixture::Answer drip(200, QByteArray(50'000'000, 'z'));
        drip.trickleMs = 200;
        drip.trickleBytes = 1;
        server.route(QStringLiteral("127.0.0.1"), QStringLiteral("/X.zip"), drip);

        Child child;
        QVERIFY(child.temp.isValid());
        child.start(tree, QStringLiteral("http://127.0.0.1:%1/X.zip").arg(server.httpPort()), QStringLiteral("download"));
        QVERIFY(child.process.waitForStarted());
        // Bounded only so that a held quit fails here rather than hanging the suite.
        QVERIFY2(child.waitForEnd(), "the quit is held by the download");
        const QByteArray said = child.process.readAllStandardError();
        QVERIFY2(said.contains("@@quit"), said.constData());
        QCOMPARE(child.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.process.exitCode(), 0);
        QCOMPARE(child.workFolders(), QStringList());
        QCOMPARE(versionAt(installed), QStringLiteral("1.0"));
    }

    // The swap's backup waits on a signature check that never returns: the
    // quit waits a few seconds, then the process ends; the app is untouched
    // and the next start leaves nothing behind.
    void quitWaitsBrieflyForASwap()
    {
        MacTree tree;
        tree.activate();
        const QString installed = makeRunnableApp(tree, QStringLiteral("/Applications/X.app"), kID, QStringLiteral("1.0"));
        const QString pidFile = tree.path(QStringLiteral("/Users/Shared/codesign.pid"));
        tree.fakeToolScript(QStringLiteral("/usr/bin/codesign"),
                            "echo $$ > '" + pidFile.toUtf8() + "'\nexec sleep 600\n");
        const QString next = makeRunnableApp(tree, QStringLiteral("/Users/Shared/build/X.app"), kID, QStringLiteral("2.0"),
                                             QStringLiteral("2"));
        QTemporaryDir archives;
        const QString zip = archives.filePath(QStringLiteral("X.zip"));
        QVERIFY(writeArchive(zip, true, itemsOf(next, QStringLiteral("X.app"))));
        QDir(QFileInfo(next).path()).removeRecursively();
        QFile z(zip);
        QVERIFY(z.open(QIODevice::ReadOnly));
        HttpsFixture server(QStringList{});
        QVERIFY(server.isValid());
        server.route(QStringLiteral("127.0.0.1"), QStringLiteral("/X.zip"), {200, z.readAll()});

        Child child;
        child.start(tree, QStringLiteral("http://127.0.0.1:%1/X.zip").arg(server.httpPort()), QStringLiteral("swap"));
        QVERIFY(child.process.waitForStarted());
        const bool finished = child.waitForEnd();
        QFile pidText(pidFile);
        const pid_t check = pidText.open(QIODevice::ReadOnly) ? pid_t(pidText.readAll().trimmed().toInt()) : 0;
        // The check the swap waits on still runs: the app did not wait for it.
        const bool checkRuns = check > 0 && ::kill(check, 0) == 0;
        if (check > 0)
            ::kill(check, SIGKILL);
        QVERIFY2(finished, "the quit waits for the whole swap");
        QVERIFY2(child.process.readAllStandardError().contains("@@quit"), "the swap never began");
        QVERIFY(checkRuns);

        QCOMPARE(versionAt(installed), QStringLiteral("1.0"));
        UpdateSafety::recoverInterrupted();
        QCOMPARE(versionAt(installed), QStringLiteral("1.0"));
        QVERIFY(!UpdateSafety::problem(installed, kID, false));
        QCOMPARE(stagingLeft(QFileInfo(installed).path()), QStringList());
        QVERIFY(!QFileInfo::exists(UpdateSafety::root() + QStringLiteral("/") + kID + QStringLiteral("/App.sicherung.neu")));
    }
};

int main(int argc, char **argv)
{
    if (argc == 6 && std::strcmp(argv[1], "--install") == 0) {
        int code = 0;
        {
            QCoreApplication app(argc, argv);
            code = childInstall(app.arguments().mid(2));
        }
        // As the app ends: a run still going holds only its own thread.
        std::fflush(nullptr);
        ::_exit(code);
    }
    QCoreApplication app(argc, argv);
    TestQuitDuringInstall test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_quitduringinstall.moc"
