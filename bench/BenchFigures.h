#pragma once

// Figures the benchmarks print.

#include <QList>

#include <algorithm>
#include <sys/resource.h>

namespace BenchFigures {

// The peak resident memory of this process so far, in MB.
inline double peakMb()
{
    struct rusage ru{};
    ::getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss / 1024.0;
}

inline double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

} // namespace BenchFigures
