#pragma once

#include <optional>

// Whether a compositing manager draws this desktop. Only then do the
// see-through parts of a window (a soft shadow, rounded corners) show what
// lies behind it; without one they come out black, so the kit's floating
// windows draw without them. On X11 a compositor owns the selection
// _NET_WM_CM_S<screen> of the app's screen; it is asked on every call (one
// round trip), so a compositor that starts or ends while the app runs is
// followed by the next window that shows. Wayland, offscreen and the other
// platforms always composite. Main thread only.
namespace Compositor {

bool isRunning();

// Tests: a fixed answer; nullopt asks the desktop again.
void setRunningForTesting(std::optional<bool> running);

} // namespace Compositor
