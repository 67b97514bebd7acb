#include "ActionRun.h"

#include "Directions.h"
#include "Tick.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace korvanel {

using std::chrono::milliseconds;

ActionRun::ActionRun(std::vector<PlannedAction> actions, RunSettings settings, LauncherFacts &facts)
    : actions_(std::move(actions)), settings_(settings), facts_(facts)
{
    settings_.travel = believableTravel(settings_.travel);
    // A shot of no length would ask to be woken at the moment it starts, for ever.
    settings_.shotTime = std::max(settings_.shotTime, milliseconds{1});
}

Step ActionRun::report(TimePoint now)
{
    return step(now);
}

Step ActionRun::wake(TimePoint now)
{
    return step(now);
}

Step ActionRun::step(TimePoint now)
{
    if (end_)
        return *end_;
    // A stop may have come to hold since the last report.
    facts_.lookAt(now);
    const HeldEndStops &stops = facts_.stops();

    Step step;
    std::optional<RunFault> failed;
    if (const std::optional<DisbelievedStop> early = facts_.takeDisbelieved()) {
        failed = fault(RunFailure::EndStopTooEarly, early->direction);
        failed->reckoned = early->reckoned;
    } else {
        for (const Axis axis : {Axis::Pan, Axis::Tilt}) {
            const Command start = directionOn(axis, false);
            const Command end = directionOn(axis, true);
            if (!failed && reached(start, now) && reached(end, now))
                failed = fault(RunFailure::OppositeEndStops, static_cast<Command>(start | end));
        }
        if (!failed && phase_ != Phase::Begin && now >= deadline_)
            failed = fault(RunFailure::Deadline);
    }
    while (!failed) {
        if (index_ == actions_.size()) {
            step.state = Step::State::Finished;
            break;
        }
        if (phase_ == Phase::Begin && std::holds_alternative<ShowTargets>(actions_[index_])) {
            ++index_;
            step.showTargets = true;
            step.wakeAt = now;
            break;
        }
        const std::variant<Hold, Next, RunFault> outcome = work(now);
        if (const auto *hold = std::get_if<Hold>(&outcome)) {
            step.command = hold->command;
            // A stop that shows is looked at again when it would hold, report or not.
            step.wakeAt = std::min({hold->until, deadline_, stops.nextHold(now)});
            if (hold->command != CmdStop)
                step.stopBy = std::min(hold->until, deadline_);
            break;
        }
        if (const auto *fault = std::get_if<RunFault>(&outcome))
            failed = *fault;
    }
    if (failed) {
        step.state = Step::State::Failed;
        step.fault = failed;
        // A calibration that failed leaves the times it started with.
        if (index_ < actions_.size() && std::holds_alternative<Calibrate>(actions_[index_]))
            facts_.reckonBy(now, settings_.span, settings_.travel);
    }
    if (step.state != Step::State::Running) {
        step.command = CmdStop;
        step.wakeAt = TimePoint::max();
        end_ = step;
    }

    // Any stop that shows withholds its direction at once, held or not.
    step.command = commandInForce(step.command, false, stops.byte0(), stops.byte1());
    if (step.command == CmdStop)
        step.stopBy.reset();
    return step;
}

void ActionRun::paused(TimePoint stoppedAt, TimePoint now)
{
    if (end_ || now <= stoppedAt)
        return;
    const Clock::duration pause = now - stoppedAt;
    const auto later = [pause](TimePoint &at) {
        if (at != TimePoint::min() && at != TimePoint::max())
            at += pause;
    };
    for (TimePoint *at :
         {&deadline_, &stageSince_, &homingUntil_, &travelStart_, &panRun_.until, &tiltRun_.until})
        later(*at);
    if (leftStop_)
        later(*leftStop_);
    if (shotUntil_)
        later(*shotUntil_);
}

std::optional<RunStage> ActionRun::stage(TimePoint now) const
{
    if (end_ || index_ >= actions_.size())
        return std::nullopt;
    RunStage stage;
    stage.action = index_;
    stage.elapsed = std::max(now - stageSince_, Clock::duration::zero());
    switch (phase_) {
    case Phase::Begin:
        return std::nullopt;
    case Phase::Homing:
        stage.kind = RunStage::Kind::Homing;
        stage.direction = CmdLeft | CmdDown;
        break;
    case Phase::Measuring:
        stage.kind = RunStage::Kind::Timing;
        stage.direction = Directions[travel_].command;
        break;
    case Phase::Moving:
        stage.kind = corrected_ ? RunStage::Kind::Correcting : RunStage::Kind::Turning;
        stage.direction = static_cast<Command>(panRun_.direction | tiltRun_.direction);
        break;
    case Phase::Firing:
        stage.kind = RunStage::Kind::Firing;
        stage.shots = std::get<Fire>(actions_[index_]).shots;
        stage.shot = std::min(stage.shots - shotsLeft_ + 1, stage.shots);
        break;
    }
    return stage;
}

std::variant<ActionRun::Hold, ActionRun::Next, RunFault> ActionRun::work(TimePoint now)
{
    switch (phase_) {
    case Phase::Begin:
        return begin(now);
    case Phase::Homing:
        return home(now);
    case Phase::Measuring:
        return measure(now);
    case Phase::Moving:
        return move(now);
    case Phase::Firing:
        return fire(now);
    }
    return Next{};
}

std::variant<ActionRun::Hold, ActionRun::Next, RunFault> ActionRun::begin(TimePoint now)
{
    const PlannedAction &action = actions_[index_];
    const milliseconds homing = homingBound(settings_.travel);
    const bool fromTravel = settings_.travel.has_value();
    const bool known = facts_.position(now).has_value();
    if (std::holds_alternative<Home>(action)) {
        deadline_ = now + actionBound(action, settings_, known) + DeadlineSlack;
        startHoming(now, Phase::Begin, homing, fromTravel);
    } else if (std::holds_alternative<Calibrate>(action)) {
        // A calibration is what a launcher that got slower needs: neither its homing nor where
        // it believes the launcher to be can go by the travel times it is about to replace.
        facts_.reckonBy(now, settings_.span, std::nullopt);
        deadline_ = now + actionBound(action, settings_, known) + DeadlineSlack;
        startHoming(now, Phase::Measuring, UncalibratedHomingBound, false);
    } else if (std::holds_alternative<AimAt>(action)) {
        if (!settings_.travel)
            return fault(RunFailure::NotCalibrated);
        corrected_ = false;
        deadline_ = now + actionBound(action, settings_, known) + DeadlineSlack;
        if (known)
            startMove(now, true, true);
        else
            startHoming(now, Phase::Moving, homing, fromTravel);
    } else if (const auto *fire = std::get_if<Fire>(&action)) {
        deadline_ = now + actionBound(action, settings_, known) + DeadlineSlack;
        shotsLeft_ = fire->shots;
        shotUntil_.reset();
        phase_ = Phase::Firing;
        stageSince_ = now;
    }
    return Next{};
}

void ActionRun::startHoming(TimePoint now, Phase then, milliseconds bound, bool boundFromTravel)
{
    phase_ = Phase::Homing;
    stageSince_ = now;
    homingUntil_ = now + bound;
    homingBoundFromTravel_ = boundFromTravel;
    afterHoming_ = then;
}

std::variant<ActionRun::Hold, ActionRun::Next, RunFault> ActionRun::home(TimePoint now)
{
    if (reached(CmdLeft, now) && reached(CmdDown, now)) {
        if (afterHoming_ == Phase::Measuring)
            startMeasuring(now, 0);
        else if (afterHoming_ == Phase::Moving)
            startMove(now, true, true);
        else
            return finishAction();
        return Next{};
    }
    if (now >= homingUntil_) {
        const Command missing = (reached(CmdLeft, now) ? CmdStop : CmdLeft) |
                                (reached(CmdDown, now) ? CmdStop : CmdDown);
        RunFault gaveUp = fault(RunFailure::EndStopNeverShowed, static_cast<Command>(missing));
        gaveUp.boundFromTravel = homingBoundFromTravel_;
        return gaveUp;
    }
    return Hold{CmdLeft | CmdDown, homingUntil_};
}

void ActionRun::startMeasuring(TimePoint now, std::size_t travel)
{
    phase_ = Phase::Measuring;
    travel_ = travel;
    travelStart_ = now;
    stageSince_ = now;
    // Calibration times the directions in turn, each from the opposite end stop to its own.
    // Homing or the travel before left the launcher on the stop this one starts from; a travel
    // timed from anywhere else would be short.
    fromStop_ = reached(Directions[travel].opposite, now);
    leftStop_.reset();
    travelBlipped_ = facts_.stops().blipped(Directions[travel].command);
}

std::variant<ActionRun::Hold, ActionRun::Next, RunFault> ActionRun::measure(TimePoint now)
{
    const Direction &timing = Directions[travel_];
    const Command direction = timing.command;
    if (!fromStop_)
        return fault(RunFailure::NotFromStop, direction);
    const HeldEndStops &stops = facts_.stops();
    // The travel is timed from leaving one stop to reaching the other, both as the reports
    // show it (midway between the report before a change and the one that shows it). A
    // command takes a while to reach the launcher, and a report to come back; timed from the
    // command, every travel would be longer by both, and on a busy machine by tens of
    // milliseconds.
    if (!leftStop_)
        leftStop_ = stops.releasedAt(timing.opposite);
    if (reached(direction, now)) {
        if (!leftStop_)
            return fault(RunFailure::NotFromStop, direction);
        // Timed to when the stop began to show, not to when it had held; a stop that showed
        // and went on the way withheld the direction for as long, and that is no travel.
        const TimePoint arrived = stops.showingSince(direction).value_or(now);
        const auto measured = std::chrono::round<milliseconds>(
            arrived - *leftStop_ - (stops.blipped(direction) - travelBlipped_));
        if (!plausibleTravel(measured))
            return fault(RunFailure::ImplausibleTravel, direction, measured);
        timed_.*timing.travel = measured;
        if (travel_ + 1 < std::size(Directions)) {
            startMeasuring(now, travel_ + 1);
            return Next{};
        }
        measured_ = timed_;
        settings_.travel = timed_;
        facts_.reckonBy(now, settings_.span, timed_);
        return finishAction();
    }
    if (now >= travelStart_ + MaxTravel)
        return fault(RunFailure::EndStopNeverShowed, direction);
    return Hold{direction, travelStart_ + MaxTravel};
}

void ActionRun::startMove(TimePoint now, bool pan, bool tilt)
{
    phase_ = Phase::Moving;
    stageSince_ = now;
    const AimAt &aim = std::get<AimAt>(actions_[index_]);
    const std::optional<Position> from = facts_.position(now);
    const AimPlan plan =
        planAim(from.value_or(Position{}), {aim.pan, aim.tilt}, *settings_.travel, settings_.span);
    const auto axisRun = [this, now](const AxisMove &axis) {
        if (axis.direction == CmdStop)
            return AxisRun{};
        // Into a stop the axis drives on until the stop holds, as long as homing may take: a
        // launcher that has got slower gets there all the same.
        milliseconds bound = axis.duration;
        if (axis.intoStop)
            bound = std::max(bound,
                             scaledTime(settings_.travel->along(axis.direction), HomingAllowance));
        return AxisRun{axis.direction, now + bound, axis.intoStop,
                       facts_.stops().blipped(axis.direction)};
    };
    panRun_ = pan ? axisRun(plan.pan) : AxisRun{};
    tiltRun_ = tilt ? axisRun(plan.tilt) : AxisRun{};
}

std::variant<ActionRun::Hold, ActionRun::Next, RunFault> ActionRun::move(TimePoint now)
{
    // Each axis is let go at its own time, or when its end stop holds.
    for (AxisRun *run : {&panRun_, &tiltRun_}) {
        if (run->direction == CmdStop)
            continue;
        // A stop that showed and went withheld the axis for nothing: it runs on that much.
        const Clock::duration blipped = facts_.stops().blipped(run->direction);
        run->until += blipped - run->blipped;
        run->blipped = blipped;
        if (reached(run->direction, now)) {
            run->direction = CmdStop;
        } else if (now >= run->until) {
            if (run->intoStop) {
                RunFault gaveUp = fault(RunFailure::EndStopNeverShowed, run->direction);
                gaveUp.boundFromTravel = true;
                return gaveUp;
            }
            run->direction = CmdStop;
        }
    }
    const bool panMoving = panRun_.direction != CmdStop;
    const bool tiltMoving = tiltRun_.direction != CmdStop;
    if (panMoving || tiltMoving) {
        const TimePoint until = std::min(panMoving ? panRun_.until : TimePoint::max(),
                                         tiltMoving ? tiltRun_.until : TimePoint::max());
        return Hold{static_cast<Command>(panRun_.direction | tiltRun_.direction), until};
    }
    const AimAt &aim = std::get<AimAt>(actions_[index_]);
    const std::optional<Position> at = facts_.position(now);
    if (at && !corrected_) {
        const bool panOff = std::abs(at->pan - std::clamp(aim.pan, 0.0, settings_.span.pan)) >
                            AimTolerance * settings_.span.pan;
        const bool tiltOff = std::abs(at->tilt - std::clamp(aim.tilt, 0.0, settings_.span.tilt)) >
                             AimTolerance * settings_.span.tilt;
        if (panOff || tiltOff) {
            corrected_ = true;
            startMove(now, panOff, tiltOff);
            return Next{};
        }
    }
    return finishAction();
}

std::variant<ActionRun::Hold, ActionRun::Next, RunFault> ActionRun::fire(TimePoint now)
{
    if (shotUntil_) {
        if (now < *shotUntil_)
            return Hold{CmdFire, *shotUntil_};
        shotUntil_.reset();
        --shotsLeft_;
    }
    if (shotsLeft_ == 0)
        return finishAction();
    // Still by what the launcher took: a stop that did not go out keeps Fire back.
    const TimePoint ready = facts_.stillSince(now) + StillBeforeShot;
    if (now < ready)
        return Hold{CmdStop, ready};
    // Both ends of one axis at once is no launcher's state: not one to fire in, held or not.
    if (const Command both = facts_.stops().oppositeShowing(); both != CmdStop)
        return fault(RunFailure::OppositeEndStops, both);
    shotUntil_ = now + settings_.shotTime;
    return Hold{CmdFire, *shotUntil_};
}

ActionRun::Next ActionRun::finishAction()
{
    ++index_;
    phase_ = Phase::Begin;
    return Next{};
}

bool ActionRun::reached(Command direction, TimePoint now) const
{
    return facts_.stops().holds(direction, now);
}

RunFault ActionRun::fault(RunFailure failure, Command direction, milliseconds measured) const
{
    return RunFault{failure, index_, direction, measured};
}

} // namespace korvanel
