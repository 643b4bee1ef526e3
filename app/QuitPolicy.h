#pragma once

#include <QObject>

class Defaults;

// The one gate every quit request passes (menu command, tray menu, window
// manager, signals): end now, or answer the first request with the quit
// notice and keep running in the background. Main thread only.
namespace QuitPolicy {

enum class Rule { allowed, backgroundOff, secondQuit, noTrayHost, firstQuit };

struct Inputs
{
    bool quitAllowed = false;
    bool backgroundEnabled = true;
    bool awaitingSecondQuit = false;
    // A tray host shows the icon that leads back from the background; without
    // one the app would run on invisible, so a quit ends it.
    bool hasTrayHost = true;
};

// The first rule that matches.
Rule decide(const Inputs &in);
inline bool terminates(Rule r) { return r != Rule::firstQuit; }

// "runsInBackground": true when missing or not a Boolean.
bool backgroundEnabled(const Defaults &d);

// Decides with the live state and acts on it: a second quit ends the grace
// period, a first one starts it and shows the notice. True: quit now.
bool request();

} // namespace QuitPolicy
