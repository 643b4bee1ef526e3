/*
 * Finds running applications by bundle identifier, asks them to quit and polls until they are gone
 * or the time is up. A quit keeps its state in one shared object held by the timer's callback, so
 * it outlives the call that started it. The result rests on a last look at the application list,
 * not on what the requests returned.
 */
#include "DevBrowsers.h"

#include "RunningApplications.h"

#include <QCoreApplication>
#include <QPromise>
#include <QSet>

#include <algorithm>
#include <memory>

namespace DevBrowsers {

namespace {

QStringList idsOf(const QList<Running> &list)
{
    QStringList ids;
    for (const Running &r : list)
        ids << r.bundleID;
    return ids;
}

struct Waiting
{
    QList<Running> browsers;
    QList<Running> still;
    RunningApps *apps = nullptr;
    int pauses = 0;
    int allowed = 1;
    ClockTimer *timer = nullptr;
    QPromise<QuitResult> promise;

    // Asks about all the given browsers again, not only those in `still`, so one that was started
    // anew during the wait counts as left.
    void finish()
    {
        const QList<Running> last = running(idsOf(browsers), *apps);
        const QStringList lastList = idsOf(last);
        const QSet<QString> lastIDs(lastList.cbegin(), lastList.cend());
        QuitResult result;
        for (const Running &b : std::as_const(browsers))
            if (!lastIDs.contains(b.bundleID))
                result.closed << b.name;
        for (const Running &r : last)
            result.left << r.name;
        promise.addResult(result);
        promise.finish();
        // No timer exists when everything was gone at the first look. Deleting it also drops the
        // callback and its hold on this object.
        if (timer)
            timer->deleteLater();
    }
};

} // namespace

QList<Running> running(const QStringList &bundleIDs, const RunningApps &apps)
{
    const QSet<QString> wanted(bundleIDs.cbegin(), bundleIDs.cend());
    QList<Running> out;
    QSet<QString> seen;
    for (const RunningApp &app : apps.applications()) {
        // A terminated instance is passed over before it enters `seen`, so a second, living
        // instance of the same application is still found.
        if (app.bundleID.isEmpty() || !wanted.contains(app.bundleID) || seen.contains(app.bundleID)
            || apps.isTerminated(app))
            continue;
        seen.insert(app.bundleID);
        out << Running{app.bundleID, app.name.isEmpty() ? app.bundleID : app.name};
    }
    return out;
}

QList<Running> running(const QStringList &bundleIDs) { return running(bundleIDs, RunningApplications::shared()); }

QFuture<QuitResult> quit(const QList<Running> &browsers, qint64 timeoutMs, QObject *context, RunningApps &apps,
                         const Clock &clock)
{
    auto waiting = std::make_shared<Waiting>();
    waiting->browsers = browsers;
    waiting->apps = &apps;
    waiting->promise.start();
    QFuture<QuitResult> future = waiting->promise.future();

    const QStringList ids = idsOf(browsers);
    const QSet<QString> wanted(ids.cbegin(), ids.cend());
    // Goes through the application list itself, since running() names an application once even
    // when several instances run.
    for (const RunningApp &app : apps.applications())
        if (wanted.contains(app.bundleID))
            apps.terminate(app);
    // 10000 ms give 66 pauses, about 9.9 s; 100 ms would give 0 and are raised to 1.
    waiting->allowed = std::max<int>(1, int(timeoutMs / pauseMs));
    waiting->still = running(ids, apps);
    if (waiting->still.isEmpty()) {
        waiting->finish();
        return future;
    }
    waiting->timer = new ClockTimer(clock, context);
    waiting->timer->setInterval(pauseMs);
    waiting->timer->setSingleShot(true);
    QObject::connect(waiting->timer, &ClockTimer::timeout, waiting->timer, [waiting] {
        // The last pause needs no check of its own, because finish() looks again.
        if (++waiting->pauses >= waiting->allowed)
            return waiting->finish();
        waiting->still = running(idsOf(waiting->still), *waiting->apps);
        if (waiting->still.isEmpty())
            return waiting->finish();
        waiting->timer->start();
    });
    waiting->timer->start();
    return future;
}

QFuture<QuitResult> quit(const QList<Running> &browsers, qint64 timeoutMs, QObject *context)
{
    return quit(browsers, timeoutMs, context, RunningApplications::shared());
}

QString liste(const QStringList &names)
{
    if (names.size() < 2)
        return names.value(0);
    return names.mid(0, names.size() - 1).join(QStringLiteral(", "))
           + QCoreApplication::translate("DevBrowsers", " und ") + names.last();
}

} // namespace DevBrowsers
