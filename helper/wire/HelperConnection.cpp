/*
 * Makes one blocking request to the helper over a Unix socket and sorts its failures into Outcome
 * values. Both requests go through call(), which connects, has the peer's credentials judged,
 * waits for the greeting, sends the request and reads a reply preceded by its length. The order of
 * these steps carries the meaning: a failure before the write starts is notReached, one from the
 * write on is noReply. Callers rely on that border to decide whether the work may be done another
 * way.
 */
#include "HelperConnection.h"

#include "SocketIO.h"

#include <cerrno>
#include <cstring>

#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace HelperConnection {

namespace {

// Largest reply we accept; a real reply is a few bytes per operation.
constexpr quint32 kMaxReply = 64u * 1024u * 1024u;
const QByteArray kGreeting = QByteArrayLiteral("ready\n");

// Closes the socket on every return path of call(). Copying is deleted because a second owner
// would close the same descriptor number again.
class Fd
{
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Reads errno, so it has to run before another call can overwrite it; call() builds the text while
// its Fd is still open.
QString errnoText(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

Reply fail(Outcome outcome, const QString &error)
{
    Reply r;
    r.outcome = outcome;
    r.error = error;
    return r;
}

Reply call(const QByteArray &method, const QByteArray &payload, bool withPayload, const Options &options)
{
    using namespace SocketIO;
    const Deadline deadline(options.timeoutSeconds);
    if (payload.size() > qsizetype(PrivilegedHelperInfo::maxPayload))
        return fail(Outcome::notReached, QStringLiteral("request too large"));

    const QByteArray path = options.socketPath.toLocal8Bit();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path must leave room for a terminating zero, hence >=: with the 108 bytes sun_path has
    // on Linux, 107 are the most accepted. The zeroed addr supplies the terminator.
    if (path.isEmpty() || size_t(path.size()) >= sizeof(addr.sun_path))
        return fail(Outcome::notReached, QStringLiteral("socket path unusable"));
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));

    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0)
        return fail(Outcome::notReached, errnoText("socket"));
    int rc;
    do {
        rc = ::connect(fd.get(), reinterpret_cast<const sockaddr *>(&addr), sizeof(addr));
    } while (rc < 0 && errno == EINTR);
    if (rc < 0)
        return fail(Outcome::notReached, errnoText("connect"));

    // Pin the listener before a byte of the request leaves this process.
    ucred cred{};
    socklen_t len = sizeof(cred);
    if (::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return fail(Outcome::notReached, errnoText("SO_PEERCRED"));
    const PeerIdentity peer{qint64(cred.pid), quint32(cred.uid), quint32(cred.gid)};
    // An empty trust function refuses the peer instead of admitting it.
    if (!options.trust || !options.trust(peer))
        return fail(Outcome::notReached, QStringLiteral("the process behind the socket is not the helper"));

    if (!setNonBlocking(fd.get()))
        return fail(Outcome::notReached, errnoText("fcntl"));

    // The helper greets only connections it admitted; until then nothing of
    // ours has reached it.
    QString error;
    QByteArray greeting;
    // Admission has a clock of its own, started after connecting. With the defaults it runs out
    // after 10 seconds, not 1800; a whole-call limit of 5 would shorten it to 5.
    const Deadline admit(qMin(options.admitTimeoutSeconds, options.timeoutSeconds));
    if (!readExactly(fd.get(), kGreeting.size(), &greeting, admit, &error))
        return fail(Outcome::notReached, QStringLiteral("not admitted: ") + error);
    if (greeting != kGreeting)
        return fail(Outcome::notReached, QStringLiteral("unexpected greeting"));

    QByteArray message = method + '\n';
    if (withPayload)
        message += framed(payload);
    // From the first byte on, the helper may act on what it got.
    if (!writeAll(fd.get(), message, deadline, &error))
        return fail(Outcome::noReply, error);

    QByteArray header;
    if (!readExactly(fd.get(), 4, &header, deadline, &error))
        return fail(Outcome::noReply, error);
    const quint32 size = lengthFrom(header);
    // The length comes from the other side, so it is judged before the body is read: exactly 64
    // MiB passes, one byte more does not.
    if (size > kMaxReply)
        return fail(Outcome::noReply, QStringLiteral("reply too large"));
    Reply reply;
    if (!readExactly(fd.get(), qsizetype(size), &reply.data, deadline, &error))
        return fail(Outcome::noReply, error);
    reply.outcome = Outcome::replied;
    return reply;
}

} // namespace

bool runsAsRoot(const PeerIdentity &peer) { return peer.uid == 0; }

bool protectProcess()
{
#ifdef __linux__
    return ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
#else
    return true;
#endif
}

Reply run(const QByteArray &requestJson, const Options &options)
{
    return call(QByteArrayLiteral("run"), requestJson, true, options);
}

Reply version(const Options &options)
{
    // Sends the method line alone, with no payload frame after it.
    return call(QByteArrayLiteral("version"), {}, false, options);
}

} // namespace HelperConnection
