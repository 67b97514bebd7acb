// The window's side of the launcher link, on the fake HID system.
#include "FakeHidOs.h"
#include "HidController.h"
#include "HidDevice.h"
#include "Launcher.h"
#include "ProblemLog.h"
#include "Shape.h"
#include "Unit1.h"
#include "WaitFor.h"
#include "WrittenCommands.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

using korvanel::ScriptedRun;
using korvanel::Shape;
using korvanel::TwPindle;

using korvanel::LauncherProductId;
using korvanel::LauncherVendorId;
using korvanel::test::waitFor;

const QColor red(255, 0, 0);
const QColor lime(0, 255, 0);

class LauncherLinkTest : public testing::Test {
  protected:
    // A problem the test did not take with problems.expectProblem() fails it.
    void TearDown() override { problems.expectNoneLeft(); }

    void plugLauncher(const std::string &instance, std::uint8_t outputBytes = 8)
    {
        hid.plug(instance, LauncherVendorId, LauncherProductId, 8, outputBytes);
    }
    void make(std::optional<ScriptedRun> run = std::nullopt)
    {
        window = std::make_unique<TwPindle>(std::move(run), hid.share());
        window->onProblem = problems.handler();
    }
    void hotplug()
    {
        hid.notify();
        QCoreApplication::processEvents();
    }
    QColor light() { return window->findChild<Shape *>("shpHere")->brushColor(); }
    std::vector<std::string> writes() { return korvanel::test::WrittenCommands(hid); }
    void tickWith(korvanel::Command requested)
    {
        window->Requested = requested;
        window->Timer1Timer();
    }
    void feedAndWait(const std::string &instance, std::vector<std::uint8_t> report,
                     std::uint8_t expectStop0, std::uint8_t expectStop1)
    {
        hid.feed(instance, std::move(report));
        ASSERT_TRUE(waitFor([&] {
            return window->StopByte0() == expectStop0 && window->StopByte1() == expectStop1;
        }));
    }

    korvanel::test::FakeHidOs hid;
    std::unique_ptr<TwPindle> window;
    korvanel::test::ProblemLog problems;
};

using Writes = std::vector<std::string>;

TEST_F(LauncherLinkTest, LauncherPresentAtStartIsDrivenFromTheFirstTick)
{
    plugLauncher("L1");
    // The deadline has passed by the first tick.
    make(ScriptedRun{std::chrono::milliseconds(0), {korvanel::Selector::Up}});
    EXPECT_EQ(light(), red) << "red until the scan has run";
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(writes(), (Writes{"L1:01", "L1:00"}))
        << "the first tick found the launcher claimed already";
    const auto all = hid.writes();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].bytes, (std::vector<std::uint8_t>{0, 1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(light(), lime);
}

TEST_F(LauncherLinkTest, OtherHidDevicesChangeNothing)
{
    hid.plug("kbd", 0x046d, 0xc31c, 8, 1);
    hid.plug("same-vendor", LauncherVendorId, 0x0001, 8, 8);
    plugLauncher("L1");
    make();
    ASSERT_TRUE(waitFor([&] { return light() == lime; }));
    hid.unplug("kbd");
    hid.plug("mouse", 0x046d, 0xc077, 4, 0);
    hotplug();
    EXPECT_EQ(light(), lime);
    tickWith(0x10);
    EXPECT_EQ(writes(), (Writes{"L1:10"}));
}

// Devices with the launcher's IDs and another's reports, here before the launcher and so
// first in the list, are never claimed, driven or written to: not while the launcher is
// there, nor once it has gone.
TEST_F(LauncherLinkTest, DevicesOfAnotherShapeAreNeverClaimed)
{
    using korvanel::test::FakeHidOs;
    hid.plug("weather", LauncherVendorId, LauncherProductId, FakeHidOs::vendorDescriptor(16, 2, 1));
    hid.plug("input-only", LauncherVendorId, LauncherProductId, 8, 0);
    plugLauncher("L1");
    make();
    ASSERT_TRUE(waitFor([&] { return light() == lime; }));
    ASSERT_NE(window->Device, nullptr);
    EXPECT_EQ(window->Device->instance(), "L1");
    tickWith(0x10);
    hid.unplug("L1");
    hotplug();
    EXPECT_EQ(light(), red);
    EXPECT_EQ(window->Device, nullptr) << "another kind of device was taken for a launcher";
    tickWith(0x01);
    tickWith(0x00);
    EXPECT_EQ(writes(), (Writes{"L1:10"}));
    for (const auto *device : window->HidCtrl->devices())
        EXPECT_FALSE(device->isClaimed()) << device->instance();
}

TEST_F(LauncherLinkTest, UnplugTurnsRedAndReplugClaimsWithoutResending)
{
    plugLauncher("L1");
    make();
    ASSERT_TRUE(waitFor([&] { return light() == lime; }));
    tickWith(0x01);
    hid.unplug("L1");
    hotplug();
    EXPECT_EQ(light(), red);
    EXPECT_EQ(window->Device, nullptr);
    tickWith(0x02);
    tickWith(0x04);

    plugLauncher("L1-again");
    hotplug();
    EXPECT_EQ(light(), lime);
    tickWith(0x04);
    EXPECT_EQ(writes(), (Writes{"L1:01"})) << "the command in force is not resent on arrival";
    tickWith(0x00);
    EXPECT_EQ(writes(), (Writes{"L1:01", "L1-again:00"}));
}

TEST_F(LauncherLinkTest, EndStopsFromInputReports)
{
    plugLauncher("L1");
    make();
    ASSERT_TRUE(waitFor([&] { return light() == lime; }));
    tickWith(0x0F);
    feedAndWait("L1", {0x40, 0x00, 0, 0, 0, 0, 0, 0}, 0x40, 0x00);
    tickWith(0x0F);
    feedAndWait("L1", {0x00, 0x0C, 0, 0, 0, 0, 0, 0}, 0x00, 0x0C);
    tickWith(0x0F);
    // Exactly two payload bytes: ignored, the previous end stops stay in force. The marker
    // after it is handled only once the short one has been.
    hid.feed("L1", {0x80, 0x00});
    feedAndWait("L1", {0x00, 0x04, 0x00}, 0x00, 0x04);
    tickWith(0x0F);
    EXPECT_EQ(writes(), (Writes{"L1:0f", "L1:0e", "L1:03", "L1:0b"}));

    hid.unplug("L1");
    hotplug();
    EXPECT_EQ(window->StopByte1(), 0x04) << "a gone launcher's end stops stay in force";
}

TEST_F(LauncherLinkTest, OutputReportHasTheLengthTheDeviceAsksFor)
{
    struct Row {
        std::uint8_t outputBytes;
        std::size_t length;
    };
    for (const Row row : {Row{8, 9}, Row{199, 200}}) {
        korvanel::test::FakeHidOs os;
        os.plug("L", LauncherVendorId, LauncherProductId, 8, row.outputBytes);
        TwPindle w({}, os.share());
        w.onProblem = problems.handler();
        ASSERT_TRUE(waitFor([&] { return w.Device != nullptr; }));
        w.Requested = 0x1D;
        w.Timer1Timer();
        const auto all = os.writes();
        ASSERT_EQ(all.size(), 1u);
        std::vector<std::uint8_t> expected(row.length, 0);
        if (row.length >= 2)
            expected[1] = 0x1D;
        EXPECT_EQ(all[0].bytes, expected) << int(row.outputBytes);
    }
}

// A launcher with no output report cannot take a command: a key held on it writes nothing, the
// light keeps saying why (not "may still be moving"), and no problem is told at each tick.
TEST_F(LauncherLinkTest, ALauncherThatCannotBeDrivenIsNeverWrittenTo)
{
    plugLauncher("L");
    hid.failDescriptorRead("L", EIO);
    make();
    ASSERT_TRUE(waitFor([&] { return window->Device != nullptr; }));
    const QString why = window->findChild<Shape *>("shpHere")->toolTip();
    EXPECT_EQ(light(), red);
    for (int tick = 0; tick < 5; ++tick)
        tickWith(korvanel::CmdLeft);
    window->close();
    EXPECT_TRUE(hid.writes().empty()) << writes().size() << " writes";
    EXPECT_EQ(window->findChild<Shape *>("shpHere")->toolTip(), why);
    EXPECT_TRUE(window->runRecord().everyStopWritten);
}

// Nothing tells when another process lets a launcher go: looked at again, one still held stays
// red (and is told in use only once), and one let go is driven.
TEST_F(LauncherLinkTest, ALauncherHeldElsewhereIsDrivenOnceLookedAtAgainAfterItIsLetGo)
{
    plugLauncher("L");
    hid.holdElsewhere("L", 4242, true, "korvanel");
    make();
    ASSERT_TRUE(waitFor([&] { return hid.openCount("L") > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(light(), red);
    EXPECT_EQ(problems.expectProblem(korvanel::hid::HidProblem::Kind::InUse).holderPid, 4242);
    window->lookAgain();
    EXPECT_EQ(light(), red) << "still held";
    EXPECT_EQ(window->Device, nullptr);
    hid.holdElsewhere("L", 4242, false);
    window->lookAgain();
    EXPECT_EQ(light(), lime);
    ASSERT_NE(window->Device, nullptr);
    tickWith(korvanel::CmdLeft);
    EXPECT_EQ(writes(), (Writes{"L:04"}));
}

TEST_F(LauncherLinkTest, OnlyTheDrivenOfTwoLaunchersCounts)
{
    plugLauncher("L1");
    make();
    ASSERT_TRUE(waitFor([&] { return light() == lime; }));
    tickWith(0x04);
    plugLauncher("L2");
    hotplug();
    tickWith(0x01);
    EXPECT_EQ(writes(), (Writes{"L1:04", "L1:00", "L2:01"}))
        << "the launcher that arrived last is driven, the one it replaced stopped";

    // A reader takes its next report only after the last one was handled: once L1's second
    // report is read, its first has been through the window's handler.
    hid.feed("L1", {0x40, 0x00, 0, 0, 0, 0, 0, 0});
    hid.feed("L1", {0x40, 0x00, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(waitFor([&] { return hid.reportsRead("L1") >= 2; }));
    EXPECT_EQ(window->StopByte0(), 0x00) << "the undriven launcher's end stops do not count";
    feedAndWait("L2", {0x00, 0x08, 0, 0, 0, 0, 0, 0}, 0x00, 0x08);

    hid.unplug("L1");
    hotplug();
    EXPECT_EQ(light(), lime) << "an undriven launcher going away leaves the light";
    tickWith(0x02);
    EXPECT_EQ(writes(), (Writes{"L1:04", "L1:00", "L2:01", "L2:02"}));
}

// A launcher this process never wrote to was never moved by it: one left behind for a newer
// one gets nothing, not even a stop (it may be a device that merely has the launcher's IDs).
TEST_F(LauncherLinkTest, ALauncherNeverWrittenToIsLeftBehindUntouched)
{
    plugLauncher("L1");
    make();
    ASSERT_TRUE(waitFor([&] { return light() == lime; }));
    plugLauncher("L2");
    hotplug();
    tickWith(0x01);
    EXPECT_EQ(writes(), (Writes{"L2:01"}));
}

TEST_F(LauncherLinkTest, ClosingStopsTheLauncherThenReleasesIt)
{
    plugLauncher("L1");
    make();
    window->show();
    ASSERT_TRUE(waitFor([&] { return light() == lime; }));
    tickWith(0x14);
    window->close();
    EXPECT_EQ(writes(), (Writes{"L1:14", "L1:00"}));
    EXPECT_EQ(window->Device, nullptr);
    EXPECT_EQ(light(), lime) << "the light is left as it is when the window goes";
    tickWith(0x01);
    EXPECT_EQ(writes().size(), 2u) << "nothing more goes to a released launcher";
}

TEST_F(LauncherLinkTest, NoAccessLauncherStaysRedAndIsNeverWritten)
{
    plugLauncher("L1");
    hid.denyAccess("L1");
    make();
    ASSERT_TRUE(waitFor([&] { return window->Device != nullptr; }));
    EXPECT_EQ(light(), red) << "a launcher we may not write to is not lit";
    tickWith(0x01);
    EXPECT_TRUE(hid.writes().empty()) << "nothing reaches a launcher we may not open";
    // Told once: a second time would be left over.
    EXPECT_EQ(problems.expectProblem(korvanel::hid::HidProblem::Kind::NoAccess).node,
              "/dev/hidraw0");
}

} // namespace
