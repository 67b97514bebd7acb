#include "ActionDriver.h"

#include <chrono>

namespace korvanel {

ActionDriver::ActionDriver(ActionRun run, Outlets outlets, QObject *parent)
    : QObject(parent), run_(std::move(run)), outlets_(std::move(outlets))
{
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &ActionDriver::wake);
}

void ActionDriver::start()
{
    started_ = true;
    go(&ActionRun::report);
}

void ActionDriver::report()
{
    go(&ActionRun::report);
}

void ActionDriver::paused(TimePoint stoppedAt, TimePoint now)
{
    run_.paused(stoppedAt, now);
    sent_ = CmdStop;
}

void ActionDriver::halt()
{
    ended_ = true;
    timer_.stop();
}

void ActionDriver::wake()
{
    go(&ActionRun::wake);
}

void ActionDriver::go(Step (ActionRun::*next)(TimePoint))
{
    if (ended_ || !started_)
        return;
    if (outlets_.beforeAdvance) {
        outlets_.beforeAdvance();
        if (ended_)
            return;
    }
    Step step = (run_.*next)(Clock::now());
    // The table is printed where the chain has it, after the stop that ended the action
    // before it, and the run goes on at once.
    while (step.showTargets && step.state == Step::State::Running) {
        if (step.command != sent_) {
            sent_ = step.command;
            outlets_.send(step.command);
        }
        if (outlets_.showTargets)
            outlets_.showTargets();
        step = run_.wake(Clock::now());
    }
    if (step.command != sent_ || step.state != Step::State::Running) {
        sent_ = step.command;
        outlets_.send(step.command);
    }
    if (step.state != Step::State::Running) {
        halt();
        outlets_.end(step);
        return;
    }
    if (step.wakeAt == TimePoint::max()) {
        timer_.stop();
        return;
    }
    // Rounded up: a wake that comes early finds nothing due and sleeps again for the rest.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(step.wakeAt - Clock::now());
    timer_.start(std::max<std::chrono::milliseconds>(wait, std::chrono::milliseconds(0)));
}

} // namespace korvanel
