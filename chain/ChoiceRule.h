#pragma once

#include "ActionSetup.h"
#include "ChoiceWords.h"
#include "FilteredHidOs.h"
#include "LinuxNodeProbe.h"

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

// A launcher as a choice is read against it: where it is, whether a chain with no choice
// could end up on it, and whether the korvanel that serves the session bus holds it.
struct ChoosableLauncher {
    std::string node;
    std::string port; // empty when it reports none
    bool canBeDriven = false;
    bool served = false;
};

// The launcher a run keeps to, and whose travel times it uses.
struct LauncherChoice {
    std::optional<hid::DeviceMatch> only; // none: today's rule, the newest that can be driven
    LauncherPick pick;
};

// The one rule of a choice, for the command line and the service alike, read against the
// launchers there are now: a port must be spelled as one and be reported by one launcher at
// most (none: not plugged in, status 16, for it may come); a node must be one of theirs; a
// node's short name (hidrawN) is that node. No choice with more than one launcher that can be
// driven is refused too, unless the korvanel on the session bus serves one of them: its choice
// is the choice, and the run keeps to that launcher. Refusals (status 10 unless said) come before
// anything is opened or sent; `choiceNeeded` words the one of several launchers and no choice.
using ChoiceNeededWords =
    std::function<std::string(const std::vector<std::pair<std::string, std::string>> &)>;
std::variant<LauncherChoice, ActionSetupFailure>
chooseLauncher(const std::optional<ChoiceGiven> &given,
               const std::vector<ChoosableLauncher> &launchers, const NodeLook &look,
               const ChoiceNeededWords &choiceNeeded = choiceNeededText);

} // namespace korvanel
