#pragma once

#include "Aim.h"
#include "Clock.h"
#include "Command.h"
#include "HeldEndStops.h"
#include "PositionTracker.h"

#include <cstdint>
#include <optional>

namespace korvanel {

// An end stop that holds where the reckoning puts the launcher further than this fraction of
// the span from it is not believed: the launcher could not have got there so soon, even some
// way faster than its travel times say. It is a switch that sticks or closes on the way.
inline constexpr double EndStopTrust = 0.25;

// An end stop that held where the launcher cannot be (EndStopTrust).
struct DisbelievedStop {
    Command direction = CmdStop; // the direction it withholds
    double reckoned = 0;         // where the launcher was reckoned, in degrees of that axis

    bool operator==(const DisbelievedStop &) const = default;
};

// What the driven launcher last reported and last took, and where that puts it: kept once, by
// whoever owns the launcher, and read by everything that drives it. Reports come in with
// reportSeen(), commands that went out with commandTaken(). An end stop sets the position
// only once it holds (HeldEndStops), and not at all when it holds far from where the
// launcher is reckoned to be: that one is kept as disbelieved for whoever drives.
class LauncherFacts {
  public:
    LauncherFacts(Span span, std::optional<TravelTimes> travel);

    void reportSeen(TimePoint now, std::uint8_t stopByte0, std::uint8_t stopByte1);
    // The stops held at `now` set the position, as reportSeen() does; for a stop that comes to
    // hold between two reports.
    void lookAt(TimePoint now);
    void commandTaken(TimePoint now, Command command);
    // The launcher was stopped at `stoppedAt` behind the program's back and stood still until
    // `now` (the process was paused). What waits for the launcher to be still goes on as if
    // no time had passed: still since the stop, which on that clock is `now`, or since before.
    void paused(TimePoint stoppedAt, TimePoint now);
    // Another launcher, or new settings: where the last one pointed says nothing any more.
    void forget();
    // The span and travel times to reckon by; a new span forgets the position.
    void reckonBy(TimePoint now, Span span, std::optional<TravelTimes> travel);

    const HeldEndStops &stops() const { return stops_; }
    std::optional<Position> position(TimePoint now) const { return tracker_.position(now); }
    // The latest report's end stops, as StopByte0 and StopByte1 carry them.
    std::uint8_t StopByte0() const { return stops_.byte0(); }
    std::uint8_t StopByte1() const { return stops_.byte1(); }
    // The last command the launcher took.
    Command taken() const { return taken_; }
    // Since when the launcher has stood still by what it took: `now` while it moves, min()
    // when it never moved.
    TimePoint stillSince(TimePoint now) const { return taken_ == CmdStop ? stillSince_ : now; }
    // The first end stop not believed since the last call; taking it clears it.
    std::optional<DisbelievedStop> takeDisbelieved();

  private:
    void believe(TimePoint now);

    Span span_;
    std::optional<TravelTimes> travel_;
    HeldEndStops stops_;
    PositionTracker tracker_;
    std::optional<TimePoint> lastReport_;
    std::uint8_t held0_ = 0; // the end stops believed so far
    std::uint8_t held1_ = 0;
    Command taken_ = CmdStop;
    TimePoint stillSince_ = TimePoint::min();
    std::optional<DisbelievedStop> disbelieved_;
};

} // namespace korvanel
