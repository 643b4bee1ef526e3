/*
 * Drives complete installer runs through installAsync, from the download over a local HTTPS server
 * to the replaced app, the backup and the relaunch. A signed-in Mac is imitated by a file tree
 * with fake tools, while running instances are real processes. Before each test, init builds the
 * installed version 1.0 and a zip of version 2.0; the tests put that zip or a small package on the
 * server, describe the update with info() and hand it to run(), which returns the outcome and the
 * recorded steps. Server and temporary folder live through all tests, the rest of the world is
 * rebuilt each time. Time comes from a manual clock that the installer's own waiting moves
 * forward.
 */
#include "ArchiveMaker.h"
#include "InstallFixture.h"
#include "InstallRun.h"

#include "AppLauncher.h"
#include "Clock.h"
#include "Defaults.h"
#include "Paths.h"
#include "PropertyList.h"
#include "RunningApps.h"
#include "UpdateSafety.h"
#include "fixtures/HttpsFixture.h"
#include "helper/TreeSnapshot.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QProcess>
#include <QScopeGuard>
#include <QThreadPool>
#include <QtTest>

namespace {

using UpdateInstaller::Outcome;
using UpdateInstaller::Step;
using Kind = UpdateInstaller::Step::Kind;

namespace {

// The installed app and the update share this identifier. The tests also use it to look up running
// instances and the backup.
const QString kIDInstallrun = QStringLiteral("com.example.X");

// Handed to the running-apps list and to the launcher as their way of reading a bundle. Without a
// readable Info.plist the facts stay empty; a missing key gives an empty string for that fact
// alone.
BundleFacts readBundle(const QString &bundle)
{
    const std::optional<QVariantMap> info = PropertyList::readDictionary(bundle + QStringLiteral("/Contents/Info.plist"));
    if (!info)
        return {};
    return {info->value(QStringLiteral("CFBundleIdentifier")).toString(),
            info->value(QStringLiteral("CFBundleName")).toString(),
            info->value(QStringLiteral("CFBundleExecutable")).toString()};
}

// The archive entriesInstallrun of a bundle folder on disk, below `prefix`.
QList<ArchiveItem> itemsOf(const QString &bundle, const QString &prefix)
{
    QList<ArchiveItem> items{folder(prefix)};
    QDirIterator it(bundle, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList paths;
    while (it.hasNext())
        paths << it.next();
    // The iterator promises no order. Sorting puts a folder before everything in it, since a path
    // sorts before any longer path that begins with it, and so each folder entry precedes its
    // files in the archive.
    paths.sort();
    for (const QString &p : paths) {
        // Replaces the path on disk with the prefix: for the bundle /t/X.app and the prefix X.app,
        // /t/X.app/Contents becomes X.app/Contents. The slash comes from the rest of the path, so
        // the prefix must not end in one.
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

// A zombie counts as gone. The instance is a child of this test process, so after its end it stays
// listed until QProcess collects it, and waiting for the entry to vanish could take until the
// event loop runs again.
bool processGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The command name stands in brackets and may contain brackets and blanks itself, so the last
    // ")" is the one that ends it. The state follows after one blank: in "12 (a) b) Z 1" the
    // letter at close + 2 is Z.
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z";
}

// What an outcome says, for a failing check's message; it lives as long as
// the statement that asks for it.
QByteArray describeOutcome(const UpdateInstaller::Outcome &o)
{
    return QStringLiteral("kind=%1 version=%2 message=%3 verification=%4")
        .arg(int(o.kind)).arg(o.version, o.message).arg(o.verificationFailed)
        .toUtf8();
}

} // namespace

} // namespace
namespace QTest {
// QCOMPARE finds this specialisation only in namespace QTest and before its first use with an
// Outcome, which is why the unnamed namespace is closed above and opened again below.
template<>
char *toString(const UpdateInstaller::Outcome &o)
{
    // QtTest releases the text with delete[], so it has to be a copy from qstrdup and not a
    // pointer into the temporary byte array.
    return qstrdup(describeOutcome(o).constData());
}
} // namespace QTest
namespace {

namespace {

// Gives one text per work folder, the name followed by its permission bits in octal, such as
// "Quorvel-Update-… 700". lstat looks at the entry itself and does not follow a link.
QStringList workFolders(const QString &temp)
{
    QStringList found;
    for (const QFileInfo &f : QDir(temp).entryInfoList({QStringLiteral("Quorvel-Update-*")}, QDir::Dirs)) {
        struct stat st {};
        ::lstat(QFile::encodeName(f.filePath()).constData(), &st);
        found << QStringLiteral("%1 %2").arg(f.fileName()).arg(st.st_mode & 07777, 0, 8);
    }
    return found;
}

// Hidden entries and broken links are listed too, so a leftover cannot go unnoticed. A folder that
// does not exist gives the same empty list as an empty one.
QStringList entriesInstallrun(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

// Order matters in here: initTestCase sets up the temporary folder and the server once, init
// builds a new tree for each row, and cleanup ends the instance and takes the objects down again.
// The tests rely on the helpers at the top, and run() needs what init has made.
class TestInstallRun : public QObject
{
    Q_OBJECT

    std::unique_ptr<PrivilegedWorld> m_world;
    // Shared by all tests, so routes and hits of earlier tests may still be there; a test sets its
    // own routes and compares hits with an earlier count where it is not the first.
    std::unique_ptr<HttpsFixture> m_server;
    // Serves as TMPDIR for the whole class. The installer's work folders appear in here, and this
    // is where cleanup looks for leftovers.
    std::unique_ptr<QTemporaryDir> m_temp;
    std::unique_ptr<ProcRunningApps> m_running;
    std::unique_ptr<ProcessAppLauncher> m_launcher;
    std::unique_ptr<QProcess> m_instance;
    // Moves only when pollWait advances it and is not set back between tests, so tests measure
    // from a start value of their own.
    ManualClock m_clock;
    QByteArray m_previousTmp;
    QString m_installed;
    QByteArray m_zip;
    // How often the installer has waited for the instance to end.
    int m_polls = 0;
    bool m_waitForQuit = false;
    QString m_quitNow; // the file that lets an obeying instance end
    QStringList m_workFolders; // name and mode of each work folder when the first step came

    MacTree &tree() { return m_world->tree; }
    QUrl https(const QString &path) const
    {
        return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(m_server->httpsPort()).arg(path));
    }

    // Describes an update to 2.0 as a feed without a public key would offer it, so no signature is
    // demanded. Tests change single fields of the result. A length of nullopt means that the feed
    // names none.
    UpdateInfo info(const QUrl &url, std::optional<qint64> length)
    {
        UpdateInfo i;
        // Read from disk at each call and dereferenced unchecked, so the installed bundle must be
        // in place and readable.
        i.app = *InstalledApp::fromBundle(m_installed);
        i.mechanism = UpdateMechanism::sparkle(std::nullopt, std::nullopt);
        i.latestVersion = QStringLiteral("2.0");
        SparkleItem item;
        item.downloadURL = url;
        item.length = length;
        i.sparkleItem = item;
        return i;
    }

    // The environment holds plain pointers and the lambda holds this, so a run has to be finished
    // before cleanup destroys those objects.
    UpdateInstaller::InstallEnvironment environment()
    {
        UpdateInstaller::InstallEnvironment env;
        env.running = m_running.get();
        env.launcher = m_launcher.get();
        env.clock = &m_clock;
        // Replaces real waiting: the clock is moved on by the requested time and the call returns
        // at once, so ten seconds of polling cost almost nothing.
        env.pollWait = [this](qint64 ms) {
            ++m_polls;
            m_clock.advanceMs(ms);
            // An instance that obeys needs a moment of its own to end: it
            // ends once the installer waits for it, however the two are
            // scheduled.
            if (m_waitForQuit) {
                // Creating this file releases the loop in the instance's TERM trap, so the
                // instance can end from here on and not earlier.
                QFile(m_quitNow).open(QIODevice::WriteOnly);
                const qint64 pid = m_instance->processId();
                // Counts real time, unlike m_clock, so an instance that does not end holds the
                // test up for a minute and not forever.
                QDeadlineTimer limit(60000);
                while (!processGone(pid) && !limit.hasExpired())
                    QThread::msleep(5);
            }
        };
        return env;
    }

    // Starts a run and waits for it while serving events. The steps arrive through a callback that
    // may come from another thread; they are collected under a lock and handed out after the run
    // has finished.
    Outcome run(const UpdateInfo &i, bool dryRun, QList<Step> *steps)
    {
        // List and lock are shared with the callback, which keeps them alive for as long as the
        // installer holds it, even beyond this function.
        auto record = std::make_shared<QList<Step>>();
        auto lock = std::make_shared<QMutex>();
        const QString temp = m_temp->path();
        QStringList *folders = &m_workFolders;
        QFuture<Outcome> f = UpdateInstaller::installAsync(i, dryRun, false,
                                                           [record, lock, temp, folders](const Step &s) {
                                                               QMutexLocker l(lock.get());
                                                               // The work folder exists only during the run, so its
                                                               // name and mode are noted at the first step;
                                                               // afterwards there would be nothing left to look at.
                                                               if (record->isEmpty())
                                                                   *folders = workFolders(temp);
                                                               record->append(s);
                                                           },
                                                           environment());
        // Waiting on the future directly would block this thread's event loop, and with it
        // whatever is delivered there, such as the notices of QProcess.
        while (!f.isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        *steps = *record;
        return f.result();
    }

    // Runs a shell script from inside the bundle, so that the process is taken for an instance of
    // the app. The shell handles a signal only between commands, hence the short sleeps. With
    // ignoresTerm the trap is empty and TERM has no effect at all.
    void startInstance(bool ignoresTerm)
    {
        // One that obeys ends on the quit request once told to ($1 appears).
        const QString script = tree().writeFile(
            QStringLiteral("/Applications/X.app/Contents/MacOS/helper.sh"),
            QByteArray("#!/bin/sh\n")
                + (ignoresTerm ? "trap '' TERM\n" : "trap 'while [ ! -e \"$1\" ]; do sleep 0.05; done; exit 0' TERM\n")
                + "echo ready\nwhile :; do sleep 0.05; done\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_quitNow = m_temp->filePath(QStringLiteral("quit-now"));
        // A file left from an earlier test would let the instance end on the quit request at once,
        // without waiting to be told.
        QFile::remove(m_quitNow);
        m_instance = std::make_unique<QProcess>();
        m_instance->start(script, {m_quitNow});
        QVERIFY(m_instance->waitForStarted());
        // A TERM before the trap is set would end the instance that must stay.
        QByteArray said;
        // readAllStandardOutput returns only what is new, so the pieces are collected in said
        // until the whole word has arrived.
        QTRY_VERIFY_WITH_TIMEOUT((said += m_instance->readAllStandardOutput()).contains("ready\n"), 30000);
        // The run must not start before the list knows the instance, or it would find nothing to
        // quit.
        QTRY_COMPARE_WITH_TIMEOUT(m_running->withBundleIdentifier(kIDInstallrun).size(), qsizetype(1), 30000);
    }

private slots:
    void initTestCase()
    {
        m_temp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_temp->isValid());
        m_previousTmp = qgetenv("TMPDIR");
        // Set after m_temp exists, so that folder itself lies in the real temporary directory and
        // only what comes later goes into it.
        qputenv("TMPDIR", QFile::encodeName(m_temp->path()));
        m_server = std::make_unique<HttpsFixture>(QStringList{});
        QVERIFY(m_server->isValid());
    }
    void cleanupTestCase() { qputenv("TMPDIR", m_previousTmp); }

    void init()
    {
        m_world = std::make_unique<PrivilegedWorld>();
        QVERIFY(m_world->isValid());
        // Empties the shared settings first, so that values from an earlier test do not mix with
        // those set here.
        Defaults::resetShared();
        // Makes the certificate authority of the test server trusted; without it the downloads
        // would fail at the TLS handshake.
        Defaults::shared().setValue(QStringLiteral("updateTrustedCertificates"), m_server->caPem());
        Defaults::shared().setValue(QStringLiteral("helperPromptDismissed"), true);
        // Reports 2^50 free bytes, so no run depends on how full the disk of the test machine is.
        UpdateSafety::setFreeSpaceProbe([](const QString &) { return std::optional<qint64>(qint64(1) << 50); });
        tree().fakeTool(QStringLiteral("/usr/bin/codesign"));
        tree().fakeTool(QStringLiteral("/usr/sbin/spctl"));
        tree().fakeTool(QStringLiteral("/usr/sbin/pkgutil"),
                        "Package \"X.pkg\":\n   Status: signed by a developer certificate issued by Apple for distribution\n");
        m_installed = makeRunnableApp(tree(), QStringLiteral("/Applications/X.app"), kIDInstallrun, QStringLiteral("1.0"));

        // Version 2.0 is built in the tree as a real bundle, packed, and removed again. If it
        // stayed, a second app with the same identifier would be lying in the tree during the
        // tests.
        const QString next = makeRunnableApp(tree(), QStringLiteral("/Users/Shared/build/X.app"), kIDInstallrun,
                                             QStringLiteral("2.0"), QStringLiteral("2"), QByteArray(300000, 'n'));
        const QString zip = m_temp->filePath(QStringLiteral("X-2.0.zip"));
        QVERIFY(writeArchive(zip, true, itemsOf(next, QStringLiteral("X.app"))));
        QDir(QFileInfo(next).absolutePath()).removeRecursively();
        QFile z(zip);
        QVERIFY(z.open(QIODevice::ReadOnly));
        // Kept in memory for the whole test, because it is both the body that the server sends and
        // the source of the length that the feed announces.
        m_zip = z.readAll();
        z.close();
        QFile::remove(zip);

        m_running = std::make_unique<ProcRunningApps>(readBundle, Clock::system());
        // The launcher gets a plain pointer to the running-apps list, so it is created after the
        // list and released before it in cleanup.
        m_launcher = std::make_unique<ProcessAppLauncher>(readBundle, m_running.get());
        m_polls = 0;
        m_waitForQuit = false;
    }
    void cleanup()
    {
        if (m_instance && m_instance->state() != QProcess::NotRunning) {
            // kill sends SIGKILL. A mere terminate would not end the instance that ignores TERM.
            m_instance->kill();
            m_instance->waitForFinished();
        }
        m_instance.reset();
        UpdateSafety::setFreeSpaceProbe({});
        // Whatever the outcome, the run's work folder is gone.
        QCOMPARE(QDir(m_temp->path()).entryList({QStringLiteral("Quorvel-Update-*")}, QDir::AllEntries | QDir::Hidden),
                 QStringList());
        m_launcher.reset();
        m_running.reset();
        m_world.reset();
    }

    // Over HTTPS with a redirect, into the Mac tree, while an instance runs
    // that ends on the quit request.
    void installsWhileAnInstanceQuits()
    {
        // The feed address answers 302 with the real address in Location, so the run has to follow
        // one redirect before it gets the zip.
        HttpsFixture::Answer moved{302};
        moved.headers = {{"Location", https(QStringLiteral("/dl/X-2.0.zip")).toEncoded()}};
        m_server->route(QStringLiteral("127.0.0.1"), QStringLiteral("/feed/X.zip"), moved);
        m_server->route(QStringLiteral("127.0.0.1"), QStringLiteral("/dl/X-2.0.zip"), {200, m_zip});
        startInstance(false);
        m_waitForQuit = true;
        const QDateTime started = m_clock.now();
        UpdateSafety::Failure unread;
        // Entries and bytes of version 1.0, measured while it is still in place, for the
        // comparison with what the backup says about itself.
        const UpdateSafety::Summary before = *UpdateSafety::summary(m_installed, &unread);

        QList<Step> steps;
        const Outcome outcome = run(info(https(QStringLiteral("/feed/X.zip")), m_zip.size()), false, &steps);

        QCOMPARE(outcome, Outcome::installed(QStringLiteral("2.0")));
        // One new work folder, for this user only.
        QCOMPARE(m_workFolders.size(), 1);
        QVERIFY2(QRegularExpression(QStringLiteral("^Quorvel-Update-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12} 700$"))
                     .match(m_workFolders.first())
                     .hasMatch(),
                 qPrintable(m_workFolders.first()));
        // Five fixed steps close the run, and at least two download steps are expected before
        // them: one at zero bytes and one at the full size.
        QVERIFY(steps.size() >= 7);
        QCOMPARE(steps.first(), Step::downloading(0, m_zip.size()));
        // Index of the first step after the download. With seven steps it is 2, so the loop checks
        // step 1 and the last download step is steps.at(1).
        const qsizetype tail = steps.size() - 5;
        for (qsizetype i = 1; i < tail; ++i) {
            QCOMPARE(steps.at(i).kind, Kind::downloading);
            QVERIFY(steps.at(i).received >= steps.at(i - 1).received);
        }
        QCOMPARE(steps.at(tail - 1).received, qint64(m_zip.size()));
        QCOMPARE(steps.mid(tail), (QList<Step>{Step::of(Kind::verifying), Step::of(Kind::securing),
                                               Step::of(Kind::installing), Step::of(Kind::checking),
                                               Step::of(Kind::relaunching)}));

        // The process has ended by now, but QProcess learns of it through the event loop, hence
        // the repeated check.
        QTRY_VERIFY(m_instance->state() == QProcess::NotRunning);
        // Exit code 0 comes from the "exit 0" in the trap, which shows that the instance ended by
        // itself and was not killed.
        QCOMPARE(m_instance->exitCode(), 0);
        // It waited for the instance once, and saw it gone.
        QCOMPARE(m_polls, 1);
        QCOMPARE(versionAt(m_installed), QStringLiteral("2.0"));
        QVERIFY(QFileInfo::exists(m_installed + QStringLiteral("/Contents/Resources/payload-2.0")));
        // The replaced version goes to the user's trash, and it must be the old one, as the next
        // line checks.
        QCOMPARE(m_world->trash(), QStringList{QStringLiteral("X.app")});
        QCOMPARE(versionAt(tree().path(QStringLiteral("/Users/tester/.Trash/X.app"))), QStringLiteral("1.0"));
        QVERIFY(stagingLeft(tree().path(QStringLiteral("/Applications"))).isEmpty());

        const std::optional<UpdateSafety::Backup> backup = UpdateSafety::existingBackup(kIDInstallrun);
        QVERIFY(backup);
        QCOMPARE(backup->name, QStringLiteral("X"));
        QCOMPARE(backup->version, std::optional<QString>(QStringLiteral("1.0")));
        QCOMPARE(backup->build, std::optional<QString>(QStringLiteral("1")));
        QCOMPARE(backup->originalPath, m_installed);
        QCOMPARE(backup->owner, qint64(::getuid()));
        QCOMPARE(UpdateSafety::Summary({backup->entries, backup->bytes}), before);
        QVERIFY(backup->signatureValid);
        // The clock moves only while the installer polls, so a date equal to the start means that
        // the backup was dated before the wait for the instance began.
        QCOMPARE(backup->date, started);
        QVERIFY(!backup->keepUntil);

        const QList<HttpsFixture::Hit> hits = m_server->hits();
        // Exact only because QtTest runs the slots in the order of their declaration and no
        // earlier test has asked this server for anything.
        QCOMPARE(hits.size(), 2);
        QCOMPARE(hits.at(0).target, QStringLiteral("/feed/X.zip"));
        QCOMPARE(hits.at(1).target, QStringLiteral("/dl/X-2.0.zip"));
    }

    // One that ignores the quit request: 100 polls on the clock, then the
    // message; nothing changed and no backup kept.
    void instanceIgnoringTheQuitRequest()
    {
        m_server->route(QStringLiteral("127.0.0.1"), QStringLiteral("/dl/X-2.0.zip"), {200, m_zip});
        startInstance(true);
        // Taken after startInstance, which writes its script into the bundle; an earlier snapshot
        // would differ for that reason alone.
        const TreeSnapshot before = TreeSnapshot::relative(tree().path(QStringLiteral("/Applications")));
        const qint64 start = m_clock.monotonicMs();

        QList<Step> steps;
        const Outcome outcome = run(info(https(QStringLiteral("/dl/X-2.0.zip")), m_zip.size()), false, &steps);

        QCOMPARE(outcome, Outcome::failed(QStringLiteral("„X“ ließ sich nicht beenden. Bitte die App schließen und "
                                                         "erneut versuchen."),
                                          false));
        // 100 polls that move the clock by 10000 ms in all, so 100 ms for each.
        QCOMPARE(m_polls, 100);
        QCOMPARE(m_clock.monotonicMs() - start, qint64(10000));
        QCOMPARE(m_instance->state(), QProcess::Running);
        QCOMPARE(TreeSnapshot::relative(tree().path(QStringLiteral("/Applications"))), before);
        QVERIFY(!UpdateSafety::existingBackup(kIDInstallrun));
        // The run gives up in the installing step, thus after securing, so the backup made there
        // has to be removed again for the check above to hold.
        QCOMPARE(steps.last(), Step::of(Kind::installing));
    }

    // What the run decides before anything outside its work folder changes.
    void decisionsBeforeTheSwap_data()
    {
        // The word names the change that decisionsBeforeTheSwap makes to the update or the server;
        // an empty one leaves both as they are.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("dryRun");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("verification");
        QTest::newRow("no address") << "noAddress" << false << "" << "Keine Download-Adresse im Update-Feed." << false;
        // The places %1 and %2 stay open here, because the table is filled before init has built
        // the zip whose size belongs there. The test puts the numbers in.
        QTest::newRow("one byte short") << "longer" << false << ""
                                        << "Die geladene Datei ist unvollständig (%1 statt %2 Bytes)." << false;
        QTest::newRow("length 0 is not checked") << "zeroLength" << true << "2.0 (Probelauf – nichts ersetzt)" << "" << false;
        QTest::newRow("dry run") << "" << true << "2.0 (Probelauf – nichts ersetzt)" << "" << false;
        QTest::newRow("key but no signature")
            << "keyNoSignature" << false << "" << "Das Update ist nicht vom Hersteller signiert." << true;
        QTest::newRow("redirected to http") << "toHttp" << false << ""
                                            << "Download fehlgeschlagen: Der Server leitet auf eine unverschlüsselte Adresse um."
                                            << false;
        QTest::newRow("endless body") << "endless" << false << ""
                                      << "Download fehlgeschlagen: Der Server schickt mehr als die angekündigten %1 Bytes." << false;
        QTest::newRow("archive without this app") << "otherApp" << false << ""
                                                  << "Das Update-Archiv ließ sich nicht entpacken oder enthält keine passende App."
                                                  << false;
    }
    void decisionsBeforeTheSwap()
    {
        QFETCH(QString, setup);
        QFETCH(bool, dryRun);
        QFETCH(QString, version);
        QFETCH(QString, message);
        QFETCH(bool, verification);
        m_server->route(QStringLiteral("127.0.0.1"), QStringLiteral("/dl/X-2.0.zip"), {200, m_zip});
        UpdateInfo i = info(https(QStringLiteral("/dl/X-2.0.zip")), m_zip.size());
        if (setup == "noAddress")
            i.sparkleItem->downloadURL.reset();
        if (setup == "longer") {
            // The server still sends the zip unchanged, so the file arrives complete but one byte
            // smaller than the feed promised, and the message has to name both sizes.
            i.sparkleItem->length = m_zip.size() + 1;
            message = message.arg(m_zip.size()).arg(m_zip.size() + 1);
        }
        if (setup == "toHttp") {
            HttpsFixture::Answer moved{302};
            moved.headers = {{"Location", QStringLiteral("http://127.0.0.1:%1/dl/X-2.0.zip").arg(m_server->httpPort()).toUtf8()}};
            m_server->route(QStringLiteral("127.0.0.1"), QStringLiteral("/dl/plain"), moved);
            i.sparkleItem->downloadURL = https(QStringLiteral("/dl/plain"));
        }
        if (setup == "endless") {
            // The answer has no Content-Length and no end, so the size announced in the feed is
            // the limit at which the download must stop, and that size appears in the message.
            HttpsFixture::Answer endless{200, m_zip};
            endless.endless = true;
            endless.noLength = true;
            m_server->route(QStringLiteral("127.0.0.1"), QStringLiteral("/dl/endless.zip"), endless);
            i.sparkleItem->downloadURL = https(QStringLiteral("/dl/endless.zip"));
            message = message.arg(m_zip.size());
        }
        if (setup == "zeroLength")
            i.sparkleItem->length = 0;
        // A feed key makes a signature compulsory. info() sets none, so the run has to refuse, and
        // it is the one row that counts as a failed verification.
        if (setup == "keyNoSignature")
            i.mechanism = UpdateMechanism::sparkle(std::nullopt, QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA="));
        // The archive stays the same and the identifier looked for changes, which makes its X.app
        // the wrong app.
        if (setup == "otherApp")
            i.app.bundleID = QStringLiteral("com.example.Other");
        // Covers the whole tree and not just the Applications folder, so a forgotten backup or
        // cache file would show as well.
        const TreeSnapshot before = TreeSnapshot::relative(tree().root());
        const qsizetype hits = m_server->hits().size();

        QList<Step> steps;
        const Outcome outcome = run(i, dryRun, &steps);
        // An empty message in the table stands for success; version then holds the complete text,
        // including the note about the trial run.
        QCOMPARE(outcome, message.isEmpty() ? Outcome::installed(version) : Outcome::failed(message, verification));
        QCOMPARE(TreeSnapshot::relative(tree().root()), before);
        QVERIFY(!steps.contains(Step::of(Kind::securing)));
        // Without an address the run ends before its first step and without a request to the
        // server.
        if (setup == "noAddress")
            QVERIFY(steps.isEmpty() && m_server->hits().size() == hits);
    }

    // The feed announced one version, the maker's signed archive holds
    // another: nothing is replaced until that version is the one confirmed
    // (by its version or its build, as feeds name either).
    void otherVersionThanAnnouncedAsksAgain()
    {
        Signer signer;
        QVERIFY2(signer.isValid(), "openssl could not make an Ed25519 key");
        // The signer works on a file, so the zip is written out for a moment. The signature is
        // made over the same bytes that the server sends.
        const QString zip = m_temp->filePath(QStringLiteral("signed.zip"));
        QFile z(zip);
        QVERIFY(z.open(QIODevice::WriteOnly) && z.write(m_zip) == m_zip.size());
        z.close();
        const QString signature = signer.sign(zip);
        QFile::remove(zip);
        QVERIFY(!signature.isEmpty());
        m_server->route(QStringLiteral("127.0.0.1"), QStringLiteral("/dl/X-1.5.zip"), {200, m_zip});
        UpdateInfo i = info(https(QStringLiteral("/dl/X-1.5.zip")), m_zip.size());
        i.mechanism = UpdateMechanism::sparkle(std::nullopt, signer.publicKey());
        i.sparkleItem->edSignature = signature;
        i.latestVersion = QStringLiteral("1.5");
        const TreeSnapshot before = TreeSnapshot::relative(tree().root());

        QList<Step> steps;
        // The outcome carries the version found in the archive apart from the message, so that the
        // caller can ask about exactly that version.
        Outcome expected = Outcome::failed(
            QStringLiteral("Das geladene Update enthält Version 2.0, nicht 1.5 wie angekündigt – es wurde nichts ersetzt."), false);
        expected.foundVersion = QStringLiteral("2.0");
        QCOMPARE(run(i, false, &steps), expected);
        QCOMPARE(TreeSnapshot::relative(tree().root()), before);
        QVERIFY(!steps.contains(Step::of(Kind::securing)));
        QVERIFY(!UpdateSafety::existingBackup(kIDInstallrun));

        // Confirmed as the build the archive carries (the version itself is
        // every other run's case).
        i.latestVersion = QStringLiteral("2");
        QCOMPARE(run(i, false, &steps), Outcome::installed(QStringLiteral("2.0")));
        QCOMPARE(versionAt(m_installed), QStringLiteral("2.0"));
    }

    // A package goes to the Installer as the kept copy under the Caches;
    // the Installer (a fixture script here) installs from it.
    void packageIsHandedToTheInstaller()
    {
        const QString marker = tree().path(QStringLiteral("/Users/Shared/installer-ran"));
        const QString installer = QStringLiteral("/System/Library/CoreServices/Installer.app");
        tree().makeApp(installer, QStringLiteral("com.apple.installer"), QStringLiteral("6.0"), QStringLiteral("1"),
                       {{QStringLiteral("CFBundleExecutable"), QStringLiteral("Installer")}});
        // The script reads the package as plain text and puts it in place of 1.0 in the installed
        // Info.plist. The marker with the received path is written after that, so the change is
        // already made when the marker appears.
        tree().writeFile(installer + QStringLiteral("/Contents/MacOS/Installer"),
                         "#!/bin/sh\nv=$(cat \"$1\")\nsed -i \"s|<string>1.0</string>|<string>$v</string>|\" '"
                             + m_installed.toUtf8() + "/Contents/Info.plist'\nprintf '%s' \"$1\" > '"
                             + marker.toUtf8() + "'\n");
        QFile::setPermissions(tree().path(installer + QStringLiteral("/Contents/MacOS/Installer")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The body "2.0" is both the package and the version that the script installs; its three
        // bytes are the length passed to info() below.
        m_server->route(QStringLiteral("127.0.0.1"), QStringLiteral("/dl/X.pkg"), {200, "2.0"});

        QList<Step> steps;
        const Outcome outcome = run(info(https(QStringLiteral("/dl/X.pkg")), 3), false, &steps);

        QVERIFY2(outcome.kind == Outcome::Kind::openedInstaller, describeOutcome(outcome).constData());
        const UpdateInstaller::InstallerHandoff handoff = *outcome.handoff;
        QVERIFY(handoff.packageFolder.startsWith(Paths::appCaches() + QStringLiteral("/Pakete/")));
        QCOMPARE(entriesInstallrun(handoff.packageFolder), QStringList{QStringLiteral("X.pkg")});
        QCOMPARE(UpdateSafety::existingBackup(kIDInstallrun), std::optional<UpdateSafety::Backup>(handoff.backup));
        // The run ends after securing: for a package there is no installing, checking or
        // relaunching step, because the Installer takes over from there.
        QCOMPARE(steps.mid(steps.size() - 2), (QList<Step>{Step::of(Kind::verifying), Step::of(Kind::securing)}));
        // The Installer is a process of its own that may still be working when the outcome is
        // already there, hence the wait.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker), 30000);
        QFile seen(marker);
        QVERIFY(seen.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(seen.readAll()), handoff.packageFolder + QStringLiteral("/X.pkg"));
        QCOMPARE(versionAt(m_installed), QStringLiteral("2.0"));
    }

    // No Installer to open: nothing of the run remains.
    void installerThatDoesNotOpen()
    {
        // This test sets up no Installer bundle in the tree, so the package is downloaded and
        // kept, and only opening it fails.
        m_server->route(QStringLiteral("127.0.0.1"), QStringLiteral("/dl/X.pkg"), {200, "2.0"});
        QList<Step> steps;
        const Outcome outcome = run(info(https(QStringLiteral("/dl/X.pkg")), 3), false, &steps);
        QCOMPARE(outcome, Outcome::failed(QStringLiteral("Der Installer von macOS ließ sich nicht öffnen. Es wurde "
                                                         "nichts verändert."),
                                          false));
        QVERIFY(!UpdateSafety::existingBackup(kIDInstallrun));
        // The kept package and its folder are removed too. The next line confirms that the
        // installed app is still the old one.
        QCOMPARE(entriesInstallrun(Paths::appCaches() + QStringLiteral("/Pakete")), QStringList());
        QCOMPARE(versionAt(m_installed), QStringLiteral("1.0"));
    }

    // A run waits on its download for as long as the network takes: it must
    // leave the shared pool free, whose threads Qt's painter borrows for
    // every frame of the windows.
    void aRunLeavesTheSharedPoolFree()
    {
        HttpsFixture::Answer held(200, m_zip);
        // The server keeps the answer back until releaseHeld, which holds the run in the middle of
        // its download.
        held.hold = true;
        m_server->route(QStringLiteral("127.0.0.1"), QStringLiteral("/held.zip"), held);
        QFuture<Outcome> f = UpdateInstaller::installAsync(info(https(QStringLiteral("/held.zip")), std::nullopt), true,
                                                           false, {}, environment());
        // Whatever the checks say, the run ends before the next test.
        const auto finish = qScopeGuard([&] {
            // Has to come before the loop: while the answer is held back the run cannot finish,
            // and the loop would not end. The guard also acts when a check below returns early, so
            // the run does not outlive the objects behind its environment.
            m_server->releaseHeld();
            while (!f.isFinished())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        });
        // Once the server holds a request, the run is known to be waiting on its download, and the
        // thread count below is taken at the right moment.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->heldCount(), 1, 30000);
        QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
    }
};

} // namespace

// These tests need an event loop for processes and futures but no windows, so a QCoreApplication
// is enough.
QTEST_GUILESS_MAIN(TestInstallRun)
#include "tst_installrun.moc"
