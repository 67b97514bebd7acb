#include "Tick.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace korvanel {
namespace {

using namespace std::chrono_literals;

// Runs ticks on a hand-driven clock and records every outlet call in order.
class ControlTickTest : public testing::Test {
  protected:
    void SetUp() override { resetForNewWindow(state, now); }

    void tick(std::chrono::milliseconds advance = 50ms)
    {
        now += advance;
        controlTick(state, stopByte0, stopByte1, now, outlets);
    }

    ControlState state;
    std::uint8_t stopByte0 = 0;
    std::uint8_t stopByte1 = 0;
    TimePoint now = TimePoint{} + 1h;
    std::vector<std::string> calls;
    TickOutlets outlets{
        [this](Command c) { calls.push_back("show " + std::to_string(c)); },
        [this](Command c) { calls.push_back("send " + std::to_string(c)); },
        [this] { calls.push_back("terminate"); },
    };
};

TEST_F(ControlTickTest, ChangedCommandIsShownThenSentOnceAndNotRepeated)
{
    state.Requested = CmdUp;
    tick();
    tick();
    tick();
    EXPECT_EQ(calls, (std::vector<std::string>{"show 1", "send 1"}));
    EXPECT_EQ(state.LastSent, CmdUp);

    state.Requested = CmdStop;
    tick();
    tick();
    EXPECT_EQ(calls, (std::vector<std::string>{"show 1", "send 1", "show 0", "send 0"}));
}

TEST_F(ControlTickTest, EndStopArrivingMidMoveStopsAndClearingItResumes)
{
    state.Requested = CmdUp;
    tick();
    stopByte0 = 0x40;
    tick();
    tick();
    stopByte0 = 0x00;
    tick();
    EXPECT_EQ(calls, (std::vector<std::string>{"show 1", "send 1", "show 0", "send 0", "show 1",
                                               "send 1"}));
}

TEST_F(ControlTickTest, NothingRequestedSendsNothing)
{
    for (int i = 0; i < 20; ++i)
        tick();
    EXPECT_TRUE(calls.empty());
}

TEST_F(ControlTickTest, DeadlineEqualToNowIsNotYetPassed)
{
    state.Deadline = now + 100ms;
    tick(100ms);
    EXPECT_TRUE(calls.empty());
    tick(1ms);
    EXPECT_EQ(calls, (std::vector<std::string>{"send 0", "terminate"}));
}

TEST_F(ControlTickTest, DeadlineTickShowsAndSendsTheChangeBeforeTheStop)
{
    state.Deadline = now - 100ms;
    state.Requested = CmdUp;
    tick();
    EXPECT_EQ(calls, (std::vector<std::string>{"show 1", "send 1", "send 0", "terminate"}));
    EXPECT_EQ(state.LastSent, CmdUp) << "the stop leaves LastSent as the tick computed it";

    calls.clear();
    tick();
    EXPECT_EQ(calls, (std::vector<std::string>{"send 0", "terminate"}))
        << "a further tick repeats the stop and the request, nothing else";
}

TEST_F(ControlTickTest, DefaultDeadlineHoldsFor999Days)
{
    state.Requested = CmdFire;
    tick(std::chrono::hours(24 * 999));
    EXPECT_EQ(calls, (std::vector<std::string>{"show 16", "send 16"}));
    tick(1ms);
    EXPECT_EQ(calls.back(), "terminate");
}

} // namespace
} // namespace korvanel
