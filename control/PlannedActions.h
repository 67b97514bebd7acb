#pragma once

#include "Actions.h"
#include "Aim.h"

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace korvanel {

// An action of a chain, ready to carry out: every target's name replaced by its degrees.
using PlannedAction = std::variant<Home, Calibrate, AimAt, Fire, ShowTargets>;

// A name in the chain that the settings do not know.
struct UnknownTarget {
    std::string name;

    bool operator==(const UnknownTarget &) const = default;
};

// The chain with each --aim NAME looked up, or the first name `lookup` does not know.
std::variant<std::vector<PlannedAction>, UnknownTarget>
planActions(const ActionChain &chain,
            const std::function<std::optional<Position>(const std::string &)> &lookup);

// Whether an aim comes before any calibration in the chain: it needs travel times from the
// settings, which can then be refused before anything moves.
bool aimsBeforeCalibrating(const std::vector<PlannedAction> &actions);

} // namespace korvanel
