#pragma once

// Figures every benchmark prints: medians of interleaved rounds and memory
// as the kernel counts it for one process.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <algorithm>

#include <sys/resource.h>
#include <sys/types.h>

namespace BenchFigures {

inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// The peak resident memory so far, in MB: of this process, or with
// RUSAGE_CHILDREN of its largest waited-for child.
inline double peakMb(int who = RUSAGE_SELF)
{
    struct rusage ru{};
    ::getrusage(who, &ru);
    return ru.ru_maxrss / 1024.0;
}

inline double highest(const QList<double> &values)
{
    return values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end());
}

// A line of /proc/<pid>/status ("VmHWM", "RssAnon" …) in MB; pid 0 is this
// process. 0 when the process or the line is gone.
inline double statusMb(const char *key, pid_t pid = 0)
{
    QFile status(pid ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

} // namespace BenchFigures
