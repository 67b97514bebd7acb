// Timed moves from one position to another, and the bounds the timing is held to.
#include "Aim.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace korvanel {
namespace {

using namespace std::chrono_literals;

// Slower left than right and down faster than up, so a swapped direction shows.
const TravelTimes Travel{6000ms, 5000ms, 1200ms, 1000ms};
const Span Wide{300, 40};

struct Case {
    const char *what;
    Position from;
    Position to;
    AimPlan expected;
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.what;
}

std::string describe(const AxisMove &move)
{
    return "{direction " + std::to_string(move.direction) + ", " +
           std::to_string(move.duration.count()) + " ms" + (move.intoStop ? ", into stop}" : "}");
}

class PlanAimTest : public testing::TestWithParam<Case> {};

TEST_P(PlanAimTest, TimesEachAxisAtTheSpeedOfItsDirection)
{
    const Case &c = GetParam();
    const AimPlan plan = planAim(c.from, c.to, Travel, Wide);
    EXPECT_EQ(plan.pan, c.expected.pan)
        << describe(plan.pan) << " instead of " << describe(c.expected.pan);
    EXPECT_EQ(plan.tilt, c.expected.tilt)
        << describe(plan.tilt) << " instead of " << describe(c.expected.tilt);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, PlanAimTest,
    testing::Values(
        Case{"right a third", {0, 20}, {100, 20}, {{CmdRight, 2000ms}, {}}},
        Case{"left at the left speed", {150, 20}, {120, 20}, {{CmdLeft, 500ms}, {}}},
        Case{"up", {100, 0}, {100, 20}, {{}, {CmdUp, 600ms}}},
        Case{"down at the down speed", {100, 30}, {100, 10}, {{}, {CmdDown, 500ms}}},
        Case{"both axes at once", {0, 0}, {150, 20}, {{CmdRight, 3000ms}, {CmdUp, 600ms}}},
        Case{"fractional degrees", {0, 0}, {120.5, 10}, {{CmdRight, 2410ms}, {CmdUp, 300ms}}},
        Case{"right and down", {60, 40}, {75, 38}, {{CmdRight, 300ms}, {CmdDown, 50ms}}},
        Case{"no move", {100, 20}, {100, 20}, {{}, {}}},
        Case{"less than a millisecond is no move", {100, 20}, {100.001, 20}, {{}, {}}}));

// An end of the span is reached by driving into its stop, a tenth of the full travel past it.
INSTANTIATE_TEST_SUITE_P(
    IntoTheStop, PlanAimTest,
    testing::Values(
        Case{"the left end", {150, 20}, {0, 20}, {{CmdLeft, 3000ms, true}, {}}},
        Case{"the right end", {150, 20}, {300, 20}, {{CmdRight, 3600ms, true}, {}}},
        Case{"the upper end", {100, 10}, {100, 40}, {{}, {CmdUp, 1020ms, true}}},
        Case{"the lower end", {100, 10}, {100, 0}, {{}, {CmdDown, 350ms, true}}},
        // The stop may be a little further than the reckoning says, so it is looked for.
        Case{"already there", {0, 0}, {0, 0}, {{CmdLeft, 500ms, true}, {CmdDown, 100ms, true}}},
        Case{"beyond the span is the end",
             {100, 0},
             {400, 50},
             {{CmdRight, 4600ms, true}, {CmdUp, 1320ms, true}}}));

TEST(HomingBound, OneAndAHalfTimesTheSlowerOfLeftAndDown)
{
    EXPECT_EQ(homingBound(std::nullopt), 20s);
    EXPECT_EQ(homingBound(TravelTimes{6300ms, 6100ms, 1200ms, 1000ms}), 9150ms);
    // Right and up do not count: homing never drives them.
    EXPECT_EQ(homingBound(TravelTimes{9000ms, 800ms, 9000ms, 1000ms}), 1500ms);
}

TEST(PlausibleTravel, BetweenTwoHundredMillisecondsAndThirtySecondsInclusive)
{
    for (const auto &[travel, plausible] :
         {std::pair{199ms, false}, std::pair{200ms, true}, std::pair{6s + 0ms, true},
          std::pair{30000ms, true}, std::pair{30001ms, false}, std::pair{0ms, false}})
        EXPECT_EQ(plausibleTravel(travel), plausible) << travel.count() << " ms";
    EXPECT_TRUE(plausibleTravel(Travel));
    EXPECT_FALSE(plausibleTravel(TravelTimes{6000ms, 5000ms, 1200ms, 100ms}))
        << "one implausible direction spoils the set";
}

TEST(WithinSpan, EndsIncluded)
{
    EXPECT_TRUE(withinSpan({0, 0}, Wide));
    EXPECT_TRUE(withinSpan({300, 40}, Wide));
    EXPECT_FALSE(withinSpan({300.5, 20}, Wide));
    EXPECT_FALSE(withinSpan({10, -0.1}, Wide));
}

} // namespace
} // namespace korvanel
