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

// The port of the driven one among `plugged`, empty for none.
std::string drivenPort(const std::vector<PluggedLauncher> &plugged);

// Every launcher plugged in that the link's controller lists, in its order; a device with the
// launcher's IDs and another's reports (isLauncher) is none.
std::vector<PluggedLauncher> pluggedLaunchers(const LauncherLink &link);

} // namespace korvanel
