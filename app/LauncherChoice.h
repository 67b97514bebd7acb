#pragma once

#include "ActionSetup.h"
#include "ChoiceRule.h"
#include "FilteredHidOs.h"
#include "LauncherList.h"
#include "LinuxNodeProbe.h"
#include "TargetTable.h"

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

// The travel times korvanel --targets shows: those of the launcher an aim would drive, by the
// same choice (chooseLauncher) and the same times (travelFor): the one given, else the one
// plugged in, or the one of several that can be driven. A port given with no launcher on it
// is that port all the same; any other refusal of a choice given is the refusal. With no
// launcher to tell (none plugged in, or several and no choice), each launcher's own times by
// port; a file that keeps none has the plain [travel] while none is plugged in, as an aim on
// the first to come would take it.
std::variant<std::vector<TravelLine>, ActionSetupFailure>
targetsTravel(const KnownPositions &positions, const std::optional<ChoiceGiven> &given,
              const std::vector<ListedLauncher> &listed, const NodeLook &look);

// The choice of --device, else of the settings file's [launcher] device=, else none.
std::optional<ChoiceGiven> choiceOf(const std::optional<std::string> &option,
                                    const KnownPositionsFile &settings);

} // namespace korvanel
