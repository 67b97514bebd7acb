#include "ScriptedSetup.h"

#include <gtest/gtest.h>

#include <chrono>

namespace korvanel {
namespace {

using namespace std::chrono_literals;
using Args = std::vector<std::string>;

struct Case {
    Args args;
    Command requested;
    bool slow;
    std::chrono::milliseconds length;
};

class ScriptedSetupTest : public testing::TestWithParam<Case> {};

TEST_P(ScriptedSetupTest, SetsDeadlineAndControlsFromTheWords)
{
    const Case &c = GetParam();
    const TimePoint now = TimePoint{} + 10h;
    ControlState s;
    resetForNewWindow(s, now);
    ASSERT_TRUE(applyScriptedSetup(s, std::get<ScriptedRun>(parseInvocation(c.args)), now));
    EXPECT_EQ(s.Requested, c.requested);
    EXPECT_EQ(s.SlowMode, c.slow);
    EXPECT_EQ(s.Deadline - now, c.length);
    EXPECT_EQ(s.LastSent, CmdStop) << "nothing is sent during set-up";
}

INSTANTIATE_TEST_SUITE_P(Runs, ScriptedSetupTest,
                         testing::Values(Case{{"2000", "left", "fire"}, 0x14, false, 2000ms},
                                         Case{{"1500", "slow", "up"}, 0x01, true, 1500ms},
                                         Case{{"3000"}, 0x00, false, 3000ms},
                                         Case{{"0", "up"}, 0x01, false, 0ms},
                                         Case{{"-100", "up"}, 0x01, false, -100ms},
                                         Case{{"500", "up", "up"}, 0x01, false, 500ms},
                                         Case{{"500", "UP", "up"}, 0x01, false, 500ms},
                                         Case{{"500", "up", "down"}, 0x03, false, 500ms},
                                         Case{{"$10", "FIRE", "Slow", "RIGHT"}, 0x18, true, 16ms},
                                         Case{{"2147483647"}, 0x00, false, 2147483647ms},
                                         Case{{"-2147483648"}, 0x00, false, -2147483648LL * 1ms}));

TEST(ScriptedSetup, NoArgumentsIsInteractiveAndKeepsTheDefaultDeadline)
{
    const TimePoint now = TimePoint{} + 10h;
    ControlState s;
    resetForNewWindow(s, now);
    EXPECT_FALSE(applyScriptedSetup(s, {}, now));
    EXPECT_EQ(s.Deadline - now, DefaultRunLength);
}

} // namespace
} // namespace korvanel
