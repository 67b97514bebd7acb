// Which launcher a call's chain drives at a korvanel that serves the bus, and what is refused.
#include "ServedChoice.h"

#include <gtest/gtest.h>

namespace korvanel {
namespace {

PluggedLauncher held(std::string node, std::string port, bool driven, bool drivable = true)
{
    return {std::move(node), std::move(port), drivable, driven};
}

struct Case {
    const char *name;
    std::vector<PluggedLauncher> held;
    std::optional<hid::DeviceMatch> only; // the service's own choice
    std::optional<std::string> asked;     // the call's --device
    // The pick, or the error's name and its line.
    LauncherPick pick;
    const char *error = "";
    const char *line = "";
    bool atService = false; // korvanel --service's words for a choice it needs
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class ServedPick : public testing::TestWithParam<Case> {};

TEST_P(ServedPick, DrivesTheLauncherServedOrRefuses)
{
    const Case &c = GetParam();
    const auto got = servedPick(c.held, c.only, c.asked,
                                c.atService ? serviceChoiceNeededText : choiceNeededText);
    if (*c.error != '\0') {
        ASSERT_TRUE(std::holds_alternative<CallRefusal>(got));
        EXPECT_EQ(busErrorName(std::get<CallRefusal>(got).error), c.error);
        EXPECT_EQ(std::get<CallRefusal>(got).line, c.line);
        return;
    }
    ASSERT_TRUE(std::holds_alternative<LauncherPick>(got)) << std::get<CallRefusal>(got).line;
    EXPECT_EQ(std::get<LauncherPick>(got).port, c.pick.port);
    EXPECT_EQ(std::get<LauncherPick>(got).onlyLauncher, c.pick.onlyLauncher);
}

const hid::DeviceMatch AtB{"usb-1-3", std::nullopt};

INSTANTIATE_TEST_SUITE_P(
    Calls, ServedPick,
    testing::Values(
        Case{"OneLauncher", {held("/dev/hidraw0", "usb-1-2", true)}, {}, {}, {"usb-1-2", true}},
        Case{"NoLauncherYet", {}, {}, {}, {"", true}},
        Case{"TwoWithNoChoice",
             {held("/dev/hidraw0", "usb-1-2", false), held("/dev/hidraw1", "usb-1-3", true)},
             {},
             {},
             {},
             "BadArgument",
             "korvanel: 2 launchers can be driven: say which one with --device PORT or --device "
             "NODE, or with device= under [launcher] in the settings file\n"
             "  /dev/hidraw0  usb-1-2\n"
             "  /dev/hidraw1  usb-1-3"},
        // A service started with no choice says how it is given one: a caller cannot.
        Case{"TwoWithNoChoiceAtTheService",
             {held("/dev/hidraw0", "usb-1-2", false), held("/dev/hidraw1", "usb-1-3", false)},
             {},
             {},
             {},
             "BadArgument",
             "korvanel: 2 launchers can be driven and this service keeps to none: start it as "
             "korvanel --device PORT --service, or with device= under [launcher] in the settings "
             "file\n"
             "  /dev/hidraw0  usb-1-2\n"
             "  /dev/hidraw1  usb-1-3",
             true},
        // One of them held elsewhere leaves one to drive.
        Case{"TwoOneUndrivable",
             {held("/dev/hidraw0", "usb-1-2", false, false), held("/dev/hidraw1", "usb-1-3", true)},
             {},
             {},
             {"usb-1-3", false}},
        // The call names the launcher driven here, by port or by node.
        Case{"AskedByPort",
             {held("/dev/hidraw0", "usb-1-2", false), held("/dev/hidraw1", "usb-1-3", true)},
             {},
             "usb-1-3",
             {"usb-1-3", false}},
        Case{"AskedByNode",
             {held("/dev/hidraw1", "usb-1-3", true)},
             AtB,
             "/dev/hidraw1",
             {"usb-1-3", true}},
        Case{"AskedAnother",
             {held("/dev/hidraw1", "usb-1-3", true)},
             AtB,
             "usb-1-2",
             {},
             "OtherLauncher",
             "korvanel: this korvanel drives the launcher at usb-1-3, not 'usb-1-2'"},
        Case{"AskedWithNothingDriven",
             {},
             {},
             "usb-1-2",
             {},
             "OtherLauncher",
             "korvanel: this korvanel drives another launcher, not 'usb-1-2'"},
        // The service's own launcher, not plugged in yet: the call waits for it there.
        Case{"AskedTheOwnOneAway", {}, AtB, "usb-1-3", {"usb-1-3", true}},
        Case{"OwnOneAway", {}, AtB, {}, {"usb-1-3", true}},
        // What names no launcher at all is refused as the command line refuses it.
        Case{"AskedEscaped",
             {held("/dev/hidraw1", "usb-1-3", true)},
             AtB,
             "\x1b[2J",
             {},
             "BadArgument",
             "korvanel: --device '\\x1b[2J': neither a port nor a node; korvanel --list shows "
             "the launchers' ports and nodes"},
        Case{"AskedEmptyPort",
             {held("/dev/hidraw1", "", true)},
             {},
             "",
             {},
             "BadArgument",
             "korvanel: --device is empty: give a launcher's port or node; korvanel --list shows "
             "the launchers' ports and nodes"},
        Case{"AskedDevNull",
             {held("/dev/hidraw1", "usb-1-3", true)},
             AtB,
             "/dev/null",
             {},
             "BadArgument",
             "korvanel: --device '/dev/null': not a launcher; korvanel --list shows the "
             "launchers' ports and nodes"},
        Case{"AskedNoSuchNode",
             {held("/dev/hidraw1", "usb-1-3", true)},
             AtB,
             "/dev/korvanel-test-none",
             {},
             "BadArgument",
             "korvanel: --device '/dev/korvanel-test-none': No such file or directory; korvanel "
             "--list shows the launchers' ports and nodes"},
        // A node's short name is that node.
        Case{"AskedByShortName",
             {held("/dev/hidraw0", "usb-1-2", false), held("/dev/hidraw1", "usb-1-3", true)},
             {},
             "hidraw1",
             {"usb-1-3", false}},
        Case{"AskedAnotherByShortName",
             {held("/dev/hidraw0", "usb-1-2", false), held("/dev/hidraw1", "usb-1-3", true)},
             {},
             "hidraw0",
             {},
             "OtherLauncher",
             "korvanel: this korvanel drives the launcher at usb-1-3, not '/dev/hidraw0'"},
        // Either of them could be the one driven: named by its node, as on the command line.
        Case{"AskedASharedPort",
             {held("/dev/hidraw0", "usb-1-3", false), held("/dev/hidraw1", "usb-1-3", true)},
             {},
             "usb-1-3",
             {},
             "BadArgument",
             "korvanel: --device 'usb-1-3': 2 launchers report this port (/dev/hidraw0, "
             "/dev/hidraw1); name one by its node"}),
    [](const testing::TestParamInfo<Case> &row) { return std::string(row.param.name); });

} // namespace
} // namespace korvanel
