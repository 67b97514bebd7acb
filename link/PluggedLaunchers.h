#pragma once

#include <string>
#include <vector>

namespace korvanel {

class LauncherLink;

// A launcher the link has, as choosing one goes.
struct PluggedLauncher {
    std::string node;
    std::string port;
    bool drivable = false; // it can take commands
    bool driven = false;

    bool operator==(const PluggedLauncher &) const = default;
};

// Every launcher plugged in that the link's controller lists, in its order; a device with the
// launcher's IDs and another's reports (isLauncher) is none.
std::vector<PluggedLauncher> pluggedLaunchers(const LauncherLink &link);

} // namespace korvanel
