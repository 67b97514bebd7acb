#pragma once

#include "ActionBounds.h"
#include "Aim.h"
#include "Clock.h"
#include "Command.h"
#include "LauncherFacts.h"
#include "PlannedActions.h"
#include "RunStage.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace korvanel {

// An aim that ends further than this fraction of the span from its target (a timer that came
// late, an end stop that showed early) gets one correcting move.
inline constexpr double AimTolerance = 0.005;

enum class RunFailure {
    EndStopNeverShowed, // homing, a calibration or an aim at an end drove to its bound without
                        // the stop showing
    OppositeEndStops,   // both end stops of one axis at once
    ImplausibleTravel,  // a measured full travel outside MinTravel..MaxTravel
    NotFromStop,        // a travel of a calibration did not start on the opposite end stop
    EndStopTooEarly,    // an end stop held far from where the launcher can be (EndStopTrust)
    NotCalibrated,      // an aim with no travel times
    Deadline,           // an action ran past its deadline
};

struct RunFault {
    RunFailure failure = RunFailure::Deadline;
    std::size_t action = 0;                // index in the chain
    Command direction = CmdStop;           // the direction(s) concerned, where there are any
    std::chrono::milliseconds measured{0}; // ImplausibleTravel: the time measured
    // EndStopNeverShowed: the bound came from the travel times, so a launcher that has got
    // slower than its calibration would miss it.
    bool boundFromTravel = false;
    double reckoned = 0; // EndStopTooEarly: where the launcher was reckoned, in degrees

    bool operator==(const RunFault &) const = default;
};

// What the caller does after a step of the run.
struct Step {
    enum class State { Running, Finished, Failed };

    State state = State::Running;
    // The command to be in force from now on; CmdStop once the run has ended either way.
    Command command = CmdStop;
    // Running: wake the run at this time at the latest (round up to the timer's resolution,
    // never down). Only after showTargets is it `now`: wake it again at once.
    TimePoint wakeAt = TimePoint::max();
    // Running: the time by which the command must have stopped, should the run be woken late
    // (the end of a timed move or of a shot, an action's bound). None while it is a stop, and
    // where only a report ends it.
    std::optional<TimePoint> stopBy;
    // The chain reached --targets: show the table now, before advancing again.
    bool showTargets = false;
    std::optional<RunFault> fault; // Failed only
};

// Carries out a chain of actions, one command at a time, on the launcher `facts` describe: the
// owner of the launcher keeps them, from every report and every command that went out, and
// the run reads them. Call report() when a report has come and wake() at the time the run
// asked for (or any time in between, early or late): each returns the command that must be in
// force from that moment, which the caller sends at once. It homes
// when an aim finds the position unknown, moves both axes together and lets each go at its own
// time, fires only with both axes still and never with a motion bit, never returns a direction
// whose end stop shows, and stops on any failure. An end stop counts as reached only once it
// holds (HeldEndStops) and, where the run knows where the launcher is, near where it can be
// (EndStopTrust).
class ActionRun {
  public:
    // `facts` reckon by the span and travel times of `settings`, and outlive the run. An aim
    // homes only when they do not know where the launcher points.
    ActionRun(std::vector<PlannedAction> actions, RunSettings settings, LauncherFacts &facts);

    // A report has come at `now`; the facts hold it.
    Step report(TimePoint now);
    // The time the run asked to be woken at, or any other.
    Step wake(TimePoint now);

    // The launcher was stopped at `stoppedAt` behind the run's back and stood still until
    // `now` (the process was paused; the facts know it). The run goes on as if no time had
    // passed: what was under way carries on for what was left of it, each deadline moves on
    // as much, and the next step returns the command to resume with, which must go out even
    // if it is the one sent before.
    void paused(TimePoint stoppedAt, TimePoint now);

    // The travel times measured by a calibration of this run, to keep in the settings.
    std::optional<TravelTimes> measuredTravel() const { return measured_; }
    // Where the launcher points, when known.
    std::optional<Position> position(TimePoint now) const { return facts_.position(now); }
    // The action running, as an index into the chain (its size once finished).
    std::size_t actionIndex() const { return index_; }
    // What the run is doing at `now`: none before it starts, between actions and once ended.
    std::optional<RunStage> stage(TimePoint now) const;

  private:
    enum class Phase { Begin, Homing, Measuring, Moving, Firing };
    // What a phase wants: keep `command` until `until`, or go on to the next phase now.
    struct Hold {
        Command command;
        TimePoint until;
    };
    struct Next {};

    Step step(TimePoint now);
    std::variant<Hold, Next, RunFault> work(TimePoint now);
    std::variant<Hold, Next, RunFault> begin(TimePoint now);
    std::variant<Hold, Next, RunFault> home(TimePoint now);
    std::variant<Hold, Next, RunFault> measure(TimePoint now);
    std::variant<Hold, Next, RunFault> move(TimePoint now);
    std::variant<Hold, Next, RunFault> fire(TimePoint now);

    void startHoming(TimePoint now, Phase then, std::chrono::milliseconds bound,
                     bool boundFromTravel);
    void startMeasuring(TimePoint now, std::size_t travel);
    // Plans the aim's move from where the launcher is, for the axes asked for.
    void startMove(TimePoint now, bool pan, bool tilt);
    Next finishAction();
    // The end stop that withholds `direction` holds: the launcher is there.
    bool reached(Command direction, TimePoint now) const;
    RunFault fault(RunFailure failure, Command direction = CmdStop,
                   std::chrono::milliseconds measured = {}) const;

    std::vector<PlannedAction> actions_;
    RunSettings settings_;
    LauncherFacts &facts_;
    std::size_t index_ = 0;
    Phase phase_ = Phase::Begin;
    std::optional<Step> end_; // the last step, once the run has ended

    TimePoint deadline_{};   // the running action's
    TimePoint stageSince_{}; // when the stage that stage() tells of began

    // Homing, and what follows it within the same action.
    TimePoint homingUntil_{};
    bool homingBoundFromTravel_ = false;
    Phase afterHoming_ = Phase::Begin;
    // Calibration: which of the four travels is being timed, since when, and those done.
    std::size_t travel_ = 0;
    TimePoint travelStart_{};
    bool fromStop_ = false;             // the travel started on the opposite end stop
    std::optional<TimePoint> leftStop_; // when the stop the travel started from let go
    Clock::duration travelBlipped_{};   // the direction's blips before the travel began
    TravelTimes timed_;
    std::optional<TravelTimes> measured_;
    // An aim: each axis's direction and when it is let go; one correction at most.
    struct AxisRun {
        Command direction = CmdStop;
        TimePoint until{};         // when it is let go; into a stop, when it gives up
        bool intoStop = false;     // driven until its end stop holds
        Clock::duration blipped{}; // the direction's blips so far, made up in `until`
    };
    AxisRun panRun_;
    AxisRun tiltRun_;
    bool corrected_ = false;
    // Shots: how many are left, and when the one being fired ends.
    int shotsLeft_ = 0;
    std::optional<TimePoint> shotUntil_;
};

} // namespace korvanel
