#pragma once

#include "ActionSetup.h"
#include "ChoiceRule.h"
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

// The choice read against the launchers listed now, by the rule the service shares
// (chooseLauncher of ChoiceRule.h); a device with the launcher's IDs that takes no command is
// no launcher.
std::variant<LauncherChoice, ActionSetupFailure>
chooseLauncher(const std::optional<ChoiceGiven> &given, const std::vector<ListedLauncher> &listed,
               const NodeLook &look);

// The choice of --device, else of the settings file's [launcher] device=, else none.
std::optional<ChoiceGiven> choiceOf(const std::optional<std::string> &option,
                                    const KnownPositionsFile &settings);

} // namespace korvanel
