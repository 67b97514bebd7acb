// What a running chain says it is doing: one table of stages and the words each one gets, on
// the terminal, in the light's tooltip and on the bus alike.
#include "ActivityWords.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace korvanel {
namespace {

using namespace std::chrono_literals;
using Kind = RunStage::Kind;

struct Row {
    Action action;
    Kind kind;
    Command direction;
    int shot, shots;
    std::chrono::milliseconds elapsed;
    const char *text;
};

TEST(ActivityWords, EachStageInWords)
{
    const Row rows[] = {
        {Home{}, Kind::Homing, CmdLeft | CmdDown, 0, 0, 3456ms,
         "--home: finding the corner (3.4 s)"},
        // Nothing of the time in the first second: a stage is first said the same, late or not.
        {Home{}, Kind::Homing, CmdLeft | CmdDown, 0, 0, 999ms, "--home: finding the corner"},
        {Calibrate{}, Kind::Homing, CmdLeft | CmdDown, 0, 0, 1000ms,
         "--calibrate: finding the corner (1.0 s)"},
        {Calibrate{}, Kind::Timing, CmdRight, 0, 0, 2199ms,
         "--calibrate: timing the travel to the right end stop (2.1 s)"},
        {Calibrate{}, Kind::Timing, CmdLeft, 0, 0, 12000ms,
         "--calibrate: timing the travel to the left end stop (12.0 s)"},
        {Calibrate{}, Kind::Timing, CmdUp, 0, 0, 0ms,
         "--calibrate: timing the travel to the upper end stop"},
        {Calibrate{}, Kind::Timing, CmdDown, 0, 0, 1099ms,
         "--calibrate: timing the travel to the lower end stop (1.0 s)"},
        {AimAtTarget{"alice"}, Kind::Homing, CmdLeft | CmdDown, 0, 0, 1500ms,
         "--aim alice: finding the corner (1.5 s)"},
        {AimAtTarget{"alice"}, Kind::Turning, CmdRight | CmdUp, 0, 0, 1500ms,
         "--aim alice: turning right and up"},
        {AimAtTarget{"alice"}, Kind::Turning, CmdUp, 0, 0, 0ms, "--aim alice: turning up"},
        {AimAt{120.5, 10}, Kind::Turning, CmdLeft | CmdDown, 0, 0, 0ms,
         "--aim 120.5,10: turning left and down"},
        {AimAt{120.5, 10}, Kind::Correcting, CmdRight, 0, 0, 0ms,
         "--aim 120.5,10: correcting the aim, turning right"},
        {Fire{3}, Kind::Firing, CmdStop, 2, 3, 0ms, "--fire 3: shot 2 of 3"},
        {Fire{1}, Kind::Firing, CmdStop, 1, 1, 5000ms, "--fire 1: shot 1 of 1"},
        // A name can hold anything: it can neither drive the terminal nor forge a line.
        {AimAtTarget{"a\x1b[2Jb\nkorvanel: done"}, Kind::Turning, CmdLeft, 0, 0, 0ms,
         "--aim a\\x1b[2Jb\\x0akorvanel: done: turning left"},
    };
    for (const Row &row : rows) {
        RunStage stage;
        stage.action = 1;
        stage.kind = row.kind;
        stage.direction = row.direction;
        stage.shot = row.shot;
        stage.shots = row.shots;
        stage.elapsed = row.elapsed;
        EXPECT_EQ(activityText({ShowTargets{}, row.action}, stage), row.text);
    }
}

// A stage of an action the chain does not have says nothing rather than something false.
TEST(ActivityWords, NothingForAnActionBeyondTheChain)
{
    RunStage stage;
    stage.action = 2;
    EXPECT_EQ(activityText({Home{}, Calibrate{}}, stage), "");
    EXPECT_EQ(activityText({}, RunStage{}), "");
}

// A text from the session bus is a new stage only when more than its time has changed.
TEST(ActivityWords, TheSameStageHoweverLongItHasGoneOn)
{
    struct Pair {
        const char *a, *b;
        bool same;
    };
    const Pair pairs[] = {
        {"--home: finding the corner", "--home: finding the corner (1.0 s)", true},
        {"--home: finding the corner (12.5 s)", "--home: finding the corner (1.0 s)", true},
        {"--home: finding the corner (1.0 s)", "--calibrate: finding the corner (1.0 s)", false},
        {"--calibrate: timing the travel to the right end stop (2.0 s)",
         "--calibrate: timing the travel to the left end stop (2.0 s)", false},
        {"--fire 3: shot 1 of 3", "--fire 3: shot 2 of 3", false},
        // Only a time as the words write it is left out.
        {"--aim a (1.0 s)b: turning", "--aim a: turning", false},
        {"x (1.a s)", "x", false},
        {"x ( s)", "x", false},
        {"", "", true},
        {"", "--fire 1: shot 1 of 1", false},
    };
    for (const Pair &pair : pairs) {
        EXPECT_EQ(sameActivityStage(pair.a, pair.b), pair.same) << pair.a << " | " << pair.b;
        EXPECT_EQ(sameActivityStage(pair.b, pair.a), pair.same) << pair.b << " | " << pair.a;
    }
}

} // namespace
} // namespace korvanel
