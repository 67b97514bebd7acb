// Whether a device with the launcher's IDs is a launcher, by the shape of its report
// descriptor, and what that makes of it as a launcher to drive.
#include "LauncherState.h"
#include "FakeHidOs.h"
#include "HidOs.h"
#include "ReportDescriptor.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace korvanel {
namespace {

using Bytes = std::vector<std::uint8_t>;

using test::FakeHidOs;

// The launcher's own shape: an 8-byte input report (the end stops) and an 8-byte output report
// (the command), no report IDs.
const Bytes Launcher = FakeHidOs::vendorDescriptor(8, 8);
// A weather station of the same IDs: report ID 1, a 16-byte input and a 2-byte output report.
// Its output report has room for a command byte, but a command written with report ID 0 is
// none of its reports.
const Bytes WeatherStation = FakeHidOs::vendorDescriptor(16, 2, 1);

struct ShapeCase {
    const char *name;
    Bytes descriptor;
    int descriptorError; // reading it failed with this errno; 0 when it was read
    ReportShape shape;
};

void PrintTo(const ShapeCase &c, std::ostream *os)
{
    *os << c.name;
}

class Shapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(Shapes, DecideWhetherItIsALauncher)
{
    const ShapeCase &c = GetParam();
    hid::HidDeviceInfo info;
    info.node = "/dev/hidraw0";
    info.descriptor = c.descriptor;
    info.descriptorError = c.descriptorError;
    EXPECT_EQ(reportShape(info, hid::parseReportDescriptor(info.descriptor)), c.shape);

    // Opened for writing, so only the shape stands in the way.
    hid::HidOpenFacts opened;
    opened.status = hid::HidOpenFacts::Status::Opened;
    const LauncherState state = launcherStateOf(info, opened);
    EXPECT_EQ(state.shape, c.shape);
    const Drivability expected = c.shape == ReportShape::Launcher  ? Drivability::Drivable
                                 : c.shape == ReportShape::Unknown ? Drivability::NoDescriptor
                                                                   : Drivability::NotALauncher;
    EXPECT_EQ(state.drivability, expected);
    EXPECT_EQ(isLauncher(state), expected != Drivability::NotALauncher);
}

INSTANTIATE_TEST_SUITE_P(
    Descriptors, Shapes,
    testing::Values(
        ShapeCase{"Launcher", Launcher, 0, ReportShape::Launcher},
        ShapeCase{"WeatherStation", WeatherStation, 0, ReportShape::Numbered},
        // A report ID on the output report alone numbers the reports all the same.
        ShapeCase{"NumberedOutputOnly",
                  {0x75, 0x08, 0x95, 0x08, 0x81, 0x02, 0x85, 0x02, 0x95, 0x08, 0x91, 0x02},
                  0,
                  ReportShape::Numbered},
        ShapeCase{"NoOutputReport", FakeHidOs::vendorDescriptor(8, 0), 0,
                  ReportShape::NoCommandReport},
        ShapeCase{"NoInputReport", FakeHidOs::vendorDescriptor(0, 8), 0,
                  ReportShape::NoInputReport},
        ShapeCase{"EmptyDescriptor", {}, 0, ReportShape::NoCommandReport},
        // The edges of the layout: a command byte out, two end-stop bytes and one more in.
        ShapeCase{"OneByteOutput", FakeHidOs::vendorDescriptor(8, 1), 0, ReportShape::Launcher},
        ShapeCase{"ThreeByteInput", FakeHidOs::vendorDescriptor(3, 8), 0, ReportShape::Launcher},
        ShapeCase{"TwoByteInput", FakeHidOs::vendorDescriptor(2, 8), 0,
                  ReportShape::ShortInputReport},
        ShapeCase{"LongReports", FakeHidOs::vendorDescriptor(200, 199), 0, ReportShape::Launcher},
        // What it is cannot be told: taken for a launcher, which cannot be driven.
        ShapeCase{"Unreadable", {}, EIO, ReportShape::Unknown}),
    [](const testing::TestParamInfo<ShapeCase> &p) { return std::string(p.param.name); });

LauncherState inUseBy(int pid)
{
    return {"/dev/hidraw0", Drivability::InUse, 0, pid, "korvanel"};
}

struct ServedCase {
    const char *name;
    LauncherState state;
    std::optional<BusServer> server;
    Drivability drivability; // what comes of it
};

void PrintTo(const ServedCase &c, std::ostream *os)
{
    *os << c.name;
}

class Served : public testing::TestWithParam<ServedCase> {};

// A launcher is served by the korvanel on the bus only when that very process holds it.
TEST_P(Served, OnlyTheProcessThatServesTheBusServesTheLauncher)
{
    const ServedCase &c = GetParam();
    const LauncherState state = servedState(c.state, c.server);
    EXPECT_EQ(state.drivability, c.drivability);
    if (c.drivability == Drivability::Served)
        EXPECT_EQ(state.servedBy, c.server->front);
    else
        EXPECT_EQ(state, c.state) << "a state not served by it is left as it is";
}

const BusServer Service{4242, BusFront::Service};

INSTANTIATE_TEST_SUITE_P(
    Holders, Served,
    testing::Values(ServedCase{"TheService", inUseBy(4242), Service, Drivability::Served},
                    ServedCase{"TheWindow", inUseBy(4242), BusServer{4242, BusFront::Window},
                               Drivability::Served},
                    ServedCase{"AnotherProcess", inUseBy(4243), Service, Drivability::InUse},
                    // An open file lock names no process: it is not known to be the server's.
                    ServedCase{"HolderUnknown", inUseBy(0), BusServer{0, BusFront::Service},
                               Drivability::InUse},
                    ServedCase{"NobodyServes", inUseBy(4242), std::nullopt, Drivability::InUse},
                    ServedCase{"NotHeld",
                               {"/dev/hidraw0", Drivability::Drivable, 0, 0, {}},
                               Service,
                               Drivability::Drivable},
                    ServedCase{"NoAccess",
                               {"/dev/hidraw0", Drivability::NoAccess, EACCES, 4242, {}},
                               Service,
                               Drivability::NoAccess}),
    [](const testing::TestParamInfo<ServedCase> &p) { return std::string(p.param.name); });

// A served launcher is one --list counts and a chain with no choice may go to, and this process
// does not write to it.
TEST(Served, CountsAsOneToDriveThroughTheServer)
{
    const LauncherState served = servedState(inUseBy(4242), Service);
    EXPECT_TRUE(listedAsDrivable(served));
    EXPECT_TRUE(countsForChoice(served));
    EXPECT_FALSE(drivableNow(served));
    EXPECT_TRUE(isLauncher(served));
    EXPECT_FALSE(listedAsDrivable(inUseBy(4243)));
}

} // namespace
} // namespace korvanel
