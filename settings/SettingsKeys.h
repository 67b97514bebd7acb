#pragma once

#include "Aim.h"
#include "Directions.h"
#include "KnownPositions.h"
#include "LauncherPort.h"

#include <chrono>
#include <string>
#include <string_view>
#include <variant>

namespace korvanel {

// The sections korvanel writes; it reads the keys of SettingsKeys (the travel keys in [travel]
// and in each [travel PORT] alike), every key of [targets] and [launcher] device=.
inline constexpr std::string_view TravelSection = "travel";
inline constexpr std::string_view TargetsSection = "targets";
inline constexpr std::string_view LauncherSection = "launcher";
inline constexpr std::string_view DeviceKey = "device";

// The section of a launcher's own travel times: "travel", one space, the port. Any other
// space, case or port makes another section, which korvanel neither reads nor writes.
inline std::string portTravelSection(std::string_view port)
{
    return std::string(TravelSection) + ' ' + std::string(port);
}

// The port a section of a launcher's own travel times names, or empty for any other section.
inline std::string_view portOfTravelSection(std::string_view section)
{
    if (section.size() <= TravelSection.size() + 1 || !section.starts_with(TravelSection) ||
        section[TravelSection.size()] != ' ')
        return {};
    const std::string_view port = section.substr(TravelSection.size() + 1);
    return isPortName(port) ? port : std::string_view();
}

enum class Unit { Milliseconds, Degrees };

// The field of KnownPositions a key fills: one of the travel times (which come all four or
// none), a side of the span, or how long one shot holds Fire.
using SettingsField = std::variant<std::chrono::milliseconds TravelTimes::*, double Span::*,
                                   std::chrono::milliseconds KnownPositions::*>;

// A key of the settings file and the values it takes: Milliseconds, a whole number from
// `least` to `most`; Degrees, a decimal more than `least` and at most `most`.
struct SettingsKey {
    std::string_view section;
    std::string_view key;
    Unit unit;
    double least;
    double most;
    SettingsField field;
};

constexpr double countOf(std::chrono::milliseconds ms)
{
    return static_cast<double>(ms.count());
}

// The key of a direction's travel time. The planner's bounds: a time it would not believe is
// refused where it is written.
constexpr SettingsKey travelKey(const Direction &direction)
{
    return {.section = TravelSection,
            .key = direction.travelKey,
            .unit = Unit::Milliseconds,
            .least = countOf(MinTravel),
            .most = countOf(MaxTravel),
            .field = direction.travel};
}

// A side of the span, in degrees more than 0.
constexpr SettingsKey spanKey(std::string_view key, double most, double Span::*field)
{
    return {.section = "span",
            .key = key,
            .unit = Unit::Degrees,
            .least = 0,
            .most = most,
            .field = field};
}

inline constexpr SettingsKey PanDegreesKey = spanKey("pan_degrees", SpanPanMax, &Span::pan);
inline constexpr SettingsKey TiltDegreesKey = spanKey("tilt_degrees", SpanTiltMax, &Span::tilt);
inline constexpr SettingsKey ShotKey{.section = "fire",
                                     .key = "shot_ms",
                                     .unit = Unit::Milliseconds,
                                     .least = 1,
                                     .most = countOf(ShotMax),
                                     .field = &KnownPositions::shot};

// Every key korvanel reads, in the order it reads them: the first one at fault is named.
inline constexpr SettingsKey SettingsKeys[] = {
    travelKey(Directions[0]),
    travelKey(Directions[1]),
    travelKey(Directions[2]),
    travelKey(Directions[3]),
    PanDegreesKey,
    TiltDegreesKey,
    ShotKey,
};
static_assert(std::size(Directions) == 4, "SettingsKeys has one travel key for each direction");

// The travel time a key fills, or null for a key that is not a travel time.
constexpr auto travelField(const SettingsKey &key)
{
    return std::get_if<std::chrono::milliseconds TravelTimes::*>(&key.field);
}

} // namespace korvanel
