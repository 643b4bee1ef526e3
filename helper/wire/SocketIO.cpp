/*
 * Moves bytes over a non-blocking stream descriptor and gives up once a Deadline has passed. Reads
 * and writes first go through waitFor(), so the waiting happens in poll() and not in recv() or
 * send(). One Deadline can be handed to several calls in a row, which then share its time. After a
 * false return from a transfer, *error holds the reason and the bytes already moved stay moved, so
 * a caller cannot simply repeat the call.
 */
#include "SocketIO.h"

#include <QtEndian>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

namespace SocketIO {

namespace {

QString errnoText(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

bool waitFor(int fd, short events, const Deadline &deadline)
{
    for (;;) {
        if (deadline.expired())
            return false;
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, deadline.remainingMs());
        // Error and hang-up events count as ready too; the recv() or send() that follows reports
        // the actual condition.
        if (n > 0)
            return true;
        // A signal only restarts the wait, with the remaining time computed afresh.
        if (n == 0 || errno != EINTR)
            return false;
    }
}

// One recv() into `buffer`; 0 = peer closed, -1 = failed (error set), -2 = retry.
ssize_t receive(int fd, char *buffer, size_t size, const Deadline &deadline, QString *error)
{
    if (!waitFor(fd, POLLIN, deadline)) {
        *error = QStringLiteral("time-out while waiting for data");
        return -1;
    }
    const ssize_t n = ::recv(fd, buffer, size, 0);
    if (n == 0) {
        *error = QStringLiteral("connection closed by the other side");
        return 0;
    }
    if (n < 0) {
        // Readiness can be gone again by the time recv() runs; -2 sends the caller back to poll.
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
            return -2;
        *error = errnoText("recv");
        return -1;
    }
    return n;
}

} // namespace

Deadline::Deadline(double seconds) : m_ms(qint64(seconds * 1000.0)) { m_timer.start(); }

int Deadline::remainingMs() const
{
    const qint64 left = m_ms - m_timer.elapsed();
    // Never negative, because poll() waits without limit on a negative time-out. The cap of
    // 3,600,000 ms keeps the cast to int in range.
    return left <= 0 ? 0 : int(qMin<qint64>(left, 60 * 60 * 1000));
}

bool Deadline::expired() const { return m_timer.elapsed() >= m_ms; }

bool setNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool writeAll(int fd, const QByteArray &data, const Deadline &deadline, QString *error)
{
    qsizetype done = 0;
    while (done < data.size()) {
        if (!waitFor(fd, POLLOUT, deadline)) {
            *error = QStringLiteral("time-out while sending");
            return false;
        }
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE
        // that would end the process. A short send is normal; the loop goes on from `done`.
        const ssize_t n = ::send(fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            *error = errnoText("send");
            return false;
        }
        done += n;
    }
    return true;
}

bool readExactly(int fd, qsizetype size, QByteArray *out, const Deadline &deadline, QString *error)
{
    // Sized up front so that recv() writes straight into it. After a failure *out still has the
    // full size, though only the first `done` bytes were received.
    out->resize(size);
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = receive(fd, out->data() + done, size_t(size - done), deadline, error);
        if (n == -2)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool readLine(int fd, qsizetype maxLength, QByteArray *out, const Deadline &deadline, QString *error)
{
    // Byte by byte: the line is short and what follows it belongs to the caller.
    out->clear();
    for (;;) {
        char c = 0;
        const ssize_t n = receive(fd, &c, 1, deadline, error);
        if (n == -2)
            continue;
        if (n <= 0)
            return false;
        if (c == '\n')
            return true;
        // Tested after the line feed, so a line of exactly maxLength passes: with 32, 32 bytes and
        // '\n' are accepted, a 33rd byte fails.
        if (out->size() >= maxLength) {
            *error = QStringLiteral("line too long");
            return false;
        }
        out->append(c);
    }
}

QByteArray framed(const QByteArray &payload)
{
    char size[4];
    // A payload of 5 bytes gets the header 00 00 00 05.
    qToBigEndian<quint32>(quint32(payload.size()), size);
    return QByteArray(size, 4) + payload;
}

quint32 lengthFrom(const QByteArray &header)
{
    // A header of the wrong size gives 0, the same as a genuine length of zero.
    return header.size() == 4 ? qFromBigEndian<quint32>(header.constData()) : 0;
}

} // namespace SocketIO
