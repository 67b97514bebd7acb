#pragma once

#include "Aim.h"
#include "Command.h"
#include "EndStops.h"

#include <chrono>
#include <cstdint>
#include <string_view>

namespace korvanel {

enum class Axis { Pan, Tilt };

// What each of the four directions is: the axis it moves, the end of the span its end stop
// marks, the bit that shows that stop, its opposite, its full travel and the key the settings
// file keeps that travel under. Fire has no row: it has no end stop and no travel.
struct Direction {
    Command command;
    Axis axis;
    bool towardsSpan; // its end stop is at the span's degrees (right, upper); the other at 0
    int stopByte;     // 0 for StopByte0, 1 for StopByte1
    std::uint8_t mask;
    Command opposite;
    std::chrono::milliseconds TravelTimes::*travel;
    std::string_view travelKey; // in the settings file's [travel]
};

// In the order --calibrate times them: homing leaves the launcher at the left and lower stops,
// where the travel to the right begins. The settings file and --targets list them so too.
inline constexpr Direction Directions[] = {
    {CmdRight, Axis::Pan, true, 1, StopByte1Right, CmdLeft, &TravelTimes::right, "right_ms"},
    {CmdLeft, Axis::Pan, false, 1, StopByte1Left, CmdRight, &TravelTimes::left, "left_ms"},
    {CmdUp, Axis::Tilt, true, 0, StopByte0Up, CmdDown, &TravelTimes::up, "up_ms"},
    {CmdDown, Axis::Tilt, false, 0, StopByte0Down, CmdUp, &TravelTimes::down, "down_ms"},
};

// The row of a single direction; null for CmdStop, Fire or several directions at once.
constexpr const Direction *directionOf(Command command)
{
    for (const Direction &direction : Directions) {
        if (direction.command == command)
            return &direction;
    }
    return nullptr;
}

// The direction of `axis` that grows its degrees (`towardsSpan`) or shrinks them.
constexpr Command directionOn(Axis axis, bool towardsSpan)
{
    for (const Direction &direction : Directions) {
        if (direction.axis == axis && direction.towardsSpan == towardsSpan)
            return direction.command;
    }
    return CmdStop;
}

// Whether the end stop of `direction` shows in these bytes of a report.
constexpr bool stopShows(const Direction &direction, std::uint8_t stopByte0, std::uint8_t stopByte1)
{
    return ((direction.stopByte == 0 ? stopByte0 : stopByte1) & direction.mask) != 0;
}

// The degrees `span` gives `axis`.
constexpr double spanOf(Span span, Axis axis)
{
    return axis == Axis::Pan ? span.pan : span.tilt;
}

} // namespace korvanel
