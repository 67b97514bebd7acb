#include "HandedChain.h"

#include "Invocation.h"

#include <gtest/gtest.h>

namespace korvanel {
namespace {

using std::chrono::milliseconds;

constexpr TravelTimes Travel{milliseconds{6300}, milliseconds{6100}, milliseconds{1200},
                             milliseconds{1000}};

ActionSetup setupOf(std::vector<PlannedAction> actions, std::optional<hid::DeviceMatch> only = {},
                    std::string port = "usb-1-3")
{
    ActionSetup setup;
    setup.actions = std::move(actions);
    setup.settings = {DefaultSpan, Travel, DefaultShot};
    setup.file = "/home/u/.config/korvanel/korvanel.conf";
    setup.port = std::move(port);
    setup.only = std::move(only);
    return setup;
}

// What the command resolved goes out: the launcher of its choice (device= or --device) before
// the actions, each target as degrees that the command line reads back as the very same.
TEST(HandedChain, SendsTheLauncherChosenAndTargetsAsDegrees)
{
    const double awkward = 0.1 + 0.2; // no short decimal: must come back bit for bit
    const auto parts = handedParts(setupOf({AimAt{230, awkward}, ShowTargets{}, Fire{2}, Home{}},
                                           hid::DeviceMatch{"usb-1-3", {}}));
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].actions, (std::vector<std::string>{"--device", "usb-1-3", "--aim",
                                                          "230,0.30000000000000004"}));
    EXPECT_EQ(parts[0].count, 1u);
    EXPECT_TRUE(parts[1].showTargets);
    EXPECT_EQ(parts[2].actions,
              (std::vector<std::string>{"--device", "usb-1-3", "--fire", "2", "--home"}));
    EXPECT_EQ(parts[2].count, 2u);

    const Invocation read = parseInvocation(parts[0].actions);
    ASSERT_TRUE(std::holds_alternative<ActionChain>(read));
    EXPECT_EQ(std::get<ActionChain>(read),
              (ActionChain{{korvanel::AimAt{230, awkward}}, std::string("usb-1-3")}));
}

// The launcher named: its port, its node when it reports none, or the only one seen.
TEST(HandedChain, NamesTheLauncherAsDeviceTakesIt)
{
    struct Row {
        const char *what;
        std::optional<hid::DeviceMatch> only;
        std::string port;
        std::string named;
    } rows[] = {
        {"a port chosen", hid::DeviceMatch{"usb-1-2", {}}, "usb-1-2", "usb-1-2"},
        {"a node chosen, on a port", hid::DeviceMatch{"usb-1-2", "/dev/hidraw1"}, "usb-1-2",
         "usb-1-2"},
        {"a node chosen, no port", hid::DeviceMatch{"", "/dev/hidraw1"}, "", "/dev/hidraw1"},
        {"no choice, one launcher", std::nullopt, "usb-1-4", "usb-1-4"},
        {"no choice, no port", std::nullopt, "", ""},
    };
    for (const Row &row : rows) {
        const ActionSetup setup = setupOf({Home{}}, row.only, row.port);
        EXPECT_EQ(handedLauncher(setup), row.named) << row.what;
        const auto parts = handedParts(setup);
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0].actions.front(), row.named.empty() ? "--home" : "--device") << row.what;
    }
}

// How long a handed part may take follows from its actions, as the run's own deadlines do.
TEST(HandedChain, DeadlineFollowsTheActions)
{
    const milliseconds homing{static_cast<long>(HomingAllowance * 6100)};
    const milliseconds moves{static_cast<long>((HomingAllowance + 1 + IntoStopMargin) * 6300)};
    struct Row {
        const char *what;
        std::vector<PlannedAction> actions;
        milliseconds deadline;
    } rows[] = {
        {"two shots", {Fire{2}}, 2 * (StillBeforeShot + DefaultShot) + DeadlineSlack},
        {"homing", {Home{}}, homing + DeadlineSlack},
        {"an aim from where nobody knows", {AimAt{100, 20}}, homing + moves + DeadlineSlack},
        {"an aim after a calibration, by the slowest travel believed",
         {Calibrate{}, AimAt{100, 20}},
         UncalibratedHomingBound + 4 * MaxTravel + DeadlineSlack +
             milliseconds{static_cast<long>(HomingAllowance * 30000)} +
             milliseconds{static_cast<long>((HomingAllowance + 1 + IntoStopMargin) * 30000)} +
             DeadlineSlack},
    };
    for (const Row &row : rows) {
        const auto parts = handedParts(setupOf(row.actions));
        ASSERT_EQ(parts.size(), 1u) << row.what;
        EXPECT_EQ(parts[0].deadline, row.deadline) << row.what;
    }
}

// The command's settings are held against the service's only where the chain uses them.
TEST(HandedChain, SettingsDifferWhereTheChainUsesThem)
{
    const ActionSetup own = setupOf({});
    KnownPositions positions;
    positions.travel = Travel;
    const ServedSettings same =
        servedSettingsOf(KnownPositionsFile{own.file, positions}, LauncherPick{"usb-1-3", true});
    ServedSettings wideSpan = same;
    wideSpan.spanPan = 300;
    ServedSettings longShot = same;
    longShot.shotMs = 4000;
    ServedSettings slower = same;
    slower.leftMs = 7000;
    ServedSettings uncalibrated = same;
    uncalibrated.travelKnown = false;
    ServedSettings otherFile = same;
    otherFile.file = "/tmp/elsewhere/korvanel.conf";
    ServedSettings unread = wideSpan;
    unread.file.clear();

    struct Row {
        const char *what;
        std::vector<PlannedAction> actions;
        ServedSettings served;
        std::optional<ServedDifference> differs;
    } rows[] = {
        {"all the same", {Home{}, AimAt{10, 10}, Fire{1}, Calibrate{}}, same, std::nullopt},
        {"another span, an aim", {AimAt{10, 10}}, wideSpan, ServedDifference::Span},
        {"another span, no aim", {Fire{1}, Home{}}, wideSpan, std::nullopt},
        {"another shot, a shot", {Home{}, Fire{1}}, longShot, ServedDifference::Shot},
        {"another shot, no shot", {AimAt{10, 10}}, longShot, std::nullopt},
        {"other travel, homing", {Home{}}, slower, ServedDifference::Travel},
        {"no travel there, an aim", {AimAt{10, 10}}, uncalibrated, ServedDifference::Travel},
        {"other travel, only after a calibration",
         {Calibrate{}, AimAt{10, 10}},
         slower,
         std::nullopt},
        {"other travel, shots alone", {Fire{3}}, slower, std::nullopt},
        {"another file, a calibration", {Calibrate{}}, otherFile, ServedDifference::File},
        {"another file, no calibration", {AimAt{10, 10}}, otherFile, std::nullopt},
        {"its file cannot be read: it says so itself", {AimAt{10, 10}}, unread, std::nullopt},
    };
    for (const Row &row : rows) {
        ActionSetup setup = own;
        setup.actions = row.actions;
        EXPECT_EQ(settingsDiffer(setup, row.served), row.differs) << row.what;
    }
}

} // namespace
} // namespace korvanel
