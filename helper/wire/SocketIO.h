#pragma once

// Small blocking-with-deadline helpers for the helper's Unix-domain socket,
// shared by the app's side and the helper's side. The descriptor must be in
// non-blocking mode; every call gives up when its deadline passes.

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

namespace SocketIO {

class Deadline
{
public:
    explicit Deadline(double seconds);
    int remainingMs() const;
    bool expired() const;

private:
    QElapsedTimer m_timer;
    qint64 m_ms;
};

bool setNonBlocking(int fd);
bool writeAll(int fd, const QByteArray &data, const Deadline &deadline, QString *error);
bool readExactly(int fd, qsizetype size, QByteArray *out, const Deadline &deadline, QString *error);
// Reads up to and excluding '\n'; fails when more than `maxLength` bytes come first.
bool readLine(int fd, qsizetype maxLength, QByteArray *out, const Deadline &deadline, QString *error);

// 4-byte big-endian length, then the bytes.
QByteArray framed(const QByteArray &payload);
quint32 lengthFrom(const QByteArray &header);

} // namespace SocketIO
