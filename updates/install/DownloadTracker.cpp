/*
 * Reduces each counter change to a key, the whole percent or the million reached, and reports only
 * when that key differs from the last one.
 */
#include "DownloadTracker.h"

#include <algorithm>

DownloadTracker::DownloadTracker(std::optional<qint64> expected, UpdateInstaller::DownloadProgress report)
    : m_expected(expected), m_report(std::move(report))
{
}

void DownloadTracker::observe(qint64 received, qint64 serverTotal)
{
    std::optional<qint64> total;
    qint64 key = 0;
    if (serverTotal >= 1) {
        total = serverTotal;
        key = qint64(double(received) / double(serverTotal) * 100.0);
    } else if (m_expected) {
        total = m_expected;
        // An expected length of 0 is divided as 1, which avoids a division by zero.
        key = qint64(double(received) / double(std::max<qint64>(*m_expected, 1)) * 100.0);
    } else {
        key = received / 1'000'000;
    }
    if (key == m_lastKey)
        return;
    m_lastKey = key;
    if (m_report)
        m_report(received, total);
}
