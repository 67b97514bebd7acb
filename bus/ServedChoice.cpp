#include "ServedChoice.h"

#include "ChoiceWords.h"
#include "LinuxNodeProbe.h"

#include <algorithm>

namespace korvanel {

namespace {

// Whether `asked` names `launcher`: its port, or its node under any path to it.
bool names(const std::string &asked, const HeldLauncher &launcher)
{
    if (asked == launcher.port || asked == launcher.node)
        return !asked.empty();
    return asked.starts_with('/') &&
           hid::lookAtNode(asked).sameNode(hid::lookAtNode(launcher.node));
}

} // namespace

std::variant<LauncherPick, CallRefusal> servedPick(const std::vector<HeldLauncher> &held,
                                                   const std::optional<hid::DeviceMatch> &only,
                                                   const std::optional<std::string> &asked)
{
    const auto driven =
        std::find_if(held.begin(), held.end(), [](const HeldLauncher &l) { return l.driven; });
    const bool onlyLauncher = held.size() <= 1;
    if (asked) {
        const bool here = driven != held.end()
                              ? names(*asked, *driven)
                              : only && !only->port.empty() && *asked == only->port;
        if (!here)
            return CallRefusal{"OtherLauncher",
                               otherLauncherText(driven != held.end() ? driven->port
                                                 : only               ? only->port
                                                                      : std::string(),
                                                 *asked)};
    } else if (!only) {
        std::vector<std::pair<std::string, std::string>> drivable;
        for (const HeldLauncher &launcher : held) {
            if (launcher.drivable)
                drivable.emplace_back(launcher.node, launcher.port);
        }
        if (drivable.size() > 1)
            return CallRefusal{"BadArgument", choiceNeededText(drivable)};
    }
    if (driven != held.end())
        return LauncherPick{driven->port, onlyLauncher};
    if (only)
        return LauncherPick{only->port, onlyLauncher};
    return LauncherPick{held.size() == 1 ? held.front().port : std::string(), onlyLauncher};
}

} // namespace korvanel
