// The window's part in never leaving a launcher moving, on the fake HID system: the stop to a
// launcher left for a newer one, the stop that ends a run tried again while it fails, the
// last-resort registry following the claims, and the launcher driven again after a pause.
#include "FakeHidOs.h"
#include "HidDevice.h"
#include "LastResortStop.h"
#include "Launcher.h"
#include "ProblemLog.h"
#include "Shape.h"
#include "SignalCatcher.h"
#include "Unit1.h"
#include "WaitFor.h"
#include "WrittenCommands.h"

#include <QApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

namespace {

using korvanel::lastResortStop;
using korvanel::LauncherProductId;
using korvanel::LauncherVendorId;
using korvanel::ScriptedRun;
using korvanel::TwPindle;
using korvanel::hid::HidProblem;
using korvanel::test::waitFor;
using Writes = std::vector<std::string>;

const std::vector<std::uint8_t> NineByteStop(9, 0x00);

class StopSafetyTest : public testing::Test {
  protected:
    void TearDown() override
    {
        window.reset();
        // What a test wrote through the registry must not reach the next one's first tick.
        lastResortStop().takeWritten();
        EXPECT_EQ(lastResortStop().size(), 0u) << "a launcher is still kept after the window";
        problems.expectNoneLeft();
    }

    void plugLauncher(const std::string &instance)
    {
        hid.plug(instance, LauncherVendorId, LauncherProductId, 8, 8);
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
    bool claimed()
    {
        return waitFor([&] { return window->Device != nullptr; });
    }
    std::vector<std::string> writes() { return korvanel::test::WrittenCommands(hid); }
    void tickWith(korvanel::Command requested)
    {
        window->Requested = requested;
        window->Timer1Timer();
    }
    korvanel::test::FakeHidOs hid;
    std::unique_ptr<TwPindle> window;
    korvanel::test::ProblemLog problems;
};

// The launcher that was driven gets a stop the moment another one takes over, not at the end.
TEST_F(StopSafetyTest, LauncherLeftForANewerOneIsStoppedAtOnce)
{
    plugLauncher("L1");
    make();
    ASSERT_TRUE(claimed());
    tickWith(0x04);
    plugLauncher("L2");
    hotplug();
    EXPECT_EQ(writes(), (Writes{"L1:04", "L1:00"}));
    tickWith(0x04);
    EXPECT_EQ(writes().size(), 2u) << "the new launcher gets the command only when it changes";
    tickWith(0x08);
    EXPECT_EQ(writes(), (Writes{"L1:04", "L1:00", "L2:08"}));
}

// The stop that ends a run, by deadline or by close, is tried again while it fails; a stop
// that never goes out is told, naming the node. Either way the window does not wait long.
TEST_F(StopSafetyTest, FinalStopIsTriedAgainWhileItFails)
{
    struct Row {
        const char *name;
        bool byDeadline;
        int failures; // -1: every write fails
        Writes stops;
        std::size_t told;
    };
    const Writes fourStops = {"L:00", "L:00", "L:00", "L:00"};
    for (const Row &row : {
             Row{"close, goes out at once", false, 0, {"L:00"}, 0},
             Row{"close, goes out at the third try", false, 2, {"L:00", "L:00", "L:00"}, 0},
             Row{"close, never goes out", false, -1, fourStops, 1},
             Row{"deadline, goes out at the second try", true, 1, {"L:00", "L:00"}, 0},
             Row{"deadline, never goes out", true, -1, fourStops, 1},
         }) {
        SCOPED_TRACE(row.name);
        korvanel::test::FakeHidOs os;
        os.plug("L", LauncherVendorId, LauncherProductId, 8, 8);
        std::vector<HidProblem> told;
        // A scripted run without words: its only write is the deadline's stop.
        TwPindle w(row.byDeadline ? std::optional(ScriptedRun{std::chrono::milliseconds(1), {}})
                                  : std::nullopt,
                   os.share());
        w.onProblem = [&told](const HidProblem &p) { told.push_back(p); };
        ASSERT_TRUE(waitFor([&] { return w.Device != nullptr; }));
        if (!row.byDeadline) {
            w.Requested = 0x04;
            w.Timer1Timer();
        }
        if (row.failures != 0)
            os.failWrites("L", EIO, row.failures);

        QElapsedTimer clock;
        clock.start();
        if (row.byDeadline) {
            EXPECT_EQ(QApplication::exec(), 0);
        } else {
            w.show();
            w.close();
        }
        EXPECT_LT(clock.elapsed(), 1000) << "the window waited long on the stop";
        Writes stops = korvanel::test::WrittenCommands(os);
        if (!row.byDeadline) {
            ASSERT_FALSE(stops.empty());
            EXPECT_EQ(stops.front(), "L:04");
            stops.erase(stops.begin());
        }
        EXPECT_EQ(stops, row.stops);
        // A failed write is told at once; the final word on the stop comes after its tries.
        std::erase_if(told, [](const HidProblem &p) {
            return p.kind == HidProblem::Kind::CommandNotWritten ||
                   p.kind == HidProblem::Kind::CommandsWrittenAgain;
        });
        ASSERT_EQ(told.size(), row.told);
        if (!told.empty()) {
            EXPECT_EQ(told[0].kind, HidProblem::Kind::StopNotWritten);
            EXPECT_EQ(told[0].node, "/dev/hidraw0");
        }
        EXPECT_EQ(w.runRecord().everyStopWritten, row.told == 0) << "the run's status follows";
    }
}

// A launcher we may not open was never moved by us: its failing stop is not tried again, and
// the user hears only that it cannot be opened.
TEST_F(StopSafetyTest, LauncherWithoutAccessGetsNoRetries)
{
    plugLauncher("L1");
    hid.denyAccess("L1");
    make();
    ASSERT_TRUE(claimed());
    window->show();
    window->close();
    problems.expectProblem(HidProblem::Kind::NoAccess);
}

// Each claimed launcher is kept with its stop report until it is let go.
TEST_F(StopSafetyTest, LastResortRegistryFollowsTheClaims)
{
    plugLauncher("L1");
    plugLauncher("L2");
    make();
    ASSERT_TRUE(waitFor([&] { return lastResortStop().size() == 2; }));
    EXPECT_EQ(lastResortStop().writeAll(), 2);
    EXPECT_EQ(hid.writtenToDescriptors("L1"), NineByteStop);
    EXPECT_EQ(hid.writtenToDescriptors("L2"), NineByteStop);

    hid.unplug("L1");
    hotplug();
    EXPECT_EQ(lastResortStop().size(), 1u) << "a launcher that went away is no longer kept";
    window->show();
    window->close();
    EXPECT_EQ(lastResortStop().size(), 0u) << "closing lets the driven launcher go";
}

// A launcher whose stop cannot be kept for the last resort (its output report is longer than
// the registry keeps) is driven all the same, and the user is told that nothing would stop it
// should the process end abruptly.
TEST_F(StopSafetyTest, LauncherWhoseStopCannotBeKeptIsDrivenAndTheUserIsTold)
{
    const std::vector<std::uint8_t> longOutput = {
        0x06, 0x00, 0xFF, // Usage Page (Vendor Defined 0xFF00)
        0x09, 0x01,       // Usage (1)
        0xA1, 0x01,       // Collection (Application)
        0x75, 0x08,       //   Report Size (8)
        0x95, 0x08,       //   Report Count (8)
        0x09, 0x01,       //   Usage (1)
        0x81, 0x02,       //   Input (Data, Variable, Absolute)
        0x96, 0x2C, 0x01, //   Report Count (300)
        0x09, 0x01,       //   Usage (1)
        0x91, 0x02,       //   Output (Data, Variable, Absolute)
        0xC0,             // End Collection
    };
    hid.plug("L1", LauncherVendorId, LauncherProductId, longOutput);
    make();
    ASSERT_TRUE(claimed());
    EXPECT_EQ(lastResortStop().size(), 0u);
    EXPECT_EQ(problems.expectProblem(HidProblem::Kind::NoLastResortStop).node, "/dev/hidraw0");
    tickWith(0x01);
    EXPECT_EQ(writes(), (Writes{"L1:01"}));
}

// After the last-resort stop went out and the process goes on (SIGCONT after Ctrl+Z), the
// next tick sends the command in force again, though it has not changed.
TEST_F(StopSafetyTest, CommandInForceGoesOutAgainAfterTheLastResortStop)
{
    plugLauncher("L1");
    make();
    ASSERT_TRUE(claimed());
    tickWith(0x05);
    tickWith(0x05);
    EXPECT_EQ(writes(), (Writes{"L1:05"}));
    lastResortStop().writeAll();
    EXPECT_EQ(hid.writtenToDescriptors("L1"), NineByteStop);
    tickWith(0x05);
    tickWith(0x05);
    EXPECT_EQ(writes(), (Writes{"L1:05", "L1:05"}));
}

// A launcher another process holds is neither claimed nor written; the user is told once who
// holds it.
TEST_F(StopSafetyTest, LauncherHeldElsewhereIsLeftAlone)
{
    plugLauncher("L1");
    hid.holdElsewhere("L1", 4242);
    make();
    QCoreApplication::processEvents();
    hotplug();
    EXPECT_EQ(window->Device, nullptr);
    EXPECT_EQ(window->findChild<korvanel::Shape *>("shpHere")->brushColor(), QColor(255, 0, 0));
    tickWith(0x01);
    EXPECT_TRUE(writes().empty());
    const HidProblem told = problems.expectProblem(HidProblem::Kind::InUse);
    EXPECT_EQ(told.node, "/dev/hidraw0");
    EXPECT_EQ(told.holderPid, 4242);
}

// A write the launcher did not take leaves it as it was, maybe moving: the command in force is
// tried again at each tick until it goes out, and meanwhile the light and the terminal say so.
TEST_F(StopSafetyTest, CommandNotTakenIsTriedAgainAtEachTick)
{
    plugLauncher("L1");
    make();
    ASSERT_TRUE(claimed());
    const auto *light = window->findChild<korvanel::Shape *>("shpHere");
    tickWith(0x04);
    hid.failWrites("L1", EIO);
    tickWith(0x00);
    tickWith(0x00);
    EXPECT_EQ(light->brushColor(), QColor(255, 0, 0));
    EXPECT_TRUE(light->toolTip().contains("may still be moving")) << light->toolTip().toStdString();
    hid.failWrites("L1", 0);
    tickWith(0x00);
    tickWith(0x00);
    EXPECT_EQ(writes(), (Writes{"L1:04", "L1:00", "L1:00", "L1:00"}))
        << "tried at each tick until it went out, then no more";
    EXPECT_EQ(light->brushColor(), QColor(0, 255, 0));
    ASSERT_EQ(problems.size(), 2u) << "told once when it fails, once when it works again";
    EXPECT_EQ(problems.expectProblem(HidProblem::Kind::CommandNotWritten).error, EIO);
    problems.expectProblem(HidProblem::Kind::CommandsWrittenAgain);
    EXPECT_TRUE(window->runRecord().everyStopWritten);
}

// After Ctrl+Z and SIGCONT the command in force would go out again; not to a run that was told
// to end while it was stopped, nor to one whose deadline passed meanwhile: only a stop may.
TEST_F(StopSafetyTest, AfterAPauseARunThatMustEndGetsOnlyAStop)
{
    struct Row {
        const char *name;
        bool toldToEnd;
        bool pastDeadline;
        Writes after;
    };
    for (const Row &row : {
             Row{"told to end", true, false, {}},
             Row{"past its deadline", false, true, {"L1:00"}},
         }) {
        SCOPED_TRACE(row.name);
        plugLauncher("L1");
        make();
        ASSERT_TRUE(claimed());
        tickWith(0x04);
        const std::size_t before = writes().size();
        // What SIGTSTP's handler does before the process stops.
        lastResortStop().writeAll();
        std::unique_ptr<korvanel::SignalCatcher> catcher;
        if (row.toldToEnd) {
            catcher =
                std::make_unique<korvanel::SignalCatcher>(std::initializer_list<int>{SIGUSR2});
            std::raise(SIGUSR2); // as SIGTERM would, pending while the process was stopped
        }
        if (row.pastDeadline)
            window->Deadline = korvanel::Clock::now() - std::chrono::milliseconds(1);
        tickWith(0x04);
        const Writes all = writes();
        EXPECT_EQ(Writes(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()), row.after);
        window.reset();
        hid.unplug("L1");
        // Forgets the signal caught, for the tests that follow.
        catcher = std::make_unique<korvanel::SignalCatcher>(std::initializer_list<int>{});
    }
}

// When the driven launcher goes away, another that is still held is driven again, as if it
// had just come: it gets nothing until the command changes.
TEST_F(StopSafetyTest, LauncherStillHeldIsDrivenWhenTheDrivenOneGoes)
{
    plugLauncher("L1");
    make();
    ASSERT_TRUE(claimed());
    tickWith(0x04);
    plugLauncher("L2");
    hotplug();
    hid.unplug("L2");
    hotplug();
    ASSERT_NE(window->Device, nullptr);
    EXPECT_EQ(window->Device->instance(), "L1");
    EXPECT_EQ(window->findChild<korvanel::Shape *>("shpHere")->brushColor(), QColor(0, 255, 0));
    tickWith(0x04);
    tickWith(0x08);
    EXPECT_EQ(writes(), (Writes{"L1:04", "L1:00", "L1:08"}));
}

// A launcher that comes but cannot be driven leaves the driven one driven, and unstopped.
TEST_F(StopSafetyTest, LauncherThatCannotBeDrivenDoesNotTakeOver)
{
    struct Row {
        const char *name;
        bool denied;
        std::uint8_t outputBytes;
    };
    for (const Row &row : {Row{"no access", true, 8}, Row{"no output report", false, 0}}) {
        SCOPED_TRACE(row.name);
        const std::size_t before = writes().size();
        plugLauncher("L1");
        make();
        ASSERT_TRUE(claimed());
        tickWith(0x04);
        hid.plug("L2", LauncherVendorId, LauncherProductId, 8, row.outputBytes);
        if (row.denied)
            hid.denyAccess("L2");
        hotplug();
        EXPECT_EQ(window->Device->instance(), "L1");
        EXPECT_EQ(window->findChild<korvanel::Shape *>("shpHere")->brushColor(), QColor(0, 255, 0));
        tickWith(0x08);
        const Writes all = writes();
        EXPECT_EQ(Writes(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()),
                  (Writes{"L1:04", "L1:08"}));
        window.reset();
        hid.unplug("L1");
        hid.unplug("L2");
        if (row.denied)
            problems.expectProblem(HidProblem::Kind::NoAccess);
        problems.expectNoneLeft();
    }
}

} // namespace
