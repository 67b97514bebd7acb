/*
 * Decides which launcher a served call drives, or why the call is refused. The plugged launchers
 * are put into the form chooseLauncher takes, and its verdict is then held against the launcher
 * driven here. Only a call that passes gets a LauncherPick, whose port comes from the driven
 * launcher first, then from the starting choice, then from a sole plugged one.
 */
#include "ServedChoice.h"

#include "BusNames.h"
#include "ChoiceRule.h"
#include "ChoiceWords.h"
#include "ExitStatus.h"
#include "Invocation.h"
#include "LauncherPort.h"

#include <algorithm>

namespace korvanel {

std::variant<LauncherPick, CallRefusal> servedPick(const std::vector<PluggedLauncher> &plugged,
                                                   const std::optional<hid::DeviceMatch> &only,
                                                   const std::optional<std::string> &asked,
                                                   const ChoiceNeededWords &choiceNeeded)
{
    const auto driven = std::find_if(plugged.begin(), plugged.end(),
                                     [](const PluggedLauncher &l) { return l.driven; });
    const bool onlyLauncher = plugged.size() <= 1;
    std::vector<ChoosableLauncher> launchers;
    for (const PluggedLauncher &launcher : plugged)
        launchers.push_back({launcher.node, launcher.port, launcher.drivable});
    // Read as the command line reads a choice, so what it refuses is refused here in its words.
    const std::optional<ChoiceGiven> given =
        asked ? std::optional<ChoiceGiven>({*asked, std::string(DeviceOption)}) : std::nullopt;
    // With a starting choice and nothing asked, the rule is skipped: several plugged launchers
    // then need no further choice.
    if (asked || !only) {
        const auto chosen = chooseLauncher(given, launchers, lookAtNode, choiceNeeded);
        const auto *failure = std::get_if<ActionSetupFailure>(&chosen);
        // A port with no launcher on it now may be that of the one served, not back yet.
        if (failure && failure->status != ExitNoLauncher)
            return CallRefusal{busErrorOfStatus(failure->status), failure->line};
        if (asked) {
            const hid::DeviceMatch match = failure ? hid::DeviceMatch{*asked, std::nullopt}
                                                   : *std::get<LauncherChoice>(chosen).only;
            // A node is compared when the choice gave one, otherwise the port. With nothing
            // driven, only the starting choice's port can match: started for 1-2 and now
            // unplugged, a call asking for 1-2 passes and one for 1-3 is refused.
            const bool here =
                driven != plugged.end()
                    ? (match.node ? *match.node == driven->node : match.port == driven->port)
                    : only && !only->port.empty() && match.port == only->port;
            if (!here)
                return CallRefusal{BusError::OtherLauncher,
                                   otherLauncherText(driven != plugged.end() ? driven->port
                                                     : only                  ? only->port
                                                                             : std::string(),
                                                     chosenName(*asked))};
        }
    }
    if (driven != plugged.end())
        return LauncherPick{driven->port, onlyLauncher};
    if (only)
        return LauncherPick{only->port, onlyLauncher};
    // Reached only when nothing was asked; with none or several plugged, the port stays empty.
    return LauncherPick{plugged.size() == 1 ? plugged.front().port : std::string(), onlyLauncher};
}

} // namespace korvanel
