// Which launcher a run keeps to: a port or a node read against the launchers listed now, and
// what is refused before anything is opened.
#include "LauncherChoice.h"

#include "ExitStatus.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>

namespace korvanel {

// A line of --targets as a failure shows it.
void PrintTo(const TravelLine &line, std::ostream *os)
{
    *os << '"' << line.port << "\": ";
    if (line.travel)
        *os << line.travel->right.count() << ',' << line.travel->left.count() << ','
            << line.travel->up.count() << ',' << line.travel->down.count();
    else
        *os << "none";
}

namespace {

ListedLauncher launcher(std::string node, std::string port,
                        Drivability drivability = Drivability::Drivable)
{
    ListedLauncher listed;
    listed.port = std::move(port);
    listed.state.node = std::move(node);
    listed.state.drivability = drivability;
    return listed;
}

// The nodes the tests know, as stat(2) would see them: two launchers, /dev/null, a folder.
NodeFacts look(const std::string &path)
{
    static const std::map<std::string, NodeFacts> nodes{
        {"/dev/hidraw0", {0, true, 0xf000}},    {"/dev/hidraw1", {0, true, 0xf001}},
        {"/dev/launcher-b", {0, true, 0xf001}}, // a link to hidraw1
        {"/dev/null", {0, true, 0x0103}},       {"/dev", {0, false, 0}},
    };
    const auto found = nodes.find(path);
    return found != nodes.end() ? found->second : NodeFacts{ENOENT, false, 0};
}

const std::vector<ListedLauncher> TwoLaunchers{launcher("/dev/hidraw0", "usb-1-2"),
                                               launcher("/dev/hidraw1", "usb-1-3")};

struct Case {
    const char *name;
    std::vector<ListedLauncher> listed;
    std::optional<std::string> which; // --device, or none
    // What comes of it: the match and the port for travel times, or the status and the line.
    std::optional<hid::DeviceMatch> only;
    LauncherPick pick;
    int status = 0;
    const char *line = "";
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class ChooseLauncher : public testing::TestWithParam<Case> {};

TEST_P(ChooseLauncher, KeepsToTheLauncherNamedOrRefusesBeforeAnythingIsOpened)
{
    const Case &c = GetParam();
    const std::optional<ChoiceGiven> given =
        c.which ? std::optional<ChoiceGiven>({*c.which, "--device"}) : std::nullopt;
    const auto got = chooseLauncher(given, c.listed, look);
    if (c.status != 0) {
        ASSERT_TRUE(std::holds_alternative<ActionSetupFailure>(got));
        const ActionSetupFailure &failure = std::get<ActionSetupFailure>(got);
        EXPECT_EQ(failure.status, c.status);
        EXPECT_EQ(failure.line, c.line);
        return;
    }
    ASSERT_TRUE(std::holds_alternative<LauncherChoice>(got))
        << std::get<ActionSetupFailure>(got).line;
    const LauncherChoice &choice = std::get<LauncherChoice>(got);
    EXPECT_EQ(choice.only, c.only);
    EXPECT_EQ(choice.pick.port, c.pick.port);
    EXPECT_EQ(choice.pick.onlyLauncher, c.pick.onlyLauncher);
}

const std::string Hostile = "../../\x1b]0;PWN\a\n";

INSTANTIATE_TEST_SUITE_P(
    Choices, ChooseLauncher,
    testing::Values(
        // No choice: one launcher, or none yet, is today's rule.
        Case{"NoChoiceOneLauncher",
             {launcher("/dev/hidraw0", "usb-1-2")},
             {},
             {},
             {"usb-1-2", true}},
        Case{"NoChoiceNoLauncher", {}, {}, {}, {"", true}},
        // One that cannot be driven does not count: the one that can is driven, as always,
        // with its own times.
        Case{"NoChoiceOneNotPermitted",
             {launcher("/dev/hidraw0", "usb-1-2", Drivability::NoAccess),
              launcher("/dev/hidraw1", "usb-1-3")},
             {},
             {},
             {"usb-1-3", false}},
        // One the korvanel serving the bus holds counts: a chain may be handed to it.
        Case{"NoChoiceOneHeldByAService",
             {launcher("/dev/hidraw0", "usb-1-2", Drivability::InUse),
              launcher("/dev/hidraw1", "usb-1-3")},
             {},
             {},
             {},
             ExitArgumentError,
             "korvanel: 2 launchers can be driven: say which one with --device PORT or --device "
             "NODE, or with device= under [launcher] in the settings file\n"
             "  /dev/hidraw0  usb-1-2\n"
             "  /dev/hidraw1  usb-1-3"},
        // The korvanel on the bus serves one: its choice is the choice, and the run keeps to
        // that launcher whatever else is plugged in.
        Case{"NoChoiceOneServedBesideAFreeOne",
             {launcher("/dev/hidraw0", "usb-1-2"),
              launcher("/dev/hidraw1", "usb-1-3", Drivability::Served)},
             {},
             hid::DeviceMatch{"usb-1-3", "/dev/hidraw1"},
             {"usb-1-3", false}},
        Case{"NoChoiceOneServedBesideOneHeld",
             {launcher("/dev/hidraw0", "", Drivability::Served),
              launcher("/dev/hidraw1", "usb-1-3", Drivability::InUse)},
             {},
             hid::DeviceMatch{"", "/dev/hidraw0"},
             {"", false}},
        // The window holds both: it serves neither one alone.
        Case{"NoChoiceTwoServed",
             {launcher("/dev/hidraw0", "usb-1-2", Drivability::Served),
              launcher("/dev/hidraw1", "usb-1-3", Drivability::Served)},
             {},
             {},
             {},
             ExitArgumentError,
             "korvanel: 2 launchers can be driven: say which one with --device PORT or --device "
             "NODE, or with device= under [launcher] in the settings file\n"
             "  /dev/hidraw0  usb-1-2\n"
             "  /dev/hidraw1  usb-1-3"},
        // The choice given wins over the service's.
        Case{"ChoiceBesideOneServed",
             {launcher("/dev/hidraw0", "usb-1-2"),
              launcher("/dev/hidraw1", "usb-1-3", Drivability::Served)},
             "usb-1-2",
             hid::DeviceMatch{"usb-1-2", std::nullopt},
             {"usb-1-2", false}},
        // A device with the launcher's IDs and another's reports is no second launcher.
        Case{"NoChoiceAnOddDevice",
             {launcher("/dev/hidraw0", "usb-1-2"),
              launcher("/dev/hidraw1", "usb-1-3", Drivability::NotALauncher)},
             {},
             {},
             {"usb-1-2", true}},
        Case{"NoChoiceTwoLaunchers",
             TwoLaunchers,
             {},
             {},
             {},
             ExitArgumentError,
             "korvanel: 2 launchers can be driven: say which one with --device PORT or --device "
             "NODE, or with device= under [launcher] in the settings file\n"
             "  /dev/hidraw0  usb-1-2\n"
             "  /dev/hidraw1  usb-1-3"},
        Case{"ByPort",
             TwoLaunchers,
             "usb-1-3",
             hid::DeviceMatch{"usb-1-3", std::nullopt},
             {"usb-1-3", false}},
        Case{"ByNode",
             TwoLaunchers,
             "/dev/hidraw0",
             hid::DeviceMatch{"usb-1-2", "/dev/hidraw0"},
             {"usb-1-2", false}},
        // The node is the device, whatever path leads to it; the launcher keeps its own name.
        Case{"ByLinkToNode",
             TwoLaunchers,
             "/dev/launcher-b",
             hid::DeviceMatch{"usb-1-3", "/dev/hidraw1"},
             {"usb-1-3", false}},
        // A port may come: not plugged in is no bad input.
        Case{"PortNotPluggedIn",
             TwoLaunchers,
             "usb-1-4",
             {},
             {},
             ExitNoLauncher,
             "korvanel: the launcher at usb-1-4 is not plugged in"},
        Case{"SharedPort",
             {launcher("/dev/hidraw0", "usb-1-2"), launcher("/dev/hidraw1", "usb-1-2")},
             "usb-1-2",
             {},
             {},
             ExitArgumentError,
             "korvanel: --device 'usb-1-2': 2 launchers report this port (/dev/hidraw0, "
             "/dev/hidraw1); name one by its node"},
        Case{"Empty",
             TwoLaunchers,
             "",
             {},
             {},
             ExitArgumentError,
             "korvanel: --device is empty: give a launcher's port or node; korvanel --list "
             "shows the launchers' ports and nodes"},
        Case{"OddDeviceByNode",
             {launcher("/dev/hidraw0", "usb-1-2"),
              launcher("/dev/hidraw1", "usb-1-3", Drivability::NotALauncher)},
             "/dev/hidraw1",
             {},
             {},
             ExitArgumentError,
             "korvanel: --device '/dev/hidraw1': not a launcher; korvanel --list shows the "
             "launchers' ports and nodes"},
        Case{"OddDeviceByPort",
             {launcher("/dev/hidraw0", "usb-1-2"),
              launcher("/dev/hidraw1", "usb-1-3", Drivability::NotALauncher)},
             "usb-1-3",
             {},
             {},
             ExitNoLauncher,
             "korvanel: the launcher at usb-1-3 is not plugged in"},
        Case{"DevNull",
             TwoLaunchers,
             "/dev/null",
             {},
             {},
             ExitArgumentError,
             "korvanel: --device '/dev/null': not a launcher; korvanel --list shows the "
             "launchers' ports and nodes"},
        Case{"Folder",
             TwoLaunchers,
             "/dev",
             {},
             {},
             ExitArgumentError,
             "korvanel: --device '/dev': not a launcher; korvanel --list shows the launchers' "
             "ports and nodes"},
        Case{"NoSuchNode",
             TwoLaunchers,
             "/dev/hidraw9",
             {},
             {},
             ExitArgumentError,
             "korvanel: --device '/dev/hidraw9': No such file or directory; korvanel --list "
             "shows the launchers' ports and nodes"},
        Case{"Hostile",
             TwoLaunchers,
             Hostile,
             {},
             {},
             ExitArgumentError,
             "korvanel: --device '../../\\x1b]0;PWN\\x07\\x0a': neither a port nor a node; "
             "korvanel --list shows the launchers' ports and nodes"},
        // 4 KiB of it is cut short, and nothing of it reaches the file system.
        Case{"Long",
             TwoLaunchers,
             std::string(4096, '.'),
             {},
             {},
             ExitArgumentError,
             "korvanel: --device '................................................................"
             "................'... (4096 bytes): neither a port nor a node; korvanel --list "
             "shows the launchers' ports and nodes"},
        // A node's short name is that node, chosen or refused by its full name; with a
        // letter among the digits, or no digits, it is a port.
        Case{"ShortName",
             TwoLaunchers,
             "hidraw1",
             hid::DeviceMatch{"usb-1-3", "/dev/hidraw1"},
             {"usb-1-3", false}},
        Case{"ShortNameOfNoNode",
             TwoLaunchers,
             "hidraw9",
             {},
             {},
             ExitArgumentError,
             "korvanel: --device '/dev/hidraw9': No such file or directory; korvanel --list "
             "shows the launchers' ports and nodes"},
        Case{"ShortNameLikeAPort",
             TwoLaunchers,
             "hidraw1a",
             {},
             {},
             ExitNoLauncher,
             "korvanel: the launcher at hidraw1a is not plugged in"},
        Case{"PortTooLong",
             TwoLaunchers,
             std::string(64, 'a'),
             {},
             {},
             ExitArgumentError,
             "korvanel: --device "
             "'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa': neither a "
             "port nor a node; korvanel --list shows the launchers' ports and nodes"}),
    [](const testing::TestParamInfo<Case> &row) { return std::string(row.param.name); });

// --targets shows the travel times of the launcher an aim would drive, by the same choice;
// with none to tell, each launcher's own by port.
TEST(TargetsTravel, AreThoseOfTheLauncherAnAimWouldDrive)
{
    using namespace std::chrono_literals;
    const TravelTimes plain{6000ms, 6000ms, 1000ms, 1000ms};
    const TravelTimes own2{6200ms, 6100ms, 1200ms, 1100ms};
    const TravelTimes own3{6300ms, 6350ms, 1300ms, 1250ms};
    KnownPositions both; // as korvanel writes it for two launchers, an older [travel] besides
    both.travel = plain;
    both.portTravel = {{"usb-1-2", own2}, {"usb-1-3", own3}};
    KnownPositions plainOnly; // from before launchers were told apart
    plainOnly.travel = plain;
    KnownPositions otherOnly; // another launcher's times only
    otherOnly.portTravel = {{"usb-1-3", own3}};
    const std::vector<ListedLauncher> one{launcher("/dev/hidraw0", "usb-1-2")};

    struct Row {
        const char *what;
        const KnownPositions &positions;
        std::vector<ListedLauncher> listed;
        std::optional<std::string> which; // --device, or none
        std::vector<TravelLine> lines;
        int status = 0; // of a refusal, with no lines
    };
    for (const Row &row : {
             Row{"given, plugged in", both, TwoLaunchers, "usb-1-3", {{"usb-1-3", own3}}},
             Row{"given by node", both, TwoLaunchers, "/dev/hidraw0", {{"usb-1-2", own2}}},
             // Not plugged in is no fault here: the table drives nothing.
             Row{"given, not plugged in", both, {}, "usb-1-3", {{"usb-1-3", own3}}},
             Row{"given, never calibrated", both, TwoLaunchers, "hidraw1a", {{"hidraw1a", {}}}},
             // The plain [travel] belongs to a launcher alone, never to one of several.
             Row{"given, one of several, plain only",
                 plainOnly,
                 TwoLaunchers,
                 "usb-1-2",
                 {{"usb-1-2", {}}}},
             Row{"given, neither port nor node", both, TwoLaunchers, "../x", {}, ExitArgumentError},
             Row{"one plugged in, its own", both, one, {}, {{"usb-1-2", own2}}},
             // The plain [travel] is no launcher's own: it stands without a port.
             Row{"one plugged in, plain only", plainOnly, one, {}, {{"", plain}}},
             // Once any launcher has its own, the plain [travel] is no longer read.
             Row{"one plugged in, another's only", otherOnly, one, {}, {{"usb-1-2", {}}}},
             // A launcher that reports no port is still the one an aim drives.
             Row{"one plugged in, no port", both, {launcher("/dev/hidraw0", "")}, {}, {{"", {}}}},
             Row{"one plugged in, no port, plain only",
                 plainOnly,
                 {launcher("/dev/hidraw0", "")},
                 {},
                 {{"", plain}}},
             // Of several, the one that can be driven is the one an aim drives.
             Row{"one of several can be driven",
                 both,
                 {launcher("/dev/hidraw0", "usb-1-2", Drivability::NoAccess),
                  launcher("/dev/hidraw1", "usb-1-3")},
                 {},
                 {{"usb-1-3", own3}}},
             // The one the korvanel on the session bus serves is the one a chain is handed.
             Row{"several, one served",
                 both,
                 {launcher("/dev/hidraw0", "usb-1-2"),
                  launcher("/dev/hidraw1", "usb-1-3", Drivability::Served)},
                 {},
                 {{"usb-1-3", own3}}},
             Row{"several, no choice",
                 both,
                 TwoLaunchers,
                 {},
                 {{"usb-1-2", own2}, {"usb-1-3", own3}}},
             Row{"several, none has its own", plainOnly, TwoLaunchers, {}, {{"", {}}}},
             Row{"none plugged in", both, {}, {}, {{"usb-1-2", own2}, {"usb-1-3", own3}}},
             Row{"none plugged in, plain only", plainOnly, {}, {}, {{"", plain}}},
             Row{"none plugged in, nothing", KnownPositions{}, {}, {}, {{"", {}}}},
         }) {
        const std::optional<ChoiceGiven> given =
            row.which ? std::optional<ChoiceGiven>({*row.which, "--device"}) : std::nullopt;
        const auto got = targetsTravel(row.positions, given, row.listed, look);
        if (row.status != 0) {
            ASSERT_TRUE(std::holds_alternative<ActionSetupFailure>(got)) << row.what;
            EXPECT_EQ(std::get<ActionSetupFailure>(got).status, row.status) << row.what;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<std::vector<TravelLine>>(got))
            << row.what << ": " << std::get<ActionSetupFailure>(got).line;
        EXPECT_EQ(std::get<std::vector<TravelLine>>(got), row.lines) << row.what;
    }
}

TEST(ChoiceOf, TheCommandLineWinsOverTheSettingsFile)
{
    KnownPositionsFile settings;
    settings.file = "/home/a/.config/korvanel/korvanel.conf";
    EXPECT_FALSE(choiceOf(std::nullopt, settings));
    settings.positions.device = "usb-1-2";
    const std::optional<ChoiceGiven> fromFile = choiceOf(std::nullopt, settings);
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->which, "usb-1-2");
    EXPECT_EQ(fromFile->from, "device= under [launcher] in /home/a/.config/korvanel/korvanel.conf");
    const std::optional<ChoiceGiven> fromOption = choiceOf("usb-1-3", settings);
    ASSERT_TRUE(fromOption);
    EXPECT_EQ(fromOption->which, "usb-1-3");
    EXPECT_EQ(fromOption->from, "--device");
}

} // namespace
} // namespace korvanel
