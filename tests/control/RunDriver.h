#pragma once

// Drives an ActionRun against a simulated launcher on a hand-driven clock, as the window
// would: what was sent, where the launcher ended, and the rules the runner broke on the way.
#include "ActionRun.h"

#include "EndStops.h"
#include "SimulatedLauncher.h"
#include "Tick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace korvanel::test {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

inline const Span Wide{300, 40};
// Slower left than right and down faster than up, so a swapped direction shows; no multiple
// of the report period, so a stop shows anywhere between two reports.
inline const TravelTimes ModelTravel{6304ms, 6097ms, 1203ms, 996ms};
constexpr milliseconds ShotTime{800};
constexpr milliseconds ReportPeriod{10};
inline const TimePoint Start = TimePoint{} + 1h;

constexpr Command LeftDown = CmdLeft | CmdDown;

inline RunSettings settings(std::optional<TravelTimes> travel)
{
    return {Wide, travel, ShotTime};
}

// Fractions of the span, so no case can take the runner's own arithmetic for granted.
inline SimulatedLauncherConfig model(double pan, double tilt, TravelTimes travel = ModelTravel)
{
    SimulatedLauncherConfig config;
    config.travel = travel;
    config.startPan = pan;
    config.startTilt = tilt;
    return config;
}

struct Sent {
    milliseconds at; // after Start
    Command command;
};

// What happened in a run.
struct Record {
    Step last;
    milliseconds end{0};               // when the run ended, after Start
    std::vector<Sent> sent;            // every change of command, as the launcher got it
    std::vector<Position> afterAction; // where the launcher pointed as each action ended
    std::vector<std::optional<TravelTimes>> tables; // measured travel, at each --targets
    std::vector<std::string> broken;                // rules the runner broke along the way
    std::optional<Position> reckoned;               // where the runner thought it ended
    std::optional<TravelTimes> measured;            // what a calibration measured
    std::vector<RunStage> stages; // each stage the run told of, with the latest time it told
};

inline milliseconds since(TimePoint at)
{
    return std::chrono::duration_cast<milliseconds>(at - Start);
}

// How long a command takes to reach the launcher, and a report to come back from it.
struct Latency {
    milliseconds command{0};
    milliseconds report{0};
};

// The process is stopped at `at` for `length` (Ctrl+Z, then fg): the last-resort stop reaches
// the launcher, and the runner hears of the pause before its next advance.
struct Pause {
    milliseconds at;
    milliseconds length;
};

// Drives a run as the window will: an input report every ReportPeriod carrying the launcher's
// end stops of that moment, and the runner's wake time on a precise timer that may fire late.
// The reports keep a pace of their own, so they come early and late against every timer.
inline Record drive(std::vector<PlannedAction> actions, const RunSettings &runSettings,
                    SimulatedLauncher &launcher, milliseconds timerLate = 0ms,
                    LauncherFacts *known = nullptr, Latency latency = {},
                    std::optional<Pause> pause = std::nullopt)
{
    // What the launcher's owner keeps: every report, every command that went out.
    LauncherFacts own(runSettings.span, runSettings.travel);
    LauncherFacts &facts = known ? *known : own;
    ActionRun run(std::move(actions), runSettings, facts);
    Record record;
    std::uint8_t stop0 = launcher.stopByte0();
    std::uint8_t stop1 = launcher.stopByte1();
    facts.reportSeen(Start, stop0, stop1);
    bool reported = true;
    std::size_t finished = 0;
    TimePoint nextReport = Start + 3ms;
    TimePoint now = Start;
    Command sent = launcher.command();
    struct Report {
        TimePoint arrives;
        std::uint8_t stop0, stop1;
    };
    std::deque<Sent> onTheWay;  // commands not yet at the launcher, `at` since Start
    std::deque<Report> reports; // reports not yet at the runner
    const auto seeStage = [&run, &record](TimePoint at) {
        const std::optional<RunStage> stage = run.stage(at);
        if (!stage)
            return;
        if (!record.stages.empty() && record.stages.back().sameStage(*stage))
            record.stages.back().elapsed = stage->elapsed;
        else
            record.stages.push_back(*stage);
    };
    for (;;) {
        // Before the step too: what a stage that ends now said last.
        seeStage(now);
        const Step step = reported ? run.report(now) : run.wake(now);
        seeStage(now);
        const std::string at = " at " + std::to_string(since(now).count()) + " ms";
        // Told bit by bit, not by the rule the runner itself uses.
        if (((step.command & CmdUp) && (stop0 & StopByte0Up)) ||
            ((step.command & CmdDown) && (stop0 & StopByte0Down)) ||
            ((step.command & CmdLeft) && (stop1 & StopByte1Left)) ||
            ((step.command & CmdRight) && (stop1 & StopByte1Right)))
            record.broken.push_back("a direction whose end stop shows" + at);
        if ((step.command & CmdFire) && ClearBits(step.command, CmdFire) != CmdStop)
            record.broken.push_back("Fire with a motion bit" + at);
        if (step.state == Step::State::Running && step.wakeAt < now)
            record.broken.push_back("a wake time in the past" + at);
        if (step.showTargets)
            record.tables.push_back(run.measuredTravel());
        if (step.command != sent) {
            sent = step.command;
            facts.commandTaken(now, step.command);
            record.sent.push_back({since(now), step.command});
            onTheWay.push_back({since(now) + latency.command, step.command});
        }
        for (; !onTheWay.empty() && Start + onTheWay.front().at <= now; onTheWay.pop_front())
            launcher.receive(now, onTheWay.front().command);
        for (; finished < run.actionIndex(); ++finished)
            record.afterAction.push_back(launcher.degrees(Wide));
        if (now - Start > 10min)
            record.broken.push_back("no end after ten minutes");
        if (step.state != Step::State::Running || now - Start > 10min) {
            // The last commands still reach the launcher.
            for (const Sent &late : onTheWay)
                launcher.receive(Start + late.at, late.command);
            record.last = step;
            record.end = since(now);
            record.reckoned = run.position(now);
            record.measured = run.measuredTravel();
            return record;
        }
        // Time runs on, the launcher taking commands and making reports, until the runner's
        // wake time or a report reaches it.
        const TimePoint wake = step.wakeAt + (step.showTargets ? 0ms : timerLate);
        for (;;) {
            TimePoint next = std::min(wake, nextReport);
            if (!onTheWay.empty())
                next = std::min(next, Start + onTheWay.front().at);
            if (!reports.empty())
                next = std::min(next, reports.front().arrives);
            if (pause && Start + pause->at <= next) {
                // What the launcher reports while the process stands still is the same
                // throughout; the runner reads it after the pause.
                now = Start + pause->at;
                launcher.receive(now, CmdStop);
                onTheWay.clear();
                now += pause->length;
                launcher.runTo(now);
                while (nextReport <= now)
                    nextReport += ReportPeriod;
                facts.paused(Start + pause->at, now);
                run.paused(Start + pause->at, now);
                sent = CmdStop;
                pause.reset();
                reported = false;
                break;
            }
            now = next;
            launcher.runTo(now);
            for (; !onTheWay.empty() && Start + onTheWay.front().at <= now; onTheWay.pop_front())
                launcher.receive(now, onTheWay.front().command);
            if (nextReport <= now) {
                reports.push_back(
                    {now + latency.report, launcher.stopByte0(), launcher.stopByte1()});
                nextReport += ReportPeriod;
            }
            reported = false;
            for (; !reports.empty() && reports.front().arrives <= now; reports.pop_front()) {
                stop0 = reports.front().stop0;
                stop1 = reports.front().stop1;
                facts.reportSeen(now, stop0, stop1);
                reported = true;
            }
            if (reported || now >= wake)
                break;
        }
    }
}

inline std::vector<Command> commands(const Record &record)
{
    std::vector<Command> sent;
    for (const Sent &s : record.sent)
        sent.push_back(s.command);
    return sent;
}

// Within 1.5% of each span.
inline testing::AssertionResult closeTo(Position got, Position expected)
{
    if (std::abs(got.pan - expected.pan) <= 0.015 * Wide.pan &&
        std::abs(got.tilt - expected.tilt) <= 0.015 * Wide.tilt)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "pan " << got.pan << ", tilt " << got.tilt << " instead of pan " << expected.pan
           << ", tilt " << expected.tilt;
}

} // namespace korvanel::test
