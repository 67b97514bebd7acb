#include "PluggedLaunchers.h"

#include "HidController.h"
#include "HidDevice.h"
#include "LauncherLink.h"
#include "LauncherState.h"

namespace korvanel {

std::vector<PluggedLauncher> pluggedLaunchers(const LauncherLink &link)
{
    std::vector<PluggedLauncher> plugged;
    for (const hid::HidDevice *device : link.controller()->devices()) {
        if (!device->isPluggedIn() || !isLauncher(*device))
            continue;
        const LauncherState state = launcherStateOf(*device);
        plugged.push_back({device->node(), device->info().port,
                           device->hasAccess() && drivableNow(state), device == link.driven()});
    }
    return plugged;
}

} // namespace korvanel
