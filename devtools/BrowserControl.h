#pragma once

#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

// What the cache tools need of the running browsers: which of the given
// applications run, asking them to quit (never by force) with a bounded
// wait, and their names joined for a sentence. The running-browsers service
// plugs in here; without one no browser counts as running, so their caches
// simply stay blocked by the cleanup. GUI thread; the futures finish there.
class BrowserControl
{
public:
    struct Running
    {
        QString bundleID;
        QString name;
        bool operator==(const Running &) const = default;
    };
    struct Quit
    {
        QStringList closed;
        QStringList left;
    };

    virtual ~BrowserControl() = default;
    // One entry per running application among the bundle identifiers.
    virtual QFuture<QList<Running>> running(const QStringList &bundleIDs) = 0;
    virtual QFuture<Quit> quit(const QList<Running> &browsers, double timeoutSeconds) = 0;

    // "Safari", "Safari und Arc", "Safari, Arc und Firefox".
    static QString liste(const QStringList &names);
    static QStringList names(const QList<Running> &browsers);
};
