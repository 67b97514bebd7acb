#include "ChoiceRule.h"

#include "ChoiceWords.h"
#include "ExitStatus.h"
#include "LauncherPort.h"

#include <algorithm>

namespace korvanel {

namespace {

ActionSetupFailure refused(std::string line, int status = ExitArgumentError)
{
    return {std::move(line), status};
}

std::variant<LauncherChoice, ActionSetupFailure>
chooseByNode(const ChoiceGiven &given, const std::vector<ChoosableLauncher> &launchers,
             const NodeLook &look)
{
    const auto chosen = [&launchers](const ChoosableLauncher &launcher) {
        return LauncherChoice{hid::DeviceMatch{launcher.port, launcher.node},
                              {launcher.port, launchers.size() == 1}};
    };
    // The node as the system lists it needs no second look.
    for (const ChoosableLauncher &launcher : launchers) {
        if (launcher.node == given.which)
            return chosen(launcher);
    }
    const NodeFacts node = look(given.which);
    if (node.error != 0)
        return refused(choiceNoNodeText(given.from, given.which, node.error));
    for (const ChoosableLauncher &launcher : launchers) {
        if (node.sameNode(look(launcher.node)))
            return chosen(launcher);
    }
    return refused(choiceNotALauncherText(given.from, given.which));
}

std::variant<LauncherChoice, ActionSetupFailure>
chooseByPort(const ChoiceGiven &given, const std::vector<ChoosableLauncher> &launchers)
{
    std::vector<std::string> nodes;
    for (const ChoosableLauncher &launcher : launchers) {
        if (launcher.port == given.which)
            nodes.push_back(launcher.node);
    }
    if (nodes.empty())
        return refused(choiceNotPluggedInText(given.which), ExitNoLauncher);
    if (nodes.size() > 1)
        return refused(choiceSharedPortText(given.from, given.which, nodes));
    return LauncherChoice{hid::DeviceMatch{given.which, std::nullopt},
                          {given.which, launchers.size() == 1}};
}

} // namespace

std::variant<LauncherChoice, ActionSetupFailure>
chooseLauncher(const std::optional<ChoiceGiven> &given,
               const std::vector<ChoosableLauncher> &launchers, const NodeLook &look,
               const ChoiceNeededWords &choiceNeeded)
{
    if (given) {
        const ChoiceGiven choice{chosenName(given->which), given->from};
        // A node is a path; anything else must be spelled as a port, which keeps what the
        // user typed from reaching the file system.
        if (choice.which.starts_with('/'))
            return chooseByNode(choice, launchers, look);
        if (!isPortName(choice.which))
            return refused(choiceNotAPortText(choice.from, choice.which));
        return chooseByPort(choice, launchers);
    }
    std::vector<std::pair<std::string, std::string>> drivable;
    for (const ChoosableLauncher &launcher : launchers) {
        if (launcher.canBeDriven)
            drivable.emplace_back(launcher.node, launcher.port);
    }
    if (drivable.size() > 1) {
        // The korvanel on the session bus serves one of them: a chain is handed to it there.
        const auto served = [](const ChoosableLauncher &l) { return l.canBeDriven && l.served; };
        if (std::count_if(launchers.begin(), launchers.end(), served) != 1)
            return refused(choiceNeeded(drivable));
        const ChoosableLauncher &chosen = *std::find_if(launchers.begin(), launchers.end(), served);
        return LauncherChoice{hid::DeviceMatch{chosen.port, chosen.node}, {chosen.port, false}};
    }
    // One launcher that can be driven, or none yet: that one, or the first to come, as always.
    const std::string port = drivable.size() == 1    ? drivable.front().second
                             : launchers.size() == 1 ? launchers.front().port
                                                     : std::string();
    return LauncherChoice{std::nullopt, {port, launchers.size() <= 1}};
}

} // namespace korvanel
