#include "LauncherChoice.h"

#include "ChoiceWords.h"
#include "ExitStatus.h"
#include "Invocation.h"
#include "LauncherPort.h"
#include "SettingsPath.h"

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace korvanel {

namespace {

// A device with the launcher's IDs and another's reports is never counted or chosen.
std::vector<ListedLauncher> launchersOf(const std::vector<ListedLauncher> &listed)
{
    std::vector<ListedLauncher> launchers;
    std::copy_if(listed.begin(), listed.end(), std::back_inserter(launchers),
                 [](const ListedLauncher &launcher) { return isLauncher(launcher.state); });
    return launchers;
}

// Driven by this run, or by the korvanel that holds it, which a chain is handed to: either
// way a chain with no choice could end up on it.
bool canBeDriven(const ListedLauncher &launcher)
{
    return launcher.state.drivability == Drivability::Drivable ||
           launcher.state.drivability == Drivability::HolderUnknown ||
           launcher.state.drivability == Drivability::InUse;
}

ActionSetupFailure refused(std::string line, int status = ExitArgumentError)
{
    return {std::move(line), status};
}

std::variant<LauncherChoice, ActionSetupFailure>
chooseByNode(const ChoiceGiven &given, const std::vector<ListedLauncher> &listed,
             const NodeLook &look)
{
    const NodeFacts chosen = look(given.which);
    if (chosen.error != 0)
        return refused(choiceNoNodeText(given.from, given.which, chosen.error));
    for (const ListedLauncher &launcher : listed) {
        if (chosen.sameNode(look(launcher.state.node)))
            return LauncherChoice{hid::DeviceMatch{launcher.port, launcher.state.node},
                                  {launcher.port, listed.size() == 1}};
    }
    return refused(choiceNotALauncherText(given.from, given.which));
}

std::variant<LauncherChoice, ActionSetupFailure>
chooseByPort(const ChoiceGiven &given, const std::vector<ListedLauncher> &listed)
{
    std::vector<std::string> nodes;
    for (const ListedLauncher &launcher : listed) {
        if (launcher.port == given.which)
            nodes.push_back(launcher.state.node);
    }
    if (nodes.empty())
        return refused(choiceNotPluggedInText(given.which), ExitNoLauncher);
    if (nodes.size() > 1)
        return refused(choiceSharedPortText(given.from, given.which, nodes));
    return LauncherChoice{hid::DeviceMatch{given.which, std::nullopt},
                          {given.which, listed.size() == 1}};
}

} // namespace

std::variant<LauncherChoice, ActionSetupFailure>
chooseLauncher(const std::optional<ChoiceGiven> &given, const std::vector<ListedLauncher> &all,
               const NodeLook &look)
{
    const std::vector<ListedLauncher> listed = launchersOf(all);
    if (given) {
        // A node is a path; anything else must be spelled as a port, which keeps what the
        // user typed from reaching the file system.
        if (given->which.starts_with('/'))
            return chooseByNode(*given, listed, look);
        if (!isPortName(given->which))
            return refused(choiceNotAPortText(given->from, given->which));
        return chooseByPort(*given, listed);
    }
    std::vector<std::pair<std::string, std::string>> drivable;
    for (const ListedLauncher &launcher : listed) {
        if (canBeDriven(launcher))
            drivable.emplace_back(launcher.state.node, launcher.port);
    }
    if (drivable.size() > 1) {
        return refused(choiceNeededText(drivable));
    }
    // One launcher that can be driven, or none yet: that one, or the first to come, as always.
    const std::string port = drivable.size() == 1 ? drivable.front().second
                             : listed.size() == 1 ? listed.front().port
                                                  : std::string();
    return LauncherChoice{std::nullopt, {port, listed.size() <= 1}};
}

std::optional<ChoiceGiven> choiceOf(const std::optional<std::string> &option,
                                    const KnownPositionsFile &settings)
{
    if (option)
        return ChoiceGiven{*option, std::string(DeviceOption)};
    if (settings.positions.device)
        return ChoiceGiven{*settings.positions.device,
                           choiceInFileText(pathBytes(settings.file).toStdString())};
    return std::nullopt;
}

} // namespace korvanel
