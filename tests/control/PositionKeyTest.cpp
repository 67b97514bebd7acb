// The rules of the window's keys for known positions: which action a key runs, which key of the
// key table cancels it, and where S saves a target.
#include "PositionKey.h"

#include "DecimalText.h"

#include <gtest/gtest.h>

namespace korvanel {
namespace {

using Kind = PositionKey::Kind;

TEST(PositionKey, HHomesAndEachNumberAimsAtTheTargetOfItsPlaceInTheFile)
{
    KnownPositions positions;
    for (int i = 0; i < 10; ++i)
        positions.targets.push_back({"t" + std::to_string(i), 10.0 + i, 1.0 + i});
    struct Row {
        PositionKey key;
        std::optional<PlannedAction> action;
    };
    for (const Row &row : {
             Row{{Kind::Home}, Home{}},
             Row{{Kind::Aim, 0}, AimAt{10, 1}},
             Row{{Kind::Aim, 8}, AimAt{18, 9}},
             // Nine keys: the tenth target has none.
             Row{{Kind::Aim, 9}, std::nullopt},
             Row{{Kind::Save}, std::nullopt},
             Row{{Kind::Cancel}, std::nullopt},
         }) {
        EXPECT_EQ(keyAction(row.key, positions), row.action)
            << static_cast<int>(row.key.kind) << " " << row.key.target;
    }
    positions.targets.resize(2);
    EXPECT_EQ(keyAction({Kind::Aim, 2}, positions), std::nullopt) << "a number with no target";
    EXPECT_EQ(keyAction({Kind::Home}, KnownPositions{}), PlannedAction{Home{}})
        << "H needs neither targets nor a calibration";
}

TEST(PositionKey, TheKeysThatDriveCancelAnActionAndCtrlDoesNot)
{
    for (const Selector selector : AllSelectors)
        EXPECT_EQ(cancelsAction(selector), selector != Selector::Slow)
            << static_cast<int>(selector);
}

// Tenths of a degree, written back as the file would read them, and never beyond the span.
TEST(PositionKey, SavesTenthsOfADegreeWithinTheSpan)
{
    struct Row {
        Position at;
        Span span;
        const char *pan;
        const char *tilt;
    };
    for (const Row &row : {
             Row{{112.34999, 10.04}, {270, 45}, "112.3", "10"},
             Row{{112.35001, 9.96}, {270, 45}, "112.4", "10"},
             Row{{0.04, 0}, {270, 45}, "0", "0"},
             Row{{269.99, 45}, {270, 45}, "270", "45"},
             // The end of a span that is no whole tenth is kept as it is, not rounded past.
             Row{{270.05, 44.97}, {270.05, 44.97}, "270.05", "44.97"},
         }) {
        const Position saved = savedPosition(row.at, row.span);
        EXPECT_EQ(decimalText(saved.pan), row.pan) << row.at.pan;
        EXPECT_EQ(decimalText(saved.tilt), row.tilt) << row.at.tilt;
        EXPECT_TRUE(withinSpan(saved, row.span)) << row.at.pan << "," << row.at.tilt;
    }
}

} // namespace
} // namespace korvanel
