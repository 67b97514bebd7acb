#pragma once

#include "Aim.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korvanel {

// What the settings file says about aiming by numbers: the calibrated travel, the span the
// numbers measure, how long one shot holds Fire, and the saved targets.

// A saved target: PAN degrees from the left stop, TILT degrees from the lower stop.
struct NamedTarget {
    std::string name;
    double pan = 0;
    double tilt = 0;

    bool operator==(const NamedTarget &) const = default;
};

// The defaults of the values the user may correct, in one place. A desk launcher of this kind
// turns about three quarters of a circle between its side stops and tilts about 45 degrees.
inline constexpr Span DefaultSpan{270.0, 45.0};
// One shot: the launcher pumps, then releases, in about three seconds; 3.5 s of Fire lets one
// cycle finish and lets go before the next one starts.
inline constexpr std::chrono::milliseconds DefaultShot{3500};

// Bounds of the values read: beyond them the numbers cannot describe this launcher. A span
// is at most a full turn to the side and half a turn up; Fire held longer than ShotMax is no
// longer one shot. Travel times have the planner's bounds, MinTravel..MaxTravel (Aim.h): a
// time it would not believe is refused where it is written.
inline constexpr double SpanPanMax = 360.0;
inline constexpr double SpanTiltMax = 180.0;
inline constexpr std::chrono::milliseconds ShotMax{10000};

// The travel times a calibration measured for the launcher at one port.
struct PortTravel {
    std::string port;
    TravelTimes travel;

    bool operator==(const PortTravel &) const = default;
};

struct KnownPositions {
    std::optional<TravelTimes> travel;  // [travel]: none until --calibrate has run
    std::vector<PortTravel> portTravel; // [travel PORT], a launcher's own, in the file's order
    std::optional<std::string> device;  // [launcher] device=: the launcher actions drive
    Span span = DefaultSpan;
    std::chrono::milliseconds shot = DefaultShot;
    std::vector<NamedTarget> targets; // in the file's order

    bool operator==(const KnownPositions &) const = default;
};

// The travel times an aim uses on the launcher at `port`: that launcher's own; else, when
// `onlyLauncher` (it is the one launcher plugged in) and the file keeps no launcher's own
// times, the plain [travel] of a file from before launchers were told apart. None for a
// launcher that has not been calibrated.
std::optional<TravelTimes> travelFor(const KnownPositions &positions, std::string_view port,
                                     bool onlyLauncher);

// Target names: a letter, then letters, digits, '-' or '_', TargetNameMaxLength at most. They
// are written into the file as they are (no character of a key needs quoting or escaping),
// read the same on every terminal, and never look like an option or like PAN,TILT.
inline constexpr std::size_t TargetNameMaxLength = 32;
bool isTargetName(std::string_view name);

// A name with no saved target, and the names there are (noSuchTargetText says it).
struct NoSuchTarget {
    std::string name;
    std::vector<std::string> known; // in the file's order

    bool operator==(const NoSuchTarget &) const = default;
};

std::variant<NamedTarget, NoSuchTarget> findTarget(const KnownPositions &positions,
                                                   std::string_view name);

} // namespace korvanel
