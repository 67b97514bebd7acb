#pragma once

#include "ActionSetup.h"
#include "FilteredHidOs.h"
#include "LauncherList.h"
#include "LinuxNodeProbe.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace korvanel {

// The launcher the user named, and where: `from` is "--device" or choiceInFileText(FILE).
struct ChoiceGiven {
    std::string which; // a port as --list shows it, or a node
    std::string from;
};

using hid::lookAtNode;
using hid::NodeFacts;
using NodeLook = std::function<NodeFacts(const std::string &path)>;

// The launcher a run keeps to, and whose travel times it uses.
struct LauncherChoice {
    std::optional<hid::DeviceMatch> only; // none: today's rule, the newest that can be driven
    LauncherPick pick;
};

// The choice read against the launchers listed now: a port must be spelled as one and be
// reported by one launcher at most (none: not plugged in, status 16, for it may come); a node
// must be one of theirs. No choice with more than one launcher that can be driven is refused
// too. Refusals (status 10 unless said) come before anything is opened or sent.
std::variant<LauncherChoice, ActionSetupFailure>
chooseLauncher(const std::optional<ChoiceGiven> &given, const std::vector<ListedLauncher> &listed,
               const NodeLook &look);

// The choice of --device, else of the settings file's [launcher] device=, else none.
std::optional<ChoiceGiven> choiceOf(const std::optional<std::string> &option,
                                    const KnownPositionsFile &settings);

} // namespace korvanel
