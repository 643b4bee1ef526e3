#include "QuitPolicy.h"

#include "BackgroundMode.h"
#include "Defaults.h"
#include "QuitNotice.h"

namespace QuitPolicy {

Rule decide(const Inputs &in)
{
    if (in.quitAllowed)
        return Rule::allowed;
    if (!in.backgroundEnabled)
        return Rule::backgroundOff;
    if (in.awaitingSecondQuit)
        return Rule::secondQuit;
    return Rule::firstQuit;
}

bool backgroundEnabled(const Defaults &d) { return BackgroundMode::isEnabled(d); }

bool request()
{
    BackgroundMode &mode = BackgroundMode::shared();
    const Rule rule = decide({BackgroundMode::quitAllowed, backgroundEnabled(Defaults::shared()),
                              mode.isAwaitingSecondQuit()});
    switch (rule) {
    case Rule::allowed:
    case Rule::backgroundOff:
        return true;
    case Rule::secondQuit:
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
