/*
 * Starts the developer tool behind a tile and carries out the two that end a process: one
 * listening on a watched port, or a hanging helper. portsRun() and helpersRun() are coroutines of
 * the same shape: begin a DevRun, search, publish the finds, ask, end the first find, search
 * again. Other code can run during a co_await, so the target is copied before the question and
 * kept to the end. scanned(), stopptBeiTrockenlauf() and finishRest() close the steps in the same
 * way for both. The searches and centres come from m_env, where a caller can replace them.
 */
#include "DeveloperActions.h"

#include "BackgroundMode.h"
#include "DisplayText.h"
#include "MaintenanceCenter.h"
#include "ProcessTable.h"
#include "SavingsCenter.h"
#include "SuccessGlow.h"
#include "UpdateCenterLink.h"
#include "WaitingWork.h"

#include <QPointer>

#include <algorithm>

using Kind = DevProcess::Kind;
using S = DevProcess::StepState;
using Outcome = DevProcess::Outcome;
using Answer = DevProcess::Answer;

// The model, its shared helpers, the tile dispatch and the two tools that
// end a process. The cache tools and the project tool have files of their own.

DeveloperActions &DeveloperActions::shared()
{
    // Created at first use and deliberately without a delete, so no static destructor runs for it
    // at exit.
    static DeveloperActions *instance = new DeveloperActions({});
    return *instance;
}

DeveloperActions::DeveloperActions(Environment environment, QObject *parent)
    : QObject(parent)
    , m_env(std::move(environment))
{
    // Only entries left empty are filled in, so a caller can replace some and keep the rest. The
    // centres are wrapped in functions, which puts off the call of shared() until one is needed.
    if (!m_env.process)
        m_env.process = []() -> DevProcess & { return DevProcess::shared(); };
    if (!m_env.cleanup)
        m_env.cleanup = []() -> CleanupCenter & { return CleanupCenter::shared(); };
    if (!m_env.maintenance)
        m_env.maintenance = []() -> MaintenanceCenter & { return MaintenanceCenter::shared(); };
    if (!m_env.savings)
        m_env.savings = []() -> SavingsCenter & { return SavingsCenter::shared(); };
    if (!m_env.listeners)
        m_env.listeners = DevPorts::listeners;
    if (!m_env.helpers)
        m_env.helpers = DevProcesses::helpers;
    if (!m_env.scan) {
        m_env.scan = [](CleanupCategory category) {
            return CleanupScanner::scan(category, CleanupScanner::context(true, true));
        };
    }
    if (!m_env.removeCovered)
        m_env.removeCovered = DevCacheCover::remove;
}

QString DeveloperActions::shown(const QString &name) { return DisplayText::oneLine(name); }

QString DeveloperActions::laufzeit(double seconds)
{
    const qint64 minutes = qint64(seconds / 60);
    // Both divisions cut off the remainder: 7199 seconds are 119 minutes and shown as such, 7200
    // seconds make 120 and become 2 hours, and 10799 seconds still read as 2 hours.
    return minutes >= 120 ? tr("%1 Std.").arg(minutes / 60) : tr("%1 Min.").arg(minutes);
}

QFuture<void> DeveloperActions::run(const DevTile &tile)
{
    // Decided by kind before any name is compared, so a profile that bears the name of a tool
    // still runs as a profile. A name that no profile has runs the standard one.
    if (tile.kind == DevTile::Kind::profile)
        return run(DevProfiles::profile(tile.name).value_or(DevProfiles::standard()));
    const QString &name = tile.name;
    if (name == QLatin1String("aiTools"))
        return cleanAITools();
    if (name == QLatin1String("browser"))
        return cleanBrowserCaches();
    if (name == QLatin1String("ports"))
        return handlePorts();
    if (name == QLatin1String("helpers"))
        return handleHelpers();
    if (name == QLatin1String("project"))
        return cleanProject();
    // Reached by whatever name matched nothing above, so a new tool needs its own branch before
    // this line. Opening the view is not a run to wait for, hence the finished future.
    showModels();
    return Async::done();
}

void DeveloperActions::showModels()
{
    // Queued, so the window is brought up from the event loop after the present handler has
    // returned. With this object as context, the call is dropped if the object is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            UpdateCenterLink::shared().setRequestedSection(SidebarItem::cleanup);
            BackgroundMode::shared().showMainWindow();
            cleanup().requestReveal(CleanupCategory::aiModels);
            cleanup().activate(CleanupCategory::aiModels);
        },
        Qt::QueuedConnection);
}

bool DeveloperActions::stopptBeiTrockenlauf(DevRun &p, const QString &found, int from)
{
    if (!DevProcess::isDryRun())
        return false;
    // Called between the search and the question: a dry run shows what was found but asks nothing
    // and ends nothing. A result of true tells the caller to return at once, as the run is already
    // finished.
    finishRest(p, from, S::nothing, tr("Trockenlauf"), Outcome::nothing,
               tr("Trockenlauf: %1 – es wurde nichts verändert.").arg(found));
    return true;
}

void DeveloperActions::scanned(DevRun &p, const QString &detail)
{
    p.mark(0, S::done, detail);
    // The status named the search; left standing it would still claim one
    // while the card waits for the answer.
    p.note(QString());
}

void DeveloperActions::finishRest(DevRun &p, int from, S state, const QString &detail, Outcome outcome,
                                  const QString &summary)
{
    // Gives the steps from `from` to the last the same state, then finishes the run. With 1 the
    // search keeps its own result and only the later steps are marked.
    const QList<DevProcess::Step> steps = p.steps();
    for (int i = from; i < steps.size(); ++i)
        p.mark(i, state, detail);
    p.finish(outcome, summary);
}

void DeveloperActions::setListeners(const QList<DevPorts::Listener> &list)
{
    // Replaces the whole list and signals even if nothing differs, so receivers should not take
    // the signal as proof of a change.
    m_listeners = list;
    emit listenersChanged();
}

void DeveloperActions::setHelpers(const QList<DevProcesses::Helper> &list)
{
    m_helpers = list;
    emit helpersChanged();
}

// ---- ports

QFuture<void> DeveloperActions::handlePorts() { return portsRun().future; }

Async::Task<> DeveloperActions::portsRun()
{
    DevRun p(process());
    const QStringList steps{tr("Scannen"), tr("Beenden")};
    // When begin() refuses, nothing has been searched or marked yet, so there is nothing to close.
    if (!p.begin(Kind::ports, QStringLiteral("powerplug"), tr("Ports"), steps))
        co_return;
    p.mark(0, S::running);
    // Read once and used for all three searches, so they ask about the same ports even if the
    // setting changes while the question stands.
    const QList<int> ports = DevPorts::watchedPorts();
    QStringList portTexts;
    for (int port : ports)
        portTexts << QString::number(port);
    const QString watched = portTexts.join(QStringLiteral(", "));
    p.note(tr("Fragt nach %1 …").arg(watched));
    auto scanning = WaitingWork::run(m_env.listeners, ports);
    const DevPorts::Scan scan = co_await Async::on(this, scanning);
    // Published before the failure is looked at, so a failed search also replaces the finds of an
    // earlier one.
    setListeners(scan.listeners);
    if (scan.failure) {
        // Without lsof's answer "nothing listens" would be a guess.
        p.mark(0, S::skipped, tr("nicht geprüft"));
        p.finish(Outcome::failed, tr("Die Ports ließen sich nicht prüfen. %1").arg(*scan.failure));
        co_return;
    }
    if (scan.listeners.isEmpty()) {
        scanned(p, tr("alle frei"));
        p.mark(1, S::nothing, tr("nicht nötig"));
        p.finish(Outcome::nothing, tr("Auf %1 hört gerade nichts.").arg(watched));
        co_return;
    }
    // The target is fixed here: the question names it, and only it is ended.
    const DevPorts::Listener target = scan.listeners.first();
    QStringList busy;
    QStringList others;
    for (const DevPorts::Listener &l : scan.listeners) {
        busy << QString::number(l.port);
        // Compares addresses, not values, to leave out just the first element. If the target's
        // process holds a second watched port as well, that port is still named among the others.
        if (&l != &scan.listeners.first())
            others << QStringLiteral("%1 (%2)").arg(l.port).arg(shown(l.command));
    }
    scanned(p, busy.join(QStringLiteral(", ")));
    if (stopptBeiTrockenlauf(p, tr("%1 belegte Ports").arg(scan.listeners.size()), 1))
        co_return;
    QString question = tr("„%1“ hört auf Port %2 und wird beendet. Es bekommt zuerst Gelegenheit aufzuräumen; "
                          "ungesicherte Änderungen können verloren gehen.")
                           .arg(shown(target.command))
                           .arg(target.port);
    if (!others.isEmpty())
        question += tr(" Weitere belegte Ports: %1.").arg(others.join(QStringLiteral(", ")));
    auto asking = p.ask(question, tr("Beenden"));
    const Answer answer = co_await Async::on(this, asking);
    // Whatever is not an explicit confirmation leaves the process running.
    if (answer != Answer::confirm) {
        finishRest(p, 1, S::skipped, QString(), Outcome::cancelled, tr("Abgebrochen – es läuft weiter."));
        co_return;
    }
    p.setPhase(DevProcess::Phase::working);
    p.mark(1, S::running, target.command);
    // The question named a process that listens: one that still runs but
    // has let go of the port since is not ended.
    auto checking = WaitingWork::run(m_env.listeners, ports);
    const DevPorts::Scan now = co_await Async::on(this, checking);
    const bool listens = std::any_of(now.listeners.cbegin(), now.listeners.cend(), [&](const DevPorts::Listener &l) {
        // The start time belongs to the comparison because the system gives process numbers out
        // again: the same number with another start is a different process.
        return l.pid == target.pid && l.port == target.port && l.startTicks == target.startTicks;
    });
    // Stops without ending anything only if the target no longer listens, the new search did not
    // fail, and the same process is still running. After a failed search, or when the process has
    // already gone, the normal way through release() is taken.
    if (!listens && !now.failure && ProcessTable::startTicks(target.pid) == target.startTicks) {
        setListeners(now.listeners);
        // The target may have let go of the port and another process taken it. The port is then
        // not free, so the run must not report success.
        const bool taken = std::any_of(now.listeners.cbegin(), now.listeners.cend(),
                                       [&](const DevPorts::Listener &l) { return l.port == target.port; });
        if (!taken) {
            p.mark(1, S::done, tr("nicht nötig"));
            p.finish(Outcome::ok, tr("Port %1 ist frei.").arg(target.port));
        } else {
            p.mark(1, S::skipped, tr("läuft weiter"));
            p.finish(Outcome::failed, tr("„%1“ hört nicht mehr auf Port %2 – es wurde nichts beendet.")
                                          .arg(shown(target.command))
                                          .arg(target.port));
        }
        co_return;
    }
    p.note(tr("Bittet „%1“ aufzuräumen …").arg(shown(target.command)));
    auto releasing = DevPorts::release(target, this, *m_env.clock);
    const bool gone = co_await Async::on(this, releasing);
    // Searched again whether or not the process ended, so the published list shows the state after
    // the attempt and not the one before the question.
    auto rescanning = WaitingWork::run(m_env.listeners, ports);
    const DevPorts::Scan after = co_await Async::on(this, rescanning);
    setListeners(after.listeners);
    if (gone) {
        p.mark(1, S::done, tr("beendet"));
        p.finish(Outcome::ok, tr("Port %1 ist frei.").arg(target.port));
    } else {
        p.mark(1, S::skipped, tr("läuft weiter"));
        p.finish(Outcome::failed,
                 tr("„%1“ ließ sich nicht beenden. Vielleicht gehört es nicht dir.").arg(shown(target.command)));
    }
}

// ---- hanging helpers

QFuture<void> DeveloperActions::handleHelpers() { return helpersRun().future; }

// Follows portsRun() step by step. The run object is a local of the coroutine and so lives across
// each wait until the coroutine ends.
Async::Task<> DeveloperActions::helpersRun()
{
    DevRun p(process());
    const QStringList steps{tr("Scannen"), tr("Beenden")};
    if (!p.begin(Kind::helpers, QStringLiteral("wrench.and.screwdriver"), tr("Hängende Helfer"), steps))
        co_return;
    p.mark(0, S::running);
    p.note(tr("Sucht Hilfsprogramme ohne Fenster, die lange laufen …"));
    auto scanning = WaitingWork::run(m_env.helpers);
    const QList<DevProcesses::Helper> found = co_await Async::on(this, scanning);
    setHelpers(found);
    if (found.isEmpty()) {
        scanned(p, tr("keine"));
        p.mark(1, S::nothing, tr("nicht nötig"));
        p.finish(Outcome::nothing,
                 tr("Es läuft kein Hilfsprogramm, das seit mehr als zehn Minuten ohne Fenster arbeitet."));
        co_return;
    }
    // Only the first find is asked about and ended; the others are merely named. Copied here, so
    // the later search does not change which process is meant.
    const DevProcesses::Helper target = found.first();
    scanned(p, tr("%1 gefunden").arg(found.size()));
    if (stopptBeiTrockenlauf(p, tr("%1 hängende Helfer").arg(found.size()), 1))
        co_return;
    // The running time ends in its abbreviation's stop, which ends the clause too.
    QString question = DisplayText::sentence(
        tr("„%1“ wird beendet – %2 · %3 Arbeitsspeicher · läuft seit %4. Das Programm bekommt zuerst Gelegenheit "
           "aufzuräumen."),
        {shown(target.name), shown(target.detail), GlowMath::byteText(target.bytes), laufzeit(target.age)});
    QStringList others;
    // Skips the target and takes up to three more: of six finds the question names the second to
    // the fourth, while the step's detail gives the full number. A shorter list simply yields
    // fewer.
    for (const DevProcesses::Helper &h : found.mid(1, 3))
        others << QStringLiteral("%1 (%2)").arg(shown(h.name), GlowMath::byteText(h.bytes));
    if (!others.isEmpty())
        question += tr(" Weitere: %1.").arg(others.join(QStringLiteral(", ")));
    auto asking = p.ask(question, tr("Beenden"));
    const Answer answer = co_await Async::on(this, asking);
    // As with the ports, closing the question in any way other than confirming ends the run with
    // the helper untouched.
    if (answer != Answer::confirm) {
        finishRest(p, 1, S::skipped, QString(), Outcome::cancelled, tr("Abgebrochen – es läuft weiter."));
        co_return;
    }
    p.setPhase(DevProcess::Phase::working);
    p.mark(1, S::running, target.name);
    p.note(tr("Bittet „%1“ aufzuräumen …").arg(shown(target.name)));
    auto quitting = DevProcesses::quit(target, this, *m_env.clock);
    const bool gone = co_await Async::on(this, quitting);
    // Refreshes the published helpers after success and failure alike, so an ended one does not
    // stay listed.
    auto rescanning = WaitingWork::run(m_env.helpers);
    const QList<DevProcesses::Helper> after = co_await Async::on(this, rescanning);
    setHelpers(after);
    if (gone) {
        p.mark(1, S::done, tr("beendet"));
        // The amount is the one measured by the search before the question, the same figure the
        // user was shown, and not a new measurement.
        p.finish(Outcome::ok, tr("%1 Arbeitsspeicher frei – „%2“ wurde beendet.")
                                  .arg(GlowMath::byteText(target.bytes), shown(target.name)));
    } else {
        p.mark(1, S::skipped, tr("läuft weiter"));
        p.finish(Outcome::failed, tr("„%1“ ließ sich nicht beenden.").arg(shown(target.name)));
    }
}

#include "moc_DeveloperActions.cpp"
