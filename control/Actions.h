#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace korvanel {

// The actions of a chain on the command line (`korvanel --aim alice --fire 2 --home`), in the
// order given.

// --home: find the corner, Left+Down until both end stops show.
struct Home {
    bool operator==(const Home &) const = default;
};

// --calibrate: home, then time the full travel in each direction.
struct Calibrate {
    bool operator==(const Calibrate &) const = default;
};

// --aim PAN,TILT: degrees from the left and from the lower end stop.
struct AimAt {
    double pan = 0;
    double tilt = 0;

    bool operator==(const AimAt &) const = default;
};

// --aim NAME: a target kept in the settings.
struct AimAtTarget {
    std::string name;

    bool operator==(const AimAtTarget &) const = default;
};

// How many shots one --fire may ask for: a typo such as `--fire 1000` should not empty the
// launcher.
inline constexpr int MaxShots = 99;

// --fire [N]: N shots with the launcher still, 1 <= N <= MaxShots.
struct Fire {
    int shots = 1;

    bool operator==(const Fire &) const = default;
};

// --targets: the calibration and the targets, as a table.
struct ShowTargets {
    bool operator==(const ShowTargets &) const = default;
};

using Action = std::variant<Home, Calibrate, AimAt, AimAtTarget, Fire, ShowTargets>;

struct ActionChain {
    std::vector<Action> actions;
    // --device WHICH before the actions: the launcher they drive, as typed (DeviceChoice.h
    // reads it). None when no choice was given.
    std::optional<std::string> device{};
    // --debug before them: korvanel's own log categories on standard error.
    bool debug = false;

    bool operator==(const ActionChain &) const = default;
};

} // namespace korvanel
