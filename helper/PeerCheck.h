#pragma once

// Who may talk to the helper. On macOS the connection carries a code-signing
// requirement; here the kernel tells us the peer's uid and pid (SO_PEERCRED),
// and the process must be running the one installed client executable: the
// very file (same device and inode) at the configured path, owned by root and
// writable by nobody else, so that no user can put other code there.
//
// Known limit of the stand-in: like any pid-based check it trusts the process
// that connected; a process of the same user that hands its connected socket
// to another program is not detected.

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

struct PeerCredentials
{
    qint64 pid = 0;
    quint32 uid = 0;
    quint32 gid = 0;
};

namespace PeerCheck {

// The connected peer of a Unix-domain socket, or nullopt when unknown.
std::optional<PeerCredentials> credentials(int socketFd);

// Why `peer` is refused, or nullopt when it is admitted: it must not run as
// root and must be executing `clientExecutable`. The reason is for debugging
// only; a refused peer is told nothing.
std::optional<QString> violation(const PeerCredentials &peer, const QString &clientExecutable);

// Why `path` cannot serve as the client identity (not a regular file, not
// owned by root, writable by group or others), or nullopt.
std::optional<QString> executableViolation(const QString &path);

// The check the service applies to each connection.
using Check = std::function<std::optional<QString>(const PeerCredentials &)>;
Check forExecutable(const QString &clientExecutable);

} // namespace PeerCheck
