#pragma once

class Clock;

// The clock that the dashboard's motions and count-ups wait on. Views made
// from QML take it when they are created; tests put a ManualClock in first.
namespace MotionClock {

const Clock &clock();
// Null restores the system clock.
void set(const Clock *clock);

} // namespace MotionClock
