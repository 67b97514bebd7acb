// korvanel --targets: the calibration, the span, the shot and the targets as plain text.
#include "TargetTable.h"

#include <gtest/gtest.h>

namespace korvanel {
namespace {

using namespace std::chrono_literals;

TEST(TargetTable, ShowsTheCalibrationAndTheTargetsInColumns)
{
    KnownPositions positions;
    positions.travel = TravelTimes{6300ms, 6100ms, 1200ms, 1000ms};
    positions.span = {300, 60.5};
    positions.shot = 2500ms;
    positions.targets = {{"alice", 120, 10}, {"far-corner_2", 299.25, 0.5}, {"b", 0, 60.5}};
    EXPECT_EQ(
        targetTable(positions, {{"", positions.travel}}, "/home/u/.config/korvanel/korvanel.conf"),
        "Settings: /home/u/.config/korvanel/korvanel.conf\n"
        "Travel:   right 6300 ms, left 6100 ms, up 1200 ms, down 1000 ms\n"
        "Span:     pan 300 degrees, tilt 60.5 degrees\n"
        "Shot:     2500 ms of Fire\n"
        "\n"
        "Target        Pan     Tilt\n"
        "alice         120     10\n"
        "far-corner_2  299.25  0.5\n"
        "b             0       60.5\n");
}

TEST(TargetTable, SaysHowToCalibrateAndThatNoTargetIsSaved)
{
    EXPECT_EQ(targetTable(KnownPositions{}, {{"", std::nullopt}}, "/cfg/korvanel/korvanel.conf"),
              "Settings: /cfg/korvanel/korvanel.conf\n"
              "Travel:   not calibrated: run korvanel --calibrate\n"
              "Span:     pan 270 degrees, tilt 45 degrees\n"
              "Shot:     3500 ms of Fire\n"
              "\n"
              "No targets saved.\n");
}

// Each launcher's times on a line of its own, its port first, under the heading.
TEST(TargetTable, ShowsEachLaunchersTravelByPort)
{
    const std::string table =
        targetTable(KnownPositions{},
                    {{"usb-1-2", TravelTimes{6300ms, 6100ms, 1200ms, 1000ms}}, {"usb-1-3", {}}},
                    "/cfg/korvanel/korvanel.conf");
    EXPECT_EQ(table.substr(0, table.find("Span:")),
              "Settings: /cfg/korvanel/korvanel.conf\n"
              "Travel:   usb-1-2: right 6300 ms, left 6100 ms, up 1200 ms, down 1000 ms\n"
              "          usb-1-3: not calibrated: run korvanel --calibrate\n");
}

// The path comes from the environment: it can neither drive the terminal nor add a line.
TEST(TargetTable, PrintsThePathSafely)
{
    const std::string table = targetTable(KnownPositions{}, {}, "/tmp/\x1b[2J\nfake/korvanel.conf");
    EXPECT_EQ(table.substr(0, table.find('\n') + 1),
              "Settings: /tmp/\\x1b[2J\\x0afake/korvanel.conf\n");
}

} // namespace
} // namespace korvanel
