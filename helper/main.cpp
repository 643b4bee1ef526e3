// QuorvelHelper: the privileged service of Quorvel. Runs as root, started by
// systemd through its socket unit (or listening itself with --socket), and
// exits when idle.
//
//   --socket PATH   listen on PATH (default /run/quorvel/com.pelkam.Quorvel.Helper.sock);
//                   ignored when systemd hands over a listening socket
//   --sysroot DIR   the folder that stands for "/" (default "/")
//   --client EXE    the one client executable admitted (default: Quorvel beside the helper,
//                   in the app bundle's Contents/MacOS)
//   --log-stderr    write the operation log lines to standard error instead of the system log
//   --run-once REQ  run one request through the administrator prompt and exit (RunOnce.h)
//   --admit-starter on a --sysroot other than "/": admit only the process that started the
//                   helper, running as the helper's own user, root too (the demo Mac's helper,
//                   which the app starts as itself)
//
// Run without root on a --sysroot other than "/", it admits only the process
// that started it, whether asked to or not.
//
// On the real root "/" it serves only while root alone can change its program
// and the units of its bundle (SelfTrust): systemd runs it as root from them.

#include "HelperService.h"
#include "Paths.h"
#include "RunOnce.h"
#include "SelfTrust.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <cstdio>
#include <mutex>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The listening socket systemd passes on socket activation (fd 3), if any.
int activatedSocket()
{
    bool okPid = false;
    bool okFds = false;
    const qint64 pid = qEnvironmentVariable("LISTEN_PID").toLongLong(&okPid);
    const int fds = qEnvironmentVariable("LISTEN_FDS").toInt(&okFds);
    if (!okPid || !okFds || pid != qint64(::getpid()) || fds < 1)
        return -1;
    qunsetenv("LISTEN_PID");
    qunsetenv("LISTEN_FDS");
    qunsetenv("LISTEN_FDNAMES");
    constexpr int fd = 3;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode))
        return -1;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

// The soft descriptor limit is often 1024 while the hard one is far higher;
// the connection caps are fitted to whatever this leaves.
void raiseDescriptorLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    const rlim_t wanted = limit.rlim_max == RLIM_INFINITY ? rlim_t(65536) : qMin<rlim_t>(limit.rlim_max, 65536);
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        limit.rlim_cur = wanted;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QuorvelHelper"));
    QCoreApplication::setApplicationVersion(PrivilegedHelperInfo::version);
    if (argc > 1 && qstrcmp(argv[1], "--run-once") == 0)
        return RunOnce::run(QCoreApplication::arguments().mid(1));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Privileged helper service of Quorvel"));
    parser.addHelpOption();
    const QCommandLineOption socketOption(QStringLiteral("socket"), QStringLiteral("Socket to listen on."),
                                          QStringLiteral("path"), PrivilegedHelperInfo::socketPath);
    const QCommandLineOption rootOption(QStringLiteral("sysroot"), QStringLiteral("Folder that stands for \"/\"."),
                                        QStringLiteral("dir"), QStringLiteral("/"));
    const QCommandLineOption clientOption(QStringLiteral("client"), QStringLiteral("The client executable admitted."),
                                          QStringLiteral("exe"),
                                          QCoreApplication::applicationDirPath() + QStringLiteral("/Quorvel"));
    const QCommandLineOption stderrOption(QStringLiteral("log-stderr"),
                                          QStringLiteral("Log to standard error instead of the system log."));
    const QCommandLineOption starterOption(
        QStringLiteral("admit-starter"),
        QStringLiteral("On a system root other than \"/\": admit only the process that started the helper."));
    parser.addOptions({socketOption, rootOption, clientOption, stderrOption, starterOption});
    parser.process(app);

    HelperService::Config config;
    config.socketPath = parser.value(socketOption);
    config.systemRoot = QDir::cleanPath(QDir(parser.value(rootOption)).absolutePath());
    config.clientExecutable = parser.value(clientOption);
    // As root: only the installed app. On a root of its own, without root or
    // when the app started it as itself: only the app that started it, which
    // it then serves as its own user (root too), with no right that app lacks.
    const quint32 helperUid = quint32(::geteuid());
    const bool startedByApp = parser.isSet(starterOption);
    config.peerCheck = PeerCheck::forHelper(helperUid, config.systemRoot, config.clientExecutable,
                                            qint64(::getppid()), startedByApp);
    if (startedByApp && helperUid == 0 && config.systemRoot != QLatin1String("/")) {
        const QString root = config.systemRoot;
        config.policyFor = [root](quint32 uid) { return HelperPolicy::forStarter(uid, root); };
    }
    if (parser.isSet(stderrOption)) {
        config.log = [](const QString &line) {
            static std::mutex mutex;
            std::lock_guard lock(mutex);
            std::fprintf(stderr, "%s\n", line.toUtf8().constData());
            std::fflush(stderr);
        };
    }
    // On the real root the helper is the one systemd starts as root: it
    // serves only while root alone can change its program and units.
    if (config.systemRoot == QLatin1String("/")) {
        if (const std::optional<QString> why = SelfTrust::violation(SelfTrust::runningProgram())) {
            std::fprintf(stderr, "QuorvelHelper: refusing to serve: %s\n", why->toLocal8Bit().constData());
            return 1;
        }
    }
    Paths::setSystemRoot(config.systemRoot);
    raiseDescriptorLimit();

    HelperService service(config);
    QString error;
    const int inherited = activatedSocket();
    const bool ok = inherited >= 0 ? service.adopt(inherited, &error) : service.listen(&error);
    if (!ok) {
        std::fprintf(stderr, "QuorvelHelper: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    QObject::connect(&service, &HelperService::idleExit, &app, [] { QCoreApplication::exit(0); },
                     Qt::QueuedConnection);
    return app.exec();
}
