// The demo Mac's privileged path from end to end: the app's client and the
// real QuorvelHelper started the demo's way (DemoHelper), as the user, on a
// demo written by DemoMac in a long folder with blanks and umlauts. The jobs
// that need administrator rights run through the helper on the demo's
// stand-in tools, which note every call in the root's tool log; no password
// prompt runs, nothing outside the demo changes, and the helper ends with its
// starter. As root the test plays the user as nobody, and runs as root too.
#include "BuildTree.h"
#include "support/PromptHelper.h"
#include "DemoHelper.h"
#include "DemoMac.h"
#include "HelperConnection.h"
#include "Paths.h"
#include "OtherUser.h"
#include "Privileged.h"
#include "SocketFolder.h"
#include "UnixSocket.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstring>

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr quint32 nobody = 65534;

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString resultText(const Privileged::Outcome &outcome)
{
    if (outcome.failure)
        return QStringLiteral("failed ") + outcome.failure->message;
    QStringList parts;
    for (const std::optional<QString> &r : outcome.results)
        parts << r.value_or(QStringLiteral("ok"));
    return parts.join(QStringLiteral(" | "));
}

// Client mode: the app's side on the demo at `root` with `home`, as
// scripts/run starts it. Prints one line per step.
int demoClient(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString root = QString::fromLocal8Bit(argv[2]);
    const QString bundle = QString::fromLocal8Bit(argv[4]);
    Paths::setSystemRoot(root);
    Paths::setHome(QString::fromLocal8Bit(argv[3]));
    Privileged::Environment env;
    env.bundlePath = bundle;
    // The password way must not be taken: it fails loudly.
    // Walking steps run the build's helper program, as the app runs its bundle's.
    env.helperProgram = PromptHelper::program();
    env.promptRunner = [](const QString &, const QStringList &, double) {
        return AdminPrompt::ToolResult{1, {}, QStringLiteral("prompt used")};
    };
    Privileged::setEnvironment(env);

    DemoHelper::Options options;
    options.systemRoot = root;
    options.helperExecutable = bundle + QStringLiteral("/Contents/MacOS/QuorvelHelper");
    options.clientExecutable = QCoreApplication::applicationFilePath();
    options.folders = {qEnvironmentVariable("XDG_RUNTIME_DIR"), QStringLiteral("/tmp")};
    QString error;
    {
        DemoHelper helper(options);
        if (!helper.start(&error)) {
            say(QStringLiteral("start failed ") + error);
            return 1;
        }
        helper.useForPrivilegedCalls();
        say(QStringLiteral("socket ") + helper.socketPath());
        say(QStringLiteral("before ") + QString::number(int(Privileged::helperStatus())));

        const Privileged::Enabling enabling = Privileged::enableHelper();
        say(QStringLiteral("enabled %1 %2").arg(int(enabling.status)).arg(enabling.failure.value_or(QString())));
        if (argc == 6 && std::strcmp(argv[5], "hold") == 0) {
            // Until the test kills this app, however hard.
            say(QStringLiteral("dns ") + resultText(Privileged::perform({PrivilegedOp::flushDNS()}, false, {})));
            say(QStringLiteral("pid %1").arg(helper.helperPid()));
            for (;;)
                ::pause();
        }

        const QString cache = Paths::system(QStringLiteral("/Library/Caches/com.example.demo"));
        const QString userCache = Paths::user(QStringLiteral("Library/Caches/com.spotify.client"));
        const QList<PrivilegedOp> ops{PrivilegedOp::flushDNS(), PrivilegedOp::purgeMemory(),
                                      PrivilegedOp::deleteLocalSnapshots(QStringLiteral("com.apple.TimeMachine.2026-05-18-091500.local")),
                                      PrivilegedOp::remove(cache),
                                      PrivilegedOp::remove(userCache)};
        say(QStringLiteral("jobs ") + resultText(Privileged::perform(ops, false, QStringLiteral("x"))));
        say(QStringLiteral("started %1").arg(helper.starts()));
        const qint64 first = helper.helperPid();
        say(QStringLiteral("pid %1").arg(first));

        // Another process of the same user finds the socket: the helper
        // admits only the app that started it.
        QProcess stranger;
        stranger.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--stranger"), helper.socketPath()});
        stranger.waitForFinished(120000);
        say(QStringLiteral("stranger ") + QString::fromUtf8(stranger.readAllStandardOutput()).trimmed());

        // The helper gone (its idle exit, or killed): the next call starts
        // another one.
        if (const qint64 pid = helper.helperPid(); pid > 0)
            ::kill(pid_t(pid), SIGTERM);
        for (int i = 0; i < 6000 && helper.helperPid() != 0; ++i)
            QThread::msleep(10);
        say(QStringLiteral("again ") + resultText(Privileged::perform({PrivilegedOp::flushDNS()}, false, {})));
        say(QStringLiteral("started %1").arg(helper.starts()));
        say(QStringLiteral("pid %1").arg(helper.helperPid()));
    }
    return 0;
}

// A process of the client's user that is not the helper's starter.
int stranger(const char *socket)
{
    HelperConnection::Options options;
    options.socketPath = QString::fromLocal8Bit(socket);
    options.trust = [](const HelperConnection::PeerIdentity &) { return true; };
    options.admitTimeoutSeconds = 60;
    const HelperConnection::Reply reply = HelperConnection::version(options);
    const char *names[] = {"replied", "notReached", "noReply"};
    std::printf("%s\n", names[int(reply.outcome)]);
    return 0;
}

QString userName(quint32 uid)
{
    const passwd *pw = ::getpwuid(uid);
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString();
}

// A demo written by DemoMac in a long folder, as a clone may have it (the
// demo's root and its runtime folder are too long for a socket address),
// and the app's side run on it as the user. As root the user is nobody,
// unless the run is root's own.
struct DemoRun
{
    explicit DemoRun(bool asRootItself = false) : asNobody(::geteuid() == 0 && !asRootItself) {}
    QTemporaryDir work;
    QString demo;
    QString runtime;
    DemoMac::Layout layout;
    bool asNobody; // root plays the user as nobody
    quint32 uid = asNobody ? nobody : quint32(::geteuid());
    QString why;

    // Why the run cannot be had here; none when it can. Played by nobody,
    // the test's own program and the bundle's helper must be in its reach.
    std::optional<QString> unavailable() const
    {
        if (!asNobody)
            return std::nullopt;
        if (const std::optional<QString> why = OtherUser::unavailable())
            return why;
        for (const QString &program : {QCoreApplication::applicationFilePath(), BuildTree::helperExecutable()}) {
            if (const std::optional<QString> closed = OtherUser::closedFolderOnWayTo(program))
                return QStringLiteral("the user nobody cannot reach %1: %2 is closed to other users").arg(program, *closed);
        }
        return std::nullopt;
    }

    bool prepare()
    {
        if (!work.isValid() || !QFileInfo(BuildTree::helperExecutable()).isExecutable())
            return fail(QStringLiteral("no work folder or no helper in the bundle"));
        ::chmod(QFile::encodeName(work.path()).constData(), 0755);
        demo = work.filePath(QStringLiteral("Projekte für Quorvel/ein recht langer Ordnername zum Prüfen/main/build/demo-mac"));
        // The demo's home is named after the user, as the helper names it.
        const QByteArray user = qgetenv("USER");
        qputenv("USER", userName(uid).toLocal8Bit());
        const std::optional<DemoMac::Layout> written = DemoMac::write(demo, &why);
        qputenv("USER", user);
        if (!written)
            return false;
        layout = *written;
        runtime = demo + QStringLiteral("/session/runtime");
        QDir().mkpath(runtime);
        ::chmod(QFile::encodeName(runtime).constData(), 0700);
        const QString cache = layout.root + QStringLiteral("/Library/Caches/com.example.demo/cache.db");
        QDir().mkpath(QFileInfo(cache).absolutePath());
        QFile(cache).open(QIODevice::WriteOnly);
        if (asNobody) {
            for (QString d = QFileInfo(demo).absolutePath(); d.startsWith(work.path()); d = QFileInfo(d).absolutePath())
                ::chmod(QFile::encodeName(d).constData(), 0755);
            if (QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("65534:65534"), demo}) != 0)
                return fail(QStringLiteral("chown failed"));
        }
        return true;
    }

    void start(QProcess &client, const QStringList &extra = {}) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("HOME"), layout.home);
        env.insert(QStringLiteral("TMPDIR"), layout.temporary);
        client.setProcessEnvironment(env);
        client.setWorkingDirectory(demo);
        const QString self = QCoreApplication::applicationFilePath();
        const QStringList args =
            QStringList{QStringLiteral("--demo-client"), layout.root, layout.home, BuildTree::bundle()} + extra;
        if (asNobody)
            client.start(QStringLiteral("setpriv"), QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", self} + args);
        else
            client.start(self, args);
    }

private:
    bool fail(const QString &text)
    {
        why = text;
        return false;
    }
};

// The helper that `pid` names runs no more (or the pid went to another program).
bool helperGone(const QString &pid)
{
    const QString exe = QStringLiteral("/proc/") + pid + QStringLiteral("/exe");
    return !QFileInfo::exists(exe) || QFileInfo(exe).symLinkTarget() != BuildTree::helperExecutable();
}

class TestDemoHelper : public QObject
{
    Q_OBJECT

private slots:
    void demoJobsRunThroughTheDemosHelper_data()
    {
        QTest::addColumn<bool>("asRootItself");
        QTest::newRow("the user") << false;
        // A demo started by root: the helper runs as root too and serves its
        // starter alone, with no right that app lacks.
        QTest::newRow("root") << true;
    }
    void demoJobsRunThroughTheDemosHelper()
    {
        QFETCH(bool, asRootItself);
        if (asRootItself && ::geteuid() != 0)
            QSKIP("the app must run as root");
        DemoRun run(asRootItself);
        if (const std::optional<QString> why = run.unavailable())
            QSKIP(qPrintable(*why));
        QVERIFY2(run.prepare(), qPrintable(run.why));
        const DemoMac::Layout &layout = run.layout;
        const quint32 uid = run.uid;
        const QString cache = layout.root + QStringLiteral("/Library/Caches/com.example.demo/cache.db");
        const QString userCache = layout.home + QStringLiteral("/Library/Caches/com.spotify.client");
        QVERIFY(QFileInfo(cache).isFile());
        QVERIFY(QFileInfo(userCache).isDir());

        QProcess client;
        run.start(client);
        QVERIFY(client.waitForStarted(60000));
        QVERIFY(client.waitForFinished(300000));
        const QString out = QString::fromUtf8(client.readAllStandardOutput());
        const QString err = QString::fromUtf8(client.readAllStandardError());
        QVERIFY2(client.exitCode() == 0, qPrintable(out + err));
        QMap<QString, QStringList> lines;
        for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            lines[line.section(QLatin1Char(' '), 0, 0)] << line.section(QLatin1Char(' '), 1);

        // The socket went where its address fits, in a folder of the user's own.
        const QString socket = lines.value(QStringLiteral("socket")).value(0);
        QVERIFY2(socket.startsWith(QLatin1String("/tmp/quorvel-helper-")), qPrintable(out + err));
        QVERIFY(!QFileInfo::exists(QFileInfo(socket).absolutePath())); // removed with the app
        // "Einmal freigeben": registered and approved on the demo's service manager.
        QCOMPARE(lines.value(QStringLiteral("before")), QStringList{QString::number(int(Privileged::HelperStatus::notRegistered))});
        QCOMPARE(lines.value(QStringLiteral("enabled")),
                 QStringList{QString::number(int(Privileged::HelperStatus::enabled)) + QLatin1Char(' ')});
        QCOMPARE(lines.value(QStringLiteral("jobs")), QStringList{QStringLiteral("ok | ok | ok | ok | ok")});
        QCOMPARE(lines.value(QStringLiteral("stranger")), QStringList{QStringLiteral("notReached")});
        QCOMPARE(lines.value(QStringLiteral("again")), QStringList{QStringLiteral("ok")});
        QCOMPARE(lines.value(QStringLiteral("started")), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        QCOMPARE(lines.value(QStringLiteral("pid")).size(), 2);
        // Every helper ended with its starter.
        for (const QString &pid : lines.value(QStringLiteral("pid")))
            QVERIFY2(helperGone(pid), qPrintable(pid));

        // What ran: the demo's stand-ins, as the user, through the helper.
        QFile log(layout.root + QStringLiteral("/private/var/log/quorvel-demo-tools.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QStringList calls = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const char *call : {"systemctl enable --now com.pelkam.Quorvel.Helper.socket", "dscacheutil -flushcache",
                                 "killall -HUP mDNSResponder", "purge ", "tmutil deletelocalsnapshots 2026-05-18-091500"})
            QVERIFY2(calls.contains(QString::fromUtf8(call)), qPrintable(calls.join(QLatin1Char('\n'))));
        QCOMPARE(calls.count(QStringLiteral("dscacheutil -flushcache")), 2);
        // Only the snapshot named went.
        QCOMPARE(QDir(layout.root + QStringLiteral("/private/var/db/quorvel-demo-snapshots")).entryList(QDir::Files),
                 (QStringList{"com.apple.TimeMachine.2026-05-17-091500.local", "com.apple.TimeMachine.2026-05-19-091500.local"}));
        QVERIFY(!QFileInfo::exists(cache));
        QVERIFY(!QFileInfo::exists(userCache));
        // The helper's own lines: the user's requests, and the refused stranger.
        const QString user65534 = QStringLiteral("QuorvelHelper uid=%1 ").arg(uid);
        QVERIFY2(err.contains(user65534 + QStringLiteral("flushDNS → OK")), qPrintable(err));
        QVERIFY2(err.contains(user65534 + QStringLiteral("deleteLocalSnapshots(name: \"com.apple.TimeMachine.2026-05-18-091500.local\") → OK")), qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("uid=%1: peer is not the process that started the helper").arg(uid)),
                 qPrintable(err));
    }

    // The app killed outright: its helper goes with it (parent-death signal).
    void helperEndsWithAKilledApp()
    {
        DemoRun run(true); // whoever runs it: the signal does not depend on the user
        if (const std::optional<QString> why = run.unavailable())
            QSKIP(qPrintable(*why));
        QVERIFY2(run.prepare(), qPrintable(run.why));
        QProcess client;
        run.start(client, {QStringLiteral("hold")});
        QVERIFY(client.waitForStarted(60000));
        QString pid;
        QString socket;
        QString seen;
        while (pid.isEmpty() && client.state() == QProcess::Running) {
            if (!client.canReadLine() && !client.waitForReadyRead(1000))
                continue;
            const QString line = QString::fromUtf8(client.readLine()).trimmed();
            seen += line + QLatin1Char('\n');
            if (line.startsWith(QLatin1String("pid ")))
                pid = line.mid(4);
            if (line.startsWith(QLatin1String("socket ")))
                socket = line.mid(7);
        }
        // What the killed app could not remove itself; its next start would.
        const auto leftover = qScopeGuard([socket] {
            if (socket.startsWith(QLatin1String("/tmp/quorvel-helper-"))) {
                QFile::remove(socket);
                QDir().rmdir(QFileInfo(socket).absolutePath());
            }
        });
        QVERIFY2(seen.contains(QStringLiteral("dns ok")), qPrintable(seen + client.readAllStandardError()));
        QVERIFY2(!pid.isEmpty() && pid != QLatin1String("0") && !helperGone(pid), qPrintable(seen));
        // setpriv runs the app in its own place (exec): this is the app.
        ::kill(pid_t(client.processId()), SIGKILL);
        QVERIFY(client.waitForFinished(60000));
        QTRY_VERIFY_WITH_TIMEOUT(helperGone(pid), 60000);
    }

    // A folder that a killed app left behind goes at the next start; one
    // whose socket a running app holds, and anything that is not such a
    // folder, stays.
    void staleFoldersOfAKilledAppGo()
    {
        const SocketFolder runtime;
        QVERIFY(runtime.isValid());
        auto socketIn = [&runtime](const QString &name, bool keepBound) {
            const QString folder = runtime.filePath(name);
            QDir().mkpath(folder);
            const int fd = UnixSocket::listenAt(folder + QStringLiteral("/helper.sock"), 1);
            if (fd < 0)
                return -2;
            if (!keepBound) {
                ::close(fd);
                return -1;
            }
            return fd;
        };
        QCOMPARE(socketIn(QStringLiteral("quorvel-helper-dead01"), false), -1);
        const int live = socketIn(QStringLiteral("quorvel-helper-live01"), true);
        QVERIFY(live >= 0);
        QVERIFY(QDir().mkpath(runtime.filePath(QStringLiteral("quorvel-helper-other/keep"))));
        QVERIFY(QDir().mkpath(runtime.filePath(QStringLiteral("something-else"))));

        DemoHelper::Options options;
        options.systemRoot = runtime.path();
        options.helperExecutable = BuildTree::helperExecutable();
        options.folders = {runtime.path()};
        {
            DemoHelper helper(options);
            QVERIFY(helper.start());
            QVERIFY(helper.socketPath().startsWith(runtime.path() + QStringLiteral("/quorvel-helper-")));
            QVERIFY(!QFileInfo::exists(runtime.filePath(QStringLiteral("quorvel-helper-dead01"))));
            QVERIFY(QFileInfo::exists(runtime.filePath(QStringLiteral("quorvel-helper-live01/helper.sock"))));
            QVERIFY(QFileInfo::exists(runtime.filePath(QStringLiteral("quorvel-helper-other/keep"))));
            QVERIFY(QFileInfo::exists(runtime.filePath(QStringLiteral("something-else"))));
            QCOMPARE(helper.starts(), 0); // nothing asked for it
        }
        ::close(live);
        // Its own folder went with it.
        QCOMPARE(QDir(runtime.path()).entryList({QStringLiteral("quorvel-helper-*")}, QDir::Dirs).size(), 2);
    }

    // Under the real root nothing of the demo's helper runs, whatever the
    // environment asks.
    void neverUnderTheRealRoot()
    {
        Paths::setSystemRoot(QStringLiteral("/"));
        qputenv("QUORVEL_DEMO_HELPER", "1");
        Privileged::setEnvironment({});
        QVERIFY(!DemoHelper::install());
        qunsetenv("QUORVEL_DEMO_HELPER");
        QCOMPARE(Privileged::environment().helper.socketPath, PrivilegedHelperInfo::socketPath);
        QVERIFY(!Privileged::environment().registration);
        Paths::setSystemRoot(QString());
    }
};

} // namespace

int main(int argc, char *argv[])
{
    if ((argc == 5 || argc == 6) && std::strcmp(argv[1], "--demo-client") == 0)
        return demoClient(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--stranger") == 0)
        return stranger(argv[2]);
    QCoreApplication app(argc, argv);
    TestDemoHelper test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_demohelper.moc"
