// The same chain started the three ways korvanel starts one: the command line's chain at the
// window, another program's chain at the window, and another program's chain at the service
// with no window. However it ends, the three must end alike: the same record of what the chain
// met, and the same status, whether the command line exits with it or a command handed to
// korvanel over the bus does (the reply names it). On the fake HID system, with the real clock
// and, for other programs, a bus of the test's own.
#include "ActionService.h"
#include "BusNames.h"
#include "ChainHost.h"
#include "EndStops.h"
#include "ExitStatus.h"
#include "FakeHidOs.h"
#include "LastResortStop.h"
#include "Launcher.h"
#include "PrivateBus.h"
#include "RunEnd.h"
#include "Unit1.h"
#include "WaitFor.h"
#include "WrittenCommands.h"

#include <QApplication>
#include <QDBusPendingCall>
#include <QDir>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>

namespace korvanel {
namespace {

using hid::HidProblem;
using test::waitFor;
using namespace std::chrono_literals;

constexpr const char *Instance = "L";
const std::vector<PlannedAction> Chain{Home{}};

// How a chain ended, as each way of starting it tells it.
struct Outcome {
    RunRecord record;
    int status = -1; // the command line's exit status, or the one the bus reply names
};

// One way a chain starts; each drives the launcher `Instance` of `hid`.
class Starter {
  public:
    virtual ~Starter() = default;
    virtual void start() = 0;
    // Stopped the way this front stops a chain: the window closed, a key at the desk, Stop.
    virtual void stop() = 0;
    // The caller is paused for a while, then goes on (the command line has none).
    virtual void hold(bool) {}
    virtual bool ended() const = 0;
    virtual Outcome outcome() const = 0;
};

// The window carries out the command line's chain: the status is the one it exits with.
class CommandLine : public Starter {
  public:
    explicit CommandLine(test::FakeHidOs &hid, hid::ProblemHandler told)
        : window_(std::nullopt, hid.share())
    {
        window_.onProblem = std::move(told);
    }
    void start() override
    {
        window_.carryOut(Chain, {DefaultSpan, std::nullopt, 300ms}, {Action{Home{}}});
        window_.startActions();
        begun_ = true;
    }
    void stop() override
    {
        window_.close();
        closed_ = true;
    }
    bool ended() const override
    {
        const RunRecord &record = window_.runRecord();
        return begun_ && (record.actionsDone || record.actionFault ||
                          record.launcherLostDuringActions || closed_);
    }
    Outcome outcome() const override
    {
        return {window_.runRecord(), actionsRunEnd(window_.runRecord(), Chain).status};
    }
    TwPindle &window() { return window_; }

  private:
    TwPindle window_;
    bool begun_ = false;
    bool closed_ = false;
};

// Another program calls Home over the bus; the front it is served by keeps each end.
class OverTheBus : public Starter {
  public:
    OverTheBus()
    {
        EXPECT_TRUE(config_.isValid() && QDir(config_.path()).mkpath("korvanel"));
        environment_.insert("XDG_CONFIG_HOME", config_.path());
        EXPECT_EQ(bus_.start(), std::nullopt);
        served_ = bus_.connect("served");
        caller_ = bus_.connect("caller");
    }
    ~OverTheBus() override
    {
        if (service_)
            service_->end();
    }
    // Serves `front`, whose start is kept so that each end is seen.
    void serve(ActionService::Front front)
    {
        auto start = std::move(front.start);
        front.start = [this, start](const ActionSetup &setup,
                                    std::function<void(const ChainEnd &)> done) {
            start(setup, [this, done](const ChainEnd &end) {
                ends_.push_back(end);
                done(end);
            });
        };
        service_ = std::make_unique<ActionService>(std::move(front), environment_);
        ASSERT_EQ(service_->serve(served_), std::nullopt);
    }
    void start() override
    {
        const QDBusMessage home =
            QDBusMessage::createMethodCall(BusName, BusPath, BusInterface, "Home");
        pending_ = caller_.asyncCall(home, 60000);
    }
    void callStop()
    {
        // Answered by this very loop: not waited for here.
        stopping_ = caller_.asyncCall(
            QDBusMessage::createMethodCall(BusName, BusPath, BusInterface, "Stop"), 60000);
    }
    bool ended() const override { return pending_ && pending_->isFinished() && !ends_.empty(); }
    Outcome outcome() const override
    {
        EXPECT_EQ(ends_.size(), 1u) << "each chain ends once";
        const QDBusMessage reply = pending_->reply();
        const int status = reply.type() == QDBusMessage::ReplyMessage
                               ? ExitDone
                               : statusOfBusError(reply.errorName().toStdString());
        return {ends_.empty() ? RunRecord{} : ends_.front().record, status};
    }

  private:
    QTemporaryDir config_;
    QProcessEnvironment environment_;
    test::PrivateBus bus_;
    QDBusConnection served_{QString()};
    QDBusConnection caller_{QString()};
    std::unique_ptr<ActionService> service_;
    std::optional<QDBusPendingCall> pending_;
    std::optional<QDBusPendingCall> stopping_;
    std::vector<ChainEnd> ends_;
};

// At the window of an interactive run, where the desk's Esc stops it.
class AtTheWindow : public OverTheBus {
  public:
    AtTheWindow(test::FakeHidOs &hid, hid::ProblemHandler told) : window_(std::nullopt, hid.share())
    {
        window_.onProblem = std::move(told);
        ActionService::Front front;
        front.start = [this](const ActionSetup &setup, std::function<void(const ChainEnd &)> done) {
            window_.runRemote(setup.actions, setup.settings, std::move(done), setup.given);
        };
        front.stop = [this](StoppedBy by) { window_.stopRemote(by); };
        front.busy = [this] { return window_.actionRunning(); };
        front.launchers = [this] { return window_.launchers(); };
        serve(std::move(front));
        window_.show();
    }
    void stop() override
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&window_, &press);
    }
    void hold(bool held) override { window_.holdRemote(held); }

  private:
    TwPindle window_;
};

// korvanel --service, where another program's Stop stops it.
class AtTheService : public OverTheBus {
  public:
    AtTheService(test::FakeHidOs &hid, hid::ProblemHandler told)
        : host_([&hid] { return hid.share(); })
    {
        host_.onProblem = std::move(told);
        ActionService::Front front;
        front.start = [this](const ActionSetup &setup, std::function<void(const ChainEnd &)> done) {
            host_.start(setup.actions, setup.settings, std::move(done), setup.given);
        };
        front.stop = [this](StoppedBy by) { host_.stop(by); };
        front.hold = [this](bool held) { host_.hold(held); };
        front.busy = [this] { return host_.running(); };
        front.launchers = [this] { return host_.launchers(); };
        serve(std::move(front));
    }
    void stop() override { callStop(); }
    void hold(bool held) override { host_.hold(held); }

  private:
    ChainHost host_;
};

enum class Front { CommandLine, AtTheWindow, AtTheService };

std::unique_ptr<Starter> make(Front front, test::FakeHidOs &hid, hid::ProblemHandler told)
{
    switch (front) {
    case Front::CommandLine:
        return std::make_unique<CommandLine>(hid, std::move(told));
    case Front::AtTheWindow:
        return std::make_unique<AtTheWindow>(hid, std::move(told));
    case Front::AtTheService:
        return std::make_unique<AtTheService>(hid, std::move(told));
    }
    return nullptr;
}

enum class Way { CarriedOut, Stopped, Unplugged, StopRefused, PausedAndResumed };

struct Case {
    const char *name;
    Way way;
    int status;
    bool actionsDone;
    bool lost;
    bool everyStopWritten;
};

const Case Cases[] = {
    {"CarriedOut", Way::CarriedOut, ExitDone, true, false, true},
    {"Stopped", Way::Stopped, ExitActionUnfinished, false, false, true},
    {"Unplugged", Way::Unplugged, ExitNoLauncher, false, true, true},
    // The launcher refuses the final stop and each of its tries: it may still be moving.
    {"StopRefused", Way::StopRefused, ExitStopNotWritten, true, false, false},
    {"PausedAndResumed", Way::PausedAndResumed, ExitDone, true, false, true},
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

void PrintTo(Front front, std::ostream *os)
{
    static const char *const names[] = {"CommandLine", "AtTheWindow", "AtTheService"};
    *os << names[static_cast<int>(front)];
}

class OneChain : public testing::TestWithParam<std::tuple<Front, Case>> {
  protected:
    void report(std::uint8_t stopByte0, std::uint8_t stopByte1)
    {
        hid.feed(Instance, {stopByte0, stopByte1, 0, 0, 0, 0, 0, 0});
    }
    std::size_t homings() const
    {
        const std::vector<std::string> writes = test::WrittenCommands(hid);
        return static_cast<std::size_t>(std::count(writes.begin(), writes.end(), "L:06"));
    }
    // The corner, reported as a launcher reports, until the chain has ended.
    void reportTheCornerUntilEnded(Starter &starter)
    {
        QTimer corner;
        QObject::connect(&corner, &QTimer::timeout,
                         [this] { report(StopByte0Down, StopByte1Left); });
        corner.start(10);
        ASSERT_TRUE(waitFor([&] { return starter.ended(); }));
    }
    static void runFor(std::chrono::milliseconds time)
    {
        QTimer over;
        over.setSingleShot(true);
        over.start(time);
        ASSERT_TRUE(waitFor([&] { return !over.isActive(); }, time + 5s));
    }

    test::FakeHidOs hid;
    std::vector<HidProblem> told;
};

TEST_P(OneChain, EndsAsTheOtherFrontsEndIt)
{
    const auto &[front, c] = GetParam();
    hid.plug(Instance, LauncherVendorId, LauncherProductId, 8, 8);
    std::unique_ptr<Starter> starter =
        make(front, hid, [this](const HidProblem &problem) { told.push_back(problem); });
    ASSERT_TRUE(waitFor([&] { return hid.openHandles(Instance) > 0; }));
    starter->start();
    report(0, 0);
    ASSERT_TRUE(waitFor([&] { return homings() == 1; })) << "the chain never drove";

    switch (c.way) {
    case Way::CarriedOut:
        reportTheCornerUntilEnded(*starter);
        break;
    case Way::Stopped:
        starter->stop();
        break;
    case Way::Unplugged:
        hid.unplug(Instance);
        hid.notify();
        break;
    case Way::StopRefused:
        // Every write fails from here on, the final stop's tries too.
        hid.failWrites(Instance, EIO);
        reportTheCornerUntilEnded(*starter);
        break;
    case Way::PausedAndResumed:
        // Ctrl+Z: the last resort stops the launcher; on SIGCONT the chain sends its command
        // again. Then the caller is held for a while, and goes on.
        EXPECT_GE(lastResortStop().writeAll(), 1);
        report(0, 0);
        ASSERT_TRUE(waitFor([&] { return homings() == 2; })) << "not sent again after Ctrl+Z";
        starter->hold(true);
        runFor(100ms);
        starter->hold(false);
        reportTheCornerUntilEnded(*starter);
        break;
    }
    ASSERT_TRUE(waitFor([&] { return starter->ended(); })) << "the chain never ended";

    const Outcome outcome = starter->outcome();
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_TRUE(outcome.record.launcherDriven);
    EXPECT_EQ(outcome.record.actionsDone, c.actionsDone);
    EXPECT_FALSE(outcome.record.actionFault);
    EXPECT_EQ(outcome.record.launcherLostDuringActions, c.lost);
    EXPECT_EQ(outcome.record.everyStopWritten, c.everyStopWritten);
    if (c.way != Way::Unplugged) {
        EXPECT_EQ(test::WrittenCommands(hid).back(), "L:00") << "the launcher left moving";
    }

    // Writes that fail are told as they fail and as they go out again; the final word on the
    // stop is told once, and nothing else is.
    std::erase_if(told, [](const HidProblem &p) {
        return p.kind == HidProblem::Kind::CommandNotWritten ||
               p.kind == HidProblem::Kind::CommandsWrittenAgain;
    });
    EXPECT_EQ(told.size(), c.everyStopWritten ? 0u : 1u);
    for (const HidProblem &problem : told)
        EXPECT_EQ(problem.kind, HidProblem::Kind::StopNotWritten);
    hid.failWrites(Instance, 0);
}

std::string rowName(const testing::TestParamInfo<OneChain::ParamType> &row)
{
    std::ostringstream name;
    PrintTo(std::get<0>(row.param), &name);
    return name.str() + "_" + std::get<1>(row.param).name;
}

INSTANTIATE_TEST_SUITE_P(Fronts, OneChain,
                         testing::Combine(testing::Values(Front::CommandLine, Front::AtTheWindow,
                                                          Front::AtTheService),
                                          testing::ValuesIn(Cases)),
                         rowName);

} // namespace
} // namespace korvanel
