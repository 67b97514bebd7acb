#pragma once

#include "ActionSetup.h"
#include "BusNames.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace korvanel {

// The calls that carry out actions, each with what it was given.
namespace call {
struct Home {};
struct Calibrate {};
struct Aim {
    std::string name;
};
struct AimAt {
    double pan = 0;
    double tilt = 0;
};
struct Fire {
    std::uint32_t shots = 0;
};
struct Run {
    std::vector<std::string> actions; // as the command line spells them
};
} // namespace call

using ActionCall =
    std::variant<call::Home, call::Calibrate, call::Aim, call::AimAt, call::Fire, call::Run>;

// Why a call is refused before anything is sent: the error's name after
// "io.github.korvanel.Korvanel1.Error." and the line the command line says for the same case.
struct CallRefusal {
    BusError error = BusError::BadArgument;
    std::string line;
};

// The chain a call stands for, checked by the command line's own parser: a call is the
// command line's chain in other clothes, and is refused exactly where that chain would be.
std::variant<ActionChain, CallRefusal> chainOfCall(const ActionCall &call);

// A chain already checked (chainOfCall) made ready from the settings file as read, as the
// command line makes it ready: unknown targets, aims outside the span and aims with no
// calibration are refused. `pick` says which launcher the chain drives, from the --device it
// names (if it does), or refuses it.
using CallPick =
    std::function<std::variant<LauncherPick, CallRefusal>(const std::optional<std::string> &)>;
std::variant<ActionSetup, CallRefusal>
prepareChain(const ActionChain &chain, const std::variant<KnownPositionsFile, SettingsError> &read,
             const CallPick &pick);

} // namespace korvanel
