// Whole runs as the program makes them (window, launcher link, signals) on the fake HID system,
// with the real clock: the exact writes, the exit code and the run's length.
#include "FakeHidOs.h"
#include "Launcher.h"
#include "RunWindow.h"
#include "StderrLines.h"
#include "WrittenCommands.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>

namespace {

using korvanel::LauncherProductId;
using korvanel::LauncherVendorId;
using Args = std::vector<std::string>;
using Writes = std::vector<std::string>;

class ScriptedRunTest : public testing::Test {
  protected:
    void plugLauncher(const std::string &instance)
    {
        hid.plug(instance, LauncherVendorId, LauncherProductId, 8, 8);
    }
    // Runs the program on accepted arguments; a run that outlives its guard fails the test
    // instead of hanging it.
    int run(const Args &args, int guardMs = 15000)
    {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        guard.start(guardMs);
        QElapsedTimer clock;
        clock.start();
        const int code =
            korvanel::runWindow(std::get<korvanel::ScriptedRun>(korvanel::parseInvocation(args)),
                                hid.share(), &endingSignal);
        elapsedMs = clock.elapsed();
        return code;
    }
    Writes writes() const { return korvanel::test::WrittenCommands(hid); }

    korvanel::test::FakeHidOs hid;
    qint64 elapsedMs = 0;
    int endingSignal = -1;
};

struct Case {
    const char *name;
    Args args;
    Writes writes;
    int lengthMs;
};

class ScriptedRunTable : public ScriptedRunTest, public testing::WithParamInterface<Case> {};

TEST_P(ScriptedRunTable, HoldsTheControlsThenStopsAndExits)
{
    const Case &c = GetParam();
    plugLauncher("L");
    EXPECT_EQ(run(c.args), 0);
    EXPECT_EQ(endingSignal, 0) << "the deadline ends a run normally";
    EXPECT_EQ(writes(), c.writes);
    EXPECT_GE(elapsedMs, c.lengthMs);
    EXPECT_LT(elapsedMs, c.lengthMs + 2000) << "the run ends by itself soon after its time";
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ScriptedRunTable,
    testing::Values(Case{"LeftFire", {"2000", "left", "fire"}, {"L:14", "L:00"}, 2000},
                    Case{"SlowUp", {"1500", "slow", "up"}, {"L:0d", "L:00"}, 1500},
                    Case{"NoWords", {"3000"}, {"L:00"}, 3000},
                    Case{"ZeroLength", {"0", "up"}, {"L:01", "L:00"}, 0},
                    Case{"NegativeLength", {"-100", "up"}, {"L:01", "L:00"}, 0},
                    Case{"WordTwice", {"500", "up", "up"}, {"L:01", "L:00"}, 500},
                    Case{"WordInTwoCases", {"500", "UP", "up"}, {"L:01", "L:00"}, 500},
                    Case{"OppositeDirections", {"500", "up", "down"}, {"L:03", "L:00"}, 500}),
    [](const testing::TestParamInfo<Case> &p) { return std::string(p.param.name); });

TEST_F(ScriptedRunTest, WithNoLauncherTheRunLastsItsTimeAndWritesNothing)
{
    EXPECT_EQ(run({"400", "right", "fire"}), 0);
    EXPECT_TRUE(writes().empty());
    EXPECT_GE(elapsedMs, 400);
}

TEST_F(ScriptedRunTest, LauncherArrivingLateGetsOnlyTheFinalStop)
{
    QTimer::singleShot(250, [this] {
        plugLauncher("late");
        hid.notify();
    });
    EXPECT_EQ(run({"700", "left"}), 0);
    EXPECT_EQ(writes(), (Writes{"late:00"}));
}

struct EndCase {
    const char *name;
    std::function<void(korvanel::test::FakeHidOs &)> setUp; // before the run starts
    int status;
    const char *lastLine; // the end of standard error; "" for no line about the run's end
};

void PrintTo(const EndCase &c, std::ostream *os)
{
    *os << c.name;
}

class RunEndTable : public ScriptedRunTest, public testing::WithParamInterface<EndCase> {};

// A run that drove nothing says so last; it fails only when a launcher was there.
TEST_P(RunEndTable, ARunThatDroveNothingSaysWhyAtTheEnd)
{
    const EndCase &c = GetParam();
    c.setUp(hid);
    testing::internal::CaptureStderr();
    const int status = run({"300", "up"});
    // Lines go out on a thread of their own; let them reach the capture.
    korvanel::flushStderrLines(std::chrono::seconds(5));
    const std::string stderrText = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.status);
    if (*c.lastLine) {
        const std::string expected = std::string(c.lastLine) + "\n";
        ASSERT_GE(stderrText.size(), expected.size()) << stderrText;
        EXPECT_EQ(stderrText.substr(stderrText.size() - expected.size()), expected);
    } else {
        EXPECT_EQ(stderrText.find("no launcher"), std::string::npos) << stderrText;
    }
}

void plugLauncherInto(korvanel::test::FakeHidOs &hid, const std::string &instance)
{
    hid.plug(instance, LauncherVendorId, LauncherProductId, 8, 8);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RunEndTable,
    testing::Values(
        EndCase{"Driven", [](auto &hid) { plugLauncherInto(hid, "L"); }, 0, ""},
        EndCase{"NoLauncher", [](auto &) {}, 0, "korvanel: no launcher was seen during the run"},
        EndCase{"NoAccess",
                [](auto &hid) {
                    plugLauncherInto(hid, "L");
                    hid.denyAccess("L");
                },
                12,
                "korvanel: no launcher could be driven: /dev/hidraw0: you may not open it for "
                "reading and writing (Permission denied); korvanel --list says what to do"},
        EndCase{"InUse",
                [](auto &hid) {
                    plugLauncherInto(hid, "L");
                    hid.holdElsewhere("L", 4242);
                },
                12,
                "korvanel: no launcher could be driven: /dev/hidraw0: in use by process 4242; "
                "korvanel --list says what to do"},
        // What the open found, as it found it: its own errno, the holder's name.
        EndCase{"NotPermitted",
                [](auto &hid) {
                    plugLauncherInto(hid, "L");
                    hid.refuseOpen("L", EPERM);
                },
                12,
                "korvanel: no launcher could be driven: /dev/hidraw0: you may not open it for "
                "reading and writing (Operation not permitted); korvanel --list says what to do"},
        EndCase{"InUseByANamedProcess",
                [](auto &hid) {
                    plugLauncherInto(hid, "L");
                    hid.holdElsewhere("L", 4242, true, "korvanel");
                },
                12,
                "korvanel: no launcher could be driven: /dev/hidraw0: in use by process 4242 "
                "(korvanel); korvanel --list says what to do"},
        EndCase{"NoDescriptor",
                [](auto &hid) {
                    plugLauncherInto(hid, "L");
                    hid.failDescriptorRead("L", EIO);
                },
                12,
                "korvanel: no launcher could be driven: /dev/hidraw0: its report descriptor "
                "cannot be read (Input/output error); korvanel --list says what to do"},
        // Another kind of device with the launcher's IDs: no launcher came.
        EndCase{"NotALauncher",
                [](auto &hid) {
                    hid.plug("W", LauncherVendorId, LauncherProductId,
                             korvanel::test::FakeHidOs::vendorDescriptor(16, 2, 1));
                },
                0, "korvanel: no launcher was seen during the run"},
        // A stop that never reached the launcher: it may still be moving, so no success.
        EndCase{"StopNeverWritten",
                [](auto &hid) {
                    plugLauncherInto(hid, "L");
                    hid.failWrites("L", EIO);
                },
                14,
                "korvanel: could not write the stop to the launcher at /dev/hidraw0: it may "
                "still be moving"},
        // One launcher driven is a run carried out, whatever else was there.
        EndCase{"OneOfTwoDriven",
                [](auto &hid) {
                    plugLauncherInto(hid, "denied");
                    hid.denyAccess("denied");
                    plugLauncherInto(hid, "usable");
                },
                0, ""}),
    [](const testing::TestParamInfo<EndCase> &row) { return std::string(row.param.name); });

TEST_F(ScriptedRunTest, SignalsEndTheRunWithAStop)
{
    for (int signalNumber : {SIGTERM, SIGHUP, SIGINT}) {
        hid.plug("L" + std::to_string(signalNumber), LauncherVendorId, LauncherProductId, 8, 8);
        QTimer::singleShot(300, [signalNumber] {
            std::raise(signalNumber);
            std::raise(SIGINT); // a second one while ending changes nothing
        });
        EXPECT_EQ(run({"60000", "up"}), 0) << signalNumber;
        EXPECT_EQ(endingSignal, signalNumber) << "the process is to end by the first signal";
        EXPECT_LT(elapsedMs, 10000) << signalNumber;
        const Writes all = writes();
        ASSERT_FALSE(all.empty()) << signalNumber;
        EXPECT_EQ(all.back(), "L" + std::to_string(signalNumber) + ":00") << signalNumber;
        hid.unplug("L" + std::to_string(signalNumber));
    }
    EXPECT_EQ(writes(), (Writes{"L15:01", "L15:00", "L1:01", "L1:00", "L2:01", "L2:00"}));
}

} // namespace
