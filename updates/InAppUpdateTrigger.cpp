/*
 * Opens an application, waits until it has launched, then searches its menu bar for an update
 * command and presses it. The steps after opening are chained by single-shot timers, so the GUI
 * thread is not blocked, and they share one Run object that the pending timer keeps alive. Without
 * the accessibility permission the chain never starts and the outcome is openedOnly. The
 * accessibility object and the context must outlive the chain, since Run holds plain pointers to
 * them.
 */
#include "InAppUpdateTrigger.h"

#include "RunningApplications.h"

#include "PropertyList.h"
#include "Workspace.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

namespace InAppUpdateTrigger {

namespace {

// Linux has no accessibility interface for another program's menus.
class NoAccessibility : public Accessibility
{
public:
    bool isTrusted() const override { return false; }
    std::optional<QString> unavailableReason() const override
    {
        return QCoreApplication::translate("InAppUpdateTrigger",
                                           "Die Freigabe „Bedienungshilfen“ gibt es nur auf dem Mac. Unter Linux öffnet "
                                           "Quorvel die App, und „Nach Updates suchen“ wählst du dort selbst.");
    }
    // Nothing to grant: a request is answered with why, not with silence.
    void requestTrust() override { Workspace::reportFailure(*unavailableReason()); }
    // True, so that waiting for the launch would not spend its polls on an answer that cannot
    // change.
    bool hasFinishedLaunching(qint64) const override { return true; }
    std::shared_ptr<Element> menuBar(qint64) const override { return nullptr; }
};

struct Run
{
    qint64 pid = 0;
    int polls = 0;
    int attempts = 0;
    Accessibility *accessibility = nullptr;
    // A copy, because the caller's Timing may be a temporary that is gone before the first timer
    // fires.
    Timing timing;
    QObject *context = nullptr;
    std::function<void(const Outcome &)> done;
};

void attempt(std::shared_ptr<Run> run)
{
    if (const auto bar = run->accessibility->menuBar(run->pid)) {
        if (const auto item = search(bar, 0)) {
            item->press();
            run->done({OutcomeKind::pressed, {}});
            return;
        }
    }
    // The menu may not be built yet, so a miss is retried. The wait also precedes giving up: with
    // the defaults, five searches 600 ms apart end in openedOnly about 3 seconds after the first.
    QTimer::singleShot(run->timing.attemptMs, run->context, [run] {
        if (++run->attempts < run->timing.attempts)
            attempt(run);
        else
            run->done({OutcomeKind::openedOnly,
                       QCoreApplication::translate("InAppUpdateTrigger", "Die App hat keinen Menüpunkt „Nach Updates suchen“ – bitte in der App selbst nachsehen.")});
    });
}

void waitForLaunch(std::shared_ptr<Run> run)
{
    // With the defaults, 50 polls of 200 ms wait about 10 seconds. After that the search is tried
    // anyway, and in both cases settleMs passes first.
    if (run->polls >= run->timing.launchPolls || run->accessibility->hasFinishedLaunching(run->pid)) {
        QTimer::singleShot(run->timing.settleMs, run->context, [run] { attempt(run); });
        return;
    }
    ++run->polls;
    QTimer::singleShot(run->timing.launchPollMs, run->context, [run] { waitForLaunch(run); });
}

} // namespace

Accessibility &Accessibility::platform()
{
    static NoAccessibility none;
    return none;
}

const QStringList &patterns()
{
    // Lower case, because search lowers the titles. Parts of a title suffice, so trailing dots do
    // no harm.
    static const QStringList list = {"nach updates suchen", "nach aktualisierungen suchen", "auf updates prüfen",
                                     "auf aktualisierungen prüfen", "updates suchen", "check for updates",
                                     "check for update", "search for updates", "software-update"};
    return list;
}

std::shared_ptr<Element> search(const std::shared_ptr<Element> &element, int depth)
{
    // Counted from the menu bar at 0, its items are at 1, their menus at 2 and the commands at 3,
    // so submenus are not entered.
    if (!element || depth > 3)
        return nullptr;
    const QString title = element->title().toLower();
    const bool matches = std::any_of(patterns().begin(), patterns().end(), [&](const QString &p) { return title.contains(p); });
    // "Automatisch nach Updates suchen" toggles a setting; pressing it would change the user's choice.
    const bool isSwitch = title.contains(u"automatisch") || title.contains(u"automatic");
    // A match with another role, such as a menu of that name, is not pressed, but its children are
    // still searched.
    if (matches && !isSwitch && element->role() == u"AXMenuItem")
        return element;
    for (const auto &child : element->children())
        if (auto found = search(child, depth + 1))
            return found;
    return nullptr;
}

std::optional<qint64> openDetached(const InstalledApp &app)
{
    const AppLauncher::Result started = RunningApplications::launcher().openApplication(app.url);
    if (!started.ok())
        return std::nullopt;
    return started.pid;
}

void run(const InstalledApp &app, QObject *context, std::function<void(const Outcome &)> done,
         Accessibility &accessibility, const Opener &open, const Timing &timing)
{
    const auto pid = open(app);
    if (!pid) {
        done({OutcomeKind::failed, QCoreApplication::translate("InAppUpdateTrigger", "„%1“ ließ sich nicht öffnen.").arg(app.name)});
        return;
    }
    // Checked only after opening, so the user has the application at hand even when the item
    // cannot be pressed. This outcome and a failed start reach done before run returns; later ones
    // arrive through timers.
    if (!accessibility.isTrusted()) {
        done({OutcomeKind::openedOnly,
              QCoreApplication::translate("InAppUpdateTrigger", "Ohne die Berechtigung „Bedienungshilfen“ kann Quorvel den Menüpunkt nicht auslösen.")});
        return;
    }
    auto state = std::make_shared<Run>();
    state->pid = *pid;
    state->accessibility = &accessibility;
    state->timing = timing;
    state->context = context;
    state->done = std::move(done);
    waitForLaunch(state);
}

} // namespace InAppUpdateTrigger
