// Whether a device with the launcher's IDs is a launcher, by the shape of its report
// descriptor, and what that makes of it as a launcher to drive.
#include "LauncherState.h"
#include "FakeHidOs.h"
#include "HidOs.h"
#include "ReportDescriptor.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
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

} // namespace
} // namespace korvanel
