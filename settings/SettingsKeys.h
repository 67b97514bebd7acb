#pragma once

#include "Aim.h"
#include "Directions.h"
#include "KnownPositions.h"

#include <chrono>
#include <string_view>
#include <variant>

namespace korvanel {

// The sections korvanel writes; it reads the keys of SettingsKeys and every key of [targets].
inline constexpr std::string_view TravelSection = "travel";
inline constexpr std::string_view TargetsSection = "targets";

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
