#pragma once

#include "Download.h"

// Turns the transfer's byte counters into at most one progress report per
// whole percent, or per million bytes when no total is known. One transfer
// per tracker, used on the thread that runs it.
class DownloadTracker
{
public:
    DownloadTracker(std::optional<qint64> expected, UpdateInstaller::DownloadProgress report);

    // One change of the received-byte counter; serverTotal < 1 means the
    // server announced no length (a server total wins over the expected one).
    void observe(qint64 received, qint64 serverTotal);

private:
    std::optional<qint64> m_expected;
    UpdateInstaller::DownloadProgress m_report;
    qint64 m_lastKey = -1;
};
