// Chains of actions carried out against a simulated launcher on a hand-driven clock.
#include "ActionRun.h"

#include "EndStops.h"
#include "RunDriver.h"
#include "SimulatedLauncher.h"
#include "Tick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <ostream>
#include <string>
#include <vector>

namespace korvanel {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using namespace test;

// --- Homing ---------------------------------------------------------------------------------

struct HomingCase {
    const char *what;
    double pan, tilt; // where the launcher starts, as fractions of the span
    std::optional<TravelTimes> travel;
    std::vector<Command> commands; // as the launcher gets them
    milliseconds takes;            // until both stops show, by the model
};

void PrintTo(const HomingCase &c, std::ostream *os)
{
    *os << c.what;
}

class HomingTest : public testing::TestWithParam<HomingCase> {};

// Left+Down, each let go when its stop shows, ended by the report that shows the second.
TEST_P(HomingTest, EndsInTheCornerOnItsStops)
{
    const HomingCase &c = GetParam();
    SimulatedLauncher launcher(model(c.pan, c.tilt), Start);
    const Record record = drive({Home{}}, settings(c.travel), launcher);

    EXPECT_EQ(record.last.state, Step::State::Finished);
    EXPECT_EQ(record.broken, std::vector<std::string>{});
    EXPECT_EQ(commands(record), c.commands);
    EXPECT_EQ(launcher.degrees(Wide), (Position{0, 0}));
    EXPECT_EQ(record.reckoned, (Position{0, 0}));
    // The last stop is believed once it has held.
    EXPECT_GE(record.end, c.takes + EndStopHold);
    EXPECT_LE(record.end, c.takes + EndStopHold + ReportPeriod);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, HomingTest,
    testing::Values(
        HomingCase{"in the corner already", 0, 0, ModelTravel, {}, 0ms},
        HomingCase{"the far corner", 1, 1, ModelTravel, {LeftDown, CmdLeft, CmdStop}, 6097ms},
        HomingCase{"mid span", 0.5, 0.9, ModelTravel, {LeftDown, CmdLeft, CmdStop}, 3049ms},
        HomingCase{"on the left stop", 0, 0.7, ModelTravel, {CmdDown, CmdStop}, 698ms},
        HomingCase{"on the lower stop", 1, 0, ModelTravel, {CmdLeft, CmdStop}, 6097ms},
        HomingCase{
            "tilt the longer way", 0.05, 1, ModelTravel, {LeftDown, CmdDown, CmdStop}, 996ms},
        HomingCase{"uncalibrated", 0.5, 0.5, std::nullopt, {LeftDown, CmdLeft, CmdStop}, 3049ms}));

struct StuckCase {
    const char *what;
    std::uint8_t workingStopByte0, workingStopByte1;
    std::optional<TravelTimes> travel;
    Command missing;    // the fault names the stops that never showed
    milliseconds bound; // when homing gives up
};

void PrintTo(const StuckCase &c, std::ostream *os)
{
    *os << c.what;
}

class StuckHomingTest : public testing::TestWithParam<StuckCase> {};

TEST_P(StuckHomingTest, GivesUpAtTheBoundWithAStop)
{
    const StuckCase &c = GetParam();
    SimulatedLauncherConfig config = model(0.5, 0.5);
    config.workingStopByte0 = c.workingStopByte0;
    config.workingStopByte1 = c.workingStopByte1;
    SimulatedLauncher launcher(config, Start);
    const Record record = drive({Home{}}, settings(c.travel), launcher);

    EXPECT_EQ(record.last.state, Step::State::Failed);
    // Only a bound that came from travel times can be too short for a launcher grown slower.
    EXPECT_EQ(record.last.fault,
              (RunFault{RunFailure::EndStopNeverShowed, 0, c.missing, 0ms, c.travel.has_value()}));
    EXPECT_EQ(record.end, c.bound) << "on a precise timer, not at the next report";
    EXPECT_EQ(launcher.command(), CmdStop);
    EXPECT_EQ(record.broken, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Stops, StuckHomingTest,
                         testing::Values(
                             // 1.5 times the slower of left (6097 ms) and down.
                             StuckCase{"no switch works", 0, 0, ModelTravel, LeftDown, 9146ms},
                             StuckCase{"uncalibrated", 0, 0, std::nullopt, LeftDown, 20s},
                             StuckCase{"the left switch is broken", StopByte0Down, StopByte1Right,
                                       ModelTravel, CmdLeft, 9146ms},
                             StuckCase{"the lower switch is broken", StopByte0Up, StopByte1Left,
                                       ModelTravel, CmdDown, 9146ms}));

// --- Calibration ----------------------------------------------------------------------------

TEST(Calibration, DrivesEachDirectionInTurnFromStopToStop)
{
    SimulatedLauncher launcher(model(0.4, 0.6), Start);
    const Record record = drive({Calibrate{}}, settings(std::nullopt), launcher);

    ASSERT_EQ(record.last.state, Step::State::Finished);
    // The launcher waits on each stop until it holds, then sets off for the opposite one.
    EXPECT_EQ(commands(record),
              (std::vector<Command>{LeftDown, CmdLeft, CmdStop, CmdRight, CmdStop, CmdLeft, CmdStop,
                                    CmdUp, CmdStop, CmdDown, CmdStop}));
    EXPECT_EQ(launcher.degrees(Wide), (Position{0, 0}));
    EXPECT_EQ(record.reckoned, (Position{0, 0}));
    EXPECT_EQ(record.broken, std::vector<std::string>{});
}

class CalibrationLatencyTest : public testing::TestWithParam<Latency> {};

// The measured times, seen through --targets, are the model's within one report period: the
// stop the travel starts from lets go between two reports, and the other shows between two
// reports. However long commands and reports take on the way, as long as each always takes
// the same.
TEST_P(CalibrationLatencyTest, MeasuresTheModelWithinOneReport)
{
    SimulatedLauncher launcher(model(0.4, 0.6), Start);
    const Record record = drive({Calibrate{}, ShowTargets{}}, settings(TravelTimes{9s, 9s, 9s, 9s}),
                                launcher, 0ms, nullptr, GetParam());

    ASSERT_EQ(record.last.state, Step::State::Finished);
    ASSERT_EQ(record.tables.size(), 1u);
    ASSERT_TRUE(record.tables[0].has_value());
    const TravelTimes measured = *record.tables[0];
    for (const Command direction : {CmdRight, CmdLeft, CmdUp, CmdDown}) {
        const milliseconds error = measured.along(direction) - ModelTravel.along(direction);
        EXPECT_LE(std::chrono::abs(error), ReportPeriod + milliseconds(1)) << int(direction);
    }
    EXPECT_EQ(record.broken, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Links, CalibrationLatencyTest,
                         testing::Values(Latency{}, Latency{1ms, 2ms}, Latency{15ms, 25ms},
                                         Latency{4ms, 57ms}),
                         [](const testing::TestParamInfo<Latency> &link) {
                             return "command" + std::to_string(link.param.command.count()) +
                                    "ms_report" + std::to_string(link.param.report.count()) + "ms";
                         });

struct BadCalibrationCase {
    const char *what;
    SimulatedLauncherConfig launcher;
    RunFault fault;
    milliseconds atLeast, atMost; // when the run stops, after Start
};

void PrintTo(const BadCalibrationCase &c, std::ostream *os)
{
    *os << c.what;
}

SimulatedLauncherConfig shorted()
{
    SimulatedLauncherConfig config = model(0.5, 0.5);
    config.leftRightShorted = true;
    return config;
}

class BadCalibrationTest : public testing::TestWithParam<BadCalibrationCase> {};

TEST_P(BadCalibrationTest, StopsAndSaysWhy)
{
    const BadCalibrationCase &c = GetParam();
    SimulatedLauncher launcher(c.launcher, Start);
    const Record record = drive({Home{}, Calibrate{}}, settings(std::nullopt), launcher);

    EXPECT_EQ(record.last.state, Step::State::Failed);
    ASSERT_TRUE(record.last.fault.has_value());
    RunFault fault = *record.last.fault;
    // A measured travel is the model's within one report period.
    EXPECT_LE(std::chrono::abs(fault.measured - c.fault.measured), ReportPeriod);
    fault.measured = c.fault.measured;
    EXPECT_EQ(fault, c.fault);
    EXPECT_EQ(launcher.command(), CmdStop);
    EXPECT_GE(record.end, c.atLeast);
    EXPECT_LE(record.end, c.atMost);
    EXPECT_EQ(record.broken, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BadCalibrationTest,
    testing::Values(
        // Homing (action 0) ends about 3049 ms in, once the stops have held;
        // then right takes 153 ms, and is judged once its stop holds.
        BadCalibrationCase{"a travel too short to believe",
                           model(0.5, 0.5, {153ms, 6097ms, 1203ms, 996ms}),
                           {RunFailure::ImplausibleTravel, 1, CmdRight, 153ms},
                           3049ms + 153ms + 2 * EndStopHold,
                           3049ms + 153ms + 2 * EndStopHold + 2 * ReportPeriod},
        // Right and left come next; up is given up after MaxTravel.
        BadCalibrationCase{"a stop that never shows in time",
                           model(0.5, 0.5, {6304ms, 6097ms, 40s, 996ms}),
                           {RunFailure::EndStopNeverShowed, 1, CmdUp},
                           3049ms + 6304ms + 6097ms + 30s + 3 * EndStopHold,
                           3049ms + 6304ms + 6097ms + 30s + 3 * EndStopHold + 3 * ReportPeriod},
        BadCalibrationCase{"opposite stops at once",
                           shorted(),
                           {RunFailure::OppositeEndStops, 0, CmdLeft | CmdRight},
                           3049ms + EndStopHold,
                           3049ms + EndStopHold + ReportPeriod}));

// --- Aiming ---------------------------------------------------------------------------------

struct AimConditions {
    milliseconds timerLate;
    Latency latency;
};

class AimTest : public testing::TestWithParam<AimConditions> {};

// After a calibration in the same chain, each aim lands within 1.5% of each span: on precise
// timers and on timers that fire late, with commands and reports that take their time.
TEST_P(AimTest, LandsWithinOneAndAHalfPercentOfEachSpan)
{
    const std::vector<Position> targets{{120.5, 10}, {300, 40}, {0, 0},     {150, 20},
                                        {10, 35},    {290, 1},  {75.25, 39}};
    std::vector<PlannedAction> chain{Calibrate{}};
    for (const Position &target : targets)
        chain.push_back(AimAt{target.pan, target.tilt});
    SimulatedLauncher launcher(model(0.7, 0.2), Start);
    const Record record = drive(chain, settings(std::nullopt), launcher, GetParam().timerLate,
                                nullptr, GetParam().latency);

    ASSERT_EQ(record.last.state, Step::State::Finished);
    ASSERT_EQ(record.afterAction.size(), chain.size());
    for (std::size_t i = 0; i < targets.size(); ++i)
        EXPECT_TRUE(closeTo(record.afterAction[i + 1], targets[i])) << "aim " << i;
    ASSERT_TRUE(record.reckoned.has_value());
    EXPECT_TRUE(closeTo(*record.reckoned, launcher.degrees(Wide))) << "the reckoning";
    EXPECT_EQ(record.broken, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Timers, AimTest,
                         testing::Values(AimConditions{0ms, {}}, AimConditions{1ms, {}},
                                         AimConditions{7ms, {}}, AimConditions{40ms, {}},
                                         AimConditions{0ms, {15ms, 25ms}},
                                         AimConditions{7ms, {4ms, 57ms}}),
                         [](const testing::TestParamInfo<AimConditions> &c) {
                             return "late" + std::to_string(c.param.timerLate.count()) +
                                    "ms_command" + std::to_string(c.param.latency.command.count()) +
                                    "ms_report" + std::to_string(c.param.latency.report.count()) +
                                    "ms";
                         });

// Ctrl+Z and fg at any moment of a chain: between any two of its commands, the launcher
// stopped for four seconds. The chain then carries on from where it was, and ends as an
// undisturbed one does, four seconds later.
TEST(Pause, AChainGoesOnFromWhereItWasStopped)
{
    const std::vector<PlannedAction> chain{Calibrate{}, AimAt{200, 30}, korvanel::Fire{2},
                                           AimAt{50, 10}};
    const auto run = [&chain](std::optional<Pause> pause, SimulatedLauncher &launcher) {
        return drive(chain, settings(std::nullopt), launcher, 0ms, nullptr, {}, pause);
    };
    SimulatedLauncher undisturbedLauncher(model(0.6, 0.4), Start);
    const Record undisturbed = run(std::nullopt, undisturbedLauncher);
    ASSERT_EQ(undisturbed.last.state, Step::State::Finished);
    ASSERT_GE(undisturbed.sent.size(), 10u);

    constexpr milliseconds Length = 4s;
    for (std::size_t i = 0; i + 1 < undisturbed.sent.size(); ++i) {
        const milliseconds at = (undisturbed.sent[i].at + undisturbed.sent[i + 1].at) / 2;
        SCOPED_TRACE("paused at " + std::to_string(at.count()) + " ms, while sending " +
                     std::to_string(int(undisturbed.sent[i].command)));
        SimulatedLauncher launcher(model(0.6, 0.4), Start);
        const Record record = run(Pause{at, Length}, launcher);

        ASSERT_EQ(record.last.state, Step::State::Finished);
        ASSERT_EQ(record.afterAction.size(), chain.size());
        EXPECT_TRUE(closeTo(record.afterAction[1], {200, 30}));
        EXPECT_TRUE(closeTo(record.afterAction[3], {50, 10}));
        EXPECT_NEAR(launcher.fireHeldMs(), 2 * ShotTime.count(), 1.0) << "two whole shots";
        EXPECT_LE(std::chrono::abs(record.end - (undisturbed.end + Length)), 2 * ReportPeriod);
        EXPECT_EQ(record.broken, std::vector<std::string>{});
    }
}

// Both axes start together, once the corner it starts in has held, and each is let go at its
// own time.
TEST(Aim, MovesBothAxesAtOnceAndStopsEachOnItsOwnTimer)
{
    SimulatedLauncher launcher(model(0, 0), Start);
    const Record record = drive({AimAt{150, 20}}, settings(ModelTravel), launcher);

    ASSERT_EQ(record.last.state, Step::State::Finished);
    ASSERT_EQ(record.sent.size(), 3u);
    EXPECT_EQ(record.sent[0].command, CmdRight | CmdUp);
    EXPECT_EQ(record.sent[0].at, EndStopHold);
    EXPECT_EQ(record.sent[1].command, CmdRight);
    EXPECT_EQ(record.sent[1].at, EndStopHold + 602ms) << "20 of 40 degrees up at 1203 ms the span";
    EXPECT_EQ(record.sent[2].command, CmdStop);
    EXPECT_EQ(record.sent[2].at, EndStopHold + 3152ms)
        << "150 of 300 degrees right at 6304 ms the span";
}

// Homing happens when the position is unknown, so once a chain, not before every aim. (No
// aim here goes left and down, which would look like homing.)
TEST(Aim, HomesOnceAChain)
{
    SimulatedLauncher launcher(model(0.5, 0.5), Start);
    const Record record = drive({AimAt{100, 10}, AimAt{200, 30}, AimAt{250, 5}, AimAt{50, 35}},
                                settings(ModelTravel), launcher);

    ASSERT_EQ(record.last.state, Step::State::Finished);
    int homings = 0;
    for (const Sent &s : record.sent)
        homings += s.command == LeftDown;
    EXPECT_EQ(homings, 1);
    EXPECT_EQ(record.sent.at(0).command, LeftDown);
    EXPECT_TRUE(closeTo(record.afterAction.at(3), {50, 35}));
}

// A run on facts that know the position (the window's, after a homing and some arrow keys)
// aims from there at once, without homing first.
TEST(Aim, StartsFromWhereKnownFactsSayWithoutHoming)
{
    SimulatedLauncher launcher(model(0.5, 0.5), Start);
    // Homed an hour ago, then right and up until pan 150, tilt 20: the middle of each span.
    LauncherFacts known(Wide, ModelTravel);
    const TimePoint homed = Start - 1h;
    known.reportSeen(homed - EndStopHold, StopByte0Down, StopByte1Left);
    known.reportSeen(homed, StopByte0Down, StopByte1Left);
    known.commandTaken(homed, CmdRight | CmdUp);
    known.reportSeen(homed + 10ms, 0, 0);
    known.commandTaken(homed + 601500us, CmdRight);
    known.commandTaken(homed + 3152ms, CmdStop);
    ASSERT_TRUE(closeTo(*known.position(Start), {150, 20}));

    const Record record = drive({AimAt{200, 30}}, settings(ModelTravel), launcher, 0ms, &known);

    ASSERT_EQ(record.last.state, Step::State::Finished);
    ASSERT_FALSE(record.sent.empty());
    EXPECT_EQ(record.sent.front().command, CmdRight | CmdUp) << "straight on, no homing";
    EXPECT_TRUE(closeTo(record.afterAction.at(0), {200, 30}));
}

// The settings' travel times are 20% too slow for pan: the right stop shows before the move
// ends, holds, sets the position, and a correction turns the launcher back.
TEST(Aim, AnEndStopSeenOnTheWayResetsThePositionAndTheAimIsCorrected)
{
    SimulatedLauncher launcher(model(0, 0, {5000ms, 5000ms, 1200ms, 1000ms}), Start);
    const Record record =
        drive({AimAt{290, 20}}, settings(TravelTimes{6000ms, 6000ms, 1200ms, 1000ms}), launcher);

    ASSERT_EQ(record.last.state, Step::State::Finished);
    EXPECT_EQ(commands(record),
              (std::vector<Command>{CmdRight | CmdUp, CmdRight, CmdStop, CmdLeft, CmdStop}));
    EXPECT_TRUE(closeTo(record.afterAction.at(0), {290, 20}));
}

TEST(Aim, WithoutTravelTimesFailsBeforeAnythingMoves)
{
    SimulatedLauncher launcher(model(0.5, 0.5), Start);
    const Record record = drive({AimAt{100, 10}}, settings(std::nullopt), launcher);

    EXPECT_EQ(record.last.state, Step::State::Failed);
    EXPECT_EQ(record.last.fault, (RunFault{RunFailure::NotCalibrated, 0}));
    EXPECT_TRUE(record.sent.empty());
}

// Travel times no launcher could have count as none.
TEST(Aim, ImplausibleTravelTimesInTheSettingsCountAsNone)
{
    SimulatedLauncher launcher(model(0.5, 0.5), Start);
    const Record record =
        drive({AimAt{100, 10}}, settings(TravelTimes{6000ms, 6000ms, 1200ms, 50ms}), launcher);

    EXPECT_EQ(record.last.fault, (RunFault{RunFailure::NotCalibrated, 0}));
}

// --- Shots ----------------------------------------------------------------------------------

TEST(Shots, FireOnlyWithTheLauncherStillAndNeverWithMotion)
{
    SimulatedLauncher launcher(model(0.3, 0.3), Start);
    const Record record =
        drive({AimAt{100, 20}, korvanel::Fire{2}, AimAt{200, 30}, korvanel::Fire{1}},
              settings(ModelTravel), launcher);

    ASSERT_EQ(record.last.state, Step::State::Finished);
    EXPECT_EQ(record.broken, std::vector<std::string>{});
    EXPECT_EQ(launcher.shots(), 3);
    int fired = 0;
    for (std::size_t i = 0; i < record.sent.size(); ++i) {
        if (record.sent[i].command != CmdFire)
            continue;
        ++fired;
        ASSERT_GT(i, 0u);
        ASSERT_LT(i + 1, record.sent.size());
        EXPECT_EQ(record.sent[i - 1].command, CmdStop) << "shot " << fired;
        EXPECT_GE(record.sent[i].at - record.sent[i - 1].at, StillBeforeShot) << "shot " << fired;
        // Fire is let go after the shot, for a stop or the next move.
        EXPECT_FALSE(record.sent[i + 1].command & CmdFire) << "shot " << fired;
        EXPECT_EQ(record.sent[i + 1].at - record.sent[i].at, ShotTime) << "shot " << fired;
    }
    EXPECT_EQ(fired, 3);
    EXPECT_TRUE(closeTo(record.afterAction.at(1), {100, 20})) << "the first two shots";
    EXPECT_TRUE(closeTo(record.afterAction.at(3), {200, 30})) << "the last shot";
}

struct ImpossibleStopsCase {
    const char *what;
    SimulatedLauncherConfig launcher;
    Command both;
};

void PrintTo(const ImpossibleStopsCase &c, std::ostream *os)
{
    *os << c.what;
}

class ImpossibleStopsTest : public testing::TestWithParam<ImpossibleStopsCase> {};

// Still already, so the shot would start at the first report, before the stops can hold.
TEST_P(ImpossibleStopsTest, NoShotWhileBothStopsOfAnAxisShow)
{
    SimulatedLauncher launcher(GetParam().launcher, Start);
    const Record record = drive({korvanel::Fire{2}}, settings(ModelTravel), launcher);

    EXPECT_EQ(record.last.state, Step::State::Failed);
    ASSERT_TRUE(record.last.fault.has_value());
    EXPECT_EQ(record.last.fault->failure, RunFailure::OppositeEndStops);
    EXPECT_EQ(record.last.fault->direction, GetParam().both);
    EXPECT_EQ(launcher.fireHeldMs(), 0);
    for (const Sent &sent : record.sent)
        EXPECT_FALSE(sent.command & CmdFire) << "at " << sent.at.count() << " ms";
    // At once, not once the stops have held.
    EXPECT_LT(record.end, EndStopHold);
    EXPECT_EQ(launcher.command(), CmdStop);
}

SimulatedLauncherConfig shortedAt(double pan, double tilt, bool panShorted)
{
    SimulatedLauncherConfig config = model(pan, tilt);
    (panShorted ? config.leftRightShorted : config.upDownShorted) = true;
    return config;
}

INSTANTIATE_TEST_SUITE_P(
    Shorts, ImpossibleStopsTest,
    testing::Values(ImpossibleStopsCase{"left and right", shortedAt(0, 0.5, true),
                                        CmdLeft | CmdRight},
                    ImpossibleStopsCase{"up and down", shortedAt(0.5, 1, false), CmdUp | CmdDown},
                    // Pan's pair is named first, as the run's own check names it.
                    ImpossibleStopsCase{"both axes",
                                        [] {
                                            SimulatedLauncherConfig config = model(1, 0);
                                            config.leftRightShorted = config.upDownShorted = true;
                                            return config;
                                        }(),
                                        CmdLeft | CmdRight}));

// --- Deadline -------------------------------------------------------------------------------

class DeadlineTest : public testing::TestWithParam<PlannedAction> {};

// The caller was held up (a stalled event loop) past the action's deadline: stop at once.
TEST_P(DeadlineTest, AnAdvanceAfterTheDeadlineStopsAndFails)
{
    LauncherFacts facts(Wide, ModelTravel);
    ActionRun run({GetParam()}, settings(ModelTravel), facts);
    facts.reportSeen(Start, StopByte0Down, 0);
    const Step first = run.report(Start);
    ASSERT_EQ(first.state, Step::State::Running);
    EXPECT_NE(first.command, CmdStop);

    const Step late = run.wake(Start + 1h);
    EXPECT_EQ(late.state, Step::State::Failed);
    EXPECT_EQ(late.command, CmdStop);
    EXPECT_EQ(late.fault, (RunFault{RunFailure::Deadline, 0}));
    facts.reportSeen(Start + 2h, 0, 0);
    EXPECT_EQ(run.report(Start + 2h).command, CmdStop) << "and stays ended";
}

std::string actionName(const testing::TestParamInfo<PlannedAction> &action)
{
    static const char *const names[] = {"Home", "Calibrate", "Aim", "Fire", "Targets"};
    return names[action.param.index()];
}

INSTANTIATE_TEST_SUITE_P(Actions, DeadlineTest,
                         testing::Values(PlannedAction{Home{}}, PlannedAction{Calibrate{}},
                                         PlannedAction{AimAt{100, 10}},
                                         PlannedAction{korvanel::Fire{3}}),
                         actionName);

// The deadline of three shots: each needs the launcher still first, then the shot, and
// DeadlineSlack on top. Just before it the run goes on; at it, it stops.
TEST(Deadline, ComesAfterTheLongestAnActionCanTakeWhenAllGoesWell)
{
    const TimePoint deadline = Start + 3 * (StillBeforeShot + ShotTime) + DeadlineSlack;
    LauncherFacts facts(Wide, ModelTravel);
    ActionRun run({korvanel::Fire{3}}, settings(ModelTravel), facts);
    facts.reportSeen(Start, 0, 0);
    run.report(Start);
    const Step before = run.wake(deadline - 1ms);
    EXPECT_EQ(before.state, Step::State::Running);
    EXPECT_LE(before.wakeAt, deadline);
    EXPECT_EQ(run.wake(deadline).fault, (RunFault{RunFailure::Deadline, 0}));
}

// --- Tables ---------------------------------------------------------------------------------

// --targets asks for the table where it stands in the chain, with the launcher still.
TEST(Targets, TheTableIsShownInTheChainsOrder)
{
    SimulatedLauncher launcher(model(0.5, 0.5), Start);
    const Record record = drive({ShowTargets{}, Calibrate{}, ShowTargets{}, ShowTargets{}},
                                settings(std::nullopt), launcher);

    ASSERT_EQ(record.last.state, Step::State::Finished);
    ASSERT_EQ(record.tables.size(), 3u);
    EXPECT_FALSE(record.tables[0].has_value()) << "before the calibration";
    EXPECT_TRUE(record.tables[1].has_value());
    EXPECT_TRUE(record.tables[2].has_value());
}

// --- Planning the chain ---------------------------------------------------------------------

TEST(PlanActions, LooksUpEachTargetByName)
{
    const auto lookup = [](const std::string &name) -> std::optional<Position> {
        if (name == "alice")
            return Position{120, 10};
        return std::nullopt;
    };
    const ActionChain chain{
        {Home{}, AimAtTarget{"alice"}, korvanel::Fire{2}, AimAt{1, 2}, ShowTargets{}, Calibrate{}}};
    EXPECT_EQ(
        planActions(chain, lookup),
        (std::variant<std::vector<PlannedAction>, UnknownTarget>{std::vector<PlannedAction>{
            Home{}, AimAt{120, 10}, korvanel::Fire{2}, AimAt{1, 2}, ShowTargets{}, Calibrate{}}}));
    const ActionChain unknown{{AimAtTarget{"alice"}, AimAtTarget{"bob"}, AimAtTarget{"carol"}}};
    EXPECT_EQ(planActions(unknown, lookup),
              (std::variant<std::vector<PlannedAction>, UnknownTarget>{UnknownTarget{"bob"}}));
}

TEST(PlanActions, AnAimBeforeAnyCalibrationNeedsTravelTimes)
{
    EXPECT_TRUE(aimsBeforeCalibrating({Home{}, AimAt{1, 2}, Calibrate{}}));
    EXPECT_FALSE(aimsBeforeCalibrating({Home{}, Calibrate{}, AimAt{1, 2}}));
    EXPECT_FALSE(aimsBeforeCalibrating({Home{}, korvanel::Fire{1}}));
}

} // namespace
} // namespace korvanel
