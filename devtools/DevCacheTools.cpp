/*
 * Runs the cache tools as coroutines that measure, ask, optionally quit browsers and then remove.
 * A run measures on a worker thread and fixes with the answer which findings may go; cleanStep()
 * scans again and removes only what both the question and the new scan allow. The removal is
 * refused while the cleanup engine or another removal works, and the run then ends through
 * finishBusy(). m_workingStep ties progress reports to the step under way, and m_removing counts
 * the removals still going, even those whose run was closed.
 */
#include "DeveloperActions.h"

#include "MaintenanceCenter.h"
#include "SavingsCenter.h"
#include "SuccessGlow.h"
#include "SystemStatusLink.h"
#include "scanners/ScanSupport.h"
#include "WaitingWork.h"

#include <QHash>
#include <QPointer>

using Kind = DevProcess::Kind;
using S = DevProcess::StepState;
using Outcome = DevProcess::Outcome;
using Answer = DevProcess::Answer;
using Running = BrowserControl::Running;

// The tools that clear caches through the cleanup engine: browser caches,
// AI-tool caches and the profile runs, which add the DNS cache.

namespace {

// In seconds, as BrowserControl::quit() takes its limit.
constexpr double kBrowserQuitSeconds = 10;

QStringList bundleIDs(const QList<Running> &browsers)
{
    QStringList ids;
    for (const Running &b : browsers)
        ids << b.bundleID;
    return ids;
}

// The blocked bytes that a running browser holds.
qint64 heldBy(const QList<CleanupCenter::BlockedEntry> &blocked, const QList<Running> &running)
{
    // Blocked entries whose browser is not running add nothing: quitting would not release them,
    // so their bytes must not be promised in the question.
    const QStringList ids = bundleIDs(running);
    qint64 held = 0;
    for (const CleanupCenter::BlockedEntry &b : blocked) {
        if (ids.contains(b.bundleID))
            held += b.size;
    }
    return held;
}

} // namespace

// Several caches can belong to one browser, so its identifier is asked for once. Without a browser
// service, or with nothing blocked, the answer is a finished future with an empty list, and
// callers can await it like any other.
QFuture<QList<Running>> DeveloperActions::runningBrowsers(const QList<CleanupCenter::BlockedEntry> &blocked)
{
    QStringList ids;
    for (const CleanupCenter::BlockedEntry &b : blocked) {
        if (!ids.contains(b.bundleID))
            ids << b.bundleID;
    }
    if (!m_env.browsers || ids.isEmpty())
        return QtFuture::makeReadyFuture(QList<Running>());
    return m_env.browsers->running(ids);
}

QFuture<DeveloperActions::Measured> DeveloperActions::measure(CleanupCategory category)
{
    // Scans and measures on a worker thread, with the scan function copied so the work does not
    // reach into this object. Besides the safe findings it keeps the blocked ones that name an
    // application to close, since quitting it can free them; findings blocked for another reason
    // drop out here.
    return WaitingWork::run([scan = m_env.scan, category] {
        QList<CleanupItem> wanted;
        for (const CleanupItem &item : scan(category)) {
            if (item.status.kind == CleanupItem::Status::Kind::safe
                || (item.status.kind == CleanupItem::Status::Kind::blocked && !item.requiresClosed.isEmpty()))
                wanted << item;
        }
        Measured m;
        m.findings = DevCacheCover::take(wanted);
        for (const DevCacheCover::Finding &f : std::as_const(m.findings)) {
            // Safe bytes are summed up, blocked ones stay single entries, because how many of them
            // count is known only once the running browsers are.
            if (f.safe)
                m.safe = ScanSupport::saturatingAdd(m.safe, f.bytes);
            else
                m.blockiert.append({f.title, f.bundleID, f.bytes});
        }
        return m;
    });
}

// Picks what the removal may touch at most. Safe findings are always in; a blocked one only when
// its application is in `quitting`, so an empty list means the safe findings alone.
QList<DevCacheCover::Finding> DeveloperActions::coveredBy(const Measured &measured, const QList<Running> &quitting)
{
    const QStringList ids = bundleIDs(quitting);
    QList<DevCacheCover::Finding> out;
    for (const DevCacheCover::Finding &f : measured.findings) {
        if (f.safe || ids.contains(f.bundleID))
            out << f;
    }
    return out;
}

// Removes the covered findings of one category and reports what went. An empty optional means that
// the step was refused and nothing was touched; callers must check for it and end the run with
// finishBusy(). After a result they reset m_workingStep themselves, if their run is still the
// current one.
QFuture<std::optional<DevCacheCover::Result>> DeveloperActions::cleanStep(const DevRun &run, CleanupCategory category,
                                                                          const QList<DevCacheCover::Finding> &covered,
                                                                          int step, bool countsInDetail)
{
    using Result = std::optional<DevCacheCover::Result>;
    // The engine's own clean, or a removal of a run closed meanwhile, works
    // on the same folders: this one waits for another try.
    if (cleanup().isCleaning() || m_removing > 0)
        return QtFuture::makeReadyFuture(Result());
    m_workingStep = step;
    // Raised before the work starts and lowered in the continuation below, so a second cleanStep()
    // in between is turned away. It belongs to this object and not to the run, because closing a
    // run does not stop its removal.
    ++m_removing;
    QPointer<DeveloperActions> self(this);
    DevCacheCover::Progress progress = [self, run, step, countsInDetail](int done, int all) {
        // The removal reports from its worker thread; the update of the run is queued to this
        // object's thread.
        QMetaObject::invokeMethod(
            self.data(),
            [self, run, step, countsInDetail, done, all] {
                // A report that arrives after its step ended changes nothing.
                if (!self || !run.isCurrent() || self->m_workingStep != step)
                    return;
                DevRun p = run;
                // With nothing to remove the report is 0 of 0, which would divide by zero, so no
                // fraction is set. 3 of 12 gives 0.25.
                p.setFraction(all < 1 ? std::nullopt : std::optional<double>(double(done) / all));
                if (countsInDetail)
                    p.mark(step, S::running, tr("%1 von %2").arg(done).arg(all));
            },
            Qt::QueuedConnection);
    };
    // Scanned again right before: a browser that stayed open keeps its
    // cache, and of the rest only what the question covered goes.
    auto removing = WaitingWork::run([scan = m_env.scan, remove = m_env.removeCovered, category, covered, progress] {
        // The paths that are safe at this moment. A target missing here is left out by the removal
        // even if the question covered it, as with a browser that refused to quit or was opened
        // again.
        QSet<QString> safeNow;
        for (const CleanupItem &item : scan(category)) {
            if (item.status.kind == CleanupItem::Status::Kind::safe) {
                for (const QString &path : item.paths())
                    safeNow.insert(path);
            }
        }
        return remove(covered, safeNow, progress);
    });
    // Runs on this object's thread, where m_removing is also raised. The freed bytes are recorded
    // without asking whether the run is still current, since they are gone from the disk either
    // way.
    return removing.then(this, [this](const DevCacheCover::Result &r) {
        --m_removing;
        m_env.savings().recordCleanup(r.freed, {});
        SystemStatusLink::changed(SystemStatusLink::Change::disk);
        return Result(r);
    });
}

// Ends a run whose removal was refused. The working step is cleared only for the current run: a
// newer one may already have set its own, and clearing that would silence its progress reports.
void DeveloperActions::finishBusy(DevRun &p, const QString &what)
{
    if (p.isCurrent())
        m_workingStep = -1;
    p.finish(Outcome::failed,
             tr("Die Bereinigung arbeitet gerade schon – %1 wurde nicht geleert. Versuch es gleich noch einmal.")
                 .arg(what));
}

// Builds the end of a summary. Each part starts with a space, so the result can be appended to a
// finished sentence, and it is empty when nothing was held back.
QString DeveloperActions::keptText(int kept, int otherVolumes, const QStringList &keptWhole)
{
    QString out;
    for (const QString &why : keptWhole)
        out += QLatin1Char(' ') + why;
    if (kept >= 1)
        out += tr(" Was nach der Frage dazukam oder sich seitdem geändert hat, blieb unberührt.");
    if (otherVolumes >= 1)
        out += tr(" Was auf einem anderen Volume darin liegt, blieb unberührt.");
    return out;
}

// ---- browser caches

QFuture<void> DeveloperActions::cleanBrowserCaches() { return browserRun().future; }

// Measures, asks, quits the browsers if agreed, then clears. Nothing is closed or deleted before
// the answer, and the findings that may go are chosen from the measurement the question was based
// on, not from a later one.
Async::Task<> DeveloperActions::browserRun()
{
    DevRun p(process());
    const QStringList steps{tr("Scannen"), tr("Browser schließen"), tr("Leeren")};
    if (!p.begin(Kind::browser, QStringLiteral("globe"), tr("Browser-Caches"), steps))
        co_return;
    p.mark(0, S::running);
    p.note(tr("Sieht nach, was sich gefahrlos entfernen lässt …"));
    auto measuring = measure(CleanupCategory::browserCaches);
    const Measured preview = co_await Async::on(this, measuring);
    auto finding = runningBrowsers(preview.blockiert);
    const QList<Running> running = co_await Async::on(this, finding);
    const qint64 safe = preview.safe;
    // Only browsers that run now count as holding something. With 200 MB safe and 300 MB held by a
    // running browser, the question speaks of 500 MB and the alternative of 200 MB.
    const qint64 held = heldBy(preview.blockiert, running);
    const qint64 total = safe + held;
    const QString names = BrowserControl::liste(BrowserControl::names(running));
    scanned(p, total >= 1 ? GlowMath::byteText(total) : tr("nichts"));
    if (total < 1) {
        p.mark(1, S::nothing, tr("nicht nötig"));
        p.mark(2, S::nothing, tr("nichts"));
        p.finish(Outcome::nothing, tr("Die Zwischenspeicher der Browser sind bereits leer."));
        co_return;
    }
    // A dry run ends here, after the measuring and before the question, so it neither closes a
    // browser nor deletes anything.
    if (stopptBeiTrockenlauf(p, tr("%1 ließen sich leeren").arg(GlowMath::byteText(total)), 1))
        co_return;
    const QString keeps = tr("Anmeldungen, Cookies, Verlauf und Lesezeichen bleiben.");
    QFuture<Answer> asking;
    // With no browser running `held` is 0, so the safe bytes are the whole amount and no
    // alternative is needed.
    if (running.isEmpty()) {
        p.mark(1, S::nothing, tr("nicht nötig"));
        asking = p.ask(tr("%1 werden endgültig gelöscht. ").arg(GlowMath::byteText(safe)) + keeps, tr("Leeren"));
    } else {
        const QString question =
            tr("%1 läuft gerade und hält %2 fest – ein offener Browser gibt seinen Zwischenspeicher nicht her. "
               "Quorvel schließt ihn wie mit ⌘Q; offene Tabs stellt er beim nächsten Start wieder her. Danach werden "
               "%3 endgültig gelöscht. ")
                .arg(names, GlowMath::byteText(held), GlowMath::byteText(total))
            + keeps;
        // Leaving the browsers open is offered only if something can be cleared without quitting
        // them; otherwise that choice would do nothing.
        const std::optional<QString> alternative =
            safe >= 1 ? std::optional<QString>(tr("Nur die geschlossenen (%1)").arg(GlowMath::byteText(safe)))
                      : std::nullopt;
        asking = p.ask(question, tr("Schließen & leeren"), alternative);
    }
    const Answer answer = co_await Async::on(this, asking);
    if (answer == Answer::cancel) {
        p.mark(1, S::skipped);
        p.mark(2, S::skipped);
        p.finish(Outcome::cancelled, tr("Abgebrochen – es wurde nichts gelöscht."));
        co_return;
    }
    p.setPhase(DevProcess::Phase::working);
    // Quitting browsers for a clean the engine would refuse leaves them closed for nothing.
    if (cleanup().isCleaning()) {
        finishBusy(p, tr("„Browser-Caches“"));
        co_return;
    }
    QStringList leftOpen;
    // Fixed with the answer: the closed browsers' caches, and the held ones
    // only when their browsers are asked to quit.
    const QList<DevCacheCover::Finding> covered =
        coveredBy(preview, answer == Answer::alternative ? QList<Running>() : running);
    // The browsers are not asked to quit, and the safe findings alone are covered. Their names go
    // to `leftOpen` so that the summary still mentions their untouched caches.
    if (answer == Answer::alternative) {
        p.mark(1, S::skipped, tr("offen gelassen"));
        leftOpen = BrowserControl::names(running);
    } else if (!running.isEmpty()) {
        p.mark(1, S::running);
        p.note(tr("Bittet %1 zu schließen …").arg(names));
        // The browser service exists here: without it runningBrowsers() returns an empty list and
        // this branch is not reached.
        auto quitting = m_env.browsers->quit(running, kBrowserQuitSeconds);
        const BrowserControl::Quit quit = co_await Async::on(this, quitting);
        // A browser that stays open does not end the run. Its findings are still covered, but the
        // scan in cleanStep() leaves them out while they are blocked.
        if (quit.left.isEmpty())
            p.mark(1, S::done, tr("%1 geschlossen").arg(quit.closed.size()));
        else
            p.mark(1, S::skipped, tr("%1 blieb offen").arg(quit.left.size()));
        leftOpen = quit.left;
    }
    p.mark(2, S::running);
    auto cleaning = cleanStep(p, CleanupCategory::browserCaches, covered, 2, true);
    const std::optional<DevCacheCover::Result> result = co_await Async::on(this, cleaning);
    // The check before the quitting can be outdated by now, as the wait may take seconds, and it
    // does not look at m_removing. cleanStep() decides anew.
    if (!result) {
        finishBusy(p, tr("„Browser-Caches“"));
        co_return;
    }
    if (p.isCurrent())
        m_workingStep = -1;
    // Shows what really went, which can be less than the question named: items that changed or
    // could not be removed stay, and a file with a further name frees nothing.
    p.mark(2, S::done, GlowMath::byteText(result->freed));
    QString summary = tr("%1 frei · %2 Zwischenspeicher geleert.").arg(GlowMath::byteText(result->freed)).arg(result->count);
    if (!leftOpen.isEmpty())
        summary += tr(" %1 blieb offen – der Zwischenspeicher dort ist unberührt.").arg(BrowserControl::liste(leftOpen));
    summary += keptText(result->kept, result->otherVolumes, result->keptWhole);
    p.finish(Outcome::ok, summary);
}

// ---- AI-tool caches

QFuture<void> DeveloperActions::cleanAITools() { return aiToolsRun().future; }

// The same course as browserRun() without the quitting. Findings held by a running application are
// neither counted nor offered, so the amount in the question is the safe one alone.
Async::Task<> DeveloperActions::aiToolsRun()
{
    DevRun p(process());
    const QStringList steps{tr("Scannen"), tr("Leeren")};
    if (!p.begin(Kind::aiTools, QStringLiteral("brain"), tr("KI-Werkzeuge"), steps))
        co_return;
    p.mark(0, S::running);
    p.note(tr("Sieht nach, was sich gefahrlos entfernen lässt …"));
    auto measuring = measure(CleanupCategory::aiTools);
    const Measured preview = co_await Async::on(this, measuring);
    const qint64 safe = preview.safe;
    scanned(p, safe >= 1 ? GlowMath::byteText(safe) : tr("nichts"));
    if (safe < 1) {
        p.mark(1, S::nothing, tr("nichts"));
        p.finish(Outcome::nothing, tr("Hier ist gerade nichts, was sich gefahrlos entfernen ließe."));
        co_return;
    }
    if (stopptBeiTrockenlauf(p, tr("%1 ließen sich leeren").arg(GlowMath::byteText(safe)), 1))
        co_return;
    auto asking = p.ask(tr("%1 werden endgültig gelöscht. ").arg(GlowMath::byteText(safe))
                            + tr("Einstellungen, Verläufe und Projekte bleiben. Die Werkzeuge legen den "
                                 "Zwischenspeicher beim nächsten Start neu an."),
                        tr("Leeren"));
    const Answer answer = co_await Async::on(this, asking);
    // The question offers no alternative, so anything but a confirmation ends the run with nothing
    // deleted.
    if (answer != Answer::confirm) {
        finishRest(p, 1, S::skipped, QString(), Outcome::cancelled, tr("Abgebrochen – es wurde nichts gelöscht."));
        co_return;
    }
    p.setPhase(DevProcess::Phase::working);
    p.mark(1, S::running);
    // The empty list of quitting applications limits the removal to the findings that were safe
    // when measured.
    auto cleaning = cleanStep(p, CleanupCategory::aiTools, coveredBy(preview, {}), 1, true);
    const std::optional<DevCacheCover::Result> result = co_await Async::on(this, cleaning);
    if (!result) {
        finishBusy(p, tr("„KI-Werkzeuge“"));
        co_return;
    }
    if (p.isCurrent())
        m_workingStep = -1;
    p.mark(1, S::done, GlowMath::byteText(result->freed));
    p.finish(Outcome::ok, tr("%1 frei · %2 Zwischenspeicher geleert.").arg(GlowMath::byteText(result->freed)).arg(result->count)
                              + keptText(result->kept, result->otherVolumes, result->keptWhole));
}

// ---- profiles

QFuture<void> DeveloperActions::freshStart() { return run(DevProfiles::all().value(0, DevProfiles::standard())); }

QFuture<void> DeveloperActions::run(const DevProfile &profile) { return profileRun(profile).future; }

// Takes the profile by value: the coroutine goes on after its caller has returned, when a
// reference could point to a profile that is gone. It measures all actions first, asks once for
// the whole, and then works through them in the profile's order.
Async::Task<> DeveloperActions::profileRun(DevProfile profile)
{
    DevRun p(process());
    QStringList steps{tr("Scannen")};
    if (profile.closesBrowsers)
        steps << tr("Browser schließen");
    // Index of the first action's step, 1 or 2. A profile that closes browsers and has the actions
    // aiTools and dns gets scanning as 0, closing as 1, and the actions as 2 and 3.
    const int firstAction = int(steps.size());
    for (DevAction a : profile.actions)
        steps << DevActions::title(a);
    if (!p.begin(Kind::freshStart, QStringLiteral("sparkles"), profile.name, steps))
        co_return;
    p.mark(0, S::running);
    p.note(tr("Sieht nach, was sich gefahrlos entfernen lässt …"));

    QHash<DevAction, qint64> sizes;
    QHash<DevAction, QList<DevCacheCover::Finding>> covers;
    QList<Running> running;
    for (DevAction a : profile.actions) {
        if (a == DevAction::dns) {
            // Flushing the DNS cache frees no disk space, so it adds nothing to the total.
            sizes[a] = 0;
            continue;
        }
        const CleanupCategory category =
            a == DevAction::browserCaches ? CleanupCategory::browserCaches : CleanupCategory::aiTools;
        auto measuring = measure(category);
        const Measured preview = co_await Async::on(this, measuring);
        if (a == DevAction::aiTools) {
            sizes[a] = preview.safe;
            covers[a] = coveredBy(preview, {});
            continue;
        }
        auto finding = runningBrowsers(preview.blockiert);
        // Filled only by the browser cache action. In a profile without it the list stays empty,
        // and no browser is asked to quit even if the profile closes browsers.
        running = co_await Async::on(this, finding);
        // Held bytes count only if the profile will quit the browsers. 200 MB safe and 300 MB held
        // make 500 MB with closing and 200 MB without; the covered findings below follow the same
        // choice.
        sizes[a] = preview.safe + (profile.closesBrowsers ? heldBy(preview.blockiert, running) : 0);
        covers[a] = coveredBy(preview, profile.closesBrowsers ? running : QList<Running>());
    }
    qint64 total = 0;
    for (qint64 s : std::as_const(sizes))
        total += s;
    scanned(p, total >= 1 ? GlowMath::byteText(total) : tr("nichts"));
    // Zero bytes end the run only when no DNS flush is wanted, because that is worth doing with
    // empty caches too.
    if (total < 1 && !profile.actions.contains(DevAction::dns)) {
        finishRest(p, 1, S::nothing, tr("nichts"), Outcome::nothing,
                   tr("Hier ist gerade nichts, was sich gefahrlos entfernen ließe."));
        co_return;
    }
    if (stopptBeiTrockenlauf(p, tr("%1 ließen sich leeren").arg(GlowMath::byteText(total)), 1))
        co_return;

    QStringList parts;
    for (DevAction a : profile.actions) {
        parts << (a == DevAction::dns ? DevActions::title(a)
                                      : QStringLiteral("%1 (%2)").arg(DevActions::title(a),
                                                                      GlowMath::byteText(sizes.value(a))));
    }
    const QString names = BrowserControl::liste(BrowserControl::names(running));
    QString question = tr("%1 – zusammen %2, endgültig gelöscht. Anmeldungen, Verläufe und Projekte bleiben.")
                           .arg(parts.join(QStringLiteral(", ")), GlowMath::byteText(total));
    // When the profile leaves browsers open, the question says so, since their caches are then
    // missing from the amounts above.
    if (!running.isEmpty()) {
        question += profile.closesBrowsers
            ? tr(" %1 wird vorher geschlossen – wie mit ⌘Q, die Tabs kommen zurück.").arg(names)
            : tr(" %1 läuft und bleibt unberührt.").arg(names);
    }
    auto asking = p.ask(question, tr("Los"));
    const Answer answer = co_await Async::on(this, asking);
    if (answer != Answer::confirm) {
        finishRest(p, 1, S::skipped, QString(), Outcome::cancelled, tr("Abgebrochen – es wurde nichts gelöscht."));
        co_return;
    }
    p.setPhase(DevProcess::Phase::working);
    const bool cleansCaches =
        profile.actions.contains(DevAction::browserCaches) || profile.actions.contains(DevAction::aiTools);
    // A profile that only flushes DNS does not touch the cleanup's folders and may run beside it.
    // For the others this comes before the quitting, so no browser is closed for a clean that
    // would be refused.
    if (cleansCaches && cleanup().isCleaning()) {
        finishBusy(p, shown(profile.name));
        co_return;
    }
    // Step 1 is the closing step only in such a profile; otherwise it is already the first action
    // and must not be marked here.
    if (profile.closesBrowsers) {
        p.mark(1, S::running);
        if (running.isEmpty()) {
            p.mark(1, S::nothing, tr("nicht nötig"));
        } else {
            p.note(tr("Bittet %1 zu schließen …").arg(names));
            auto quitting = m_env.browsers->quit(running, kBrowserQuitSeconds);
            const BrowserControl::Quit quit = co_await Async::on(this, quitting);
            if (quit.left.isEmpty())
                p.mark(1, S::done, tr("%1 geschlossen").arg(quit.closed.size()));
            else
                p.mark(1, S::skipped, tr("%1 blieb offen").arg(quit.left.size()));
        }
    }
    qint64 freed = 0;
    int kept = 0;
    int otherVolumes = 0;
    QStringList keptWhole;
    int step = firstAction;
    for (DevAction a : profile.actions) {
        p.mark(step, S::running);
        // Clears the fraction left by the previous action. The DNS flush reports none, and a cache
        // step sets its own with the first report.
        p.setFraction(std::nullopt);
        if (a == DevAction::dns) {
            MaintenanceCenter &maintenance = m_env.maintenance();
            // A job that is already running keeps the model: this flush does not happen.
            bool flushed = false;
            QString why;
            if (!maintenance.running()) {
                auto flushing = maintenance.flushDNS();
                co_await Async::on(this, flushing);
                // The flush returns no result of its own, so success is read from the recorded
                // outcomes. No entry counts as not flushed and leaves `why` empty, which gives the
                // short text without a reason. A failed flush does not stop the remaining actions.
                const auto outcome = maintenance.outcomes().constFind(MaintenanceCenter::Job::dns);
                flushed = outcome != maintenance.outcomes().constEnd() && outcome->success;
                if (!flushed && outcome != maintenance.outcomes().constEnd())
                    why = outcome->message;
            } else {
                why = tr("Eine andere Wartungsaufgabe läuft gerade.");
            }
            // A step that did not happen says why, right where it is shown.
            if (flushed)
                p.mark(step, S::done, tr("vergessen"));
            else if (why.isEmpty())
                p.mark(step, S::skipped, tr("nicht geleert"));
            else
                p.mark(step, S::skipped, tr("nicht geleert – %1").arg(why));
        } else {
            const CleanupCategory category =
                a == DevAction::browserCaches ? CleanupCategory::browserCaches : CleanupCategory::aiTools;
            // Progress moves only the fraction here, without the "1 von 12" detail of the single
            // tools.
            auto cleaning = cleanStep(p, category, covers.value(a), step, false);
            const std::optional<DevCacheCover::Result> result = co_await Async::on(this, cleaning);
            // A refusal ends the whole profile, including the actions still to come. What earlier
            // actions freed has already been recorded by cleanStep().
            if (!result) {
                finishBusy(p, DevActions::title(a));
                co_return;
            }
            if (p.isCurrent())
                m_workingStep = -1;
            freed += result->freed;
            kept += result->kept;
            otherVolumes += result->otherVolumes;
            // Two actions can hold back the same mount for the same reason; the summary names it
            // once.
            for (const QString &why : std::as_const(result->keptWhole)) {
                if (!keptWhole.contains(why))
                    keptWhole << why;
            }
            p.mark(step, S::done, GlowMath::byteText(result->freed));
        }
        // Advances for the DNS flush as well, in step with the titles passed to begin(), so the
        // marks stay on the right line.
        ++step;
    }
    p.finish(Outcome::ok,
             tr("%1 frei · %2 erledigt.").arg(GlowMath::byteText(freed), shown(profile.name)) + keptText(kept, otherVolumes, keptWhole));
}
