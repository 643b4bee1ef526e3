#pragma once

// A helper operation's result in tests: nullopt is "done", anything else the
// German reason. QCOMPARE prints either readably.

#include <QFile>
#include <QString>
#include <QTest>

#include <optional>

using Reason = std::optional<QString>;
Q_DECLARE_METATYPE(Reason)

namespace QTest {
template<>
inline char *toString(const Reason &r)
{
    return qstrdup(r ? qPrintable(QLatin1Char('"') + *r + QLatin1Char('"')) : "done");
}
} // namespace QTest

// A value from /proc/<pid>/status ("self" for this process) in KiB, such as
// "VmHWM" (the peak resident memory); -1 when it cannot be read.
inline qint64 statusKiB(const QString &pid, const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}
