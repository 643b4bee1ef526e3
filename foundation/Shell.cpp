#include "Shell.h"

#include "ProcessTable.h"
#include "ToolTable.h"
#include "WaitingWork.h"

#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <chrono>
#include <thread>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using SteadyClock = std::chrono::steady_clock;

// After the tool has exited its own output is already in the pipes; this only
// bounds how long a grandchild that inherited them can keep us waiting for EOF.
constexpr auto drainWindow = std::chrono::milliseconds(150);

bool makePipe(int fds[2])
{
#if defined(__linux__)
    return ::pipe2(fds, O_CLOEXEC) == 0;
#else
    if (::pipe(fds) != 0)
        return false;
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    return true;
#endif
}

void closeFd(int &fd)
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

struct Pipes
{
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    int note[2] = {-1, -1};
    ~Pipes()
    {
        for (int *p : {out, err, note}) {
            closeFd(p[0]);
            closeFd(p[1]);
        }
    }
};

// Reads what is available without blocking; returns false at end of file or
// on a read error (the stream is then finished).
bool readAvailable(int fd, QByteArray &box)
{
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            box.append(chunk, n);
            continue;
        }
        if (n == 0)
            return false;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

int pollMillis(SteadyClock::time_point until)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - SteadyClock::now()).count();
    if (left <= 0)
        return 0;
    return left > 0x7fffffff ? 0x7fffffff : int(left);
}

Shell::Result startFailure(const QString &message) { return {-1, QString(), message}; }

// Sends `sig` to the tool, or with `group` to its whole process group.
void signalTool(pid_t pid, bool group, int sig) { ::kill(group ? -pid : pid, sig); }

// Ends what a tool left running in its group once the tool itself has
// exited: its zombie still holds the group id, so the signals reach this
// group only.
void endGroupRemains(pid_t pgid)
{
    auto waitForNone = [pgid](std::chrono::milliseconds bound) {
        const auto until = SteadyClock::now() + bound;
        while (!ProcessTable::groupMembers(pgid).isEmpty()) {
            if (SteadyClock::now() >= until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    };
    if (ProcessTable::groupMembers(pgid).isEmpty())
        return;
    ::kill(-pgid, SIGTERM);
    if (waitForNone(std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::duration<double>(Shell::terminateGraceSeconds))))
        return;
    ::kill(-pgid, SIGKILL);
    waitForNone(std::chrono::seconds(5));
}

Shell::Result runProcess(const QStringList &environment, const QString &tool, const QStringList &args,
                         double timeoutSeconds, const std::function<void(qint64 pid)> &started,
                         const std::function<void()> &ending, bool group);

} // namespace

namespace Shell {

Result run(const QString &tool, const QStringList &args, double timeoutSeconds,
           const std::function<void(qint64 pid)> &started)
{
    return runProcess({}, tool, args, timeoutSeconds, started, {}, false);
}

Result runWith(const QStringList &environment, const QString &tool, const QStringList &args, double timeoutSeconds,
               const std::function<void(qint64 pid)> &started)
{
    return runProcess(environment, tool, args, timeoutSeconds, started, {}, false);
}

Result runGroup(const QString &tool, const QStringList &args, double timeoutSeconds,
                const std::function<void(qint64 pgid)> &started, const std::function<void()> &ending)
{
    return runProcess({}, tool, args, timeoutSeconds, started, ending, true);
}

} // namespace Shell

namespace {

Shell::Result runProcess(const QStringList &environment, const QString &tool, const QStringList &args,
                         double timeoutSeconds, const std::function<void(qint64 pid)> &started,
                         const std::function<void()> &ending, bool group)
{
    using Shell::Result;
    WaitingWork::checkNotShared("a tool");
    // Whatever way the run ends, the caller's end comes before the reap.
    auto callEnding = qScopeGuard([&ending] {
        if (ending)
            ending();
    });
    const QString executable = ToolTable::resolve(tool);
    if (executable.isEmpty())
        return startFailure(QCoreApplication::translate("Shell", "Das Programm %1 wurde nicht gefunden.").arg(tool));

    Pipes pipes;
    if (!makePipe(pipes.out) || !makePipe(pipes.err) || !makePipe(pipes.note))
        return startFailure(qt_error_string(errno));

    const QByteArray exe = QFile::encodeName(executable);
    QList<QByteArray> argBytes;
    argBytes.reserve(args.size());
    for (const QString &a : args)
        argBytes.append(a.toLocal8Bit());
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(exe.constData()));
    for (QByteArray &a : argBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipes.out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipes.err[1], STDERR_FILENO);
    // A GUI app has nothing to feed a tool; a tool waiting on the terminal
    // would only run into its time-out.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2})
        sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (group) {
        // Group id 0: the tool's own pid.
        posix_spawnattr_setpgroup(&attr, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
#if defined(__APPLE__)
    flags |= POSIX_SPAWN_CLOEXEC_DEFAULT;
#endif
    posix_spawnattr_setflags(&attr, flags);

    QList<QByteArray> envBytes;
    for (const QString &entry : environment)
        envBytes.append(entry.toLocal8Bit());
    std::vector<char *> envp;
    for (char **e = environ; e && *e; ++e) {
        const QByteArray entry(*e);
        const QByteArray name = entry.left(entry.indexOf('=') + 1);
        const bool replaced = std::any_of(envBytes.cbegin(), envBytes.cend(),
                                          [&](const QByteArray &own) { return own.startsWith(name); });
        if (!replaced)
            envp.push_back(*e);
    }
    for (QByteArray &own : envBytes)
        envp.push_back(own.data());
    envp.push_back(nullptr);

    pid_t pid = -1;
    const int spawnError = ::posix_spawn(&pid, exe.constData(), &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (spawnError != 0)
        return startFailure(qt_error_string(spawnError));

    closeFd(pipes.out[1]);
    closeFd(pipes.err[1]);

    // Before the waiter can reap it: until then the pid names this tool and
    // no other process, so a caller may take a pidfd of it here.
    if (started)
        started(qint64(pid));

    // Reaps the tool and signals its exit through a pipe, so the calling
    // thread can sleep in poll() on the output and the exit at once. A group
    // leader is only waited for here and reaped at the end: its zombie keeps
    // the group id from passing to another process meanwhile.
    int waitStatus = 0;
    bool waitFailed = false;
    const int noteWrite = pipes.note[1];
    std::thread waiter([pid, group, noteWrite, &waitStatus, &waitFailed] {
        int st = 0;
        int r;
        if (group) {
            siginfo_t info{};
            do {
                r = ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT);
            } while (r < 0 && errno == EINTR);
        } else {
            do {
                r = int(::waitpid(pid, &st, 0));
            } while (r < 0 && errno == EINTR);
        }
        waitStatus = st;
        waitFailed = r < 0;
        const char c = 1;
        while (::write(noteWrite, &c, 1) < 0 && errno == EINTR) {
        }
    });

    ::fcntl(pipes.out[0], F_SETFL, ::fcntl(pipes.out[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(pipes.err[0], F_SETFL, ::fcntl(pipes.err[0], F_GETFL) | O_NONBLOCK);

    QByteArray outBox;
    QByteArray errBox;
    bool outOpen = true;
    bool errOpen = true;
    bool exited = false;
    bool timedOut = false;
    bool killed = false;
    // After a time-out the output counts only when the tool closed it during
    // the grace period; what a killed tool left behind is no whole answer.
    bool outputEndedBeforeKill = false;

    const auto startTime = SteadyClock::now();
    const auto timeout = std::chrono::duration_cast<SteadyClock::duration>(
        std::chrono::duration<double>(std::clamp(timeoutSeconds, 0.0, 1.0e7)));
    auto deadline = startTime + timeout;

    for (;;) {
        if (exited && !outOpen && !errOpen)
            break;

        pollfd fds[3];
        nfds_t n = 0;
        int outIndex = -1, errIndex = -1, noteIndex = -1;
        if (outOpen) {
            outIndex = int(n);
            fds[n++] = {pipes.out[0], POLLIN, 0};
        }
        if (errOpen) {
            errIndex = int(n);
            fds[n++] = {pipes.err[0], POLLIN, 0};
        }
        if (!exited) {
            noteIndex = int(n);
            fds[n++] = {pipes.note[0], POLLIN, 0};
        }

        // After the kill there is no deadline left: the tool dies and is reaped.
        const int wait = (killed && !exited) ? -1 : pollMillis(deadline);
        const int ready = ::poll(fds, n, wait);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break; // cannot happen with valid descriptors
        }

        if (outIndex >= 0 && fds[outIndex].revents) {
            outOpen = readAvailable(pipes.out[0], outBox);
            outputEndedBeforeKill = !outOpen && !killed;
        }
        if (errIndex >= 0 && fds[errIndex].revents)
            errOpen = readAvailable(pipes.err[0], errBox);
        if (noteIndex >= 0 && fds[noteIndex].revents) {
            exited = true;
            deadline = SteadyClock::now() + drainWindow;
            continue;
        }

        if ((killed && !exited) || SteadyClock::now() < deadline)
            continue;

        // The current deadline has passed.
        if (exited)
            break; // drain window over: a grandchild holds the pipes open
        if (!timedOut) {
            timedOut = true;
            signalTool(pid, group, SIGTERM);
            deadline = SteadyClock::now()
                + std::chrono::duration_cast<SteadyClock::duration>(
                           std::chrono::duration<double>(Shell::terminateGraceSeconds));
        } else if (!killed) {
            killed = true;
            signalTool(pid, group, SIGKILL);
        }
    }

    waiter.join();
    // Whatever is still buffered (the drain may have ended early).
    if (outOpen)
        readAvailable(pipes.out[0], outBox);
    if (errOpen && !timedOut)
        readAvailable(pipes.err[0], errBox);

    if (group) {
        if (!waitFailed)
            endGroupRemains(pid);
        callEnding.dismiss();
        if (ending)
            ending();
        int st = 0;
        pid_t r;
        do {
            r = ::waitpid(pid, &st, 0);
        } while (r < 0 && errno == EINTR);
        waitStatus = st;
        waitFailed = waitFailed || r < 0;
    }

    if (timedOut)
        return {-2, outputEndedBeforeKill ? QString::fromUtf8(outBox) : QString(), QCoreApplication::translate("Shell", "Zeitüberschreitung")};

    if (waitFailed)
        return {-1, QString::fromUtf8(outBox), qt_error_string(ECHILD)};
    Result result{0, QString::fromUtf8(outBox), QString::fromUtf8(errBox)};
    if (WIFEXITED(waitStatus)) {
        result.status = WEXITSTATUS(waitStatus);
    } else if (WIFSIGNALED(waitStatus)) {
        result.status = WTERMSIG(waitStatus);
        result.signalled = true;
    }
    return result;
}

} // namespace
