#include "LauncherChoice.h"

#include "ChoiceWords.h"
#include "Invocation.h"
#include "SettingsPath.h"

namespace korvanel {

namespace {

// Driven by this run, or by the korvanel that holds it, which a chain is handed to: either
// way a chain with no choice could end up on it.
bool canBeDriven(const ListedLauncher &launcher)
{
    return countsForChoice(launcher.state);
}

} // namespace

std::variant<LauncherChoice, ActionSetupFailure>
chooseLauncher(const std::optional<ChoiceGiven> &given, const std::vector<ListedLauncher> &all,
               const NodeLook &look)
{
    std::vector<ChoosableLauncher> launchers;
    for (const ListedLauncher &listed : all) {
        // A device with the launcher's IDs and another's reports is never counted or chosen.
        if (isLauncher(listed.state))
            launchers.push_back({listed.state.node, listed.port, canBeDriven(listed),
                                 listed.state.drivability == Drivability::Served});
    }
    return chooseLauncher(given, launchers, look);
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
