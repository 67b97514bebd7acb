#pragma once

#include "Actions.h"
#include "RunStage.h"

#include <string>
#include <string_view>
#include <vector>

namespace korvanel {

// What a running chain of actions is doing, in the one set of words the terminal's status
// line, the light's tooltip and the bus's Activity property share.

// An action as the user gave it: "--aim alice" (the name made printable), "--aim 30,10",
// "--fire 3", "--calibrate".
std::string givenActionText(const Action &action);

// The action `chain[stage.action]` and its stage, e.g. "--calibrate: timing the travel to the
// right end stop (2.1 s)", "--aim alice: turning right and up", "--fire 3: shot 2 of 3". The
// long stages (homing, timing) say how long they have gone on, from their first second. Empty
// when the chain has no such action.
std::string activityText(const std::vector<Action> &chain, const RunStage &stage);

// Whether two texts of activityText() tell of the same stage, however long each says it has
// gone on: for a text that came from elsewhere (the session bus), as a new stage or not.
bool sameActivityStage(std::string_view a, std::string_view b);

} // namespace korvanel
