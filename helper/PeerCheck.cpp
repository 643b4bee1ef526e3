#include "PeerCheck.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>

namespace PeerCheck {

std::optional<PeerCredentials> credentials(int socketFd)
{
    ucred cred{};
    socklen_t len = sizeof(cred);
    if (::getsockopt(socketFd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof(cred))
        return std::nullopt;
    if (cred.pid <= 0)
        return std::nullopt;
    return PeerCredentials{qint64(cred.pid), quint32(cred.uid), quint32(cred.gid)};
}

std::optional<QString> executableViolation(const QString &path)
{
    struct stat st{};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("client executable missing: %1").arg(path);
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("client executable is not a file: %1").arg(path);
    if (st.st_uid != 0)
        return QStringLiteral("client executable not owned by root: %1").arg(path);
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("client executable writable by others: %1").arg(path);
    return std::nullopt;
}

std::optional<QString> violation(const PeerCredentials &peer, const QString &clientExecutable)
{
    if (peer.uid == 0)
        return QStringLiteral("peer runs as root");
    if (const auto bad = executableViolation(clientExecutable))
        return bad;

    // stat() through /proc/<pid>/exe reaches the file the process really
    // executes, even if the path was renamed or replaced since.
    struct stat running{};
    const QByteArray exeLink = "/proc/" + QByteArray::number(peer.pid) + "/exe";
    if (::stat(exeLink.constData(), &running) != 0)
        return QStringLiteral("peer executable unknown: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat expected{};
    if (::stat(QFile::encodeName(clientExecutable).constData(), &expected) != 0)
        return QStringLiteral("client executable missing");
    if (running.st_dev != expected.st_dev || running.st_ino != expected.st_ino)
        return QStringLiteral("peer is not the client executable");
    return std::nullopt;
}

Check forExecutable(const QString &clientExecutable)
{
    return [clientExecutable](const PeerCredentials &peer) { return violation(peer, clientExecutable); };
}

} // namespace PeerCheck
