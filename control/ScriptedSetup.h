#pragma once

#include "Clock.h"
#include "ControlState.h"

#include <string>
#include <vector>

namespace korvanel {

// Turns accepted arguments (duration, then command words) into a scripted run: the deadline
// is the duration from `now`, and every word switches its control on. Returns false, changing
// nothing, when there are no arguments (an interactive run).
bool applyScriptedSetup(ControlState &state, const std::vector<std::string> &args, TimePoint now);

} // namespace korvanel
