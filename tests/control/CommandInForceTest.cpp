#include "Tick.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>

namespace korvanel {
namespace {

struct Case {
    const char *what;
    Command requested;
    bool slow;
    std::uint8_t stop0;
    std::uint8_t stop1;
    Command expected;
};

class CommandInForceTest : public testing::TestWithParam<Case> {};

TEST_P(CommandInForceTest, AppliesEndStopsThenSlowMode)
{
    const Case &c = GetParam();
    EXPECT_EQ(commandInForce(c.requested, c.slow, c.stop0, c.stop1), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, CommandInForceTest,
    testing::Values(
        Case{"nothing requested", 0x00, false, 0, 0, 0x00},
        Case{"up alone", 0x01, false, 0, 0, 0x01},
        Case{"opposite directions pass unchanged", 0x03, false, 0, 0, 0x03},
        Case{"up stop withholds only up", 0x03, false, 0x40, 0, 0x02},
        Case{"down stop", 0x03, false, 0x80, 0, 0x01},
        Case{"left stop", 0x0C, false, 0, 0x04, 0x08},
        Case{"right stop", 0x0C, false, 0, 0x08, 0x04},
        Case{"left and right stops together", 0x1F, false, 0, 0x0C, 0x13},
        Case{"fire is never withheld", 0x1F, false, 0xC0, 0x0C, 0x10},
        Case{"bits outside the four stop bits are ignored", 0x1F, false, 0x3F, 0xF3, 0x1F},
        Case{"stop byte 1 bits in byte 0 do nothing", 0x0C, false, 0x0C, 0, 0x0C},
        Case{"stop byte 0 bits in byte 1 do nothing", 0x03, false, 0, 0xC0, 0x03},
        Case{"slow up", 0x01, true, 0, 0, 0x0D}, Case{"slow down", 0x02, true, 0, 0, 0x0E},
        Case{"slow left", 0x04, true, 0, 0, 0x07}, Case{"slow right", 0x08, true, 0, 0, 0x0B},
        Case{"slow up fire", 0x11, true, 0, 0, 0x1D},
        Case{"slow down fire", 0x12, true, 0, 0, 0x1E},
        Case{"slow left fire", 0x14, true, 0, 0, 0x17},
        Case{"slow right fire", 0x18, true, 0, 0, 0x1B},
        Case{"slow with two directions is unchanged", 0x05, true, 0, 0, 0x05},
        Case{"slow with opposite directions is unchanged", 0x03, true, 0, 0, 0x03},
        Case{"slow with nothing", 0x00, true, 0, 0, 0x00},
        Case{"slow with fire alone", 0x10, true, 0, 0, 0x10},
        Case{"slow widens after stops: left stop does not block added directions", 0x01, true, 0,
             0x04, 0x0D},
        Case{"slow applies to what the stops left: up+left with left stop", 0x05, true, 0, 0x04,
             0x0D},
        Case{"stopped single direction leaves nothing to widen", 0x01, true, 0x40, 0, 0x00}),
    [](const testing::TestParamInfo<Case> &testCase) {
        // The case's words as its test name: letters and digits, words joined by '_'.
        std::string name;
        for (const char *c = testCase.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

} // namespace
} // namespace korvanel
