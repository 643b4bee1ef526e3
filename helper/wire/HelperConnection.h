#pragma once

// The app's side of one call to QuorvelHelper over its Unix-domain socket (the
// protocol is described in PrivilegedWire.h). Blocking; call it from a
// background thread. One connection per call, closed before returning.

#include "PrivilegedWire.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace HelperConnection {

enum class Outcome {
    // The helper answered; `data` holds its reply bytes (may be empty for "run"
    // when it could not encode its reply, which the caller treats as unreadable).
    replied,
    // Nothing reached the helper: no socket, connection refused, peer not
    // trusted, or the helper did not admit us. Safe to do the work another way.
    notReached,
    // The request was handed over but no complete reply came back (time-out,
    // connection dropped). The helper may have done some or all of the work:
    // the caller must not repeat it another way.
    noReply,
};

struct Reply
{
    Outcome outcome = Outcome::notReached;
    QByteArray data;
    QString error; // for logs; English, not shown to the user
};

// Credentials of the listening process, from SO_PEERCRED.
struct PeerIdentity
{
    qint64 pid = 0;
    quint32 uid = 0;
    quint32 gid = 0;
};

// Decides whether the process behind the socket is the helper. The default
// accepts only a peer running as root; tests inject their own.
using PeerTrust = std::function<bool(const PeerIdentity &)>;
bool runsAsRoot(const PeerIdentity &peer);

struct Options
{
    QString socketPath = PrivilegedHelperInfo::socketPath;
    // Whole call, from connecting to the last reply byte.
    double timeoutSeconds = 1800.0;
    // How long to wait for the helper to admit the connection.
    double admitTimeoutSeconds = 10.0;
    PeerTrust trust = runsAsRoot;
};

// Marks this process not dumpable: no other process of the same user may then
// attach to it or read its memory, which the helper requires of its client
// (on macOS the hardened runtime stands for this). Call it before the first
// call to the helper; it lasts until the process executes another program.
bool protectProcess();

// Sends the request JSON with method "run" and returns the reply bytes.
Reply run(const QByteArray &requestJson, const Options &options = {});
// Asks for the protocol version; on success `data` is its UTF-8 text ("2").
Reply version(const Options &options = {});

} // namespace HelperConnection
