#pragma once

// Unix-domain stream sockets of the tests' own listeners and clients. A path
// that does not fit a socket address (107 bytes and the closing zero) is
// refused with ENAMETOOLONG: copied as it is, it would run past the address;
// cut short, it would name another socket.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace UnixSocket {

// The address of `path`; false (the address empty) when it does not fit.
inline bool address(const QByteArray &path, sockaddr_un *addr)
{
    *addr = sockaddr_un{};
    addr->sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof addr->sun_path || path.contains('\0'))
        return false;
    std::memcpy(addr->sun_path, path.constData(), size_t(path.size()));
    return true;
}

inline bool address(const QString &path, sockaddr_un *addr)
{
    return address(QFile::encodeName(path), addr);
}

// A close-on-exec socket listening at `path`, or -1 with errno set.
inline int listenAt(const QString &path, int backlog = 8)
{
    sockaddr_un addr;
    if (!address(path, &addr)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd, backlog) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// A close-on-exec socket connected to `path`, or -1 with errno set.
inline int connectTo(const QByteArray &path)
{
    sockaddr_un addr;
    if (!address(path, &addr)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

inline int connectTo(const QString &path)
{
    return connectTo(QFile::encodeName(path));
}

} // namespace UnixSocket
