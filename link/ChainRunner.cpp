#include "ChainRunner.h"

#include "ActionDriver.h"
#include "HidController.h"
#include "LastResortStop.h"
#include "LauncherLink.h"

#include <QTimer>

#include <utility>

namespace korvanel {

ChainRunner::ChainRunner(LauncherLink &link, Outlets outlets, QObject *parent)
    : QObject(parent), link_(link), outlets_(std::move(outlets))
{
    link_.events.drivenChanged = [this] { launcherChanged(); };
    link_.controller()->onDeviceData = [this](hid::HidDevice *device, std::uint8_t,
                                              const std::uint8_t *data,
                                              std::uint16_t size) { report(device, data, size); };
}

ChainRunner::~ChainRunner()
{
    // The link may outlive the runner by a moment: it must not call back into it.
    link_.events.drivenChanged = nullptr;
}

void ChainRunner::start(Chain chain, Done done, const std::optional<LauncherState> &shown)
{
    notePause();
    record_ = {};
    given_ = std::move(chain.given);
    done_ = std::move(done);
    heldSince_.reset();
    if (link_.canDrive())
        record_.launcherDriven = true;
    else if (shown)
        record_.noteLauncher(*shown);
    if (!link_.canDrive()) {
        driver_.reset();
        finish(StoppedBy::Nobody);
        return;
    }
    // The chain belongs to the launcher it starts on: one plugged in meanwhile was never homed,
    // and gets nothing from it, not even a claim.
    link_.keepToDriven(true);
    link_.facts().reckonBy(Clock::now(), chain.settings.span, chain.settings.travel);
    driver_ = std::make_unique<ActionDriver>(
        ActionRun(std::move(chain.actions), chain.settings, link_.facts()),
        ActionDriver::Outlets{[this](Command c) { send(c); },
                              [this] {
                                  if (outlets_.showTargets)
                                      outlets_.showTargets();
                              },
                              [this](const Step &step) {
                                  record_.actionFault = step.fault;
                                  record_.actionsDone = !step.fault.has_value();
                                  finish(StoppedBy::Nobody);
                              },
                              [this] { notePause(); },
                              [this](std::optional<TimePoint> at) { link_.stopBy(at); }});
    // A launcher that has been reporting is known by its latest report; one just driven gets a
    // moment to say where its end stops are.
    if (reported_) {
        driver_->start();
        return;
    }
    awaitReport_ = true;
    QTimer::singleShot(FirstReportWait, driver_.get(), [this] {
        if (!std::exchange(awaitReport_, false))
            return;
        driver_->start();
    });
}

void ChainRunner::stop(StoppedBy by)
{
    if (running())
        finish(by);
}

void ChainRunner::hold(bool held)
{
    if (!running() || !driver_ || held == heldSince_.has_value())
        return;
    const TimePoint now = Clock::now();
    if (held) {
        driver_->suspend();
        send(CmdStop);
        heldSince_ = now;
        return;
    }
    const TimePoint stoppedAt = *std::exchange(heldSince_, std::nullopt);
    link_.facts().paused(stoppedAt, now);
    driver_->resume(stoppedAt, now);
}

bool ChainRunner::report(hid::HidDevice *device, const std::uint8_t *data, std::uint16_t size)
{
    // A report can be the first thing to run after a pause: the position must not count it.
    notePause();
    if (!link_.report(device, data, size))
        return false;
    reported_ = true;
    if (!running() || !driver_)
        return true;
    if (std::exchange(awaitReport_, false))
        driver_->start();
    else if (driver_->running())
        driver_->report();
    return true;
}

void ChainRunner::notePause()
{
    link_.catchUp();
    const std::optional<TimePoint> stoppedAt = lastResortStop().takeWritten();
    if (!stoppedAt)
        return;
    const TimePoint now = Clock::now();
    // The launcher stood still from the stop on, whatever it was told before.
    link_.facts().paused(*stoppedAt, now);
    if (driver_ && driver_->running())
        driver_->paused(*stoppedAt, now);
    if (outlets_.paused)
        outlets_.paused();
}

bool ChainRunner::lookAtStage(TimePoint now)
{
    const bool live = running() && driver_ && driver_->running();
    const std::optional<StageWatch::Change> change =
        stageWatch_.look(live ? driver_->stage() : std::nullopt, now);
    if (!change)
        return false;
    told_ = change->stage;
    if (outlets_.staged)
        outlets_.staged(*change);
    return true;
}

std::optional<TravelTimes> ChainRunner::measuredTravel() const
{
    return driver_ ? driver_->measuredTravel() : std::nullopt;
}

void ChainRunner::send(Command command)
{
    link_.send(command);
    if (outlets_.sent)
        outlets_.sent(LauncherLink::outgoing(command));
}

void ChainRunner::launcherChanged()
{
    reported_ = false;
    // Where a chain was heading means nothing to another launcher.
    if (running()) {
        record_.launcherLostDuringActions = true;
        finish(StoppedBy::Nobody);
    }
    if (outlets_.launcherChanged)
        outlets_.launcherChanged();
}

void ChainRunner::finish(StoppedBy by)
{
    awaitReport_ = false;
    heldSince_.reset();
    if (driver_)
        driver_->halt();
    // The step that ended the chain has sent its stop; one stopped on the way gets it now. The
    // front hears that the stop is in force either way.
    if (link_.inForce() != CmdStop)
        link_.send(CmdStop);
    if (outlets_.sent)
        outlets_.sent(CmdStop);
    if (!link_.makeSureAllStopped())
        record_.everyStopWritten = false;
    link_.keepToDriven(false);
    // Whoever hears of the end finds nothing said to run any more.
    lookAtStage(Clock::now());
    const ChainEnd end{record_, measuredTravel(), by};
    const Done done = std::exchange(done_, nullptr);
    if (done)
        done(end);
}

} // namespace korvanel
