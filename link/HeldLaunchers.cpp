/*
 * Lists the plugged-in launchers of a link with what choosing between them needs, and picks the
 * driven one's port from such a list.
 */
#include "HeldLaunchers.h"

#include "HidController.h"
#include "HidDevice.h"
#include "LauncherLink.h"
#include "LauncherState.h"

namespace korvanel {

std::string drivenPort(const std::vector<HeldLauncher> &held)
{
    for (const HeldLauncher &launcher : held) {
        if (launcher.driven)
            return launcher.port;
    }
    return {};
}

std::vector<HeldLauncher> heldLaunchers(const LauncherLink &link)
{
    std::vector<HeldLauncher> held;
    for (const hid::HidDevice *device : link.controller()->devices()) {
        if (!device->isPluggedIn() || !isLauncher(*device))
            continue;
        const Drivability drivability = launcherStateOf(*device).drivability;
        // A launcher without access stays listed, only not as drivable. With nothing driven, no
        // entry is marked and drivenPort() returns empty.
        held.push_back({device->node(), device->info().port,
                        device->hasAccess() && drivability == Drivability::Drivable,
                        device == link.driven()});
    }
    return held;
}

} // namespace korvanel
