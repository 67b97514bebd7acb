// The virtual launcher's command line: scenarios depend on each option meaning what it says,
// and a mistyped option must stop the launcher instead of running a different test.

#include "Options.h"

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
    EXPECT_EQ(o.model.startPan, (o.model.pan.min + o.model.pan.max) / 2);
    EXPECT_EQ(o.model.startTilt, (o.model.tilt.min + o.model.tilt.max) / 2);
    EXPECT_EQ(o.plugAt, Millis(0));
    EXPECT_FALSE(o.unplugAt);
    EXPECT_FALSE(o.replugAt);
    EXPECT_FALSE(o.lifetime);
    EXPECT_EQ(o.logPath, "");
}

TEST(VirtualLauncherOptions, EveryOptionIsTaken)
{
    ParsedOptions parsed =
        parse({"--vendor",      "0x046d", "--product",   "49271",  "--pan-limits", "-100:100",
               "--tilt-limits", "0:40",   "--start",     "-95:40", "--speed",      "3",
               "--plug-at",     "200",    "--unplug-at", "1000",   "--replug-at",  "1500",
               "--lifetime",    "5000",   "--log",       "l.json"});
    ASSERT_EQ(parsed.error, "");
    const Options &o = parsed.options;
    EXPECT_EQ(o.vendor, 0x046d);
    EXPECT_EQ(o.product, 49271);
    EXPECT_EQ(o.model.pan.min, -100);
    EXPECT_EQ(o.model.pan.max, 100);
    EXPECT_EQ(o.model.tilt.min, 0);
    EXPECT_EQ(o.model.tilt.max, 40);
    EXPECT_EQ(o.model.startPan, -95);
    EXPECT_EQ(o.model.startTilt, 40);
    EXPECT_EQ(o.model.speed, 3);
    EXPECT_EQ(o.plugAt, Millis(200));
    EXPECT_EQ(o.unplugAt, Millis(1000));
    EXPECT_EQ(o.replugAt, Millis(1500));
    EXPECT_EQ(o.lifetime, Millis(5000));
    EXPECT_EQ(o.logPath, "l.json");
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
        {{"--log", ""}, "--log: bad value ''"},
        {{"--pan-limits", "10:10"}, "--pan-limits: MIN must be below MAX"},
        {{"--tilt-limits", "5:-5"}, "--tilt-limits: MIN must be below MAX"},
        {{"--start", "1001:0"}, "--start: the position lies outside the limits"},
        {{"--pan-limits", "0:100", "--start", "50:301"},
         "--start: the position lies outside the limits"},
        {{"--replug-at", "100"}, "--replug-at needs --unplug-at"},
        {{"--unplug-at", "500", "--replug-at", "500"}, "--replug-at must come after --unplug-at"},
        {{"--plug-at", "500", "--unplug-at", "400"}, "--unplug-at must come after --plug-at"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parse(c.args).error, c.error) << c.args.front();
}

} // namespace
} // namespace korvanel::vlauncher
