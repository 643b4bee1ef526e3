#pragma once

// Who may talk to the helper. On macOS the connection carries a code-signing
// requirement with the hardened runtime behind it; here the kernel tells us the
// peer's uid and pid (SO_PEERCRED), and the process must be running the one
// installed client executable: the very file (same device and inode) at the
// configured path, owned by root and writable by nobody else.
//
// The file alone is not enough on Linux: the same executable can be made to
// run other code. So the process must also be free of what would bring that
// code in: not traced, not dumpable (the app marks itself so before its first
// call; only then can no process of the same user attach to it later), no
// loader or Qt plugin variables in its environment, and every executable
// mapping a file that only root can change.
//
// Known limit of the stand-in: like any pid-based check it trusts the process
// that connected; a process of the same user that hands its connected socket
// to another program is not detected.

#include <QString>
#include <QStringList>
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
// root, must be executing `clientExecutable` and must pass processViolation().
// The reason is for the log only; a refused peer is told nothing.
std::optional<QString> violation(const PeerCredentials &peer, const QString &clientExecutable);

// Why `path` cannot serve as the client identity (not a regular file, not
// owned by root, writable by group or others), or nullopt.
std::optional<QString> executableViolation(const QString &path);

// Why the running process `pid` may carry code other than its executable's:
// traced (any of its threads), dumpable, an injecting variable in its
// environment, or an executable mapping of a file that someone besides root
// can change. nullopt when none of these holds.
std::optional<QString> processViolation(qint64 pid);

// The environment variables that make the loader or Qt load other code.
const QStringList &injectingVariables();

// The check the service applies to each connection.
using Check = std::function<std::optional<QString>(const PeerCredentials &)>;
Check forExecutable(const QString &clientExecutable);

// The rule for a helper on a system root of its own that the app started
// itself as its own user (the demo Mac's helper): such a helper has no right
// its client lacks, and the kernel keeps the /proc entries of a non-dumpable
// peer from it, so it admits only the process that started it, running as
// the helper's own user. Why not, or nullopt.
std::optional<QString> starterViolation(const PeerCredentials &peer, quint32 helperUid, qint64 starterPid);

// The check of a helper running as `helperUid` on `systemRoot`: the
// installed client's (forExecutable), and on a root other than "/" the
// starter's rule instead for a helper without root, or for one that root
// started as root by asking for it (`startedByApp`: it then has no right its
// starter lacks). On the real root "/" the check is never relaxed.
Check forHelper(quint32 helperUid, const QString &systemRoot, const QString &clientExecutable, qint64 starterPid,
                bool startedByApp = false);

} // namespace PeerCheck
