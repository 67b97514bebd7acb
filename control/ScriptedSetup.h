#pragma once

#include "Clock.h"
#include "ControlState.h"
#include "Invocation.h"

#include <optional>

namespace korvanel {

// Turns a scripted run into the window's controls: the deadline is its duration from `now`,
// and each of its controls is switched on. Returns false, changing nothing, without a
// scripted run (an interactive run).
bool applyScriptedSetup(ControlState &state, const std::optional<ScriptedRun> &run, TimePoint now);

} // namespace korvanel
