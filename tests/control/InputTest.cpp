#include "ControlState.h"
#include "KeyTable.h"

#include <gtest/gtest.h>

#include <chrono>

namespace korvanel {
namespace {

TEST(SetControl, EachSelectorDrivesItsOwnBitOnly)
{
    struct Row {
        std::uint8_t selector;
        Command bit;
    };
    for (const Row row : {Row{0, 0x01}, Row{1, 0x02}, Row{2, 0x04}, Row{3, 0x08}, Row{4, 0x10}}) {
        ControlState s;
        s.Requested = 0x1F;
        SetControl(s, static_cast<Selector>(row.selector), false);
        EXPECT_EQ(s.Requested, 0x1F & ~row.bit) << int(row.selector);
        SetControl(s, static_cast<Selector>(row.selector), false);
        EXPECT_EQ(s.Requested, 0x1F & ~row.bit) << "clearing a clear bit is harmless";
        SetControl(s, static_cast<Selector>(row.selector), true);
        SetControl(s, static_cast<Selector>(row.selector), true);
        EXPECT_EQ(s.Requested, 0x1F) << int(row.selector);
        EXPECT_FALSE(s.SlowMode);
    }
}

TEST(SetControl, SlowSelectorTogglesSlowModeAndNoBit)
{
    ControlState s;
    SetControl(s, Selector::Slow, true);
    EXPECT_TRUE(s.SlowMode);
    EXPECT_EQ(s.Requested, 0x00);
    SetControl(s, Selector::Slow, false);
    EXPECT_FALSE(s.SlowMode);
}

TEST(SetControl, UnknownSelectorsChangeNothing)
{
    for (int selector : {6, 7, 8, 31, 32, 255}) {
        ControlState s;
        s.Requested = 0x05;
        SetControl(s, static_cast<Selector>(selector), true);
        SetControl(s, static_cast<Selector>(selector), false);
        EXPECT_EQ(s.Requested, 0x05) << selector;
        EXPECT_FALSE(s.SlowMode) << selector;
    }
}

TEST(KeyTable, MapsTheSixKeysAndNothingElse)
{
    EXPECT_EQ(selectorForKey(38), Selector::Up);
    EXPECT_EQ(selectorForKey(40), Selector::Down);
    EXPECT_EQ(selectorForKey(37), Selector::Left);
    EXPECT_EQ(selectorForKey(39), Selector::Right);
    EXPECT_EQ(selectorForKey(32), Selector::Fire);
    EXPECT_EQ(selectorForKey(17), Selector::Slow);
    int hits = 0;
    for (int key = 0; key <= 0xFFFF; ++key)
        hits += selectorForKey(static_cast<std::uint16_t>(key)).has_value();
    EXPECT_EQ(hits, 6) << "Shift (16), Alt (18), F4 (115) and the rest must miss";
}

TEST(KeyTable, HeldKeysCombine)
{
    ControlState s;
    for (std::uint16_t key : {KeyUp, KeyLeft, KeySpace})
        SetControl(s, *selectorForKey(key), true);
    EXPECT_EQ(s.Requested, 0x15);
    SetControl(s, *selectorForKey(KeyDown), true);
    EXPECT_EQ(s.Requested, 0x17);
}

// Window creation sets slow mode and the deadline, and nothing else: what was requested, sent
// or reported stays as it was.
TEST(WindowDefaults, SlowOffAndDeadlineExactly999DaysAhead)
{
    ControlState s;
    s.SlowMode = true;
    s.Requested = 0x11; // up and fire
    s.LastSent = CmdLeft;
    const TimePoint now = TimePoint{} + std::chrono::hours(5);
    resetForNewWindow(s, now);
    EXPECT_FALSE(s.SlowMode);
    EXPECT_EQ(s.Deadline - now, std::chrono::milliseconds(999LL * 86'400'000));
    EXPECT_EQ(s.Requested, 0x11);
    EXPECT_EQ(s.LastSent, CmdLeft);
}

} // namespace
} // namespace korvanel
