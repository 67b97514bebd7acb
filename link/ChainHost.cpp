#include "ChainHost.h"

#include "ActionDriver.h"
#include "HidController.h"
#include "LastResortStop.h"
#include "LauncherLink.h"
#include "Tick.h"

namespace korvanel {

ChainHost::ChainHost(std::unique_ptr<hid::HidOs> hidOs, QObject *parent)
    : QObject(parent), link_(std::make_unique<LauncherLink>(std::move(hidOs)))
{
    LauncherLink::Events &events = link_->events;
    events.shown = [this](const LauncherState &state) {
        show({ShownLauncher::Kind::Launcher, state, 0});
    };
    events.noLauncher = [this] { show({}); };
    events.notTaken = [this](const LauncherState &state, int error) {
        show({ShownLauncher::Kind::NotTaken, state, error});
    };
    events.drivenChanged = [this] { reported_ = false; };
    events.problem = [this](const hid::HidProblem &problem) {
        if (onProblem)
            onProblem(problem);
    };
    hid::HidController *controller = link_->controller();
    controller->onArrival = [this](hid::HidDevice *device) { link_->arrival(device); };
    controller->onRemoval = [this](hid::HidDevice *device) { removal(device); };
    controller->onDeviceData = [this](hid::HidDevice *device, std::uint8_t,
                                      const std::uint8_t *data,
                                      std::uint16_t size) { report(device, data, size); };

    tick_.setTimerType(Qt::PreciseTimer);
    tick_.setInterval(TickInterval);
    connect(&tick_, &QTimer::timeout, this, &ChainHost::tick);
    tick_.start();
}

ChainHost::~ChainHost()
{
    release();
}

void ChainHost::start(std::vector<PlannedAction> actions, RunSettings settings, Done done,
                      std::vector<Action> given)
{
    notePause();
    record_ = {};
    given_ = std::move(given);
    done_ = std::move(done);
    if (link_->canDrive())
        record_.launcherDriven = true;
    else if (shown_.kind == ShownLauncher::Kind::Launcher)
        record_.noteLauncher(shown_.state);
    if (!link_->canDrive()) {
        finish(StoppedBy::Nobody);
        return;
    }
    // The chain belongs to the launcher it starts on: one plugged in meanwhile gets nothing.
    link_->keepToDriven(true);
    link_->facts().reckonBy(Clock::now(), settings.span, settings.travel);
    driver_ = std::make_unique<ActionDriver>(
        ActionRun(std::move(actions), settings, link_->facts()),
        ActionDriver::Outlets{[this](Command c) { link_->send(c); },
                              {},
                              [this](const Step &step) {
                                  record_.actionFault = step.fault;
                                  record_.actionsDone = !step.fault.has_value();
                                  finish(StoppedBy::Nobody);
                              },
                              [this] { notePause(); },
                              [this](std::optional<TimePoint> at) { link_->stopBy(at); }});
    // A launcher that has been reporting is known by its latest report; one just driven gets a
    // moment to say where its end stops are.
    if (reported_) {
        driver_->start();
        return;
    }
    awaitReport_ = true;
    QTimer::singleShot(FirstReportWait, driver_.get(), [this] {
        if (!awaitReport_)
            return;
        awaitReport_ = false;
        driver_->start();
    });
}

void ChainHost::stop(StoppedBy by)
{
    if (running()) {
        finish(by);
        return;
    }
    link_->send(CmdStop);
    if (!link_->makeSureAllStopped())
        everyStopWritten_ = false;
}

void ChainHost::hold(bool held)
{
    if (!running() || !driver_ || held == heldSince_.has_value())
        return;
    const TimePoint now = Clock::now();
    if (held) {
        driver_->suspend();
        link_->send(CmdStop);
        heldSince_ = now;
        return;
    }
    const TimePoint stoppedAt = *std::exchange(heldSince_, std::nullopt);
    link_->facts().paused(stoppedAt, now);
    driver_->resume(stoppedAt, now);
}

std::optional<Position> ChainHost::position() const
{
    return link_->facts().position(Clock::now());
}

std::vector<HeldLauncher> ChainHost::launchers() const
{
    return heldLaunchers(*link_);
}

bool ChainHost::release()
{
    if (released_)
        return everyStopWritten_;
    released_ = true;
    tick_.stop();
    if (running())
        finish(StoppedBy::Ending);
    if (!link_->release())
        everyStopWritten_ = false;
    return everyStopWritten_;
}

void ChainHost::tick()
{
    notePause();
    link_->beginTick();
    link_->retry();
    const std::optional<Position> now = position();
    const bool staged = lookAtStage(Clock::now());
    if (shownChanged_ || now != lastPosition_ || staged) {
        shownChanged_ = false;
        lastPosition_ = now;
        if (changed)
            changed();
    }
}

void ChainHost::removal(hid::HidDevice *device)
{
    if (!link_->removal(device))
        return;
    // Where a chain was heading means nothing to another launcher.
    if (running()) {
        awaitReport_ = false;
        record_.launcherLostDuringActions = true;
        finish(StoppedBy::Nobody);
    }
    link_->driveNext();
}

void ChainHost::report(hid::HidDevice *device, const std::uint8_t *data, std::uint16_t size)
{
    if (device != link_->driven())
        return;
    // A report can be the first thing to run after a pause: the position must not count it.
    notePause();
    if (!link_->report(device, data, size))
        return;
    reported_ = true;
    if (!running() || !driver_)
        return;
    if (awaitReport_) {
        awaitReport_ = false;
        driver_->start();
    } else if (driver_->running()) {
        driver_->report();
    }
}

void ChainHost::notePause()
{
    link_->catchUp();
    const std::optional<TimePoint> stoppedAt = lastResortStop().takeWritten();
    if (!stoppedAt)
        return;
    const TimePoint now = Clock::now();
    // The launcher stood still from the stop on; a running chain carries on from there and
    // sends its command again, and between chains the stop is what is in force anyway.
    link_->facts().paused(*stoppedAt, now);
    if (driver_ && driver_->running())
        driver_->paused(*stoppedAt, now);
}

void ChainHost::show(ShownLauncher shown)
{
    if (shown == shown_)
        return;
    shown_ = std::move(shown);
    shownChanged_ = true;
}

bool ChainHost::lookAtStage(TimePoint now)
{
    const bool live = running() && driver_ && driver_->running();
    const std::optional<StageWatch::Change> change =
        stageWatch_.look(live ? driver_->stage() : std::nullopt, now);
    if (!change)
        return false;
    stage_ = change->stage;
    return true;
}

void ChainHost::finish(StoppedBy by)
{
    awaitReport_ = false;
    heldSince_.reset();
    if (driver_)
        driver_->halt();
    link_->send(CmdStop);
    if (!link_->makeSureAllStopped()) {
        record_.everyStopWritten = false;
        everyStopWritten_ = false;
    }
    link_->keepToDriven(false);
    // Whoever hears of the end finds nothing said to run any more.
    lookAtStage(Clock::now());
    ChainEnd end{record_, driver_ ? driver_->measuredTravel() : std::nullopt, by};
    Done done = std::exchange(done_, nullptr);
    if (done)
        done(end);
}

} // namespace korvanel
