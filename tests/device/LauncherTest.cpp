#include "Launcher.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

namespace korvanel {
namespace {

struct ReportCase {
    std::size_t length;
    std::vector<std::uint8_t> expected;
};

void PrintTo(const ReportCase &c, std::ostream *os)
{
    *os << "L = " << c.length;
}

class OutputReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(OutputReport, IsReportIdZeroThenCommandThenZerosOfExactlyTheLength)
{
    const ReportCase &c = GetParam();
    EXPECT_EQ(outputReport(0x15, c.length), c.expected);
}

std::vector<std::uint8_t> longReport()
{
    std::vector<std::uint8_t> report(200, 0);
    report[1] = 0x15;
    return report;
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, OutputReport,
    ::testing::Values(ReportCase{9, {0x00, 0x15, 0, 0, 0, 0, 0, 0, 0}},
                      // Capabilities that could not be read: an empty write.
                      ReportCase{0, {}},
                      // Only the report-ID byte goes out.
                      ReportCase{1, {0x00}}, ReportCase{2, {0x00, 0x15}},
                      // Longer than the 65 bytes the buffer was meant for: written whole.
                      ReportCase{200, longReport()}),
    [](const auto &p) { return "Length" + std::to_string(p.param.length); });

TEST(EndStopBytes, AreTheFirstTwoPayloadBytesOfALongEnoughReport)
{
    const std::uint8_t upStop[] = {0x40, 0x00, 0x00};
    const auto stops = endStopBytes(upStop, 3);
    ASSERT_TRUE(stops.has_value());
    EXPECT_EQ(stops->StopByte0, 0x40);
    EXPECT_EQ(stops->StopByte1, 0x00);

    const std::uint8_t sideStops[] = {0x00, 0x0C, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE};
    const auto sides = endStopBytes(sideStops, 7);
    ASSERT_TRUE(sides.has_value());
    EXPECT_EQ(sides->StopByte0, 0x00);
    EXPECT_EQ(sides->StopByte1, 0x0C);
}

TEST(EndStopBytes, NeedMoreThanTwoPayloadBytes)
{
    const std::uint8_t twoBytes[] = {0x40, 0x0C};
    EXPECT_FALSE(endStopBytes(twoBytes, 2).has_value());
    EXPECT_FALSE(endStopBytes(twoBytes, 1).has_value());
    EXPECT_FALSE(endStopBytes(twoBytes, 0).has_value());
    EXPECT_FALSE(endStopBytes(nullptr, 0).has_value());
}

} // namespace
} // namespace korvanel
