// Another program's chain at the window, on the fake HID system with the real clock, called as
// the bus calls it but with no bus: it runs as H does and ends with the stop; the desk's keys
// stop it and then do what they do, the keys that only slow leave it alone; closing the window
// stops it first; a paused caller holds the launcher still; with nothing to drive it is refused
// at once with the command line's status.
#include "Colours.h"
#include "EndStops.h"
#include "ExitStatus.h"
#include "FakeHidOs.h"
#include "Launcher.h"
#include "ProblemLog.h"
#include "RunEnd.h"
#include "Shape.h"
#include "Unit1.h"
#include "WaitFor.h"
#include "WrittenCommands.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace korvanel {
namespace {

using hid::HidProblem;
using test::FakeHidOs;
using test::waitFor;
using Writes = std::vector<std::string>;
using namespace std::chrono_literals;

constexpr std::uint8_t Down = StopByte0Down;
constexpr std::uint8_t Left = StopByte1Left;

// 300 by 40 degrees, 2 s each way: an aim lasts long enough for a key to come in the middle.
const Span Wide{300, 40};
const TravelTimes Slow{2000ms, 2000ms, 2000ms, 2000ms};
const RunSettings Settings{Wide, Slow, 300ms};
// From the corner: 1 s of Right and 1.5 s of Up.
const AimAt Middle{150, 30};

class RemoteChainTest : public testing::Test {
  protected:
    void TearDown() override
    {
        window.reset();
        problems.expectNoneLeft();
    }

    // A window driving a launcher, with the desk's settings and a target for key 1 at the far
    // right of the floor.
    void make()
    {
        hid.plug("L", LauncherVendorId, LauncherProductId, 8, 8);
        window = std::make_unique<TwPindle>(std::nullopt, hid.share());
        window->onProblem = problems.handler();
        KnownPositions desk;
        desk.span = Wide;
        desk.travel = Slow;
        desk.targets = {{"far", 300, 0}};
        window->setKnownPositions(desk, {});
        window->show();
        ASSERT_TRUE(waitFor([&] { return window->Device != nullptr; }));
    }

    // The chain as the bus starts it; `done` keeps each end and what was written by then.
    void runRemote(std::vector<PlannedAction> actions)
    {
        started.start();
        window->runRemote(std::move(actions), Settings, [this](const ChainEnd &end) {
            ends.push_back(end);
            atDone.push_back(writes());
            tookMs = started.elapsed();
        });
    }
    bool ended()
    {
        return waitFor([&] { return !ends.empty(); });
    }

    void key(Qt::Key k, bool down)
    {
        QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, k, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &e);
    }
    // The launcher reports its end stops, and the window has taken the report.
    void report(std::uint8_t stopByte0, std::uint8_t stopByte1)
    {
        const std::size_t read = hid.reportsRead("L");
        const std::vector<std::uint8_t> bytes{stopByte0, stopByte1, 0, 0, 0, 0, 0, 0};
        hid.feed("L", bytes);
        hid.feed("L", bytes);
        ASSERT_TRUE(waitFor([&] { return hid.reportsRead("L") >= read + 2; }));
    }
    // The event loop runs, ticks and all, for `time`.
    static void runFor(std::chrono::milliseconds time)
    {
        QTimer over;
        over.setSingleShot(true);
        over.start(time);
        ASSERT_TRUE(waitFor([&] { return !over.isActive(); }, time + 5s));
    }
    // In the corner, known and still.
    void home()
    {
        report(Down, Left);
        runFor(EndStopHold + 20ms);
        report(Down, Left);
        report(0, 0);
        ASSERT_TRUE(window->position());
    }
    // Well on the way to Middle from the corner.
    void underWay()
    {
        home();
        runRemote({Middle});
        ASSERT_EQ(writes(), Writes{"L:09"});
        ASSERT_TRUE(waitFor([&] { return window->position() && window->position()->pan >= 30; }));
        ASSERT_TRUE(ends.empty());
    }
    Writes writes() const { return test::WrittenCommands(hid); }
    Writes writesSince(std::size_t count) const
    {
        const Writes all = writes();
        return Writes(all.begin() + static_cast<std::ptrdiff_t>(std::min(count, all.size())),
                      all.end());
    }

    // The indicators that are red, in the order U, D, L, R, F.
    std::string lit() const
    {
        std::string red;
        for (const char *name : {"shpUp", "shpDown", "shpLeft", "shpRight", "shpFire"})
            if (window->findChild<Shape *>(name)->brushColor() == clRed)
                red += name[3];
        return red;
    }
    void expectNear(double pan, double tilt) const
    {
        ASSERT_TRUE(window->position());
        EXPECT_NEAR(window->position()->pan, pan, 3);
        EXPECT_NEAR(window->position()->tilt, tilt, 1);
    }

    FakeHidOs hid;
    std::unique_ptr<TwPindle> window;
    test::ProblemLog problems;
    QElapsedTimer started;
    std::vector<ChainEnd> ends;
    std::vector<Writes> atDone;
    qint64 tookMs = 0;
};

// Homing then aiming as the desk's own keys would, the indicators showing each command; the
// caller hears once, after the stop.
TEST_F(RemoteChainTest, AChainRunsToItsEndAndIsToldAfterTheStop)
{
    make();
    report(0, 0);
    const std::vector<PlannedAction> chain{Home{}, Middle};
    runRemote(chain);
    EXPECT_TRUE(window->actionRunning());
    EXPECT_EQ(writes(), Writes{"L:06"});
    EXPECT_EQ(lit(), "DL");
    report(0, Left);
    EXPECT_EQ(lit(), "D") << "Left let go at its stop";
    report(Down, Left);
    ASSERT_TRUE(waitFor([&] { return writes().size() >= 4; }));
    EXPECT_EQ(writes(), (Writes{"L:06", "L:02", "L:00", "L:09"}));
    EXPECT_EQ(lit(), "UR");
    report(0, 0);

    ASSERT_TRUE(ended());
    ASSERT_EQ(ends.size(), 1u);
    const ChainEnd &end = ends[0];
    EXPECT_EQ(end.stoppedBy, StoppedBy::Nobody);
    EXPECT_TRUE(end.record.launcherDriven);
    EXPECT_TRUE(end.record.actionsDone);
    EXPECT_FALSE(end.record.actionFault);
    EXPECT_EQ(actionsRunEnd(end.record, chain).status, ExitDone);
    EXPECT_EQ(atDone[0].back(), "L:00");
    runFor(200ms);
    EXPECT_EQ(writes(), atDone[0]) << "nothing after the caller was told";
    EXPECT_EQ(ends.size(), 1u);
    EXPECT_EQ(lit(), "");
    EXPECT_FALSE(window->actionRunning());
    expectNear(Middle.pan, Middle.tilt);
}

struct DeskCase {
    const char *name;
    std::optional<Qt::Key> key; // pressed and let go; none: the window loses the keyboard
    bool stops;
    Writes after; // what the launcher gets after the chain's stop, once the key is let go
};

void PrintTo(const DeskCase &c, std::ostream *os)
{
    *os << c.name;
}

class RemoteChainDeskTest : public RemoteChainTest, public testing::WithParamInterface<DeskCase> {};

// The person at the desk wins: a key that drives, H, a number or Esc stops the chain and the
// caller hears it was the desk; the key then does what it does. A key that only slows, and the
// window losing the keyboard, leave the chain to its end.
TEST_P(RemoteChainDeskTest, TheDeskStopsAChainAndItsKeyThenDoesWhatItDoes)
{
    const DeskCase &c = GetParam();
    make();
    underWay();
    if (c.key) {
        key(*c.key, true);
        window->Timer1Timer();
        key(*c.key, false);
    } else {
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(window.get(), &deactivate);
    }
    window->Timer1Timer();
    if (c.stops) {
        ASSERT_EQ(ends.size(), 1u) << "told at once";
        EXPECT_EQ(ends[0].stoppedBy, StoppedBy::Desk);
        EXPECT_TRUE(ends[0].record.launcherDriven);
        EXPECT_EQ(atDone[0], (Writes{"L:09", "L:00"})) << "told once the stop went out";
        EXPECT_EQ(writesSince(2), c.after);
        window->Timer1Timer();
        EXPECT_EQ(ends.size(), 1u);
        return;
    }
    EXPECT_EQ(writes(), Writes{"L:09"}) << "the chain goes on, not slowed";
    EXPECT_TRUE(window->actionRunning());
    ASSERT_TRUE(ended());
    EXPECT_EQ(ends[0].stoppedBy, StoppedBy::Nobody);
    EXPECT_TRUE(ends[0].record.actionsDone);
    EXPECT_EQ(writes().back(), "L:00");
    expectNear(Middle.pan, Middle.tilt);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, RemoteChainDeskTest,
    testing::Values(DeskCase{"Left", Qt::Key_Left, true, {"L:04", "L:00"}},
                    DeskCase{"Down", Qt::Key_Down, true, {"L:02", "L:00"}},
                    DeskCase{"Space", Qt::Key_Space, true, {"L:10", "L:00"}},
                    // H homes, Left and Down; its action outlasts the key.
                    DeskCase{"H", Qt::Key_H, true, {"L:06"}},
                    // Key 1 aims at "far", right of where the chain stopped and down.
                    DeskCase{"One", Qt::Key_1, true, {"L:0a"}},
                    DeskCase{"Esc", Qt::Key_Escape, true, {}},
                    DeskCase{"Ctrl", Qt::Key_Control, false, {}},
                    DeskCase{"FocusLost", std::nullopt, false, {}}),
    [](const testing::TestParamInfo<DeskCase> &row) { return std::string(row.param.name); });

// A closed window ends the chain as korvanel's end: the stop goes out, then the caller hears.
TEST_F(RemoteChainTest, ClosingTheWindowStopsTheChainBeforeTheCallerHears)
{
    make();
    underWay();
    window->close();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].stoppedBy, StoppedBy::Ending);
    EXPECT_EQ(atDone[0], (Writes{"L:09", "L:00"}));
    for (const std::string &write : writesSince(2))
        EXPECT_EQ(write, "L:00") << "nothing but stops after";
    EXPECT_FALSE(window->actionRunning());
}

// The caller stopped with Ctrl+Z: the launcher stops and nothing more goes out, not even from
// the tick; let go on, the chain carries on from where it stopped, the hold not counted as
// travel.
TEST_F(RemoteChainTest, AHeldChainSendsOnlyItsStopThenCarriesOn)
{
    make();
    underWay();
    window->holdRemote(true);
    EXPECT_EQ(writes(), (Writes{"L:09", "L:00"}));
    const Position heldAt = *window->position();
    runFor(500ms);
    EXPECT_EQ(writes(), (Writes{"L:09", "L:00"}));
    EXPECT_TRUE(ends.empty());
    EXPECT_TRUE(window->actionRunning()) << "the chain waits";
    ASSERT_TRUE(window->position());
    EXPECT_EQ(window->position()->pan, heldAt.pan) << "still while held";
    EXPECT_EQ(window->position()->tilt, heldAt.tilt);

    window->holdRemote(false);
    EXPECT_EQ(writes(), (Writes{"L:09", "L:00", "L:09"})) << "both still short of the target";
    ASSERT_TRUE(ended());
    EXPECT_EQ(ends[0].stoppedBy, StoppedBy::Nobody);
    EXPECT_TRUE(ends[0].record.actionsDone);
    EXPECT_EQ(writes().back(), "L:00");
    expectNear(Middle.pan, Middle.tilt);
    // 1.5 s of Up in all, and the half second held.
    EXPECT_GE(tookMs, 1950) << "the hold was counted as travel";
}

struct RefusedCase {
    const char *name;
    bool plugged;
    std::uint8_t outputBytes;
    std::function<void(FakeHidOs &)> setUp;
    bool goneAfterDriven; // driven, then unplugged before the call
    std::optional<HidProblem::Kind> told;
    int status; // as actionsRunEnd gives it
};

void PrintTo(const RefusedCase &c, std::ostream *os)
{
    *os << c.name;
}

class RemoteChainRefusedTest : public testing::TestWithParam<RefusedCase> {
  protected:
    void TearDown() override { problems.expectNoneLeft(); }
    test::ProblemLog problems;
};

// Nothing to drive: the caller hears at once, before runRemote returns, with what the command
// line's chain would end with; nothing is written.
TEST_P(RemoteChainRefusedTest, WithNothingToDriveTheChainEndsAtOnce)
{
    const RefusedCase &c = GetParam();
    FakeHidOs hid;
    if (c.plugged)
        hid.plug("L", LauncherVendorId, LauncherProductId, 8, c.outputBytes);
    if (c.setUp)
        c.setUp(hid);
    TwPindle window(std::nullopt, hid.share());
    window.onProblem = problems.handler();
    if (c.goneAfterDriven) {
        ASSERT_TRUE(waitFor([&] { return window.Device != nullptr; }));
        hid.unplug("L");
        hid.notify();
    }
    // The light says what the first scan, or the unplug, left.
    ASSERT_TRUE(waitFor([&] {
        return c.plugged && !c.goneAfterDriven ? window.runRecord().launcherSeen()
                                               : window.launcherWords() == "Launcher: none";
    }));
    if (c.told)
        problems.expectProblem(*c.told);
    const std::size_t written = test::WrittenCommands(hid).size();

    const std::vector<PlannedAction> chain{Home{}, Middle};
    std::vector<ChainEnd> ends;
    window.runRemote(chain, Settings, [&](const ChainEnd &end) { ends.push_back(end); });
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].stoppedBy, StoppedBy::Nobody);
    const RunEnd end = actionsRunEnd(ends[0].record, chain);
    EXPECT_EQ(end.status, c.status) << end.line;
    EXPECT_FALSE(end.line.empty());
    EXPECT_FALSE(window.actionRunning());
    window.Timer1Timer();
    EXPECT_EQ(test::WrittenCommands(hid).size(), written) << "nothing written";
    EXPECT_EQ(ends.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Launchers, RemoteChainRefusedTest,
    testing::Values(RefusedCase{"None", false, 8, {}, false, std::nullopt, ExitNoLauncher},
                    // Driven once, gone before the call: no launcher now, whatever came before.
                    RefusedCase{"Unplugged", true, 8, {}, true, std::nullopt, ExitNoLauncher},
                    RefusedCase{"NoAccess", true, 8, [](FakeHidOs &hid) { hid.denyAccess("L"); },
                                false, HidProblem::Kind::NoAccess, ExitNoDrivableLauncher},
                    RefusedCase{"InUse", true, 8,
                                [](FakeHidOs &hid) { hid.holdElsewhere("L", 4242); }, false,
                                HidProblem::Kind::InUse, ExitNoDrivableLauncher},
                    RefusedCase{"NoDescriptor", true, 8,
                                [](FakeHidOs &hid) { hid.failDescriptorRead("L", EIO); }, false,
                                std::nullopt, ExitNoDrivableLauncher}),
    [](const testing::TestParamInfo<RefusedCase> &row) { return std::string(row.param.name); });

} // namespace
} // namespace korvanel
