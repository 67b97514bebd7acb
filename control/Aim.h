#pragma once

#include "Command.h"

#include <chrono>
#include <optional>

namespace korvanel {

// How long the launcher takes for its whole span in each direction, stop to stop, as
// --calibrate measures it. The motors are not equally fast both ways, nor are the axes.
struct TravelTimes {
    std::chrono::milliseconds right{0};
    std::chrono::milliseconds left{0};
    std::chrono::milliseconds up{0};
    std::chrono::milliseconds down{0};

    // The full travel in one direction: CmdRight, CmdLeft, CmdUp or CmdDown.
    std::chrono::milliseconds along(Command direction) const;
    // The longest of the four.
    std::chrono::milliseconds longest() const;
    bool operator==(const TravelTimes &) const = default;
};

// The launcher's reach in degrees: pan from the left end stop to the right one, tilt from the
// lower end stop to the upper one. Both are greater than zero.
struct Span {
    double pan = 0;
    double tilt = 0;

    bool operator==(const Span &) const = default;
};

// Where the launcher points: pan degrees from the left end stop, tilt degrees from the lower.
struct Position {
    double pan = 0;
    double tilt = 0;

    bool operator==(const Position &) const = default;
};

// Whether a position lies within the span, ends included. NaN never does.
bool withinSpan(Position position, Span span);

// A full travel outside these bounds is not believed. Real launchers take a few seconds for
// their span; under 200 ms means an end stop that shows too early (or a switch that is stuck),
// over 30 s a motor that stalls or a launcher that is blocked.
inline constexpr std::chrono::milliseconds MinTravel{200};
inline constexpr std::chrono::milliseconds MaxTravel{30000};

bool plausibleTravel(std::chrono::milliseconds travel);
bool plausibleTravel(const TravelTimes &travel);
// Travel times to go by: those that cannot be right are no better than none.
std::optional<TravelTimes> believableTravel(const std::optional<TravelTimes> &travel);

// Homing drives Left+Down together, so the slower of the two decides how long it may take:
// this many times that full travel, room for a launcher that starts slowly or runs on a weak
// supply.
inline constexpr double HomingAllowance = 1.5;
// Before any calibration: more than twice the slowest launcher we know needs for its span.
inline constexpr std::chrono::milliseconds UncalibratedHomingBound{20000};

// How long homing may drive before it gives up, with the travel times there are.
std::chrono::milliseconds homingBound(const std::optional<TravelTimes> &travel);

// A target at an end of the span is reached by driving into its end stop: the move runs this
// fraction of the full travel past where the arithmetic puts the stop, and ends when the stop
// shows.
inline constexpr double IntoStopMargin = 0.1;

// One axis of a move: which way, and for how long. CmdStop with no duration when the axis
// stays where it is.
struct AxisMove {
    Command direction = CmdStop;
    std::chrono::milliseconds duration{0};
    bool intoStop = false; // the target is an end of the span: drive on until the stop shows

    bool operator==(const AxisMove &) const = default;
};

struct AimPlan {
    AxisMove pan;
    AxisMove tilt;

    bool operator==(const AimPlan &) const = default;
};

// The move from one position to another, each axis at the speed of its direction. A target at
// or beyond an end of the span drives into that end's stop, IntoStopMargin past it.
AimPlan planAim(Position from, Position to, const TravelTimes &travel, Span span);

} // namespace korvanel
