// End stops that lie, and launchers that no longer match their calibration: what a chain of
// actions believes, and what it refuses.
#include "ActionRun.h"

#include "EndStops.h"
#include "RunDriver.h"
#include "SimulatedLauncher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <ostream>

namespace korvanel {

// A fault as its fields, for a failing expectation.
void PrintTo(const RunFault &fault, std::ostream *os)
{
    *os << "failure " << static_cast<int>(fault.failure) << ", action " << fault.action
        << ", direction " << static_cast<int>(fault.direction) << ", measured "
        << fault.measured.count() << " ms, reckoned " << fault.reckoned;
}

namespace {

using namespace test;

using FalseStop = SimulatedLauncherConfig::FalseStop;
using FadingStop = SimulatedLauncherConfig::FadingStop;

TravelTimes scaledTimes(const TravelTimes &travel, double factor)
{
    const auto scale = [factor](milliseconds ms) {
        return milliseconds{std::lround(static_cast<double>(ms.count()) * factor)};
    };
    return {scale(travel.right), scale(travel.left), scale(travel.up), scale(travel.down)};
}

// Each measured travel within two report periods of the model's.
testing::AssertionResult measures(const std::optional<TravelTimes> &measured,
                                  const TravelTimes &model)
{
    if (!measured)
        return testing::AssertionFailure() << "nothing measured";
    for (const Command direction : {CmdRight, CmdLeft, CmdUp, CmdDown}) {
        if (std::chrono::abs(measured->along(direction) - model.along(direction)) >
            2 * ReportPeriod)
            return testing::AssertionFailure()
                   << "direction " << int(direction) << ": " << measured->along(direction).count()
                   << " ms instead of " << model.along(direction).count() << " ms";
    }
    return testing::AssertionSuccess();
}

SimulatedLauncherConfig withFalseStop(double pan, double tilt, FalseStop fault)
{
    SimulatedLauncherConfig config = model(pan, tilt);
    config.falseStop = fault;
    return config;
}

// --- A stop that shows for a moment ---------------------------------------------------------

// The right switch closes for a moment as the launcher passes 40% of its pan: the aim waits
// it out and goes on to its target, making up the travel it lost; a calibration times the
// whole travel. Up to just under EndStopHold a closed switch is a moment.
class MomentaryStopTest : public testing::TestWithParam<milliseconds> {};

TEST_P(MomentaryStopTest, AnAimIsNotTakenInByIt)
{
    SimulatedLauncher launcher(withFalseStop(0, 0, {1, StopByte1Right, 0.4, GetParam()}), Start);
    const Record record = drive({Home{}, AimAt{200, 30}}, settings(ModelTravel), launcher);

    ASSERT_EQ(record.last.state, Step::State::Finished);
    EXPECT_EQ(record.broken, std::vector<std::string>{});
    EXPECT_TRUE(closeTo(record.afterAction.at(1), {200, 30}));
    EXPECT_TRUE(closeTo(*record.reckoned, {200, 30}));
}

TEST_P(MomentaryStopTest, ACalibrationTimesTheWholeTravel)
{
    SimulatedLauncher launcher(withFalseStop(0.1, 0.5, {1, StopByte1Right, 0.4, GetParam()}),
                               Start);
    const Record record = drive({Calibrate{}}, settings(std::nullopt), launcher);

    ASSERT_EQ(record.last.state, Step::State::Finished);
    EXPECT_TRUE(measures(record.measured, ModelTravel));
    EXPECT_EQ(record.broken, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Lengths, MomentaryStopTest, testing::Values(10ms, 25ms, 80ms),
                         [](const testing::TestParamInfo<milliseconds> &length) {
                             return std::to_string(length.param.count()) + "ms";
                         });

// --- A stop that sticks ---------------------------------------------------------------------

// The right switch closes at 40% of the pan and stays closed: an aim that knows where the
// launcher is does not take it for the right end, and says where it showed.
TEST(StuckStop, FarFromItsEndFailsTheAim)
{
    SimulatedLauncher launcher(withFalseStop(0, 0, {1, StopByte1Right, 0.4, 0ms, true}), Start);
    const Record record = drive({Home{}, AimAt{200, 30}}, settings(ModelTravel), launcher);

    ASSERT_EQ(record.last.state, Step::State::Failed);
    ASSERT_TRUE(record.last.fault);
    EXPECT_EQ(record.last.fault->failure, RunFailure::EndStopTooEarly);
    EXPECT_EQ(record.last.fault->direction, CmdRight);
    EXPECT_EQ(record.last.fault->action, 1u);
    EXPECT_NEAR(record.last.fault->reckoned, 0.4 * Wide.pan, 0.015 * Wide.pan);
    EXPECT_EQ(launcher.command(), CmdStop);
}

// During a calibration the travel times are not trusted, but the left travel must leave the
// right stop: a right switch that stays closed shows both ends at once.
TEST(StuckStop, ACalibrationIsNotKept)
{
    SimulatedLauncher launcher(withFalseStop(0.1, 0.5, {1, StopByte1Right, 0.4, 0ms, true}), Start);
    const Record record = drive({Calibrate{}}, settings(std::nullopt), launcher);

    ASSERT_EQ(record.last.state, Step::State::Failed);
    EXPECT_EQ(record.last.fault, (RunFault{RunFailure::OppositeEndStops, 0, CmdLeft | CmdRight}));
    EXPECT_FALSE(record.measured);
    EXPECT_EQ(launcher.command(), CmdStop);
}

// The lower switch lets go while the pan is timed: the tilt travels cannot start from it.
TEST(FadingStop, ACalibrationWhoseTravelStartsOffTheStopIsNotKept)
{
    SimulatedLauncherConfig config = model(0.5, 0.5);
    config.fadingStop = FadingStop{0, StopByte0Down, 5s};
    SimulatedLauncher launcher(config, Start);
    const Record record = drive({Calibrate{}}, settings(std::nullopt), launcher);

    ASSERT_EQ(record.last.state, Step::State::Failed);
    EXPECT_EQ(record.last.fault, (RunFault{RunFailure::NotFromStop, 0, CmdUp}));
    EXPECT_FALSE(record.measured);
}

// --- A launcher that is not what its calibration says ---------------------------------------

struct SlowerCase {
    const char *what;
    PlannedAction action;
    double slower;    // the launcher's travel times over the calibration's
    double pan, tilt; // where it starts
    bool finishes;
};

void PrintTo(const SlowerCase &c, std::ostream *os)
{
    *os << c.what;
}

class SlowerLauncherTest : public testing::TestWithParam<SlowerCase> {};

// Twice as slow as calibrated: the calibration homes within the bound that needs no travel
// times and measures the new ones; homing by the old ones gives up and says the calibration
// may be out of date. 25% slower, an aim at the far corner drives on until both stops hold.
TEST_P(SlowerLauncherTest, AnActionEndsAtItsStopsOrSaysWhy)
{
    const SlowerCase &c = GetParam();
    const TravelTimes real = scaledTimes(ModelTravel, c.slower);
    SimulatedLauncher launcher(model(c.pan, c.tilt, real), Start);
    const Record record = drive({c.action}, settings(ModelTravel), launcher);

    EXPECT_EQ(launcher.command(), CmdStop);
    EXPECT_EQ(record.broken, std::vector<std::string>{});
    if (!c.finishes) {
        ASSERT_EQ(record.last.state, Step::State::Failed);
        ASSERT_TRUE(record.last.fault);
        EXPECT_EQ(record.last.fault->failure, RunFailure::EndStopNeverShowed);
        EXPECT_TRUE(record.last.fault->boundFromTravel);
        return;
    }
    ASSERT_EQ(record.last.state, Step::State::Finished);
    if (std::holds_alternative<Calibrate>(c.action)) {
        EXPECT_TRUE(measures(record.measured, real));
    }
    if (const auto *aim = std::get_if<AimAt>(&c.action)) {
        EXPECT_EQ(launcher.degrees(Wide), (Position{aim->pan, aim->tilt})) << "on both stops";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Slower, SlowerLauncherTest,
    testing::Values(
        SlowerCase{"calibrate, twice as slow", Calibrate{}, 2.0, 0.9, 0.9, true},
        SlowerCase{"home, twice as slow", Home{}, 2.0, 0.9, 0.9, false},
        SlowerCase{"aim at the far corner, a quarter slower", AimAt{300, 40}, 1.25, 0, 0, true},
        SlowerCase{"aim at the far corner, twice as slow", AimAt{300, 40}, 2.0, 0, 0, false}));

// An aim at an end whose switch never closes drives for as long as homing may, then stops
// and says the stop never showed.
TEST(Aim, IntoAStopThatNeverShowsGivesUpAtItsBound)
{
    SimulatedLauncherConfig config = model(0, 0);
    config.workingStopByte1 = StopByte1Left;
    SimulatedLauncher launcher(config, Start);
    const Record record = drive({AimAt{300, 20}}, settings(ModelTravel), launcher);

    ASSERT_EQ(record.last.state, Step::State::Failed);
    EXPECT_EQ(record.last.fault,
              (RunFault{RunFailure::EndStopNeverShowed, 0, CmdRight, 0ms, true}));
    const milliseconds bound{std::lround(HomingAllowance * 6304)};
    EXPECT_GE(record.end, EndStopHold + bound);
    EXPECT_LE(record.end, EndStopHold + bound + ReportPeriod);
    EXPECT_EQ(launcher.command(), CmdStop);
}

} // namespace
} // namespace korvanel
