#include "DemoHelper.h"

#include "Paths.h"
#include "Privileged.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

const QByteArray socketName = QByteArrayLiteral("helper.sock");

// The socket paths that some process has bound, as the kernel lists them:
// a folder whose socket is among them belongs to a running app.
QSet<QByteArray> boundSockets()
{
    QSet<QByteArray> paths;
    QFile table(QStringLiteral("/proc/net/unix"));
    if (!table.open(QIODevice::ReadOnly))
        return paths;
    for (const QByteArray &line : table.readAll().split('\n')) {
        // "Num RefCount Protocol Flags Type St Inode Path"
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 8 && fields.at(7).startsWith('/'))
            paths.insert(line.mid(line.indexOf(" /") + 1));
    }
    return paths;
}

// What an app that was killed left in `folder`: its own socket folders whose
// socket nobody holds any more.
void removeStaleFolders(const QString &folder)
{
    const QSet<QByteArray> bound = boundSockets();
    const QFileInfoList entries = QDir(folder).entryInfoList({QStringLiteral("quorvel-helper-*")},
                                                            QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink() || entry.ownerId() != ::getuid())
            continue;
        const QByteArray socket = QFile::encodeName(entry.filePath()) + '/' + socketName;
        struct stat st{};
        if (bound.contains(socket) || ::lstat(socket.constData(), &st) != 0 || !S_ISSOCK(st.st_mode))
            continue;
        ::unlink(socket.constData());
        ::rmdir(QFile::encodeName(entry.filePath()).constData());
    }
}

QString errnoText(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

std::unique_ptr<DemoHelper> DemoHelper::install()
{
    if (qEnvironmentVariable("QUORVEL_DEMO_HELPER") != QLatin1String("1"))
        return nullptr;
    const QString root = Paths::systemRoot();
    if (root == QLatin1String("/"))
        return nullptr;
    const QString bundle = Privileged::bundlePath();
    if (bundle.isEmpty() || !Privileged::helperIsBundled())
        return nullptr;
    Options options;
    options.systemRoot = root;
    options.helperExecutable = bundle + QStringLiteral("/Contents/MacOS/QuorvelHelper");
    options.clientExecutable = QCoreApplication::applicationFilePath();
    options.folders = {qEnvironmentVariable("XDG_RUNTIME_DIR"), QStringLiteral("/tmp")};
    auto helper = std::make_unique<DemoHelper>(options);
    QString error;
    if (!helper->start(&error)) {
        qWarning("DemoHelper: %s", qUtf8Printable(error));
        return nullptr;
    }
    helper->useForPrivilegedCalls();
    qInfo("DemoHelper: QuorvelHelper starts on demand at %s", qUtf8Printable(helper->socketPath()));
    return helper;
}

DemoHelper::DemoHelper(Options options) : m_options(std::move(options)) {}

DemoHelper::~DemoHelper()
{
    if (m_thread.joinable()) {
        const char stop = 1;
        while (::write(m_wake[1], &stop, 1) < 0 && errno == EINTR) {
        }
        m_thread.join();
    }
    for (int fd : {m_wake[0], m_wake[1], m_listenFd})
        if (fd >= 0)
            ::close(fd);
    if (!m_folder.isEmpty()) {
        ::unlink(QFile::encodeName(m_socket).constData());
        ::rmdir(QFile::encodeName(m_folder).constData());
    }
}

bool DemoHelper::start(QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // The first folder whose socket address fits; mkdtemp makes it the
    // user's alone (0700), so no one else can even reach the socket.
    sockaddr_un addr{};
    for (const QString &folder : std::as_const(m_options.folders)) {
        if (folder.isEmpty() || !QDir::isAbsolutePath(folder) || !QFileInfo(folder).isDir())
            continue;
        QByteArray pattern = QFile::encodeName(QDir::cleanPath(folder)) + "/quorvel-helper-XXXXXX";
        if (size_t(pattern.size() + 1 + socketName.size()) >= sizeof(addr.sun_path))
            continue;
        removeStaleFolders(folder);
        if (::mkdtemp(pattern.data()) == nullptr)
            continue;
        m_folder = QFile::decodeName(pattern);
        m_socket = m_folder + QLatin1Char('/') + QString::fromLatin1(socketName);
        break;
    }
    if (m_folder.isEmpty())
        return fail(QStringLiteral("no folder for a socket whose address fits"));

    const QByteArray path = QFile::encodeName(m_socket);
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    m_listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0)
        return fail(errnoText("socket"));
    if (::bind(m_listenFd, reinterpret_cast<const sockaddr *>(&addr), sizeof(addr)) != 0)
        return fail(errnoText("bind"));
    if (::listen(m_listenFd, 16) != 0)
        return fail(errnoText("listen"));
    if (::pipe2(m_wake, O_CLOEXEC) != 0)
        return fail(errnoText("pipe"));
    m_thread = std::thread([this] { loop(); });
    return true;
}

void DemoHelper::useForPrivilegedCalls() const
{
    Privileged::Environment env = Privileged::environment();
    env.helper.socketPath = m_socket;
    // The listener's credentials are those of the process that listened:
    // only a socket this very process made is the demo's helper.
    const qint64 self = ::getpid();
    const quint32 uid = ::getuid();
    env.helper.trust = [self, uid](const HelperConnection::PeerIdentity &peer) {
        return peer.pid == self && peer.uid == uid;
    };
    // The helper starts on demand: give it time on a loaded machine.
    env.helper.admitTimeoutSeconds = 30;
    // This helper runs as the app's user: nothing of its registration runs as root.
    env.helperRunsAsApp = true;
    Privileged::setEnvironment(env);
}

// Runs on a thread of its own for the object's whole life: the helper's
// parent-death signal follows the thread that started it.
void DemoHelper::loop()
{
    pid_t child = 0;
    int pidfd = -1;
    for (;;) {
        pollfd fds[2] = {{m_wake[0], POLLIN, 0}, {child ? pidfd : m_listenFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents)
            break;
        if (!fds[1].revents)
            continue;
        if (child) {
            int status = 0;
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            ::close(pidfd);
            child = 0;
            pidfd = -1;
            m_pid = 0;
            // A helper that could not start would be started again and again
            // by the connection it left waiting: that one is told no instead.
            if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
                qWarning("DemoHelper: QuorvelHelper ended with status %d", WEXITSTATUS(status));
                refusePending();
            }
            continue;
        }
        child = pid_t(spawn());
        pidfd = child > 0 ? int(::syscall(SYS_pidfd_open, child, 0)) : -1;
        if (child > 0 && pidfd < 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            child = 0;
        }
        if (child <= 0) {
            child = 0;
            refusePending();
            continue;
        }
        m_pid = child;
        ++m_starts;
    }
    if (child) {
        ::kill(child, SIGTERM);
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
        ::close(pidfd);
        m_pid = 0;
    }
}

qint64 DemoHelper::spawn()
{
    // Everything the child needs is made before the fork: between fork and
    // exec only async-signal-safe calls.
    QList<QByteArray> args{QFile::encodeName(m_options.helperExecutable), "--sysroot",
                           QFile::encodeName(m_options.systemRoot), "--client",
                           QFile::encodeName(m_options.clientExecutable), "--log-stderr", "--admit-starter"};
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    QList<QByteArray> env;
    for (char **e = environ; e && *e; ++e) {
        const QByteArray entry(*e);
        if (!entry.startsWith("LISTEN_PID=") && !entry.startsWith("LISTEN_FDS=") && !entry.startsWith("LISTEN_FDNAMES="))
            env.append(entry);
    }
    env.append("LISTEN_FDS=1");
    // systemd's protocol: the variable names the process the socket is for,
    // known only in the child; the digits go into room made here.
    env.append(QByteArray("LISTEN_PID=") + QByteArray(20, '\0'));
    char *pidDigits = env.last().data() + std::strlen("LISTEN_PID=");
    std::vector<char *> envp;
    for (QByteArray &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t parent = ::getpid();
    const int listenFd = m_listenFd;
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid < 0 ? -1 : pid;

    // The child. Signals as a fresh program has them: the app blocks some in
    // its threads, and a blocked SIGTERM would keep the helper past the app.
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGQUIT})
        ::signal(sig, SIG_DFL);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent)
        ::_exit(127);
    const int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull >= 0 && devNull != STDIN_FILENO)
        ::dup2(devNull, STDIN_FILENO);
    // The listening socket as descriptor 3, open across exec.
    if (listenFd == 3)
        ::fcntl(3, F_SETFD, 0);
    else if (::dup2(listenFd, 3) < 0)
        ::_exit(127);
    ::syscall(SYS_close_range, 4U, ~0U, 0U);
    char digits[20];
    int n = 0;
    for (pid_t v = ::getpid(); v > 0 && n < 20; v /= 10)
        digits[n++] = char('0' + v % 10);
    for (int i = 0; i < n; ++i)
        pidDigits[i] = digits[n - 1 - i];
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
}

void DemoHelper::refusePending()
{
    // Take what waits now and close it, so that its client learns at once
    // that nothing admitted it.
    for (;;) {
        pollfd waiting{m_listenFd, POLLIN, 0};
        if (::poll(&waiting, 1, 0) <= 0 || !(waiting.revents & POLLIN))
            break;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            break;
        ::close(fd);
    }
}
