/*
 * Multiplies time-outs by one shared atomic factor.
 */
#include "CleanupTimeouts.h"

#include <atomic>

namespace CleanupTimeouts {

namespace {
std::atomic<double> g_scale{1.0};
}

double scaled(double seconds) { return seconds * g_scale.load(); }

// A zero, negative or NaN factor resets the scale to 1.0.
void setScale(double factor) { g_scale.store(factor > 0 ? factor : 1.0); }

} // namespace CleanupTimeouts
