/*
 * Adapts DevBrowsers to the BrowserControl interface, converting between the two Running types and
 * returning the results as futures.
 */
#include "RunningBrowsers.h"

#include "DevBrowsers.h"
#include "WaitingWork.h"


RunningBrowsers::RunningBrowsers(QObject *context)
    : m_context(context)
{
}

QFuture<QList<BrowserControl::Running>> RunningBrowsers::running(const QStringList &bundleIDs)
{
    return WaitingWork::run([bundleIDs] {
        QList<Running> out;
        for (const DevBrowsers::Running &r : DevBrowsers::running(bundleIDs))
            out << Running{r.bundleID, r.name};
        return out;
    });
}

QFuture<BrowserControl::Quit> RunningBrowsers::quit(const QList<Running> &browsers, double timeoutSeconds)
{
    QList<DevBrowsers::Running> list;
    for (const Running &b : browsers)
        list << DevBrowsers::Running{b.bundleID, b.name};
    // DevBrowsers takes milliseconds, so 2.5 seconds become 2500. The result is converted in the
    // thread of m_context, which has to outlive the wait.
    return DevBrowsers::quit(list, qint64(timeoutSeconds * 1000.0), m_context)
        .then(m_context, [](const DevBrowsers::QuitResult &r) { return Quit{r.closed, r.left}; });
}
