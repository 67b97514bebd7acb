// The virtual launcher's command line: scenarios depend on each option meaning what it says,
// and a mistyped option must stop the launcher instead of running a different test.

#include "Options.h"
#include "ReportDescriptor.h"
#include "Reports.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvanel::vlauncher {
namespace {

ParsedOptions parse(std::vector<std::string_view> args)
{
    return parseOptions(args);
}

TEST(VirtualLauncherOptions, DefaultsAreTheLauncherInTheMiddleOfItsRange)
{
    ParsedOptions parsed = parse({});
    ASSERT_EQ(parsed.error, "");
    const Options &o = parsed.options;
    EXPECT_EQ(o.vendor, 0x1941);
    EXPECT_EQ(o.product, 0x8021);
    EXPECT_EQ(o.phys, "korvanel-virtual-launcher");
    EXPECT_EQ(o.reports, LauncherReports);
    EXPECT_EQ(o.model.start.pan, 0.5);
    EXPECT_EQ(o.model.start.tilt, 0.5);
    EXPECT_EQ(o.model.travel.right, TravelTime(6300));
    EXPECT_EQ(o.model.travel.left, TravelTime(6100));
    EXPECT_EQ(o.model.travel.up, TravelTime(1200));
    EXPECT_EQ(o.model.travel.down, TravelTime(1000));
    EXPECT_TRUE(o.model.endStops);
    EXPECT_EQ(o.plugAt, Millis(0));
    EXPECT_FALSE(o.unplugAt);
    EXPECT_FALSE(o.replugAt);
    EXPECT_FALSE(o.lifetime);
    EXPECT_EQ(o.logPath, "");
}

TEST(VirtualLauncherOptions, EveryOptionIsTaken)
{
    ParsedOptions parsed =
        parse({"--vendor",      "0x046d", "--product",   "49271",  "--pan-limits",  "-100:100",
               "--tilt-limits", "0:40",   "--start",     "-95:40", "--travel",      "700,600,50,40",
               "--plug-at",     "200",    "--unplug-at", "1000",   "--replug-at",   "1500",
               "--lifetime",    "5000",   "--log",       "l.json", "--no-end-stops"});
    ASSERT_EQ(parsed.error, "");
    const Options &o = parsed.options;
    EXPECT_EQ(o.vendor, 0x046d);
    EXPECT_EQ(o.product, 49271);
    EXPECT_EQ(o.model.pan.min, -100);
    EXPECT_EQ(o.model.pan.max, 100);
    EXPECT_EQ(o.model.tilt.min, 0);
    EXPECT_EQ(o.model.tilt.max, 40);
    EXPECT_DOUBLE_EQ(o.model.start.pan, 0.025);
    EXPECT_EQ(o.model.start.tilt, 1.0);
    EXPECT_EQ(o.model.travel.right, TravelTime(700));
    EXPECT_EQ(o.model.travel.left, TravelTime(600));
    EXPECT_EQ(o.model.travel.up, TravelTime(50));
    EXPECT_EQ(o.model.travel.down, TravelTime(40));
    EXPECT_FALSE(o.model.endStops);
    EXPECT_EQ(o.plugAt, Millis(200));
    EXPECT_EQ(o.unplugAt, Millis(1000));
    EXPECT_EQ(o.replugAt, Millis(1500));
    EXPECT_EQ(o.lifetime, Millis(5000));
    EXPECT_EQ(o.logPath, "l.json");
}

// A start in steps or in percent of the span, either against limits given before or after it.
TEST(VirtualLauncherOptions, StartIsInStepsOrInPercent)
{
    struct Case {
        std::vector<std::string_view> args;
        Position start;
    } cases[] = {
        {{"--start", "25%:100%"}, {0.25, 1.0}},
        {{"--start", "0%:12.5%"}, {0.0, 0.125}},
        {{"--start", "20:150"}, {0.02, 0.5}},
        {{"--start", "1000:0"}, {1.0, 0.0}},
        {{"--start", "20:50%", "--pan-limits", "-80:120"}, {0.5, 0.5}},
        {{"--tilt-limits", "100:200", "--start", "10%:150"}, {0.1, 0.5}},
    };
    for (const Case &c : cases) {
        ParsedOptions parsed = parse(c.args);
        ASSERT_EQ(parsed.error, "") << c.args[1];
        EXPECT_DOUBLE_EQ(parsed.options.model.start.pan, c.start.pan) << c.args[1];
        EXPECT_DOUBLE_EQ(parsed.options.model.start.tilt, c.start.tilt) << c.args[1];
    }
}

// --speed keeps its old meaning, steps per 10 ms, as the travel time of each span.
TEST(VirtualLauncherOptions, SpeedIsTheSameTravelTimeBothWays)
{
    ParsedOptions parsed =
        parse({"--speed", "4", "--pan-limits", "0:2000", "--tilt-limits", "-100:100"});
    ASSERT_EQ(parsed.error, "");
    const Travel &t = parsed.options.model.travel;
    EXPECT_EQ(t.right, TravelTime(5000));
    EXPECT_EQ(t.left, TravelTime(5000));
    EXPECT_EQ(t.up, TravelTime(500));
    EXPECT_EQ(t.down, TravelTime(500));
}

// Switches that misbehave: which switch, where and for how long, each option as often as given.
TEST(VirtualLauncherOptions, FaultySwitchesAreTaken)
{
    ParsedOptions parsed =
        parse({"--false-stop", "right@40%:25ms", "--false-stop", "down@12.5%:7", "--stuck-stop",
               "left@100%", "--stuck-stop", "up@0%", "--dropout-stop", "left", "--dropout-stop",
               "down:50ms", "--dropout-stop", "up:0"});
    ASSERT_EQ(parsed.error, "");
    const ModelConfig &m = parsed.options.model;
    ASSERT_EQ(m.falseStops.size(), 2u);
    EXPECT_EQ(m.falseStops[0].stop, StopSwitch::Right);
    EXPECT_DOUBLE_EQ(m.falseStops[0].at, 0.4);
    EXPECT_EQ(m.falseStops[0].shows, TravelTime(25));
    EXPECT_EQ(m.falseStops[1].stop, StopSwitch::Down);
    EXPECT_DOUBLE_EQ(m.falseStops[1].at, 0.125);
    EXPECT_EQ(m.falseStops[1].shows, TravelTime(7));
    ASSERT_EQ(m.stuckStops.size(), 2u);
    EXPECT_EQ(m.stuckStops[0].stop, StopSwitch::Left);
    EXPECT_EQ(m.stuckStops[0].at, 1.0);
    EXPECT_EQ(m.stuckStops[1].stop, StopSwitch::Up);
    EXPECT_EQ(m.stuckStops[1].at, 0.0);
    ASSERT_EQ(m.dropoutStops.size(), 3u);
    EXPECT_EQ(m.dropoutStops[0].stop, StopSwitch::Left);
    EXPECT_EQ(m.dropoutStops[0].shows, TravelTime(0));
    EXPECT_EQ(m.dropoutStops[1].stop, StopSwitch::Down);
    EXPECT_EQ(m.dropoutStops[1].shows, TravelTime(50));
    EXPECT_EQ(m.dropoutStops[2].stop, StopSwitch::Up);
    EXPECT_EQ(m.dropoutStops[2].shows, TravelTime(0));
    EXPECT_TRUE(m.endStops);
}

// The kernel keeps 63 bytes of a physical path: a longer one would be cut short, and two
// launchers meant for different ports could end up on the same one. Any shorter text is kept
// as it is, none and bytes a terminal would act on included.
TEST(VirtualLauncherOptions, PhysIsKeptUpToWhatTheKernelKeeps)
{
    const std::string longest(63, 'p');
    const std::string hostile = "usb-\x1b]0;x\a\n/input0";
    for (const std::string &phys : {longest, std::string(), hostile}) {
        ParsedOptions parsed = parse({"--phys", phys, "--input-only"});
        EXPECT_EQ(parsed.error, "") << phys;
        EXPECT_EQ(parsed.options.phys, phys);
        EXPECT_EQ(parsed.options.reports, InputOnlyReports);
    }
    EXPECT_EQ(parse({"--phys", longest + "p"}).error, "--phys: longer than 63 bytes");
    EXPECT_EQ(parse({"--phys"}).error, "--phys needs a value");
}

// The reports of another kind of device with the launcher's IDs, as korvanel's parser reads
// the descriptor made for them: numbered or not, and each report's length with its report-ID
// byte.
TEST(VirtualLauncherOptions, ReportsMakeTheDescriptorTheyName)
{
    struct Case {
        std::vector<std::string_view> args;
        Reports reports;
        const char *name;
        hid::Capabilities caps;
    } cases[] = {
        {{}, LauncherReports, "launcher", {9, 9, false}},
        {{"--input-only"}, InputOnlyReports, "input-only", {9, 0, false}},
        {{"--report-id", "1", "--input-bytes", "16", "--output-bytes", "2"},
         {1, 16, 2},
         "other",
         {17, 3, true}},
        {{"--input-bytes", "0"}, {0, 0, 8}, "other", {0, 9, false}},
        {{"--input-bytes", "64", "--output-bytes", "1"}, {0, 64, 1}, "other", {65, 2, false}},
    };
    for (const Case &c : cases) {
        const ParsedOptions parsed = parse(c.args);
        ASSERT_EQ(parsed.error, "") << c.name;
        EXPECT_EQ(parsed.options.reports, c.reports) << c.name;
        EXPECT_EQ(reportsName(parsed.options.reports), c.name);
        EXPECT_EQ(hid::parseReportDescriptor(reportDescriptor(parsed.options.reports)), c.caps)
            << c.name;
    }
}

TEST(VirtualLauncherOptions, HelpWinsOverWhatFollows)
{
    ParsedOptions parsed = parse({"--help", "--bogus"});
    EXPECT_EQ(parsed.error, "");
    EXPECT_TRUE(parsed.options.help);
}

TEST(VirtualLauncherOptions, BadArgumentsAreRefusedWithTheReason)
{
    struct Case {
        std::vector<std::string_view> args;
        std::string error;
    } cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--speed"}, "--speed needs a value"},
        {{"--speed", "0"}, "--speed: bad value '0'"},
        {{"--speed", "2x"}, "--speed: bad value '2x'"},
        {{"--vendor", "0x10000"}, "--vendor: bad value '0x10000'"},
        {{"--product", "-1"}, "--product: bad value '-1'"},
        {{"--lifetime", "-5"}, "--lifetime: bad value '-5'"},
        {{"--start", "5"}, "--start: bad value '5'"},
        {{"--start", "5%"}, "--start: bad value '5%'"},
        {{"--start", "%:5"}, "--start: bad value '%:5'"},
        {{"--start", "1e1%:5"}, "--start: bad value '1e1%:5'"},
        {{"--start", "5%%:5"}, "--start: bad value '5%%:5'"},
        {{"--start", "101%:0%"}, "--start: the position lies outside the limits"},
        {{"--start", "0%:-1%"}, "--start: the position lies outside the limits"},
        {{"--start", "nan%:0"}, "--start: the position lies outside the limits"},
        {{"--travel", "6300,6100,1200"}, "--travel: bad value '6300,6100,1200'"},
        {{"--travel", "6300,6100,1200,1000,1"}, "--travel: bad value '6300,6100,1200,1000,1'"},
        {{"--travel", "6300,0,1200,1000"}, "--travel: bad value '6300,0,1200,1000'"},
        {{"--travel", "6300,,1200,1000"}, "--travel: bad value '6300,,1200,1000'"},
        {{"--travel", "6300,6100,1200,1000,"}, "--travel: bad value '6300,6100,1200,1000,'"},
        {{"--speed", "2", "--travel", "1,1,1,1"}, "--speed and --travel: give one of them"},
        {{"--no-end-stops", "--bogus"}, "unknown option --bogus"},
        {{"--log", ""}, "--log: bad value ''"},
        {{"--report-id", "0"}, "--report-id: bad value '0'"},
        {{"--report-id", "256"}, "--report-id: bad value '256'"},
        {{"--input-bytes", "65"}, "--input-bytes: bad value '65'"},
        {{"--output-bytes", "-1"}, "--output-bytes: bad value '-1'"},
        {{"--pan-limits", "10:10"}, "--pan-limits: MIN must be below MAX"},
        {{"--tilt-limits", "5:-5"}, "--tilt-limits: MIN must be below MAX"},
        {{"--start", "1001:0"}, "--start: the position lies outside the limits"},
        {{"--pan-limits", "0:100", "--start", "50:301"},
         "--start: the position lies outside the limits"},
        {{"--replug-at", "100"}, "--replug-at needs --unplug-at"},
        {{"--unplug-at", "500", "--replug-at", "500"}, "--replug-at must come after --unplug-at"},
        {{"--plug-at", "500", "--unplug-at", "400"}, "--unplug-at must come after --plug-at"},
        {{"--false-stop", "right@40%"}, "--false-stop: bad value 'right@40%'"},
        {{"--false-stop", "right@40:25"}, "--false-stop: bad value 'right@40:25'"},
        {{"--false-stop", "right@40%:0"}, "--false-stop: bad value 'right@40%:0'"},
        {{"--false-stop", "right@40%:5s"}, "--false-stop: bad value 'right@40%:5s'"},
        {{"--false-stop", "right@101%:5"}, "--false-stop: bad value 'right@101%:5'"},
        {{"--false-stop", "right@-1%:5"}, "--false-stop: bad value 'right@-1%:5'"},
        {{"--false-stop", "sideways@40%:5"}, "--false-stop: bad value 'sideways@40%:5'"},
        {{"--false-stop", "@40%:5"}, "--false-stop: bad value '@40%:5'"},
        {{"--stuck-stop", "right"}, "--stuck-stop: bad value 'right'"},
        {{"--stuck-stop", "right@40%:25"}, "--stuck-stop: bad value 'right@40%:25'"},
        {{"--stuck-stop", "Right@40%"}, "--stuck-stop: bad value 'Right@40%'"},
        {{"--dropout-stop", "left:"}, "--dropout-stop: bad value 'left:'"},
        {{"--dropout-stop", "left@0%"}, "--dropout-stop: bad value 'left@0%'"},
        {{"--dropout-stop", "left:-5"}, "--dropout-stop: bad value 'left:-5'"},
        {{"--dropout-stop", ""}, "--dropout-stop: bad value ''"},
        {{"--no-end-stops", "--stuck-stop", "right@40%"},
         "--no-end-stops leaves no switch to misbehave"},
        {{"--dropout-stop", "up", "--no-end-stops"},
         "--no-end-stops leaves no switch to misbehave"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parse(c.args).error, c.error) << c.args.front();
}

} // namespace
} // namespace korvanel::vlauncher
