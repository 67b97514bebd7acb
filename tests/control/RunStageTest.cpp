// What a run says it is doing, stage by stage, as it carries a chain out against the simulated
// launcher; and when a front says it again.
#include "ActionRun.h"

#include "RunDriver.h"
#include "RunStage.h"
#include "SimulatedLauncher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <vector>

namespace korvanel {

void PrintTo(const RunStage &stage, std::ostream *os)
{
    *os << "action " << stage.action << " kind " << static_cast<int>(stage.kind) << " direction "
        << static_cast<int>(stage.direction) << " shot " << stage.shot << "/" << stage.shots
        << " after " << std::chrono::duration_cast<std::chrono::milliseconds>(stage.elapsed).count()
        << " ms";
}

namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using namespace test;
using Kind = RunStage::Kind;

RunStage stage(std::size_t action, Kind kind, Command direction, int shot = 0, int shots = 0)
{
    RunStage s;
    s.action = action;
    s.kind = kind;
    s.direction = direction;
    s.shot = shot;
    s.shots = shots;
    return s;
}

milliseconds ms(Clock::duration d)
{
    return std::chrono::duration_cast<milliseconds>(d);
}

testing::AssertionResult sameStages(const std::vector<RunStage> &got,
                                    const std::vector<RunStage> &expected)
{
    bool same = got.size() == expected.size();
    for (std::size_t i = 0; same && i < got.size(); ++i)
        same = got[i].sameStage(expected[i]);
    if (same)
        return testing::AssertionSuccess();
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << "got:";
    for (const RunStage &s : got)
        failure << "\n  " << testing::PrintToString(s);
    return failure;
}

// The stages of a calibration, an aim and shots, in the order they come, each told for as
// long as it lasts: the travel timings as long as the travel.
TEST(RunStage, ACalibrationAnAimAndShotsTellEachStageInTurn)
{
    SimulatedLauncher launcher(model(0.6, 0.4), Start);
    const Record record =
        drive({Calibrate{}, AimAt{150, 20}, korvanel::Fire{2}}, settings(std::nullopt), launcher);
    ASSERT_EQ(record.last.state, Step::State::Finished);
    EXPECT_TRUE(sameStages(record.stages, {
                                              stage(0, Kind::Homing, LeftDown),
                                              stage(0, Kind::Timing, CmdRight),
                                              stage(0, Kind::Timing, CmdLeft),
                                              stage(0, Kind::Timing, CmdUp),
                                              stage(0, Kind::Timing, CmdDown),
                                              stage(1, Kind::Turning, CmdRight | CmdUp),
                                              stage(1, Kind::Turning, CmdRight),
                                              stage(2, Kind::Firing, CmdStop, 1, 2),
                                              stage(2, Kind::Firing, CmdStop, 2, 2),
                                          }));
    ASSERT_EQ(record.stages.size(), 9u);
    // Timed from the start of each travel, up to the report that shows its end stop.
    const milliseconds travels[] = {ModelTravel.right, ModelTravel.left, ModelTravel.up,
                                    ModelTravel.down};
    for (std::size_t i = 0; i < 4; ++i) {
        const milliseconds told = ms(record.stages[1 + i].elapsed);
        EXPECT_GE(told, travels[i] - 2 * ReportPeriod) << i;
        EXPECT_LE(told, travels[i] + EndStopHold + 3 * ReportPeriod) << i;
    }
}

// An aim from where nobody knows homes first and says so; a stop seen on the way that puts the
// launcher elsewhere than reckoned makes it correct, and it says that too.
TEST(RunStage, AnAimThatHomesSaysSoFirst)
{
    SimulatedLauncher launcher(model(0.5, 0.5), Start);
    const Record record = drive({AimAt{100, 10}}, settings(ModelTravel), launcher);
    ASSERT_EQ(record.last.state, Step::State::Finished);
    ASSERT_GE(record.stages.size(), 2u);
    EXPECT_TRUE(record.stages[0].sameStage(stage(0, Kind::Homing, LeftDown)));
    EXPECT_TRUE(record.stages[1].sameStage(stage(0, Kind::Turning, CmdRight | CmdUp)));
    for (const RunStage &s : record.stages)
        EXPECT_NE(s.kind, Kind::Timing);
}

// A pause (Ctrl+Z, then fg) is no time of the stage: the homing tells as long as it drove.
TEST(RunStage, APauseDoesNotCountInTheStagesTime)
{
    const auto homingTold = [](std::optional<Pause> pause) {
        SimulatedLauncher launcher(model(0.5, 0.5), Start);
        const Record record =
            drive({Home{}}, settings(ModelTravel), launcher, 0ms, nullptr, {}, pause);
        EXPECT_EQ(record.last.state, Step::State::Finished);
        EXPECT_EQ(record.stages.size(), 1u);
        return record.stages.empty() ? 0ms : ms(record.stages[0].elapsed);
    };
    const milliseconds undisturbed = homingTold(std::nullopt);
    EXPECT_GT(undisturbed, 2s);
    EXPECT_LE(std::chrono::abs(homingTold(Pause{1s, 5s}) - undisturbed), 2 * ReportPeriod);
}

// Nothing is told before the run starts or after it has ended.
TEST(RunStage, NoneBeforeTheStartOrAfterTheEnd)
{
    LauncherFacts facts(Wide, ModelTravel);
    ActionRun run({Home{}}, settings(ModelTravel), facts);
    EXPECT_FALSE(run.stage(Start).has_value());
    facts.reportSeen(Start, StopByte0Down, StopByte1Left);
    run.report(Start);
    ASSERT_TRUE(run.stage(Start).has_value());
    const Step done = run.wake(Start + EndStopHold);
    ASSERT_EQ(done.state, Step::State::Finished);
    EXPECT_FALSE(run.stage(Start + EndStopHold).has_value());
}

// A front says the stage at each change, at the end, and again every RestatePeriod of a long
// stage; nothing in between.
TEST(StageWatch, SaysEachChangeAndALongStageAgainAfterAWhile)
{
    struct Look {
        milliseconds at;
        std::optional<RunStage> stage;
        bool said;
        bool newStage;
    };
    const RunStage homing = stage(0, Kind::Homing, LeftDown);
    const RunStage right = stage(0, Kind::Timing, CmdRight);
    const Look looks[] = {
        {0ms, std::nullopt, false, false}, // nothing runs yet
        {50ms, homing, true, true},        // the run starts
        {100ms, homing, false, false},     // the same stage a moment later
        {50ms + RestatePeriod - 1ms, homing, false, false},
        {50ms + RestatePeriod, homing, true, false}, // said again, later
        {100ms + RestatePeriod, right, true, true},  // a new stage at once
        {150ms + RestatePeriod, right, false, false},
        {200ms + RestatePeriod, std::nullopt, true, true}, // the run has ended
        {250ms + RestatePeriod, std::nullopt, false, false},
        {300ms + RestatePeriod, homing, true, true}, // the next run
    };
    StageWatch watch;
    for (const Look &look : looks) {
        SCOPED_TRACE(look.at.count());
        const std::optional<StageWatch::Change> change = watch.look(look.stage, Start + look.at);
        ASSERT_EQ(change.has_value(), look.said);
        if (!change)
            continue;
        EXPECT_EQ(change->newStage, look.newStage);
        EXPECT_EQ(change->stage.has_value(), look.stage.has_value());
    }
}

} // namespace
} // namespace korvanel
