#include "LinuxHidOs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QTemporaryDir>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <vector>

namespace korvanel::hid {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

TEST(LinuxHidOs, OpenFailureGivesTheReason)
{
    LinuxHidOs os;
    HidDeviceInfo info;
    info.node = "/nonexistent/hidraw9";
    const HidOpenResult result = os.open(info);
    EXPECT_EQ(result.status, HidOpenResult::Status::Failed);
    EXPECT_EQ(result.handle, nullptr);
    EXPECT_EQ(result.error, ENOENT);
}

// A FIFO stands in for a hidraw node: one handle both writes and reads it.
TEST(LinuxHidOs, HandleWritesWholeReportsAndReadsWithATimeout)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string node = dir.filePath("hidraw").toStdString();
    ASSERT_EQ(::mkfifo(node.c_str(), 0600), 0);

    LinuxHidOs os;
    HidDeviceInfo info;
    info.node = node;
    HidOpenResult opened = os.open(info);
    ASSERT_EQ(opened.status, HidOpenResult::Status::Opened) << opened.error;
    ASSERT_NE(opened.handle, nullptr);

    std::uint8_t buffer[16] = {};
    EXPECT_EQ(opened.handle->read(buffer, sizeof buffer, 20ms).status,
              HidReadResult::Status::TimedOut);

    const Bytes report = {0x00, 0x10, 0x00, 0x00};
    EXPECT_TRUE(opened.handle->write(report.data(), report.size()));
    const HidReadResult read = opened.handle->read(buffer, sizeof buffer, 1000ms);
    ASSERT_EQ(read.status, HidReadResult::Status::Report);
    EXPECT_EQ(Bytes(buffer, buffer + read.size), report);
}

} // namespace
} // namespace korvanel::hid
