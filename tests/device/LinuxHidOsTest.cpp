#include "LinuxHidOs.h"
#include "LinuxLockHolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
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

// One process holds a device for itself: a second open, as another korvanel would make it, is
// told who holds it; the holder's reader still gets a handle; closing lets the device go.
TEST(LinuxHidOs, OpenHoldsTheDeviceForThisProcess)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    HidDeviceInfo info;
    info.node = dir.filePath("hidraw").toStdString();
    ASSERT_EQ(::mkfifo(info.node.c_str(), 0600), 0);

    LinuxHidOs os;
    HidOpenResult holder = os.open(info);
    ASSERT_EQ(holder.status, HidOpenResult::Status::Opened);
    HidOpenResult second = os.open(info);
    EXPECT_EQ(second.status, HidOpenResult::Status::InUse);
    EXPECT_EQ(second.handle, nullptr);
    EXPECT_EQ(second.holderPid, ::getpid());
    EXPECT_EQ(second.holderName, processName(::getpid()));
    HidOpenResult reader = os.openForReader(info);
    EXPECT_EQ(reader.status, HidOpenResult::Status::Opened);
    EXPECT_NE(reader.handle, nullptr);

    holder.handle.reset();
    EXPECT_EQ(os.open(info).status, HidOpenResult::Status::Opened);
}

// A node that reads end of file will never give a report: the read says the device is gone.
TEST(LinuxHidOs, EndOfFileMeansGone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    HidDeviceInfo info;
    info.node = dir.filePath("empty").toStdString();
    {
        QFile empty(QString::fromStdString(info.node));
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    LinuxHidOs os;
    HidOpenResult opened = os.openForReader(info);
    ASSERT_EQ(opened.status, HidOpenResult::Status::Opened);
    std::uint8_t buffer[16] = {};
    EXPECT_EQ(opened.handle->read(buffer, sizeof buffer, 1000ms).status,
              HidReadResult::Status::Gone);
}

} // namespace
} // namespace korvanel::hid
