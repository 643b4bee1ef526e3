/*
 * Hands out the borrowed clock, which must outlive its use here.
 */
#include "MotionClock.h"

#include "Clock.h"

namespace {
const Clock *s_clock = nullptr;
}

namespace MotionClock {

const Clock &clock()
{
    return s_clock ? *s_clock : Clock::system();
}

void set(const Clock *clock)
{
    s_clock = clock;
}

} // namespace MotionClock
