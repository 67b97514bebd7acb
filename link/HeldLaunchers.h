#pragma once

#include <string>
#include <vector>

namespace korvanel {

class LauncherLink;

// A launcher the link has, as choosing one goes.
struct HeldLauncher {
    std::string node;
    std::string port;
    bool drivable = false; // it can take commands
    bool driven = false;

    bool operator==(const HeldLauncher &) const = default;
};

// The port of the driven one among `held`, empty for none.
std::string drivenPort(const std::vector<HeldLauncher> &held);

// Every launcher plugged in that the link's controller lists, in its order; a device with the
// launcher's IDs and another's reports (isLauncher) is none.
std::vector<HeldLauncher> heldLaunchers(const LauncherLink &link);

} // namespace korvanel
