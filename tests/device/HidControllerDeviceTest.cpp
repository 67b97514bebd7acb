#include "ControllerFixture.h"

#include <cerrno>

namespace korvanel::test {
namespace {

using hid::Capabilities;
using hid::HidDevice;
using Bytes = std::vector<std::uint8_t>;
using Strings = std::vector<std::string>;

using Devices = ControllerFixture;

const auto IgnoreData = [](HidDevice *, std::uint8_t, const std::uint8_t *, std::uint16_t) {};

TEST_F(Devices, ClaimTakesTheFirstUnclaimedMatchInListOrder)
{
    plugLauncher("l1");
    fake.plug("kb", KeyboardVid, KeyboardPid, 8, 1);
    plugLauncher("l2");
    start();

    HidDevice *first = controller->claim(LauncherVid, LauncherPid);
    HidDevice *second = controller->claim(LauncherVid, LauncherPid);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->instance(), "l1");
    EXPECT_EQ(second->instance(), "l2");
    EXPECT_TRUE(first->isClaimed());
    EXPECT_EQ(controller->claim(LauncherVid, LauncherPid), nullptr);

    HidDevice *keyboard = controller->claim(KeyboardVid, KeyboardPid);
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->instance(), "kb");
    EXPECT_EQ(controller->claim(LauncherVid, KeyboardPid), nullptr) << "IDs must both match";
}

TEST_F(Devices, DestroyingAPluggedInDeviceLeavesAFreshUnclaimedOneInItsPlace)
{
    plugLauncher("l1");
    plugLauncher("l2");
    start();
    HidDevice *first = controller->claim(LauncherVid, LauncherPid);
    ASSERT_NE(first, nullptr);
    first->setOnDeviceData(IgnoreData);
    ASSERT_EQ(fake.openHandles("l1"), 2);

    controller->destroy(first);
    EXPECT_EQ(events, (Strings{"+l1", "+l2"})) << "the replacement raised an event";
    ASSERT_EQ(listed(), (Strings{"l1", "l2"}));
    const HidDevice *fresh = controller->devices().front();
    EXPECT_FALSE(fresh->isClaimed());
    EXPECT_TRUE(fresh->isPluggedIn());
    EXPECT_EQ(fake.openHandles("l1"), 1) << "the old reader's handle is still open";

    // In its place: the next claim takes it again, before the other launcher.
    HidDevice *again = controller->claim(LauncherVid, LauncherPid);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->instance(), "l1");
}

TEST_F(Devices, DeviceWithoutAccessIsListedButGetsNoReaderAndNoWrites)
{
    plugLauncher("l1");
    plugLauncher("l2");
    fake.denyAccess("l1");
    fake.denyAccess("l2");
    start();
    EXPECT_EQ(events, (Strings{"+l1", "+l2"}));

    HidDevice *device = controller->claim(LauncherVid, LauncherPid);
    ASSERT_NE(device, nullptr);
    device->setOnDeviceData(IgnoreData);
    EXPECT_FALSE(device->hasAccess());
    EXPECT_EQ(fake.openHandles("l1"), 0);
    const Bytes report = {0x00, 0x01, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(device->write(report.data(), report.size()));
    EXPECT_TRUE(fake.writes().empty());

    // One line per device, however often it is made anew.
    controller->destroy(device);
    fake.notify();
    for (const char *node : {"/dev/hidraw0", "/dev/hidraw1"}) {
        const hid::HidProblem told = problems.expectProblem(hid::HidProblem::Kind::NoAccess);
        EXPECT_EQ(told.node, node);
        EXPECT_EQ(told.error, EACCES);
    }
}

// Opened, but not held for this process alone (the lock failed, not for another holder): it is
// driven all the same, and the user is told once that another process could drive it too.
TEST_F(Devices, DeviceThatCannotBeHeldIsClaimedAndToldOnce)
{
    plugLauncher("l1");
    fake.failHold("l1", ENOLCK);
    start();
    HidDevice *device = controller->claim(LauncherVid, LauncherPid);
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->hasAccess());
    EXPECT_EQ(device->opened().holdError, ENOLCK);

    controller->destroy(device);
    fake.notify();
    const hid::HidProblem told = problems.expectProblem(hid::HidProblem::Kind::NotHeld);
    EXPECT_EQ(told.node, "/dev/hidraw0");
    EXPECT_EQ(told.error, ENOLCK);
}

TEST_F(Devices, WriteSendsExactlyTheGivenBytesWhateverTheReportLength)
{
    plugLauncher("l1");
    start();
    HidDevice *device = controller->claim(LauncherVid, LauncherPid);
    ASSERT_NE(device, nullptr);

    std::vector<FakeHidOs::Write> expected;
    for (const std::size_t length : {9u, 0u, 1u, 200u}) {
        Bytes report(length, 0);
        if (length > 1) {
            report[1] = 0x11;
        }
        EXPECT_TRUE(device->write(report.data(), report.size())) << "length " << length;
        expected.push_back({"l1", report, 0});
    }
    const auto writes = fake.writes();
    ASSERT_EQ(writes.size(), expected.size());
    for (std::size_t i = 0; i < writes.size(); ++i) {
        EXPECT_EQ(writes[i].instance, expected[i].instance);
        EXPECT_EQ(writes[i].bytes, expected[i].bytes);
    }
}

TEST_F(Devices, WriteFailsWhenTheSystemRefusesItOrTheDeviceWentAway)
{
    plugLauncher("l1");
    start();
    HidDevice *device = controller->claim(LauncherVid, LauncherPid);
    ASSERT_NE(device, nullptr);
    const Bytes report = {0x00, 0x01};

    fake.failWrites("l1", EIO);
    EXPECT_FALSE(device->write(report.data(), report.size()));
    fake.failWrites("l1", 0);
    EXPECT_TRUE(device->write(report.data(), report.size()));

    fake.unplug("l1");
    fake.notify();
    EXPECT_FALSE(device->write(report.data(), report.size()));
    const auto writes = fake.writes();
    ASSERT_EQ(writes.size(), 2u) << "a write reached a device that went away";
    EXPECT_EQ(writes[0].error, EIO);
    EXPECT_EQ(writes[1].error, 0);
}

TEST_F(Devices, CapabilitiesComeFromTheReportDescriptor)
{
    const Bytes numbered = {
        0x75, 0x08, // Report Size (8)
        0x85, 0x05, // Report ID (5)
        0x95, 0x03, // Report Count (3)
        0x81, 0x02, // Input (Data, Variable, Absolute)
    };
    fake.plug("vendor", LauncherVid, LauncherPid, FakeHidOs::vendorDescriptor(8, 8));
    fake.plug("numbered", LauncherVid, LauncherPid, numbered);
    fake.plug("unreadable", LauncherVid, LauncherPid, Bytes{});
    start();
    const auto devices = controller->devices();
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0]->caps(), (Capabilities{9, 9, false}));
    EXPECT_EQ(devices[1]->caps(), (Capabilities{4, 0, true}));
    EXPECT_EQ(devices[2]->caps(), Capabilities{});
    EXPECT_EQ(devices[0]->node(), "/dev/hidraw0");
    EXPECT_EQ(devices[0]->vendorId(), LauncherVid);
    EXPECT_EQ(devices[0]->productId(), LauncherPid);
}

} // namespace
} // namespace korvanel::test
