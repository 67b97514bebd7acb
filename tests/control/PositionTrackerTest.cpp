// Dead reckoning: where the launcher points, from the commands sent and the end stops seen.
#include "PositionTracker.h"

#include "EndStops.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace korvanel {
namespace {

using namespace std::chrono_literals;

const TravelTimes Travel{6000ms, 5000ms, 1200ms, 1000ms};
const Span Wide{300, 40};
const TimePoint Start = TimePoint{} + 1h;

constexpr std::uint8_t L = StopByte1Left;
constexpr std::uint8_t R = StopByte1Right;
constexpr std::uint8_t U = StopByte0Up;
constexpr std::uint8_t D = StopByte0Down;

// What the tracker hears, at a number of milliseconds after Start.
struct Event {
    int ms;
    bool isCommand;
    Command command = CmdStop;
    std::uint8_t stopByte0 = 0;
    std::uint8_t stopByte1 = 0;
};
Event send(int ms, int command)
{
    return {ms, true, static_cast<Command>(command)};
}
Event stops(int ms, std::uint8_t stopByte0, std::uint8_t stopByte1)
{
    return {ms, false, CmdStop, stopByte0, stopByte1};
}

struct Case {
    const char *what;
    std::vector<Event> events;
    int atMs;
    std::optional<Position> expected;
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.what;
}

std::string describe(const std::optional<Position> &p)
{
    return p ? "pan " + std::to_string(p->pan) + ", tilt " + std::to_string(p->tilt) : "unknown";
}

class PositionTrackerTest : public testing::TestWithParam<Case> {};

TEST_P(PositionTrackerTest, ReckonsFromCommandsAndEndStops)
{
    const Case &c = GetParam();
    PositionTracker tracker(Wide, Travel);
    for (const Event &e : c.events) {
        const TimePoint at = Start + std::chrono::milliseconds(e.ms);
        if (e.isCommand)
            tracker.commandSent(at, e.command);
        else
            tracker.endStopsSeen(at, e.stopByte0, e.stopByte1);
    }
    const std::optional<Position> got = tracker.position(Start + std::chrono::milliseconds(c.atMs));
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << describe(got);
    if (got) {
        EXPECT_NEAR(got->pan, c.expected->pan, 1e-9) << describe(got);
        EXPECT_NEAR(got->tilt, c.expected->tilt, 1e-9) << describe(got);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Anchors, PositionTrackerTest,
    testing::Values(
        Case{"unknown before any end stop", {send(0, CmdRight)}, 1000, std::nullopt},
        Case{"one axis anchored is not enough", {stops(0, 0, L)}, 0, std::nullopt},
        Case{"the corner anchors both", {stops(0, D, L)}, 0, Position{0, 0}},
        Case{"the other corner", {stops(0, U, R)}, 0, Position{300, 40}},
        Case{"each axis by its own stop", {stops(0, 0, R), stops(50, D, 0)}, 60, Position{300, 0}},
        // Reckoned 200 degrees, but the right stop shows: the stop is right.
        Case{"an end stop overrules the reckoning",
             {stops(0, D, L), send(0, CmdRight), stops(10, D, 0), stops(4000, D, R)},
             4000,
             Position{300, 0}},
        Case{"the upper stop overrules it too",
             {stops(0, D, L), send(0, CmdUp), stops(10, 0, L), stops(500, U, L)},
             500,
             Position{0, 40}},
        // Such a report is a fault; it must not move a known position to one end.
        Case{"both stops of one axis set nothing",
             {stops(0, D, L), stops(10, D, L | R)},
             20,
             Position{0, 0}},
        Case{"nor anchor an unknown axis", {stops(0, D, L | R)}, 0, std::nullopt},
        // Read late: the launcher left the corner 60 ms before these reports were taken.
        Case{"a late report of the stop being left does not pull the position back",
             {stops(0, D, L), send(0, CmdRight | CmdUp), stops(60, D, L), stops(120, 0, 0)},
             600,
             Position{30, 20}},
        // With nothing reckoned, the stop it shows is all there is to go by.
        Case{"an unknown axis takes the stop even when driven away from it",
             {send(0, CmdRight), stops(30, D, L)},
             30,
             Position{0, 0}}));

INSTANTIATE_TEST_SUITE_P(
    Motion, PositionTrackerTest,
    testing::Values(
        Case{"right at the right speed",
             {stops(0, D, L), send(0, CmdRight), stops(10, D, 0)},
             1500,
             Position{75, 0}},
        Case{"left at the left speed",
             {stops(0, D, R), send(0, CmdLeft), stops(10, D, 0)},
             1000,
             Position{240, 0}},
        Case{"up and down at their own speeds",
             {stops(0, D, L), send(0, CmdUp), stops(10, 0, L), send(900, CmdDown)},
             1400,
             Position{0, 10}},
        Case{"both axes at once",
             {stops(0, D, L), send(0, CmdRight | CmdUp), stops(10, 0, 0)},
             600,
             Position{30, 20}},
        Case{"a stop command holds the position",
             {stops(0, D, L), send(0, CmdRight), stops(10, D, 0), send(3000, CmdStop)},
             9000,
             Position{150, 0}},
        Case{"clamped at the span without a stop showing",
             {stops(0, D, L), send(0, CmdRight | CmdUp), stops(10, 0, 0)},
             60000,
             Position{300, 40}},
        Case{"opposite bits cancel",
             {stops(0, D, L), send(0, CmdRight | CmdUp), stops(10, 0, 0), send(600, CmdRight),
              send(3000, CmdLeft | CmdRight | CmdUp | CmdDown)},
             9000,
             Position{150, 20}},
        Case{"fire moves nothing", {stops(0, D, L), send(0, CmdFire)}, 5000, Position{0, 0}},
        // The launcher is sent Right alone, so it moves right.
        Case{"a direction withheld by its stop does not cancel the other",
             {stops(0, D, L), send(0, CmdLeft | CmdRight)},
             1500,
             Position{75, 0}},
        Case{"a withheld direction does not move",
             {stops(0, D, 0), stops(5, D, R), send(10, CmdRight | CmdUp), stops(20, 0, R)},
             610,
             Position{300, 20}}));

TEST(PositionTracker, WithoutTravelTimesAMovingAxisIsLostUntilItsStop)
{
    PositionTracker tracker(Wide, std::nullopt);
    tracker.endStopsSeen(Start, D, L);
    tracker.commandSent(Start, CmdUp);
    tracker.endStopsSeen(Start + 10ms, 0, L);
    EXPECT_EQ(tracker.pan(Start + 500ms), 0.0) << "pan stayed still, so it is still known";
    EXPECT_EQ(tracker.tilt(Start + 500ms), std::nullopt);
    EXPECT_EQ(tracker.position(Start + 500ms), std::nullopt);
    tracker.endStopsSeen(Start + 1200ms, U, L);
    EXPECT_EQ(tracker.position(Start + 1200ms), (Position{0, 40}));
}

TEST(PositionTracker, NewTravelTimesCountFromWhenTheyCame)
{
    PositionTracker tracker(Wide, Travel);
    tracker.endStopsSeen(Start, D, L);
    tracker.commandSent(Start, CmdRight);
    tracker.endStopsSeen(Start + 10ms, D, 0);
    tracker.setTravel(Start + 2000ms, TravelTimes{3000ms, 3000ms, 1000ms, 1000ms});
    // 100 degrees in the first two seconds, then 100 per second.
    EXPECT_NEAR(tracker.pan(Start + 2500ms).value_or(-1), 150, 1e-9);
}

// Reports wait while the event loop is held up. Looked at after the launcher was driven off
// the corner and stopped, the corner's report says where it was, not where it is.
TEST(PositionTracker, AReportFromBeforeTheMoveSetsNothing)
{
    PositionTracker tracker(Wide, Travel);
    tracker.endStopsSeen(Start, D, L);
    tracker.commandSent(Start + 10ms, CmdRight | CmdUp);
    tracker.commandSent(Start + 610ms, CmdStop);
    const Position moved{30, 20}; // 600 ms of 6 s right, of 1.2 s up
    tracker.endStopsSeen(Start + 900ms, D, L, Start);
    EXPECT_EQ(tracker.position(Start + 900ms), moved);
    // A report that came after the move still sets the axis it shows.
    tracker.endStopsSeen(Start + 950ms, D, 0, Start + 940ms);
    EXPECT_EQ(tracker.position(Start + 950ms), (Position{30, 0}));
}

TEST(PositionTracker, ForgetMakesItUnknown)
{
    PositionTracker tracker(Wide, Travel);
    tracker.endStopsSeen(Start, D, L);
    tracker.forget();
    EXPECT_EQ(tracker.position(Start), std::nullopt);
}

} // namespace
} // namespace korvanel
