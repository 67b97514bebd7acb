#pragma once

#include "Clock.h"
#include "HidOs.h"
#include "Stats.h"
#include "TimedHidOs.h"

#include <memory>
#include <optional>
#include <vector>

namespace korvanel::bench {

// A run of the same rule without the program: a bare precise 50 ms timer checking the
// deadline as the window's tick does, and a single-shot timer due at the deadline itself (how
// late this event loop is on this machine right now). Both in milliseconds after the deadline.
struct ReferenceRun {
    double tickLate = 0;
    double timerLate = 0;
};
ReferenceRun referenceRun(int durationMs);
// Prints the summaries of the reference runs' two figures; returns the tick's.
Summary printReferenceSummaries(const std::vector<ReferenceRun> &runs);

// `korvanel <durationMs> up` through the whole program (runWindow) over `hidOs`, its writes
// stamped as they are made.
struct TimedScriptedRun {
    TimePoint deadline{};
    WriteLog::Entry stop; // the stop report the deadline tick wrote
};
// Nothing when the run failed or wrote no stop.
std::optional<TimedScriptedRun> scriptedRun(int durationMs, std::unique_ptr<hid::HidOs> hidOs);

// Run lengths for `runs` runs: both ends of 200-2000 ms, then lengths drawn over the range, so
// the deadline falls at every phase of the tick (a multiple of 50 ms always falls at one).
std::vector<int> runLengths(int runs);

} // namespace korvanel::bench
