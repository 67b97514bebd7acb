#pragma once

#include "ActionSetup.h"
#include "CallCheck.h"
#include "ChoiceRule.h"
#include "FilteredHidOs.h"
#include "PluggedLaunchers.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace korvanel {

// The launcher a call's chain is to drive, among those `plugged` in at the serving korvanel, kept
// to `only` when it was started with a choice. A chain that names a launcher (`asked`, its
// --device as typed) runs only on the launcher driven here: another one is OtherLauncher, and
// a command handing its chain over then drives its launcher itself. What names no launcher at
// all, and with no choice anywhere more than one launcher that can be driven, is refused as on
// the command line, by its rule (chooseLauncher); `choiceNeeded` words the latter.
std::variant<LauncherPick, CallRefusal>
servedPick(const std::vector<PluggedLauncher> &plugged, const std::optional<hid::DeviceMatch> &only,
           const std::optional<std::string> &asked,
           const ChoiceNeededWords &choiceNeeded = choiceNeededText);

} // namespace korvanel
