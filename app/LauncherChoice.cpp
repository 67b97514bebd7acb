#include "LauncherChoice.h"

#include "ChoiceWords.h"
#include "ExitStatus.h"
#include "Invocation.h"
#include "LauncherPort.h"
#include "SettingsPath.h"

namespace korvanel {

namespace {

// Driven by this run, or by the korvanel that holds it, which a chain is handed to: either
// way a chain with no choice could end up on it.
bool canBeDriven(const ListedLauncher &launcher)
{
    return countsForChoice(launcher.state);
}

std::vector<ChoosableLauncher> choosable(const std::vector<ListedLauncher> &all)
{
    std::vector<ChoosableLauncher> launchers;
    for (const ListedLauncher &listed : all) {
        // A device with the launcher's IDs and another's reports is never counted or chosen.
        if (isLauncher(listed.state))
            launchers.push_back({listed.state.node, listed.port, canBeDriven(listed),
                                 listed.state.drivability == Drivability::Served});
    }
    return launchers;
}

} // namespace

std::variant<LauncherChoice, ActionSetupFailure>
chooseLauncher(const std::optional<ChoiceGiven> &given, const std::vector<ListedLauncher> &all,
               const NodeLook &look)
{
    return chooseLauncher(given, choosable(all), look);
}

std::variant<std::vector<TravelLine>, ActionSetupFailure>
targetsTravel(const KnownPositions &positions, const std::optional<ChoiceGiven> &given,
              const std::vector<ListedLauncher> &listed, const NodeLook &look)
{
    const std::vector<ChoosableLauncher> launchers = choosable(listed);
    const auto choice = chooseLauncher(given, launchers, look);
    if (const auto *chosen = std::get_if<LauncherChoice>(&choice)) {
        const LauncherPick &pick = chosen->pick;
        if (given || launchers.size() == 1 || !pick.port.empty())
            return std::vector<TravelLine>{travelLineOf(positions, pick.port, pick.onlyLauncher)};
    } else if (given) {
        const ActionSetupFailure &failure = std::get<ActionSetupFailure>(choice);
        if (failure.status != ExitNoLauncher)
            return failure;
        return std::vector<TravelLine>{travelLineOf(positions, chosenName(given->which), false)};
    }
    std::vector<TravelLine> lines;
    for (const PortTravel &own : positions.portTravel)
        lines.push_back({own.port, own.travel});
    if (lines.empty())
        lines.push_back({{}, travelFor(positions, {}, launchers.empty())});
    return lines;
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
