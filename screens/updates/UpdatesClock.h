#pragma once

class Clock;

// The clock that the updates screen's timed views made from QML wait on (the
// countdowns' 30 s redraw, the notice's self-dismissal). Tests put a
// ManualClock in first; null returns to the system clock.
namespace UpdatesClock {
const Clock &clock();
void set(const Clock *clock);
} // namespace UpdatesClock
