#pragma once

#include "BrowserControl.h"

#include <QObject>

// The cache tools' view of the browsers: the running applications of the
// process list, asked to quit through DevBrowsers (never forced). The list is
// read on a worker thread; quitting waits on the GUI thread's loop.
class RunningBrowsers : public BrowserControl
{
public:
    explicit RunningBrowsers(QObject *context);

    QFuture<QList<Running>> running(const QStringList &bundleIDs) override;
    QFuture<Quit> quit(const QList<Running> &browsers, double timeoutSeconds) override;

private:
    QObject *m_context;
};
