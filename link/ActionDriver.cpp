#include "ActionDriver.h"

#include <QLoggingCategory>

#include <chrono>

namespace korvanel {

// Off unless asked for (QT_LOGGING_RULES="korvanel.actions.debug=true"): each step of a run,
// with its time, the command it asks for and when it wants to be woken.
Q_LOGGING_CATEGORY(actionsLog, "korvanel.actions", QtWarningMsg)

namespace {

double secondsOf(TimePoint at)
{
    return std::chrono::duration<double>(at.time_since_epoch()).count();
}

const char *stateName(Step::State state)
{
    switch (state) {
    case Step::State::Running:
        return "running";
    case Step::State::Finished:
        return "finished";
    case Step::State::Failed:
        return "failed";
    }
    return "?";
}

} // namespace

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

void ActionDriver::suspend()
{
    suspended_ = true;
    timer_.stop();
}

void ActionDriver::resume(TimePoint stoppedAt, TimePoint now)
{
    if (!suspended_)
        return;
    suspended_ = false;
    paused(stoppedAt, now);
    go(&ActionRun::wake);
}

std::optional<RunStage> ActionDriver::stage() const
{
    if (!running() || suspended_)
        return std::nullopt;
    return run_.stage(Clock::now());
}

void ActionDriver::wake()
{
    go(&ActionRun::wake);
}

void ActionDriver::go(Step (ActionRun::*next)(TimePoint))
{
    if (ended_ || !started_ || suspended_)
        return;
    if (outlets_.beforeAdvance) {
        outlets_.beforeAdvance();
        if (ended_)
            return;
    }
    const TimePoint now = Clock::now();
    Step step = (run_.*next)(now);
    qCDebug(actionsLog, "%.6f %s action %zu %s: command %02x, wake in %lld ms", secondsOf(now),
            next == &ActionRun::report ? "report" : "wake", run_.actionIndex(),
            stateName(step.state), static_cast<unsigned>(step.command),
            step.wakeAt == TimePoint::max()
                ? -1LL
                : static_cast<long long>(
                      std::chrono::ceil<std::chrono::milliseconds>(step.wakeAt - now).count()));
    // The table is printed where the chain has it, after the stop that ended the action
    // before it, and the run goes on at once.
    bool sent = false;
    while (step.showTargets && step.state == Step::State::Running) {
        if (step.command != sent_) {
            sent_ = step.command;
            outlets_.send(step.command);
            sent = true;
        }
        if (outlets_.showTargets)
            outlets_.showTargets();
        step = run_.wake(Clock::now());
    }
    if (step.command != sent_ || step.state != Step::State::Running) {
        sent_ = step.command;
        outlets_.send(step.command);
        sent = true;
    }
    // Each command that goes out lets go of the end kept for the one before (LauncherLink).
    const bool keepEnd = sent ? step.stopBy.has_value() : step.stopBy != stopBy_;
    stopBy_ = step.stopBy;
    if (outlets_.stopBy && keepEnd)
        outlets_.stopBy(stopBy_);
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
