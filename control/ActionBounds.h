#pragma once

#include "Aim.h"
#include "PlannedActions.h"

#include <chrono>
#include <optional>
#include <vector>

namespace korvanel {

// What a run of actions needs from the settings.
struct RunSettings {
    Span span;
    std::optional<TravelTimes> travel;     // none before the first calibration
    std::chrono::milliseconds shotTime{0}; // how long Fire is held for one shot
};

// Fire starts only after a stop has been in force this long: the barrel settles after a move,
// and shots in a row get a clear gap between them.
inline constexpr std::chrono::milliseconds StillBeforeShot{300};

// Each action's deadline is the longest it can take when all goes well, plus this.
inline constexpr std::chrono::milliseconds DeadlineSlack{2000};

// The longest `action` may take when all goes well, by the travel times and shot of
// `settings`: the bound its deadline adds DeadlineSlack to. An aim from where the launcher is
// known to point needs no homing first.
std::chrono::milliseconds actionBound(const PlannedAction &action, const RunSettings &settings,
                                      bool positionKnown);

// The longest a whole chain may take before one of its deadlines must have ended it, from a
// launcher whose position is not known: each action's bound and slack, an aim after a
// calibration by the slowest travel a calibration believes.
std::chrono::milliseconds chainDeadline(const std::vector<PlannedAction> &actions,
                                        RunSettings settings);

// `time` times `factor`, to the nearest millisecond.
std::chrono::milliseconds scaledTime(std::chrono::milliseconds time, double factor);

} // namespace korvanel
