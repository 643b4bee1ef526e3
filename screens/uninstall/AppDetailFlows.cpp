/*
 * Runs searches, removals and restores on workers and brings their results back to the GUI thread
 * through whenDone. An entry in m_running blocks a second removal or restore of the same bundle
 * path until end() swaps it for an outcome and emits finished. Before that, removalDone and
 * restoreDone pass the result on to the library and the savings store. Quitting takes another
 * path: it sends the request at once and then polls with a timer.
 */
#include "AppDetailFlows.h"

#include "AppDetailTexts.h"
#include "AppLibrary.h"
#include "Clock.h"
#include "LeftoverFinder.h"
#include "Remover.h"
#include "RewardCenter.h"
#include "RunningApplications.h"
#include "RunningCopies.h"
#include "SavingsCenter.h"
#include "Trash.h"
#include "WaitingWork.h"

#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QSet>

#include <memory>

#include <sys/stat.h>

namespace {

// The watcher is a child of the owner, which is also the connection's context, so a destroyed
// owner drops the callback while the worker runs on. The connection is made before setFuture, so
// that a future that has already finished is still reported.
template <typename T, typename F>
void whenDone(QObject *owner, QFuture<T> future, F &&then)
{
    auto *watcher = new QFutureWatcher<T>(owner);
    QObject::connect(watcher, &QFutureWatcher<T>::finished, owner, [watcher, then = std::forward<F>(then)]() mutable {
        // Deletion waits for the event loop, so the result can still be read on the next line.
        watcher->deleteLater();
        then(watcher->result());
    });
    watcher->setFuture(future);
}

// An entry with a negative size counts as zero: 500, -1 and 200 add up to 700.
qint64 sizeOf(const QList<Leftover> &items)
{
    qint64 sum = 0;
    for (const Leftover &l : items)
        sum += std::max<qint64>(0, l.size);
    return sum;
}

} // namespace

AppDetailFlows &AppDetailFlows::shared()
{
    // Created on first use and never deleted, so no destructor runs at exit.
    static AppDetailFlows *instance = new AppDetailFlows;
    return *instance;
}

AppDetailFlows::AppDetailFlows(QObject *parent)
    : QObject(parent)
{
}

std::optional<AppDetailFlows::Running> AppDetailFlows::running(const QString &appURL) const
{
    const auto it = m_running.constFind(appURL);
    if (it == m_running.cend())
        return std::nullopt;
    return *it;
}

std::optional<AppDetailFlows::Outcome> AppDetailFlows::takeOutcome(const QString &appURL)
{
    const auto it = m_outcomes.find(appURL);
    if (it == m_outcomes.end())
        return std::nullopt;
    // Copied out before the erase, which invalidates the iterator. A second call for the same path
    // finds nothing.
    Outcome out = *it;
    m_outcomes.erase(it);
    return out;
}

AppDetailFlows::BundleStamp AppDetailFlows::stampOf(const QString &bundle)
{
    BundleStamp stamp;
    stamp.bundle = ItemIdentity::at(bundle);
    // Without the bundle its Info.plist is not looked up, so a missing bundle leaves both fields
    // empty, and two such stamps are equal.
    if (stamp.bundle)
        stamp.info = ItemIdentity::at(bundle + QStringLiteral("/Contents/Info.plist"));
    return stamp;
}

bool AppDetailFlows::BundleStamp::operator==(const BundleStamp &other) const
{
    // Two empty identities are equal, one empty and one set differ, and two set ones are compared
    // by the given facts. The has_value comparison comes first, so b is set whenever it is
    // dereferenced.
    const auto same = [](const std::optional<ItemIdentity> &a, const std::optional<ItemIdentity> &b,
                         ItemIdentity::Facts facts) {
        return a.has_value() == b.has_value() && (!a || a->matches(*b, facts));
    };
    return same(bundle, other.bundle, ItemIdentity::sameFile)
        && same(info, other.info, ItemIdentity::sameFile | ItemIdentity::changeTime | ItemIdentity::size);
}

AppDetailFlows::Found AppDetailFlows::search(const Finder &finder, const InstalledApp &app,
                                             const QList<InstalledApp> &all)
{
    Found found;
    found.app = app;
    // The bundle first: a change during the search shows as a difference.
    found.bundle = stampOf(app.url);
    const QList<Leftover> listed = finder ? finder(app, all) : LeftoverFinder::find(app, all);
    for (const Leftover &l : listed) {
        // lstat looks at the entry itself, so a symbolic link whose target is gone still counts as
        // being on disk. Receipts skip the check because they need no file behind them.
        struct stat st;
        if (l.kind == Leftover::Kind::receipts || ::lstat(QFile::encodeName(l.url).constData(), &st) == 0)
            found.leftovers << l;
    }
    return found;
}

QFuture<AppDetailFlows::Found> AppDetailFlows::find(const InstalledApp &app, const QList<InstalledApp> &all) const
{
    // The worker gets copies of the finder, the application and the list and does not touch this
    // object, so a later setFinder only affects later searches.
    return WaitingWork::run([finder = m_finder, app, all] { return search(finder, app, all); });
}

bool AppDetailFlows::remove(const InstalledApp &app, const Found &shown, const QList<Leftover> &selected,
                            RemovalMode mode, const QList<InstalledApp> &all)
{
    if (m_running.contains(app.url))
        return false;
    // An outcome nobody took is dropped here, else a pane could take the earlier result for that
    // of this removal.
    m_outcomes.remove(app.url);
    // Entered before the signal, so a slot on started already sees the application as busy.
    m_running.insert(app.url, Running{Kind::removing, mode, {}});
    emit started(app.url);
    using Result = std::variant<RemovalReport, Changed>;
    whenDone(this, WaitingWork::run([finder = m_finder, app, shown, selected, mode, all]() -> Result {
                 // The confirmation covered what the list showed: right before
                 // the removal the same search runs again, and only the same
                 // content, with the same bundle in place, goes.
                 InstalledApp record = app;
                 // A changed bundle, such as one with a rewritten Info.plist, is read anew, so
                 // that the search and a Changed outcome carry the present record. The size shown
                 // before is kept. If the bundle can't be read, the old record stays.
                 if (stampOf(app.url) != shown.bundle) {
                     if (std::optional<InstalledApp> now = InstalledApp::fromBundle(app.url)) {
                         now->size = app.size;
                         record = *now;
                     }
                 }
                 Found now = search(finder, record, all);
                 // The whole list is compared, not just the selection: a new leftover the user
                 // never ticked also stops the removal. The stamp inside `now` was taken afresh by
                 // search, so it also covers a change after the first check.
                 if (now.bundle != shown.bundle || now.leftovers != shown.leftovers)
                     return Changed{std::move(now)};
                 return Remover::remove(selected, app, mode);
             }),
             [this, app](const Result &result) {
                 // Only a removal that ran goes through removalDone; a Changed result goes
                 // straight to end(), without touching the library or the savings.
                 if (const auto *report = std::get_if<RemovalReport>(&result))
                     removalDone(app, *report);
                 else
                     end(app.url, std::get<Changed>(result));
             });
    return true;
}

bool AppDetailFlows::restore(const InstalledApp &app, const RemovalReport &report)
{
    if (m_running.contains(app.url))
        return false;
    m_outcomes.remove(app.url);
    m_running.insert(app.url, Running{Kind::restoring, report.mode, report});
    emit started(app.url);
    // What is left in the Trash is read on the worker too, right after the
    // restore: the Trash is the user's, entries may have gone meanwhile.
    using Done = std::pair<RestoreReport, std::optional<RemovalReport>>;
    whenDone(this, WaitingWork::run([report, app] {
                 RestoreReport result = Remover::restore(report, app);
                 std::optional<RemovalReport> rest = remainder(report, result);
                 return Done{std::move(result), std::move(rest)};
             }),
             [this, app, report](const Done &done) { restoreDone(app, report, done.first, done.second); });
    return true;
}

void AppDetailFlows::removalDone(const InstalledApp &app, const RemovalReport &report)
{
    // With nothing removed the library, savings and reward are left alone, but end() must still
    // run, or the application would stay busy.
    if (!report.removed.isEmpty()) {
        if (m_library)
            m_library->markRemoved(app, report);
        // The total covers everything removed, the list below only what has a place in the Trash:
        // a 300 MB bundle there and a 2 MB entry without one give 302 MB and one item.
        const qint64 total = sizeOf(report.removed);
        QList<SavingsCenter::TrashItem> trashed;
        for (const Leftover &l : report.removed) {
            // Cleaned in the same way as in restoreDone, so both calls to the savings store name
            // an item by the same path.
            if (l.trashedURL)
                trashed << SavingsCenter::TrashItem{QDir::cleanPath(*l.trashedURL), std::max<qint64>(0, l.size)};
        }
        SavingsCenter::shared().recordUninstall(app.name, total, trashed);
        if (RewardCenter::isEnabled()) {
            RewardCenter::shared().setCurrent(Reward::make(QStringLiteral("checkmark.seal.fill"),
                                                           AppDetailTexts::rewardTitle(report, app),
                                                           AppDetailTexts::rewardSubtitle(report.mode),
                                                           total > 0 ? std::optional<qint64>(total) : std::nullopt));
        }
    }
    end(app.url, report);
}

std::optional<RemovalReport> AppDetailFlows::remainder(const RemovalReport &report, const RestoreReport &result)
{
    QSet<QString> back;
    for (const Leftover &l : result.restored)
        back.insert(l.id());
    // Only the mode, the items and their identities are carried over, not the old failures. Of
    // three trashed items, one restored, one emptied and one untouched, just the last ends up
    // here.
    RemovalReport rest;
    rest.mode = report.mode;
    for (const Leftover &l : report.removed) {
        if (!l.trashedURL || back.contains(l.id()))
            continue;
        // Only the very item the removal put there still counts: an entry
        // the user emptied or replaced is no longer ours to put back.
        const auto identity = report.trashedIdentities.constFind(*l.trashedURL);
        // An item without a recorded identity is left out too, as nothing could prove it is the
        // same one. The end check must come first, before the iterator is dereferenced.
        if (identity == report.trashedIdentities.cend() || Trash::identify(*l.trashedURL) != *identity)
            continue;
        rest.removed << l;
        rest.trashedIdentities.insert(identity.key(), *identity);
    }
    if (rest.removed.isEmpty())
        return std::nullopt;
    return rest;
}

void AppDetailFlows::restoreDone(const InstalledApp &app, const RemovalReport &report, const RestoreReport &result,
                                 const std::optional<RemovalReport> &rest)
{
    if (!result.restored.isEmpty()) {
        if (m_library) {
            m_library->didRestore(app);
            // A rescan while the bundle lay in the Trash dropped the app:
            // the bundle back in its place lists it again at once.
            const bool bundleBack = std::any_of(result.restored.cbegin(), result.restored.cend(), [](const Leftover &l) {
                return l.kind == Leftover::Kind::appBundle;
            });
            // Adopted only if the library no longer lists the path, so an application still listed
            // is not added again.
            if (bundleBack && !m_library->app(app.url))
                m_library->adopt(app.url);
        }
        QStringList paths;
        for (const Leftover &l : result.restored) {
            if (l.trashedURL)
                paths << QDir::cleanPath(*l.trashedURL);
        }
        // Only the restored part is taken back: of 302 MB removed, a restore of 300 MB reverts 300
        // MB.
        SavingsCenter::shared().revertUninstall(app.name, sizeOf(result.restored), paths);
        // What stayed in the Trash keeps a report, so it can still be put
        // back and a bundle lying there does not count as installed.
        if (rest && m_library)
            m_library->markRemoved(app, *rest);
    } else if (rest && m_library && m_library->removals().value(app.url) != *rest) {
        // Nothing came back: the removal stays, less what left the Trash.
        m_library->markRemoved(app, *rest);
    }
    end(app.url, result);
}

void AppDetailFlows::end(const QString &appURL, Outcome outcome)
{
    // The running entry goes and the outcome is stored before the signal, so a slot on finished
    // can take the outcome and start new work for the same application at once.
    m_running.remove(appURL);
    m_outcomes.insert(appURL, std::move(outcome));
    emit finished(appURL);
}

void AppDetailFlows::quit(const InstalledApp &app, QObject *context, std::function<void(bool)> done)
{
    RunningApps &apps = RunningApplications::shared();
    // Only this copy: another one with the same identifier is another app.
    const QList<RunningApp> instances = RunningCopies::of(app, apps);
    for (const RunningApp &p : instances)
        apps.terminate(p);
    // Checks the instances found at the start; a copy launched afterwards is not waited for. With
    // none running, all_of over the empty list is true and the answer is yes.
    auto allEnded = [instances] {
        RunningApps &now = RunningApplications::shared();
        return std::all_of(instances.cbegin(), instances.cend(),
                           [&](const RunningApp &p) { return now.isTerminated(p); });
    };
    // The guard turns null when the context is destroyed, and the answer is then dropped. A null
    // context never gets one.
    QPointer<QObject> guard(context);
    auto answer = [guard, done = std::move(done)](bool ended) {
        if (guard)
            done(ended);
    };
    if (allEnded()) {
        // Queued, so `done` does not run inside quit() even when everything has already ended,
        // just as on the timer path.
        QMetaObject::invokeMethod(this, [answer] { answer(true); }, Qt::QueuedConnection);
        return;
    }
    auto *timer = new ClockTimer(Remover::clock(), this);
    timer->setInterval(quitPollMs);
    // The timer's lambda is not mutable, so the count lives behind a shared pointer.
    auto polls = std::make_shared<int>(0);
    connect(timer, &ClockTimer::timeout, this, [timer, polls, allEnded, answer] {
        ++*polls;
        const bool ended = allEnded();
        // An application that ends after 250 ms is noticed at the third poll, at about 300 ms. At
        // poll 100, about 10 s in, the answer is given either way.
        if (!ended && *polls < quitPolls)
            return;
        timer->stop();
        // Deferred because this runs inside the timer's own signal.
        timer->deleteLater();
        answer(ended);
    });
    timer->start();
}

#include "moc_AppDetailFlows.cpp"
