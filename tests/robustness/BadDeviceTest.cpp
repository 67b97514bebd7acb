// Launchers that misbehave, through the real window on the fake HID system: reports of every
// length, writes that fail, descriptors that claim huge reports, devices that vanish while
// being opened. The window must keep working, say nothing but what the user must know, and
// lose nothing it is given.
#include "FakeHidOs.h"
#include "HidDevice.h"
#include "Launcher.h"
#include "ProblemLog.h"
#include "WaitFor.h"
#include "WindowProbe.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>

namespace {

using korvanel::TwPindle;

using namespace korvanel;
using namespace korvanel::test;

// A HID system whose chosen devices vanish at a chosen moment: right after a listing that
// still shows them, or just before their n-th open.
class VanishingOs : public hid::HidOs {
  public:
    explicit VanishingOs(FakeHidOs &fake) : fake_(fake), inner_(fake.share()) {}

    void vanishAfterListing(const std::string &instance)
    {
        std::lock_guard lock(mutex_);
        afterListing_.insert(instance);
    }
    void vanishBeforeOpen(const std::string &instance, int n)
    {
        std::lock_guard lock(mutex_);
        beforeOpen_[instance] = n;
    }

    std::vector<hid::HidDeviceInfo> enumerate() override
    {
        std::vector<hid::HidDeviceInfo> listed = inner_->enumerate();
        std::lock_guard lock(mutex_);
        for (const auto &info : listed) {
            if (afterListing_.erase(info.instance) > 0)
                fake_.unplug(info.instance);
        }
        return listed;
    }

    hid::HidOpenResult open(const hid::HidDeviceInfo &device) override
    {
        {
            std::lock_guard lock(mutex_);
            const auto it = beforeOpen_.find(device.instance);
            if (it != beforeOpen_.end() && --it->second == 0) {
                beforeOpen_.erase(it);
                fake_.unplug(device.instance);
            }
        }
        return inner_->open(device); // reader threads open too
    }

    void watch(std::function<void()> changed, hid::ProblemHandler problem) override
    {
        inner_->watch(std::move(changed), std::move(problem));
    }

  private:
    FakeHidOs &fake_;
    std::unique_ptr<hid::HidOs> inner_;
    std::mutex mutex_;
    std::set<std::string> afterListing_;
    std::map<std::string, int> beforeOpen_;
};

class BadDevice : public testing::Test {
  protected:
    // A problem the test did not take with problems.expectProblem() fails it.
    void TearDown() override { problems.expectNoneLeft(); }

    void makeWindow()
    {
        auto os = std::make_unique<VanishingOs>(hid);
        vanishing = os.get();
        window = std::make_unique<TwPindle>(std::nullopt, std::move(os));
        window->onProblem = problems.handler();
        window->show();
    }
    void plug(const std::string &instance, std::vector<std::uint8_t> descriptor)
    {
        hid.plug(instance, LauncherVendorId, LauncherProductId, std::move(descriptor));
        hid.notify();
    }
    void plugLauncher(const std::string &instance)
    {
        plug(instance, FakeHidOs::vendorDescriptor(8, 8));
        ASSERT_EQ(statusLight(*window), Lime);
    }
    // A key change and a tick: the writes this made.
    std::vector<FakeHidOs::Write> press(QEvent::Type type, int qtKey)
    {
        const std::size_t before = hid.writes().size();
        sendKey(*window, type, qtKey);
        window->Timer1Timer();
        return writesSince(hid, before);
    }
    // The window still drives the launcher `instance` with `bytes` output reports.
    // A report with no end stop, so that nothing withholds the key expectDriven() presses.
    void clearEndStops(const std::string &instance)
    {
        hid.feed(instance, std::vector<std::uint8_t>(8, 0));
        ASSERT_TRUE(waitFor([&] { return window->StopByte0() == 0 && window->StopByte1() == 0; }));
    }
    void expectDriven(const std::string &instance, std::size_t bytes)
    {
        const auto on = press(QEvent::KeyPress, Qt::Key_Right);
        ASSERT_EQ(on.size(), 1u);
        EXPECT_EQ(on[0].instance, instance);
        EXPECT_EQ(on[0].error, 0);
        ASSERT_EQ(on[0].bytes.size(), bytes);
        EXPECT_EQ(on[0].bytes[1], CmdRight);
        ASSERT_EQ(press(QEvent::KeyRelease, Qt::Key_Right).size(), 1u);
    }

    FakeHidOs hid;
    VanishingOs *vanishing = nullptr;
    std::unique_ptr<TwPindle> window;
    ProblemLog problems;
};

// Input descriptors: the launcher's 8 bytes, and 4 KiB (Report Size 8, Report Count 4096).
struct InputCase {
    const char *name;
    std::vector<std::uint8_t> descriptor;
    std::size_t payload; // bytes the device's reports carry after the report ID
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const InputCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReportLengths : public BadDevice, public testing::WithParamInterface<InputCase> {};

TEST_P(ReportLengths, EveryLengthFrom0To4096IsTakenInOrder)
{
    makeWindow();
    plug("L", GetParam().descriptor);
    ASSERT_EQ(statusLight(*window), Lime);
    std::size_t fed = 0;
    for (std::size_t length = 0; length <= 4096; ++length) {
        // Each report's end-stop bytes are its length, so the window shows which one it took
        // last; the rule's bits (0x40, 0x80 and 0x04, 0x08) withhold nothing that is held.
        std::vector<std::uint8_t> report(length, 0xEE);
        if (length >= 1)
            report[0] = static_cast<std::uint8_t>(length);
        if (length >= 2)
            report[1] = static_cast<std::uint8_t>(length >> 8);
        hid.feed("L", report);
        ++fed;
        // The end stops come from reports with more than two bytes after the report ID.
        if (std::min(length, GetParam().payload) > 2) {
            ASSERT_TRUE(waitFor([&] {
                return window->StopByte0() == report[0] && window->StopByte1() == report[1];
            })) << "report of "
                << length << " bytes";
        } else {
            ASSERT_TRUE(waitFor([&] { return hid.reportsRead("L") == fed; }))
                << "report of " << length << " bytes";
        }
    }
    EXPECT_EQ(hid.reportsRead("L"), std::size_t{4097});
    EXPECT_EQ(window->Device->instance(), "L");
    clearEndStops("L");
    expectDriven("L", 9);
    EXPECT_TRUE(problems.empty());
}

std::vector<std::uint8_t> inputDescriptor(std::uint8_t countLow, std::uint8_t countHigh)
{
    return {
        0x06, 0x00,     0xFF,      // Usage Page (Vendor Defined 0xFF00)
        0x09, 0x01,                // Usage (1)
        0xA1, 0x01,                // Collection (Application)
        0x75, 0x08,                //   Report Size (8)
        0x96, countLow, countHigh, //   Report Count (16 bits)
        0x09, 0x01,                //   Usage (1)
        0x81, 0x02,                //   Input (Data, Variable, Absolute)
        0x95, 0x08,                //   Report Count (8)
        0x09, 0x01,                //   Usage (1)
        0x91, 0x02,                //   Output (Data, Variable, Absolute)
        0xC0,                      // End Collection
    };
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ReportLengths,
    testing::Values(InputCase{"Launcher8", FakeHidOs::vendorDescriptor(8, 8), 8},
                    InputCase{"Claims4KiB", inputDescriptor(0x00, 0x10), 4096}),
    [](const testing::TestParamInfo<InputCase> &p) { return std::string(p.param.name); });

// A write that fails leaves the launcher driven; the light and the terminal say it may still be
// moving until a write goes out again. A change of command is what goes out then, not the
// command it replaced.
TEST_F(BadDevice, FailedWritesLeaveTheLauncherDrivenAndTheNextChangeGoesOut)
{
    constexpr int Rounds = 100;
    makeWindow();
    plugLauncher("L");
    for (const int error : {ENODEV, EIO}) {
        for (int round = 0; round < Rounds; ++round) {
            hid.failWrites("L", error);
            const auto failed = press(QEvent::KeyPress, Qt::Key_Up);
            ASSERT_EQ(failed.size(), 1u);
            EXPECT_EQ(failed[0].error, error);
            EXPECT_EQ(statusLight(*window), Red) << "the launcher may still be moving";
            hid.failWrites("L", 0);
            const auto next = press(QEvent::KeyRelease, Qt::Key_Up);
            ASSERT_EQ(next.size(), 1u);
            EXPECT_EQ(next[0].error, 0);
            EXPECT_EQ(next[0].bytes[1], CmdStop);
            EXPECT_EQ(statusLight(*window), Lime);
            ASSERT_EQ(problems.size(), 2u);
            EXPECT_EQ(problems.expectProblem(hid::HidProblem::Kind::CommandNotWritten).error,
                      error);
            problems.expectProblem(hid::HidProblem::Kind::CommandsWrittenAgain);
        }
    }
    expectDriven("L", 9);

    // Gone mid-write: the write fails, then the system's removal leaves nothing to drive.
    hid.failWrites("L", ENODEV);
    EXPECT_EQ(press(QEvent::KeyPress, Qt::Key_Space)[0].error, ENODEV);
    hid.unplug("L");
    hid.notify();
    EXPECT_EQ(statusLight(*window), Red);
    EXPECT_TRUE(press(QEvent::KeyRelease, Qt::Key_Space).empty());
    plugLauncher("L2");
    expectDriven("L2", 9);
    ASSERT_EQ(problems.size(), 1u);
    problems.expectProblem(hid::HidProblem::Kind::CommandNotWritten);
}

TEST_F(BadDevice, DescriptorClaiming64KiBReportsIsDrivenWhole)
{
    struct Row {
        const char *name;
        std::vector<std::uint8_t> descriptor;
    };
    // 65535 bytes, and 65536 bytes (a 4-byte Report Count): 16-bit lengths saturate.
    const Row rows[] = {
        {"65535", {0x75, 0x08, 0x96, 0xFF, 0xFF, 0x81, 0x02, 0x91, 0x02}},
        {"65536", {0x75, 0x08, 0x97, 0x00, 0x00, 0x01, 0x00, 0x81, 0x02, 0x91, 0x02}},
    };
    makeWindow();
    int plugged = 0;
    for (const Row &row : rows) {
        const std::string name = std::string("huge-") + row.name;
        plug(name, row.descriptor);
        ASSERT_EQ(statusLight(*window), Lime) << row.name;
        ASSERT_EQ(window->Device->caps().outputReportByteLength, 0xFFFF) << row.name;
        // Its stop is too long to be kept for the last resort: driven, but the user is told.
        EXPECT_EQ(problems.expectProblem(hid::HidProblem::Kind::NoLastResortStop).node,
                  window->Device->node())
            << row.name;

        std::vector<std::uint8_t> report(0x10000, 0);
        report[0] = 0x12;
        report[1] = 0x34;
        hid.feed(name, report);
        ASSERT_TRUE(waitFor([&] {
            return window->StopByte0() == 0x12 && window->StopByte1() == 0x34;
        })) << row.name;
        clearEndStops(name);
        expectDriven(name, 0xFFFF);
        hid.unplug(name);
        hid.notify();
        EXPECT_EQ(statusLight(*window), Red) << row.name;
        ++plugged;
    }
    EXPECT_EQ(plugged, 2);
    plugLauncher("L");
    expectDriven("L", 9);
    EXPECT_TRUE(problems.empty());
}

TEST_F(BadDevice, LauncherVanishingWhileOpenedIsNeverDriven)
{
    constexpr int Rounds = 100;
    makeWindow();
    for (int round = 0; round < Rounds; ++round) {
        // Listed, then gone before the controller opens it.
        const std::string listed = "listed-" + std::to_string(round);
        vanishing->vanishAfterListing(listed);
        plug(listed, FakeHidOs::vendorDescriptor(8, 8));
        EXPECT_EQ(statusLight(*window), Red) << listed;
        EXPECT_EQ(window->Device, nullptr) << listed;
        EXPECT_TRUE(press(QEvent::KeyPress, Qt::Key_Left).empty()) << listed;
        EXPECT_TRUE(press(QEvent::KeyRelease, Qt::Key_Left).empty()) << listed;

        // Opened and claimed, then gone before its reader opens a handle of its own.
        const std::string opened = "opened-" + std::to_string(round);
        vanishing->vanishBeforeOpen(opened, 2);
        plug(opened, FakeHidOs::vendorDescriptor(8, 8));
        EXPECT_EQ(statusLight(*window), Lime) << "arrived: " << opened;
        hid.notify();
        EXPECT_EQ(statusLight(*window), Red) << "removed: " << opened;
        EXPECT_EQ(window->Device, nullptr) << opened;
    }
    plugLauncher("L");
    expectDriven("L", 9);
    EXPECT_TRUE(problems.empty()) << "nothing to tell the user: the devices left";
}

} // namespace
