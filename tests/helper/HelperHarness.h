#pragma once

#include "BuildTree.h"
#include "TestFolder.h"

#include <QDeadlineTimer>

// The real QuorvelHelper on a socket of its own, and the test program itself
// as its client: copied to a root-owned 0755 file, the "installed app", and run
// as an unprivileged user. Needs root and setpriv (CI runs as root).

#include "HelperConnection.h"
#include "OtherUser.h"
#include "PeerCheck.h"
#include "SocketFolder.h"
#include "PrivilegedWire.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace HelperHarness {

constexpr quint32 nobody = 65534;
constexpr quint32 daemonUser = 1; // a second ordinary user with a passwd entry


// What an admitted client starts with: nothing that makes it load other code.
inline QProcessEnvironment cleanEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &name : PeerCheck::injectingVariables())
        env.remove(name);
    return env;
}

// Starts `exe args` as `uid` (0: as root, else through setpriv with that
// user's uid as group too).
inline void startAs(QProcess &p, quint32 uid, const QString &exe, const QStringList &args)
{
    if (uid == 0) {
        p.start(exe, args);
        return;
    }
    const QString id = QString::number(uid);
    p.start(QStringLiteral("setpriv"),
            QStringList{"--reuid=" + id, "--regid=" + id, "--clear-groups", exe} + args);
}

// The same operation with every path field passed through `map`.
inline PrivilegedOp withPaths(const PrivilegedOp &op, const std::function<QString(const QString &)> &map)
{
    using Op = PrivilegedOp;
    using K = Op::Kind;
    switch (op.kind()) {
    case K::makeDirectory: return Op::makeDirectory(map(op.path()), op.owner(), op.permissions());
    case K::copy: return Op::copy(map(op.from()), map(op.to()));
    case K::move: return Op::move(map(op.from()), map(op.to()), op.expected());
    case K::remove: return Op::remove(map(op.path()));
    case K::removeIfEmpty: return Op::removeIfEmpty(map(op.path()));
    case K::unlock: return Op::unlock(map(op.path()));
    case K::setOwner: return Op::setOwner(map(op.path()), op.uid(), op.gid());
    case K::bootout: return Op::bootout(op.domain(), map(op.plist()));
    default: return op;
    }
}

// This test program, copied to a root-owned 0755 file in a 0755 folder.
struct ClientExe
{
    QTemporaryDir dir;
    QString exe;
    bool prepare()
    {
        if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            return false;
        if (!TestFolder::requireMade(dir, "the client's folder"))
            return false;
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        exe = dir.filePath(QStringLiteral("Quorvel"));
        if (!QFile::copy(QCoreApplication::applicationFilePath(), exe))
            return false;
        return ::chmod(QFile::encodeName(exe).constData(), 0755) == 0;
    }
};

class HelperProcess
{
public:
    // `maxDescriptors` > 0 starts the helper under that descriptor limit.
    HelperProcess(const QString &sysroot, const QString &client, int maxDescriptors = 0)
    {
        m_dir.openToOthers();
        m_socket = m_dir.filePath(QStringLiteral("helper.sock"));
        const QString helper = BuildTree::helperExecutable();
        const QStringList args{"--socket", m_socket, "--sysroot", sysroot, "--client", client, "--log-stderr"};
        // A file, not a pipe: nothing reads a pipe while a test waits for its
        // client, and a full one would stall the helper at its next log line.
        m_process.setStandardErrorFile(logPath());
        if (maxDescriptors > 0) {
            const QString n = QString::number(maxDescriptors);
            m_process.start(QStringLiteral("prlimit"), QStringList{"--nofile=" + n + ":" + n, helper} + args);
        } else {
            m_process.start(helper, args);
        }
    }
    ~HelperProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(60000);
        }
    }
    HelperProcess(const HelperProcess &) = delete;
    HelperProcess &operator=(const HelperProcess &) = delete;

    bool waitReady()
    {
        if (!m_process.waitForStarted(60000))
            return false;
        // Bounded far beyond a loaded machine's start-up time.
        for (QDeadlineTimer bound(std::chrono::seconds(120)); !bound.hasExpired();) {
            if (QFileInfo::exists(m_socket))
                return true;
            if (m_process.state() == QProcess::NotRunning)
                return false;
            QThread::msleep(20);
        }
        return false;
    }
    QString socket() const { return m_socket; }
    // What it said so far, for a failure message.
    QString output() { return QString::fromLocal8Bit(log() + m_process.readAllStandardOutput()); }
    qint64 pid() const { return m_process.processId(); }
    bool running() const { return m_process.state() == QProcess::Running; }
    // Stops the helper and returns its log lines.
    QStringList stopAndLog()
    {
        m_process.terminate();
        m_process.waitForFinished(60000);
        return QString::fromUtf8(log()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Only the lines of performed operations.
    QStringList stopAndLogOperations()
    {
        QStringList lines = stopAndLog();
        lines.removeIf([](const QString &l) { return !l.startsWith(QStringLiteral("QuorvelHelper uid=")); });
        return lines;
    }

private:
    QString logPath() const { return m_dir.filePath(QStringLiteral("helper.log")); }
    QByteArray log() const
    {
        QFile f(logPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    SocketFolder m_dir;
    QString m_socket;
    QProcess m_process;
};

struct ClientResult
{
    QString outcome;
    QByteArray data;
};

// Runs `exe` in client mode as `uid`: one call of `method` with `input`.
inline ClientResult runClient(const QString &exe, quint32 uid, const QString &socket, const QString &method,
                              const QByteArray &input = {})
{
    QProcess p;
    p.setProcessEnvironment(cleanEnvironment());
    startAs(p, uid, exe, {"--wire-client", socket, method});
    p.waitForStarted(60000);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(180000);
    const QByteArray out = p.readAllStandardOutput();
    const qsizetype nl = out.indexOf('\n');
    if (nl < 0)
        return {QString::fromUtf8(out + p.readAllStandardError()), {}};
    return {QString::fromUtf8(out.left(nl)), out.mid(nl + 1)};
}

inline QList<std::optional<QString>> resultsOf(const ClientResult &r)
{
    const auto reply = PrivilegedResponse::fromJson(r.data);
    return reply ? reply->results
                 : QList<std::optional<QString>>{QStringLiteral("<unreadable reply: %1>").arg(r.outcome)};
}

// Client mode of the test program: marks itself as the app does, makes one
// call over the helper socket, and prints the outcome on the first line of
// standard output and the reply bytes after it.
inline int wireClient(const char *socket, const char *method)
{
    if (!HelperConnection::protectProcess())
        return 3;
    HelperConnection::Options options;
    options.socketPath = QString::fromLocal8Bit(socket);
    options.timeoutSeconds = 120;
    HelperConnection::Reply reply;
    if (std::strcmp(method, "version") == 0) {
        reply = HelperConnection::version(options);
    } else {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly))
            return 2;
        reply = HelperConnection::run(in.readAll(), options);
    }
    const char *names[] = {"replied", "notReached", "noReply"};
    std::fprintf(stdout, "%s\n", names[int(reply.outcome)]);
    std::fwrite(reply.data.constData(), 1, size_t(reply.data.size()), stdout);
    return 0;
}

} // namespace HelperHarness
