#pragma once

#include <chrono>

namespace korvanel {

// The run's end is measured on a monotonic clock: a wall-clock jump (DST, NTP, a hand-set
// clock) must not stretch or cut a scripted run of a motor.
using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;

} // namespace korvanel
