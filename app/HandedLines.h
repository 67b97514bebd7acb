#pragma once

#include "ActionSetup.h"

#include <optional>

namespace korvanel {

// What a command that handed its chain over prints itself, from its settings file as it is
// now, with the travel times of the launcher the chain drives: the table of --targets, and
// where a calibration carried out there kept its times. Nothing when it is printed; when the
// file cannot be read, the status, said why.
std::optional<int> showTargets(const ActionSetup &setup);
std::optional<int> showTravelKept(const ActionSetup &setup);

} // namespace korvanel
