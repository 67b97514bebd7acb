// A chain of actions driven through the link alone: no window, no widgets, a QCoreApplication,
// the fake HID system and a launcher simulated in real time behind it.
#include "ActionDriver.h"
#include "FakeHidOs.h"
#include "FilteredHidOs.h"
#include "HidDevice.h"
#include "Launcher.h"
#include "LauncherLink.h"
#include "ProblemLog.h"
#include "SimulatedLauncher.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace korvanel {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

// Quick travel, so the chain takes a few seconds; still above what a calibration believes.
const TravelTimes Quick{420ms, 380ms, 300ms, 260ms};
const Span Small{300, 40};

// The launcher behind the fake HID system, simulated in real time: it takes each command the
// moment it is written, to the handle or (with pipe()) to the descriptor beside it, and
// report() feeds where its end stops are.
class SimulatedBehind {
  public:
    explicit SimulatedBehind(test::FakeHidOs &hid) : hid_(hid), launcher_(config(), Clock::now())
    {
        hid_.onWrite([this](const test::FakeHidOs::Write &write) {
            if (write.error == 0 && write.bytes.size() >= 2)
                take(static_cast<Command>(write.bytes[1]));
        });
    }
    ~SimulatedBehind()
    {
        reading_ = false;
        if (beside_.joinable())
            beside_.join();
        hid_.onWrite({});
        for (const int fd : pipe_) {
            if (fd >= 0)
                ::close(fd);
        }
    }

    // Stops written beside the link's own write path (the deadline's, the last resort's) reach
    // the launcher too: call before the launcher is opened.
    void takeFromDescriptors()
    {
        ASSERT_EQ(::pipe2(pipe_, O_CLOEXEC), 0);
        hid_.sendDescriptorsTo(pipe_[1]);
        beside_ = std::thread([this] {
            std::uint8_t report[8];
            while (reading_) {
                pollfd ready{pipe_[0], POLLIN, 0};
                if (::poll(&ready, 1, 10) == 1 && ::read(pipe_[0], report, sizeof report) >= 2)
                    take(static_cast<Command>(report[1]));
            }
        });
    }

    void report()
    {
        std::vector<std::uint8_t> report(8, 0);
        {
            // Not held while feeding: the fake takes its own lock, and calls onWrite with it held.
            std::lock_guard lock(mutex_);
            launcher_.runTo(Clock::now());
            report[0] = launcher_.stopByte0();
            report[1] = launcher_.stopByte1();
        }
        hid_.feed("L", std::move(report));
    }

    // Once the chain has ended: the launcher, and every command it took with the time.
    std::mutex &mutex() { return mutex_; }
    const test::SimulatedLauncher &launcher() const { return launcher_; }
    const std::vector<std::pair<TimePoint, Command>> &taken() const { return taken_; }

  private:
    static test::SimulatedLauncherConfig config()
    {
        test::SimulatedLauncherConfig config;
        config.travel = Quick;
        config.startPan = 0.6;
        config.startTilt = 0.3;
        return config;
    }
    void take(Command c)
    {
        std::lock_guard lock(mutex_);
        const TimePoint now = Clock::now();
        launcher_.receive(now, c);
        taken_.emplace_back(now, c);
    }

    test::FakeHidOs &hid_;
    std::mutex mutex_;
    test::SimulatedLauncher launcher_;
    std::vector<std::pair<TimePoint, Command>> taken_;
    int pipe_[2] = {-1, -1};
    std::atomic<bool> reading_{true};
    std::thread beside_;
};

TEST(LinkChain, CalibratesAimsAndFiresWithNoWindow)
{
    test::FakeHidOs hid;
    hid.plug("L", LauncherVendorId, LauncherProductId, 8, 8);
    test::ProblemLog problems;
    LauncherLink link(hid.share());
    link.events.problem = problems.handler(); // set before the first scan runs, as the window does
    ASSERT_TRUE(test::waitFor([&] { return link.driven() != nullptr; }));
    ASSERT_TRUE(link.canDrive());

    // The launcher reports every 10 ms.
    SimulatedBehind behind(hid);
    QTimer reports;
    QObject::connect(&reports, &QTimer::timeout, [&] { behind.report(); });
    reports.start(10);

    const RunSettings settings{Small, std::nullopt, 300ms};
    link.keepToDriven();
    link.facts().reckonBy(Clock::now(), settings.span, settings.travel);
    std::optional<Step> end;
    ActionDriver driver(
        ActionRun({Calibrate{}, AimAt{150, 20}, korvanel::Fire{1}}, settings, link.facts()),
        {[&](Command c) { link.send(c); },
         {},
         [&](const Step &step) {
             end = step;
             QCoreApplication::exit(0);
         },
         {},
         [&](std::optional<TimePoint> at) { link.stopBy(at); }});
    link.events.reported = [&] { driver.report(); };
    driver.start();
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(30s);
    ASSERT_EQ(QCoreApplication::exec(), 0) << "the chain did not end";
    reports.stop();

    ASSERT_TRUE(end);
    EXPECT_EQ(end->state, Step::State::Finished);
    EXPECT_FALSE(end->fault);
    const std::optional<TravelTimes> measured = driver.measuredTravel();
    ASSERT_TRUE(measured);
    // Real time on a shared machine: each travel within a few report periods.
    for (const Command d : {CmdRight, CmdLeft, CmdUp, CmdDown})
        EXPECT_LE(std::chrono::abs(measured->along(d) - Quick.along(d)), 40ms) << int(d);
    std::lock_guard lock(behind.mutex());
    const Position at = behind.launcher().degrees(Small);
    EXPECT_NEAR(at.pan, 150, 0.05 * Small.pan);
    EXPECT_NEAR(at.tilt, 20, 0.05 * Small.tilt);
    EXPECT_EQ(behind.launcher().shots(), 1);
    EXPECT_EQ(behind.launcher().command(), CmdStop);
    EXPECT_EQ(link.facts().taken(), CmdStop) << "the last command the launcher took";
    // The one record of where it points agrees with the launcher.
    const std::optional<Position> reckoned = link.facts().position(Clock::now());
    ASSERT_TRUE(reckoned);
    EXPECT_NEAR(reckoned->pan, at.pan, 0.03 * Small.pan);
    EXPECT_NEAR(reckoned->tilt, at.tilt, 0.03 * Small.tilt);
    problems.expectNoneLeft();
}

// The event loop that times a move also answers other programs over the session bus, and a
// flood of their calls can hold it up for as long as they like. Here a move's end is due while
// the loop sleeps: the stop goes out on time all the same, the run learns when it went out,
// and its correction lands the aim where it was meant to.
TEST(LinkChain, AMoveEndsOnTimeWhileTheLoopIsHeldUp)
{
    test::FakeHidOs hid;
    SimulatedBehind behind(hid);
    ASSERT_NO_FATAL_FAILURE(behind.takeFromDescriptors());
    hid.plug("L", LauncherVendorId, LauncherProductId, 8, 8);
    test::ProblemLog problems;
    LauncherLink link(hid.share());
    ASSERT_TRUE(test::waitFor([&] { return link.driven() != nullptr; }));
    // Reports come every 10 ms whatever the loop does, as a launcher's do.
    std::atomic<bool> reporting{true};
    std::thread reports([&] {
        while (reporting) {
            behind.report();
            std::this_thread::sleep_for(10ms);
        }
    });

    const RunSettings settings{Small, Quick, 300ms};
    link.keepToDriven();
    link.facts().reckonBy(Clock::now(), settings.span, settings.travel);
    std::optional<Step> end;
    std::optional<TimePoint> moveSent;
    ActionDriver driver(ActionRun({Home{}, AimAt{150, 20}}, settings, link.facts()),
                        {[&](Command c) {
                             link.send(c);
                             // The aim's move, Right and Up from the corner: the loop sleeps
                             // through its end.
                             if ((c & CmdRight) && !moveSent) {
                                 moveSent = Clock::now();
                                 QTimer::singleShot(0, [] { std::this_thread::sleep_for(700ms); });
                             }
                         },
                         {},
                         [&](const Step &step) {
                             end = step;
                             QCoreApplication::exit(0);
                         },
                         [&] { link.catchUp(); },
                         [&](std::optional<TimePoint> at) { link.stopBy(at); }});
    link.events.reported = [&] { driver.report(); };
    driver.start();
    QTimer bound;
    QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    bound.start(30s);
    ASSERT_EQ(QCoreApplication::exec(), 0) << "the chain did not end";
    reporting = false;
    reports.join();

    ASSERT_TRUE(end);
    EXPECT_EQ(end->state, Step::State::Finished);
    ASSERT_TRUE(moveSent);
    std::lock_guard lock(behind.mutex());
    // Up ends first, after half the tilt's travel (150 ms): the stop follows within the grace
    // and some scheduling, not when the loop wakes 700 ms on.
    const auto &taken = behind.taken();
    const auto stopped = std::find_if(taken.begin(), taken.end(), [&](const auto &t) {
        return t.first > *moveSent && t.second == CmdStop;
    });
    ASSERT_NE(stopped, taken.end()) << "the move was never stopped";
    const auto ranFor = std::chrono::duration_cast<milliseconds>(stopped->first - *moveSent);
    EXPECT_GE(ranFor, 150ms);
    EXPECT_LE(ranFor, 150ms + DeadlineStopGrace + 40ms) << "the move ran on while the loop slept";
    const Position at = behind.launcher().degrees(Small);
    EXPECT_NEAR(at.pan, 150, 0.01 * Small.pan);
    EXPECT_NEAR(at.tilt, 20, 0.01 * Small.tilt);
    EXPECT_EQ(behind.launcher().command(), CmdStop);
    // The run reckoned from the moment the stop went out, not from when it learnt of it.
    const std::optional<Position> reckoned = link.facts().position(Clock::now());
    ASSERT_TRUE(reckoned);
    EXPECT_NEAR(reckoned->pan, at.pan, 0.01 * Small.pan);
    EXPECT_NEAR(reckoned->tilt, at.tilt, 0.01 * Small.tilt);
    problems.expectNoneLeft();
}

// At the end the driven launcher is stopped and let go for good: its handles closed, and not
// opened again behind the release, so another korvanel may claim it while this one ends.
TEST(LinkChain, ReleaseLetsTheLauncherGo)
{
    test::FakeHidOs hid;
    hid.plug("L", LauncherVendorId, LauncherProductId, 8, 8);
    LauncherLink link(hid.share());
    ASSERT_TRUE(test::waitFor([&] { return link.driven() != nullptr; }));
    ASSERT_GT(hid.openHandles("L"), 0);
    link.send(CmdUp);

    EXPECT_TRUE(link.release());
    EXPECT_EQ(link.driven(), nullptr);
    EXPECT_EQ(hid.openHandles("L"), 0) << "the launcher is still open after the release";
    const std::vector<test::FakeHidOs::Write> writes = hid.writes();
    ASSERT_EQ(writes.size(), 2U);
    EXPECT_EQ(writes.front().bytes.at(1), CmdUp);
    EXPECT_EQ(writes.back().bytes.at(1), CmdStop) << "the release stops the launcher first";
}

// A launcher chosen by its port is the only one the link ever opens: not another one there
// at the start, not one plugged in later, not the chosen one come back on another port.
TEST(LinkChain, KeepsToTheChosenPortAlone)
{
    test::FakeHidOs hid;
    const auto plugAt = [&hid](const std::string &instance, const std::string &port) {
        hid.plug(instance, LauncherVendorId, LauncherProductId, 8, 8);
        hid.setPort(instance, port);
        hid.notify();
    };
    plugAt("A", "usb-1-2");
    plugAt("B", "usb-1-3");
    LauncherLink link(hid::keptTo(hid.share(), hid::DeviceMatch{"usb-1-3", std::nullopt}));
    ASSERT_TRUE(test::waitFor([&] { return link.driven() != nullptr; }));
    EXPECT_EQ(link.driven()->info().port, "usb-1-3");
    link.send(CmdUp);

    plugAt("C", "usb-1-4");
    hid.unplug("B");
    hid.notify();
    ASSERT_TRUE(test::waitFor([&] { return link.driven() == nullptr; }));
    plugAt("B2", "usb-1-5"); // the chosen launcher, on another port
    link.send(CmdLeft);
    plugAt("B3", "usb-1-3");
    ASSERT_TRUE(test::waitFor([&] { return link.driven() != nullptr; }));
    link.send(CmdRight);
    EXPECT_TRUE(link.release());

    for (const char *other : {"A", "C", "B2"})
        EXPECT_EQ(hid.openCount(other), 0) << other << " was opened";
    for (const test::FakeHidOs::Write &write : hid.writes())
        EXPECT_TRUE(write.instance == "B" || write.instance == "B3") << write.instance;
    EXPECT_FALSE(hid.writes().empty());
}

} // namespace
} // namespace korvanel
