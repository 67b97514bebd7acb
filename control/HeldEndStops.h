#pragma once

#include "Clock.h"
#include "Command.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

namespace korvanel {

// An end stop counts as reached only once it has shown in every report for this long. A
// switch that closes for a moment as the launcher passes (a bad contact, a bump) goes again
// within a few reports; one that holds is where the launcher is. The direction it withholds
// is withheld at once all the same.
inline constexpr std::chrono::milliseconds EndStopHold{100};

// The four end stops as reports show them over time: which show now, since when, and which
// have held for EndStopHold. One that showed and went before it held leaves a blip: how long
// its direction was withheld for nothing.
class HeldEndStops {
  public:
    // The end stops of the report taken at `now`. `between` is when a change in it most likely
    // happened: midway between the report before and this one.
    void seen(TimePoint now, TimePoint between, std::uint8_t stopByte0, std::uint8_t stopByte1);

    // What the latest report shows.
    bool shows(Command direction) const;
    // Both end stops of one axis in the latest report, as their two directions (pan's before
    // tilt's); CmdStop when no axis shows both.
    Command oppositeShowing() const;
    // Shown without a break since EndStopHold before `now` at least.
    bool holds(Command direction, TimePoint now) const;
    // When the stop that shows now most likely began to show (the `between` of the report
    // that first showed it).
    std::optional<TimePoint> showingSince(Command direction) const;
    // The earliest moment a stop that shows, but does not hold yet, will hold; max() if none.
    TimePoint nextHold(TimePoint now) const;
    // The end stops that hold at `now`, as StopByte0 (`stopByte` 0) or StopByte1 (1) carries
    // them.
    std::uint8_t heldBits(int stopByte, TimePoint now) const;
    // How long `direction` has been withheld, in all, by stops that showed and went before
    // holding; the difference between two looks is what was lost in between.
    Clock::duration blipped(Command direction) const;
    // When the stop that withholds `direction` most likely let go (the `between` of the first
    // report without it); none while it shows, or before it ever did.
    std::optional<TimePoint> releasedAt(Command direction) const;
    // The process stood still for `pause`: a stop's time showing counts from where it was.
    void paused(Clock::duration pause);

    std::uint8_t byte0() const { return byte0_; }
    std::uint8_t byte1() const { return byte1_; }

  private:
    struct Stop {
        std::optional<TimePoint> since;        // the report that first showed it
        std::optional<TimePoint> sinceBetween; // and when it most likely began
        std::optional<TimePoint> released;     // when it most likely let go
        Clock::duration blips{};
    };
    const Stop &stop(Command direction) const;

    std::array<Stop, 4> stops_{}; // in the order of Directions
    std::uint8_t byte0_ = 0;
    std::uint8_t byte1_ = 0;
};

} // namespace korvanel
