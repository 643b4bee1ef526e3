/*
 * Starts a tool with posix_spawn, collects its standard error through a pipe and turns the outcome
 * into nullopt or a failure text. run() resolves the path and hands over to runExecutable(), which
 * blocks until the pipe is closed and the child has been reaped.
 */
#include "ToolRunner.h"

#include "ToolTable.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace ToolRunner {

namespace {

QString missingTool(const QString &name)
{
    return QCoreApplication::translate("ToolRunner", "Die Datei „%1“ existiert nicht.").arg(name);
}

} // namespace

std::optional<QString> runExecutable(const QString &executable, const QString &displayName,
                                     const QStringList &arguments)
{
    if (executable.isEmpty())
        return missingTool(displayName);

    // argv points into these byte arrays, so storage is filled completely before a pointer is
    // taken and must outlive the spawn.
    std::vector<QByteArray> storage;
    storage.reserve(size_t(arguments.size()) + 1);
    storage.push_back(QFile::encodeName(executable));
    for (const QString &a : arguments)
        storage.push_back(a.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    int pipeFds[2];
#ifdef __linux__
    // Close-on-exec from the start: a tool started by another connection at
    // the same moment must not hold our pipe open.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
#else
    if (::pipe(pipeFds) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    ::fcntl(pipeFds[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(pipeFds[1], F_SETFD, FD_CLOEXEC);
#endif

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // The duplicate on standard error does not inherit close-on-exec, so it survives into the tool
    // while the original pipe ends close.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Client sockets and other descriptors of the helper stay with the helper.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
    pid_t pid = 0;
    const int spawnError = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    // The parent's own write end has to go before reading, or the loop below would never see end
    // of file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    // posix_spawn returns the error number itself and does not report through errno.
    if (spawnError != 0) {
        ::close(pipeFds[0]);
        if (spawnError == ENOENT)
            return missingTool(displayName);
        return QString::fromLocal8Bit(std::strerror(spawnError));
    }

    QByteArray errorOutput;
    char buffer[4096];
    // The pipe is drained before waitpid(): a tool that filled it would otherwise block on writing
    // while the helper waited for its exit.
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        errorOutput.append(buffer, n);
    }
    ::close(pipeFds[0]);

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return QString::fromLocal8Bit(std::strerror(errno));
    }
    // A signal number serves as the code too, so a silent tool ended by signal 9 gives "<name>
    // fehlgeschlagen (9)". Success needs a normal exit with 0.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : (WIFSIGNALED(status) ? WTERMSIG(status) : 1);
    if (WIFEXITED(status) && code == 0)
        return std::nullopt;
    const QString text = QString::fromUtf8(errorOutput).trimmed();
    if (!text.isEmpty())
        return text;
    return QCoreApplication::translate("ToolRunner", "%1 fehlgeschlagen (%2)").arg(displayName, QString::number(code));
}

std::optional<QString> run(const QString &systemRoot, const QString &macToolPath, const QStringList &arguments)
{
    // The last path part is the display name: "/usr/sbin/purge" becomes "purge".
    const QString name = macToolPath.section(QLatin1Char('/'), -1);
    return runExecutable(ToolTable::resolveIn(systemRoot, macToolPath), name, arguments);
}

} // namespace ToolRunner
