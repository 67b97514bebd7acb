#include "ControllerFixture.h"
#include "Tick.h"

#include <QTimer>

#include <cerrno>

namespace korvanel::test {
namespace {

using hid::HidDevice;
using Strings = std::vector<std::string>;

using Scan = ControllerFixture;

TEST_F(Scan, FirstScanIsQueuedAndRunsBeforeTheFirstTick)
{
    plugLauncher("usb-1");
    fake.plug("usb-2", KeyboardVid, KeyboardPid, 8, 1);
    start(false);
    EXPECT_TRUE(events.empty()) << "devices reported before the window could set its handlers";

    // The window's 50 ms timer, made after the controller.
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [this] { events.push_back("tick"); });
    timer.start(korvanel::TickInterval);
    ASSERT_TRUE(waitFor([this] { return !events.empty() && events.back() == "tick"; }));
    EXPECT_EQ(events, (Strings{"+usb-1", "+usb-2", "tick"}));
}

TEST_F(Scan, RemovesFromTheEndOfTheListThenAddsInTheSystemsOrder)
{
    plugLauncher("a");
    plugLauncher("b");
    plugLauncher("c");
    start();
    events.clear();

    fake.unplug("a");
    fake.unplug("c");
    fake.plug("e", KeyboardVid, KeyboardPid, 8, 1);
    plugLauncher("d");
    fake.notify();
    EXPECT_EQ(events, (Strings{"-c", "-a", "+e", "+d"}));
    EXPECT_EQ(listed(), (Strings{"b", "e", "d"}));

    // Nothing changed: nothing raised.
    fake.notify();
    EXPECT_EQ(events.size(), 4u);
}

TEST_F(Scan, ArrivingDeviceIsListedBeforeItsEventSoTheHandlerCanClaimIt)
{
    plugLauncher("a");
    start(false);
    HidDevice *claimed = nullptr;
    HidDevice *arrived = nullptr;
    controller->onArrival = [&](HidDevice *d) {
        arrived = d;
        claimed = controller->claim(LauncherVid, LauncherPid);
    };
    runPostedEvents();
    ASSERT_NE(arrived, nullptr);
    EXPECT_EQ(claimed, arrived);
    EXPECT_TRUE(arrived->isClaimed());
}

TEST_F(Scan, RemovalIsRaisedAfterTheDeviceWasClosedAndMarkedUnplugged)
{
    plugLauncher("a");
    controller = std::make_unique<hid::HidController>(fake.share());
    controller->onProblem = problems.handler();
    controller->onDeviceData = [](HidDevice *, std::uint8_t, const std::uint8_t *, std::uint16_t) {
    };
    runPostedEvents();
    ASSERT_NE(controller->claim(LauncherVid, LauncherPid), nullptr);
    ASSERT_EQ(fake.openHandles("a"), 2) << "write handle and reader handle";

    bool pluggedInAtRemoval = true;
    int handlesAtRemoval = -1;
    controller->onRemoval = [&](HidDevice *d) {
        pluggedInAtRemoval = d->isPluggedIn();
        handlesAtRemoval = fake.openHandles("a");
    };
    fake.unplug("a");
    fake.notify();
    EXPECT_FALSE(pluggedInAtRemoval);
    EXPECT_EQ(handlesAtRemoval, 0);
}

TEST_F(Scan, ClaimedDeviceThatWentAwayStaysListedUntilDestroyedAndIsRemovedOnce)
{
    plugLauncher("a");
    start();
    HidDevice *device = controller->claim(LauncherVid, LauncherPid);
    ASSERT_NE(device, nullptr);

    fake.unplug("a");
    fake.notify();
    fake.notify();
    EXPECT_EQ(events, (Strings{"+a", "-a"}));
    ASSERT_EQ(controller->devices(), std::vector<HidDevice *>{device});
    EXPECT_FALSE(device->isPluggedIn());
    EXPECT_TRUE(device->isClaimed());
    EXPECT_EQ(controller->claim(LauncherVid, LauncherPid), nullptr) << "a gone device was claimed";

    // Plugged in again: a new device, next to the old object.
    plugLauncher("a");
    fake.notify();
    EXPECT_EQ(events, (Strings{"+a", "-a", "+a"}));
    EXPECT_EQ(controller->devices().size(), 2u);

    controller->destroy(device);
    ASSERT_EQ(controller->devices().size(), 1u);
    EXPECT_TRUE(controller->devices().front()->isPluggedIn());
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(Scan, HandlersMayDestroyAndReplaceDevicesDuringRemoval)
{
    plugLauncher("a");
    plugLauncher("b");
    plugLauncher("c");
    start();
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(controller->claim(LauncherVid, LauncherPid), nullptr);
    }
    HidDevice *stillPlugged = controller->devices()[2];
    controller->onRemoval = [&](HidDevice *d) {
        events.push_back("-" + d->instance());
        controller->destroy(d);
        // Freed and made anew while the scan goes on: the scan must not mistake the fresh
        // object for the one it was removing.
        if (stillPlugged != nullptr) {
            controller->destroy(std::exchange(stillPlugged, nullptr));
        }
    };
    fake.unplug("a");
    fake.unplug("b");
    fake.notify();
    EXPECT_EQ(events, (Strings{"+a", "+b", "+c", "-b", "-a"}));
    ASSERT_EQ(listed(), Strings{"c"});
    EXPECT_FALSE(controller->devices().front()->isClaimed());
    EXPECT_EQ(fake.openHandles("a") + fake.openHandles("b"), 0);
}

TEST_F(Scan, NotificationDuringAScanIsDroppedNotQueued)
{
    plugLauncher("a");
    start(false);
    controller->onArrival = [this](HidDevice *d) {
        events.push_back("+" + d->instance());
        if (d->instance() == "a") {
            plugLauncher("b");
            fake.notify();
        }
    };
    runPostedEvents();
    EXPECT_EQ(events, Strings{"+a"});
    QCoreApplication::processEvents();
    runPostedEvents();
    EXPECT_EQ(events, Strings{"+a"}) << "a second scan was queued";

    fake.notify();
    EXPECT_EQ(events, (Strings{"+a", "+b"}));
}

// The user hears of it once, not at every scan.
TEST_F(Scan, DeviceThatCannotBeOpenedIsLeftOutUntilItCanBe)
{
    plugLauncher("a");
    plugLauncher("b");
    fake.failOpen("a");
    start();
    fake.notify();
    EXPECT_EQ(events, Strings{"+b"});
    EXPECT_EQ(listed(), Strings{"b"});
    const hid::HidProblem told = problems.expectProblem(hid::HidProblem::Kind::NotOpened);
    EXPECT_EQ(told.node, "/dev/hidraw0");
    EXPECT_EQ(told.error, EIO);

    fake.failOpen("a", false);
    fake.notify();
    EXPECT_EQ(events, (Strings{"+b", "+a"}));
}

// A listing that fails says nothing of what is plugged in: no device is taken for gone, and the
// user is told once while it fails, and again should it fail once more after it worked.
TEST_F(Scan, ListingThatFailsLeavesTheDevicesAsTheyWereAndIsToldOnce)
{
    plugLauncher("a");
    start();
    ASSERT_NE(controller->claim(LauncherVid, LauncherPid), nullptr);

    fake.failListing("udev_enumerate_scan_devices", ENOMEM);
    fake.notify();
    fake.notify();
    EXPECT_EQ(events, Strings{"+a"});
    EXPECT_TRUE(controller->devices().front()->isPluggedIn());
    const hid::HidProblem told = problems.expectProblem(hid::HidProblem::Kind::NoDeviceList);
    EXPECT_EQ(told.operation, "udev_enumerate_scan_devices");
    EXPECT_EQ(told.error, ENOMEM);

    fake.failListing("", 0);
    fake.unplug("a");
    fake.notify();
    EXPECT_EQ(events, (Strings{"+a", "-a"}));
    fake.failListing("udev_enumerate_scan_devices", ENOMEM);
    fake.notify();
    problems.expectProblem(hid::HidProblem::Kind::NoDeviceList);
}

} // namespace
} // namespace korvanel::test
