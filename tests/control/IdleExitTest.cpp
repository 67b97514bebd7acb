// The wait of korvanel --service --idle-exit: when the service is no longer needed.
#include "IdleExit.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace korvanel {
namespace {

using namespace std::chrono_literals;

constexpr ServiceUse Unused{};
constexpr ServiceUse Running{true, true, false};
constexpr ServiceUse Answering{false, true, false};
constexpr ServiceUse Lent{false, false, true};
constexpr ServiceUse Winding{true, false, false}; // the reply went out, the chain not yet over

struct Look {
    std::chrono::milliseconds at; // since the service started
    ServiceUse use;
    bool over; // what the look must find
};

struct Case {
    const char *name;
    std::chrono::seconds after;
    std::vector<Look> looks;
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class IdleWaitTest : public testing::TestWithParam<Case> {};

TEST_P(IdleWaitTest, EndsOnlyAfterTheWholeWaitUnused)
{
    const TimePoint start{};
    IdleWait wait(GetParam().after, start);
    for (const Look &look : GetParam().looks)
        EXPECT_EQ(wait.over(look.use, start + look.at), look.over)
            << "at " << look.at.count() << " ms";
}

INSTANTIATE_TEST_SUITE_P(
    Looks, IdleWaitTest,
    testing::Values(
        // Never used: the wait counts from the start, to the millisecond.
        Case{"NeverUsed",
             3s,
             {{250ms, Unused, false},
              {2999ms, Unused, false},
              {3000ms, Unused, true},
              {3250ms, Unused, true}}},
        // A use starts the wait over from the first look that finds it unused again.
        Case{"ActionStartsItOver",
             3s,
             {{2000ms, Running, false},
              {2500ms, Unused, false},
              {5000ms, Unused, false},
              {5499ms, Unused, false},
              {5500ms, Unused, true}}},
        // A caller paused for longer than the wait holds the service all the while.
        Case{"PausedCallerHolds",
             1s,
             {{100ms, Running, false},
              {5000ms, Running, false},
              {60000ms, Running, false},
              {60500ms, Unused, false},
              {61500ms, Unused, true}}},
        // Each use alone keeps it: a call not yet answered, a chain still winding down, a
        // launcher lent out.
        Case{"EachUseAlone",
             1s,
             {{900ms, Answering, false},
              {1900ms, Winding, false},
              {2900ms, Lent, false},
              {3000ms, Unused, false},
              {3999ms, Unused, false},
              {4000ms, Unused, true}}},
        // A use at a single look between unused ones breaks the wait.
        Case{"OneLookInUse",
             2s,
             {{1000ms, Unused, false},
              {1750ms, Lent, false},
              {2000ms, Unused, false},
              {3999ms, Unused, false},
              {4000ms, Unused, true}}},
        // The longest wait there is, to the second.
        Case{"ADay", MaxIdleExit, {{86399s, Unused, false}, {86400s, Unused, true}}}),
    [](const testing::TestParamInfo<Case> &row) { return std::string(row.param.name); });

} // namespace
} // namespace korvanel
