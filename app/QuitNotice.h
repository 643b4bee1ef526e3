#pragma once

#include "Clock.h"

#include <QString>

#include <functional>

// The grace period of a first quit request: the floating notice counts 8 → 0
// on the application's clock, then the app goes to the background unless the
// user quit again or chose to quit fully. Main thread only.
namespace QuitNotice {

inline constexpr int seconds = 8;

// What the notice's actions and its end do; set by the shell at start.
struct Actions
{
    std::function<void()> enterBackground;
    std::function<void()> terminate;
    std::function<bool()> isInBackground;
    std::function<bool()> keepsDockIcon;
    // A tray host is there to show the way back (unset: assumed).
    std::function<bool()> hasTrayHost;
    // The countdown's clock (tests step it by hand).
    const Clock *clock = &Clock::system();
};
void setActions(Actions actions);

// Starts the grace period and shows the notice at 8.
void arm();
// Hides the notice (the grace period is ended by the caller).
void hide();
// Whether the background has a way back: the tray host of the actions.
bool hasTrayHost();
// The message for the current state.
QString message(bool inBackground, bool keepsDockIcon);

} // namespace QuitNotice
