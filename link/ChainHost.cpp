#include "ChainHost.h"

#include "ChainRunner.h"
#include "LauncherLink.h"
#include "Tick.h"

namespace korvanel {

ChainHost::ChainHost(std::unique_ptr<hid::HidOs> hidOs, QObject *parent)
    : QObject(parent), link_(std::make_unique<LauncherLink>(std::move(hidOs))),
      runner_(std::make_unique<ChainRunner>(*link_, ChainRunner::Outlets{}))
{
    LauncherLink::Events &events = link_->events;
    events.shown = [this](const LauncherState &state) {
        show({ShownLauncher::Kind::Launcher, state, 0});
    };
    events.noLauncher = [this] { show({}); };
    events.notTaken = [this](const LauncherState &state, int error) {
        show({ShownLauncher::Kind::NotTaken, state, error});
    };
    events.problem = [this](const hid::HidProblem &problem) {
        if (onProblem)
            onProblem(problem);
    };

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
    std::optional<LauncherState> shown;
    if (shown_.kind == ShownLauncher::Kind::Launcher)
        shown = shown_.state;
    runner_->start(
        {std::move(actions), settings, std::move(given)},
        [this, done = std::move(done)](const ChainEnd &end) {
            if (!end.record.everyStopWritten)
                everyStopWritten_ = false;
            if (done)
                done(end);
        },
        shown);
}

void ChainHost::stop(StoppedBy by)
{
    if (running()) {
        runner_->stop(by);
        return;
    }
    link_->send(CmdStop);
    if (!link_->makeSureAllStopped())
        everyStopWritten_ = false;
}

bool ChainHost::running() const
{
    return runner_->running();
}

const std::optional<RunStage> &ChainHost::stage() const
{
    return runner_->stage();
}

const std::vector<Action> &ChainHost::given() const
{
    return runner_->given();
}

void ChainHost::hold(bool held)
{
    runner_->hold(held);
}

std::optional<Position> ChainHost::position() const
{
    return link_->facts().position(Clock::now());
}

std::vector<PluggedLauncher> ChainHost::launchers() const
{
    return pluggedLaunchers(*link_);
}

bool ChainHost::release()
{
    if (released_)
        return everyStopWritten_;
    released_ = true;
    tick_.stop();
    runner_->stop(StoppedBy::Ending);
    if (!link_->release())
        everyStopWritten_ = false;
    return everyStopWritten_;
}

void ChainHost::tick()
{
    runner_->notePause();
    link_->beginTick();
    link_->retry();
    const std::optional<Position> now = position();
    const bool staged = runner_->lookAtStage(Clock::now());
    if (shownChanged_ || now != lastPosition_ || staged) {
        shownChanged_ = false;
        lastPosition_ = now;
        if (onShownChanged)
            onShownChanged();
    }
}

void ChainHost::show(ShownLauncher shown)
{
    if (shown == shown_)
        return;
    shown_ = std::move(shown);
    shownChanged_ = true;
}

} // namespace korvanel
