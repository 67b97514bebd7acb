#pragma once

#include "Aim.h"
#include "Clock.h"
#include "Command.h"
#include "Directions.h"

#include <cstdint>
#include <optional>

namespace korvanel {

// Where the launcher points, by dead reckoning: each axis moves at the speed of its direction
// (its span over its full travel) while a command holding that direction is in force, stays
// within the span, and is set exactly whenever an end stop shows (left stop: pan 0, right
// stop: pan at the span, lower stop: tilt 0, upper stop: tilt at the span). An axis is unknown
// until its first end stop, and again when it moves with no travel times to reckon by.
// Opposite directions cancel, and a direction whose end stop shows does not move, as the
// launcher does it.
class PositionTracker {
  public:
    PositionTracker(Span span, std::optional<TravelTimes> travel);

    // The command sent to the launcher at `now`, in force until the next one.
    void commandSent(TimePoint now, Command command);
    // The end stops the launcher reported (StopByte0, StopByte1), looked at `now`; `reportedAt`
    // is when the report came, `now` when none is given. A report that came before its axis
    // was last driven tells where the launcher was, not where it is: it sets nothing there.
    void endStopsSeen(TimePoint now, std::uint8_t stopByte0, std::uint8_t stopByte1,
                      std::optional<TimePoint> reportedAt = std::nullopt);
    // New travel times (after a calibration), used from `now` on.
    void setTravel(TimePoint now, std::optional<TravelTimes> travel);
    // Nothing is known any more (the launcher was away, and may have been turned by hand).
    void forget();

    // The position at `now`, when both axes are known.
    std::optional<Position> position(TimePoint now) const;
    std::optional<double> pan(TimePoint now) const;
    std::optional<double> tilt(TimePoint now) const;

  private:
    // One axis reckoned from `since_` to `now`: `degrees` was its position at `since_`.
    std::optional<double> reckon(std::optional<double> degrees, Axis axis, TimePoint now) const;
    // Brings both axes to `now`, before anything that reckoning depends on changes.
    void catchUp(TimePoint now);

    Span span_;
    std::optional<TravelTimes> travel_;
    TimePoint since_{};
    Command sent_ = CmdStop;
    // When a command last drove each axis, either way.
    TimePoint panDriven_ = TimePoint::min();
    TimePoint tiltDriven_ = TimePoint::min();
    std::uint8_t stopByte0_ = 0;
    std::uint8_t stopByte1_ = 0;
    std::optional<double> pan_;
    std::optional<double> tilt_;
};

} // namespace korvanel
