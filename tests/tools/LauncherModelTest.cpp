// The virtual launcher's simulation: what the end-to-end scenarios rely on it to report.

#include "LauncherModel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <utility>
#include <vector>

namespace korvanel::vlauncher {
namespace {

TEST(DecodeOutput, TakesTheByteAfterReportIdZero)
{
    struct Case {
        std::vector<std::uint8_t> data;
        std::optional<std::uint8_t> command;
    } cases[] = {
        {{0x00, 0x14, 0, 0, 0, 0, 0, 0, 0}, 0x14}, // hidraw write of 9 bytes, as uhid passes it
        {{0x00, 0x00, 0, 0, 0, 0, 0, 0, 0}, 0x00},
        {{0x00, 0x1F}, 0x1F},                        // short but carries a command
        {{0x14, 0, 0, 0, 0, 0, 0, 0}, std::nullopt}, // report ID left out by the writer
        {{0x00}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(decodeOutput(c.data), c.command) << "data size " << c.data.size();
}

using std::chrono::milliseconds;

// Travel times unlike each other, so that a direction timed by another's travel shows.
ModelConfig config()
{
    ModelConfig config;
    config.pan = {0, 1000};
    config.tilt = {-50, 50};
    config.start = {0.5, 0.5};
    config.travel = {TravelTime(4000), TravelTime(2000), TravelTime(1000), TravelTime(500)};
    return config;
}

const Time t0 = Time() + std::chrono::hours(1);

InputReport stops(std::uint8_t byte0, std::uint8_t byte1)
{
    return {byte0, byte1, 0, 0, 0, 0, 0, 0};
}

TEST(LauncherModel, EachDirectionMovesByItsOwnTravelTimeAndStopsAtItsLimit)
{
    struct Case {
        const char *name;
        std::uint8_t command;
        int ms;
        double pan, tilt;
        InputReport report;
    } cases[] = {
        {"right, half way", CmdRight, 1000, 0.75, 0.5, stops(0, 0)},
        {"right, to the limit", CmdRight, 2000, 1.0, 0.5, stops(0, StopRight)},
        {"right, past the limit", CmdRight, 9000, 1.0, 0.5, stops(0, StopRight)},
        {"left, half way", CmdLeft, 500, 0.25, 0.5, stops(0, 0)},
        {"left, to the limit", CmdLeft, 1000, 0.0, 0.5, stops(0, StopLeft)},
        {"up", CmdUp, 100, 0.5, 0.6, stops(0, 0)},
        {"up, to the limit", CmdUp, 700, 0.5, 1.0, stops(StopUp, 0)},
        {"down", CmdDown, 100, 0.5, 0.3, stops(0, 0)},
        {"down, to the limit", CmdDown, 250, 0.5, 0.0, stops(StopDown, 0)},
        {"both axes at once", CmdDown | CmdLeft, 1000, 0.0, 0.0, stops(StopDown, StopLeft)},
        {"up and right", CmdUp | CmdRight, 400, 0.6, 0.9, stops(0, 0)},
        {"left and right cancel", CmdLeft | CmdRight, 5000, 0.5, 0.5, stops(0, 0)},
        {"up and down cancel", CmdUp | CmdDown | CmdLeft, 500, 0.25, 0.5, stops(0, 0)},
        {"fire alone does not move", CmdFire, 5000, 0.5, 0.5, stops(0, 0)},
        {"unknown bits do not move", 0xE0, 5000, 0.5, 0.5, stops(0, 0)},
    };
    for (const Case &c : cases) {
        LauncherModel model(config());
        model.applyCommand(c.command, t0);
        const Time at = t0 + milliseconds(c.ms);
        EXPECT_NEAR(model.positionAt(at).pan, c.pan, 1e-9) << c.name;
        EXPECT_NEAR(model.positionAt(at).tilt, c.tilt, 1e-9) << c.name;
        EXPECT_EQ(model.inputReport(at), c.report) << c.name;
    }
}

// The end stop shows from the moment the limit is reached, and not a microsecond before it
// or after leaving it.
TEST(LauncherModel, EndStopShowsExactlyWhileAtTheLimit)
{
    LauncherModel model(config());
    model.applyCommand(CmdRight, t0); // the limit at 2000 ms
    EXPECT_EQ(model.inputReport(t0 + std::chrono::microseconds(1999'999)), stops(0, 0));
    EXPECT_EQ(model.positionAt(t0 + milliseconds(2000)).pan, 1.0);
    EXPECT_EQ(model.inputReport(t0 + milliseconds(2000)), stops(0, StopRight));
    EXPECT_EQ(model.inputReport(t0 + milliseconds(2500)), stops(0, StopRight));

    model.applyCommand(CmdLeft, t0 + milliseconds(3000));
    EXPECT_EQ(model.inputReport(t0 + milliseconds(3000)), stops(0, StopRight));
    EXPECT_EQ(model.inputReport(t0 + std::chrono::microseconds(3000'001)), stops(0, 0));
    EXPECT_NEAR(model.positionAt(t0 + milliseconds(3200)).pan, 0.9, 1e-9);
}

TEST(LauncherModel, StartingAtALimitReportsItBeforeAnyCommand)
{
    ModelConfig c = config();
    c.start = {1.0, 0.0};
    LauncherModel model(c);
    EXPECT_EQ(model.inputReport(t0), stops(StopDown, StopRight));
}

// The position follows from the time each command took effect, not from report periods:
// commands between two 10 ms reports move the launcher too.
TEST(LauncherModel, PositionFollowsFromTheTimeEachCommandTookEffect)
{
    const std::pair<std::uint8_t, int> commands[] = {{CmdRight | CmdUp, 0}, {0x00, 3},
                                                     {CmdLeft, 1000},       {CmdDown, 1250},
                                                     {0x00, 1400},          {CmdUp, 1401}};
    LauncherModel model(config());
    for (const auto &[command, ms] : commands)
        model.applyCommand(command, t0 + milliseconds(ms));
    const Time at = t0 + milliseconds(1404);
    // Right 3 ms, left 250 ms; up 3 ms, down 150 ms, up 3 ms.
    EXPECT_NEAR(model.positionAt(at).pan, 0.5 + 3.0 / 4000 - 250.0 / 2000, 1e-12);
    EXPECT_NEAR(model.positionAt(at).tilt, 0.5 + 3.0 / 1000 - 150.0 / 500 + 3.0 / 1000, 1e-12);
}

TEST(LauncherModel, MovesOnlyWhileTheLastCommandHoldsTheDirection)
{
    LauncherModel model(config());
    model.applyCommand(CmdUp, t0);
    model.applyCommand(0x00, t0 + milliseconds(100));
    EXPECT_NEAR(model.positionAt(t0 + milliseconds(900)).tilt, 0.6, 1e-9);

    model.applyCommand(CmdDown, t0 + milliseconds(1000));
    model.powerOff(t0 + milliseconds(1050)); // unplugged: the motors lose power
    EXPECT_NEAR(model.positionAt(t0 + milliseconds(9000)).tilt, 0.5, 1e-9);
    EXPECT_EQ(model.command(), 0x00);
}

// Broken switches: the launcher still stops at its limits, but never says so.
TEST(LauncherModel, WithoutEndStopsTheLimitsHoldUnseen)
{
    ModelConfig c = config();
    c.endStops = false;
    c.start = {0.0, 1.0};
    LauncherModel model(c);
    EXPECT_EQ(model.inputReport(t0), stops(0, 0));
    model.applyCommand(CmdRight | CmdDown, t0);
    const Time end = t0 + milliseconds(9000);
    EXPECT_EQ(model.positionAt(end).pan, 1.0);
    EXPECT_EQ(model.positionAt(end).tilt, 0.0);
    EXPECT_EQ(model.inputReport(end), stops(0, 0));
}

// Steps show a limit only at the limit itself, so that they agree with the end stops.
TEST(ToSteps, RoundsWithinTheSpanAndKeepsTheLimitsForTheLimits)
{
    struct Case {
        double fraction;
        Limits limits;
        int steps;
    } cases[] = {
        {0.0, {0, 1000}, 0},
        {1.0, {0, 1000}, 1000},
        {0.5, {0, 1000}, 500},
        {0.0204, {0, 1000}, 20},
        {0.0206, {0, 1000}, 21},
        {0.0001, {0, 1000}, 1},   // not the left limit yet
        {0.9999, {0, 1000}, 999}, // not the right limit yet
        {0.25, {-50, 50}, -25},
        {0.5, {-2000000000, 2000000000}, 0},
        {0.75, {0, 2000000000}, 1500000000},
        {0.4, {0, 1}, 0}, // no steps between the limits
        {0.6, {0, 1}, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(toSteps(c.fraction, c.limits), c.steps)
            << c.fraction << " of " << c.limits.min << ":" << c.limits.max;
}

TEST(LauncherModel, CountsOneShotPerCommandWithFire)
{
    LauncherModel model(config());
    for (const int command : {0x10, 0x00, 0x14, 0x18, 0x04, 0x1F})
        model.applyCommand(static_cast<std::uint8_t>(command), t0);
    EXPECT_EQ(model.shots(), 4);
}

} // namespace
} // namespace korvanel::vlauncher
