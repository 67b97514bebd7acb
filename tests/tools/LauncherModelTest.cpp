// The virtual launcher's simulation: what the end-to-end scenarios rely on it to report.

#include "LauncherModel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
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

// Switches that misbehave: each case a config with its faults, then commands and looks at the
// input report in time order (ms after t0, the model's start). The launcher config() starts in
// the middle; Right crosses the pan in 4000 ms, Left in 2000, Down the tilt in 500.
struct Moment {
    double ms;
    std::optional<std::uint8_t> command; // none: a look at the report
    InputReport report{};
};
Moment command(double ms, std::uint8_t command)
{
    return {ms, command};
}
Moment sees(double ms, InputReport report)
{
    return {ms, std::nullopt, report};
}

Time after(double ms)
{
    return t0 + std::chrono::duration_cast<Time::duration>(TravelTime(ms));
}

struct FaultCase {
    const char *name;
    ModelConfig config;
    std::vector<Moment> moments;
};

ModelConfig withFaults(std::vector<FalseStop> falseStops, std::vector<StuckStop> stuckStops,
                       std::vector<DropoutStop> dropoutStops, Position start = {0.5, 0.5})
{
    ModelConfig c = config();
    c.start = start;
    c.falseStops = std::move(falseStops);
    c.stuckStops = std::move(stuckStops);
    c.dropoutStops = std::move(dropoutStops);
    return c;
}

void playFaultCases(const std::vector<FaultCase> &cases)
{
    for (const FaultCase &c : cases) {
        LauncherModel model(c.config, t0);
        // The same launcher with sound switches: the faults change what the switches show,
        // never where the launcher goes.
        ModelConfig sound = c.config;
        sound.falseStops.clear();
        sound.stuckStops.clear();
        sound.dropoutStops.clear();
        LauncherModel reference(sound, t0);
        for (const Moment &m : c.moments) {
            if (m.command) {
                model.applyCommand(*m.command, after(m.ms));
                reference.applyCommand(*m.command, after(m.ms));
                continue;
            }
            EXPECT_EQ(model.inputReport(after(m.ms)), m.report)
                << c.name << ", at " << m.ms << " ms";
            EXPECT_EQ(model.positionAt(after(m.ms)).pan, reference.positionAt(after(m.ms)).pan)
                << c.name << ", at " << m.ms << " ms";
            EXPECT_EQ(model.positionAt(after(m.ms)).tilt, reference.positionAt(after(m.ms)).tilt)
                << c.name << ", at " << m.ms << " ms";
        }
    }
}

const InputReport none = stops(0, 0);
const InputReport right = stops(0, StopRight);
const InputReport left = stops(0, StopLeft);

TEST(LauncherModel, FalseStopShowsForItsTimeOnEachPass)
{
    const FalseStop at60{StopSwitch::Right, 0.6, TravelTime(25)};
    playFaultCases({
        // 0.6 at 400 ms.
        {"passing to the right",
         withFaults({at60}, {}, {}),
         {command(0, CmdRight), sees(399.99, none), sees(400, right), sees(424.99, right),
          sees(425, none), sees(1999.99, none), sees(2000, right)}},
        // Back from 0.75 at 1000 ms: 0.6 at 1300, stopped at 0.595; right again at 1500: 0.6 at
        // 1520.
        {"every pass, either way",
         withFaults({at60}, {}, {}),
         {command(0, CmdRight), command(1000, CmdLeft), sees(1299.99, none), sees(1300, right),
          command(1310, 0), sees(1324.99, right), sees(1325, none), command(1500, CmdRight),
          sees(1519.99, none), sees(1520, right), sees(1545, none)}},
        {"stopped just past it: shows out its time, then never",
         withFaults({at60}, {}, {}),
         {command(0, CmdRight), command(410, 0), sees(410, right), sees(424.99, right),
          sees(425, none), sees(9000, none)}},
        {"a start there is no pass",
         withFaults({at60}, {}, {}, {0.6, 0.5}),
         {sees(0, none), command(0, CmdLeft), sees(1, none), sees(100, none)}},
        // A tilt switch watches the tilt: 0.25 at 125 ms down, the pan passing 0.25 is nothing.
        {"a tilt switch, on the tilt",
         withFaults({{StopSwitch::Down, 0.25, TravelTime(10)}}, {}, {}),
         {command(0, CmdLeft), sees(500, none), sees(510, none), command(600, CmdDown),
          sees(724.99, none), sees(725, stops(StopDown, 0)), sees(735, none)}},
    });
}

TEST(LauncherModel, StuckStopShowsForGoodFromItsFirstPass)
{
    playFaultCases({
        // 0.6 at 400 ms; back left from 0.625 at 500 ms, the left limit at 1750 ms.
        {"sticks, also moving away and at the other limit",
         withFaults({}, {{StopSwitch::Right, 0.6}}, {}),
         {command(0, CmdRight), sees(399.99, none), sees(400, right), command(500, CmdLeft),
          sees(1000, right), sees(1749.99, right), sees(1750, stops(0, StopLeft | StopRight)),
          command(3000, 0), sees(60000, stops(0, StopLeft | StopRight))}},
        {"never passed, never shows",
         withFaults({}, {{StopSwitch::Right, 0.6}}, {}),
         {command(0, CmdLeft), sees(999.99, none), sees(1000, left), sees(5000, left)}},
        {"stuck at its own limit: stays on when the launcher leaves it",
         withFaults({}, {{StopSwitch::Up, 1.0}}, {}),
         {command(0, CmdUp), sees(499.99, none), sees(500, stops(StopUp, 0)), command(600, CmdDown),
          sees(700, stops(StopUp, 0)), sees(1100, stops(StopUp | StopDown, 0))}},
    });
}

TEST(LauncherModel, DropoutStopShowsOnlyForItsFirstTimeAtTheLimit)
{
    playFaultCases({
        // The left limit at 1000 ms, the lower one at 250.
        {"never shows; the others still do",
         withFaults({}, {}, {{StopSwitch::Left, TravelTime(0)}}),
         {command(0, CmdLeft | CmdDown), sees(250, stops(StopDown, 0)),
          sees(1000, stops(StopDown, 0)), sees(9000, stops(StopDown, 0))}},
        // Away at 2000 for 100 ms (0.025 at 2100), back at the limit at 2150.
        {"the first 50 ms of each stay",
         withFaults({}, {}, {{StopSwitch::Left, TravelTime(50)}}),
         {command(0, CmdLeft), sees(999.99, none), sees(1000, left), command(1020, 0),
          sees(1049.99, left), sees(1050, none), command(2000, CmdRight), command(2100, CmdLeft),
          sees(2149.99, none), sees(2150, left), sees(2199.99, left), sees(2200, none)}},
        {"a start at the limit counts from the start",
         withFaults({}, {}, {{StopSwitch::Left, TravelTime(50)}}, {0.0, 0.5}),
         {sees(0, left), sees(49.99, left), sees(50, none), command(100, CmdLeft),
          sees(200, none)}},
    });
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
