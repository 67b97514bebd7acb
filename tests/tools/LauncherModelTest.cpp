// The virtual launcher's simulation: what the end-to-end scenarios rely on it to report.

#include "LauncherModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvanel::vlauncher {
namespace {

TEST(DecodeOutput, TakesTheByteAfterReportIdZero)
{
    struct Case {
        std::vector<std::uint8_t> data;
        std::optional<std::uint8_t> command;
    } cases[] = {
        {{0x00, 0x14, 0, 0, 0, 0, 0, 0, 0}, 0x14}, // hidraw write of 9 bytes, as uhid passes it
        {{0x00, 0x00, 0, 0, 0, 0, 0, 0, 0}, 0x00},
        {{0x00, 0x1F}, 0x1F},                        // short but carries a command
        {{0x14, 0, 0, 0, 0, 0, 0, 0}, std::nullopt}, // report ID left out by the writer
        {{0x00}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(decodeOutput(c.data), c.command) << "data size " << c.data.size();
}

ModelConfig smallRange()
{
    ModelConfig config;
    config.pan = {0, 10};
    config.tilt = {-5, 5};
    config.startPan = 5;
    config.startTilt = 0;
    config.speed = 2;
    return config;
}

InputReport stops(std::uint8_t byte0, std::uint8_t byte1)
{
    return {byte0, byte1, 0, 0, 0, 0, 0, 0};
}

TEST(LauncherModel, EachDirectionStopsExactlyAtItsLimitAndSetsOnlyItsBit)
{
    struct Case {
        const char *name;
        std::uint8_t command;
        int steps;
        int pan, tilt;
        InputReport report;
    } cases[] = {
        {"left", CmdLeft, 3, 0, 0, stops(0, StopLeft)},
        {"right", CmdRight, 3, 10, 0, stops(0, StopRight)},
        {"up", CmdUp, 3, 5, 5, stops(StopUp, 0)},
        {"down", CmdDown, 3, 5, -5, stops(StopDown, 0)},
        {"up and left", CmdUp | CmdLeft, 3, 0, 5, stops(StopUp, StopLeft)},
        {"left and right cancel", CmdLeft | CmdRight, 10, 5, 0, stops(0, 0)},
        {"fire alone does not move", CmdFire, 10, 5, 0, stops(0, 0)},
        {"unknown bits do not move", 0xE0, 10, 5, 0, stops(0, 0)},
    };
    for (const Case &c : cases) {
        LauncherModel model(smallRange());
        model.applyCommand(c.command);
        for (int i = 0; i < c.steps; ++i)
            model.step();
        EXPECT_EQ(model.pan(), c.pan) << c.name;
        EXPECT_EQ(model.tilt(), c.tilt) << c.name;
        EXPECT_EQ(model.inputReport(), c.report) << c.name;
    }
}

TEST(LauncherModel, EndStopBitIsClearBeforeTheLimitAndAfterLeavingIt)
{
    LauncherModel model(smallRange());
    model.applyCommand(CmdLeft);
    model.step(); // 3
    model.step(); // 1
    EXPECT_EQ(model.pan(), 1);
    EXPECT_EQ(model.inputReport(), stops(0, 0));
    model.step(); // clamped to 0, not -1
    EXPECT_EQ(model.pan(), 0);
    EXPECT_EQ(model.inputReport(), stops(0, StopLeft));

    model.applyCommand(CmdRight);
    model.step();
    EXPECT_EQ(model.pan(), 2);
    EXPECT_EQ(model.inputReport(), stops(0, 0));
}

TEST(LauncherModel, StartingAtALimitReportsItBeforeAnyCommand)
{
    ModelConfig config = smallRange();
    config.startPan = 10;
    config.startTilt = -5;
    LauncherModel model(config);
    EXPECT_EQ(model.inputReport(), stops(StopDown, StopRight));
}

TEST(LauncherModel, MovesOnlyWhileTheLastCommandHoldsTheDirection)
{
    LauncherModel model(smallRange());
    model.applyCommand(CmdUp);
    model.step();
    model.applyCommand(0x00);
    model.step();
    model.step();
    EXPECT_EQ(model.tilt(), 2);

    model.applyCommand(CmdDown);
    model.powerOff(); // unplugged: the motors lose power
    model.step();
    EXPECT_EQ(model.tilt(), 2);
    EXPECT_EQ(model.command(), 0x00);
}

TEST(LauncherModel, CountsOneShotPerCommandWithFire)
{
    LauncherModel model(smallRange());
    for (const int command : {0x10, 0x00, 0x14, 0x18, 0x04, 0x1F})
        model.applyCommand(static_cast<std::uint8_t>(command));
    EXPECT_EQ(model.shots(), 4);
}

} // namespace
} // namespace korvanel::vlauncher
