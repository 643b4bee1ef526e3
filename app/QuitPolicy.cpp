/*
 * Decides whether a quit request ends the app now or starts the grace period, and carries that
 * decision out.
 */
#include "QuitPolicy.h"

#include "BackgroundMode.h"
#include "Defaults.h"
#include "QuitNotice.h"

namespace QuitPolicy {

Rule decide(const Inputs &in)
{
    // The order counts: once quitAllowed is set, neither the background setting nor a missing tray
    // host is looked at.
    if (in.quitAllowed)
        return Rule::allowed;
    if (!in.backgroundEnabled)
        return Rule::backgroundOff;
    if (in.awaitingSecondQuit)
        return Rule::secondQuit;
    if (!in.hasTrayHost)
        return Rule::noTrayHost;
    return Rule::firstQuit;
}

bool backgroundEnabled(const Defaults &d) { return BackgroundMode::isEnabled(d); }

bool request()
{
    BackgroundMode &mode = BackgroundMode::shared();
    const Rule rule = decide({BackgroundMode::quitAllowed, backgroundEnabled(Defaults::shared()),
                              mode.isAwaitingSecondQuit(), QuitNotice::hasTrayHost()});
    switch (rule) {
    case Rule::allowed:
    case Rule::backgroundOff:
    case Rule::noTrayHost:
        return true;
    case Rule::secondQuit:
        // Both calls are needed, as hide() takes away the notice and its countdown but leaves the
        // grace running.
        mode.stopGrace();
        QuitNotice::hide();
        return true;
    case Rule::firstQuit:
        QuitNotice::arm();
        return false;
    }
    return true;
}

} // namespace QuitPolicy
