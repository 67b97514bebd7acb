/*
 * Keeps a launcher link and the chain runner that works through it as a pair, built together and
 * dropped together; while they are absent the launchers count as lent and most calls do nothing.
 * Requests go to the runner, or straight to the link for a stop between chains. The link's events
 * only record what is shown, and the timer's tick passes changes on, besides retrying writes and
 * finishing a take-back. A stop that could not be written marks the whole run, and nothing clears
 * that mark.
 */
#include "ChainHost.h"

#include "ChainRunner.h"
#include "LauncherLink.h"
#include "Tick.h"

namespace korvanel {

namespace {

// stage() and given() return references, so while lent, with no runner to ask, they need objects
// that outlive the call.
const std::vector<Action> NothingGiven;
const std::optional<RunStage> NoStage;

} // namespace

ChainHost::ChainHost(MakeHidOs makeHidOs, QObject *parent)
    : QObject(parent), makeHidOs_(std::move(makeHidOs))
{
    makeLink();
    tick_.setTimerType(Qt::PreciseTimer);
    tick_.setInterval(TickInterval);
    connect(&tick_, &QTimer::timeout, this, &ChainHost::tick);
    tick_.start();
}

ChainHost::~ChainHost()
{
    release();
}

void ChainHost::makeLink()
{
    // The runner drives through the link: it goes first.
    runner_.reset();
    link_ = std::make_unique<LauncherLink>(makeHidOs_());
    // The runner takes the link's drivenChanged and its controller's reports for itself in its
    // constructor, so only the other events are set below.
    runner_ = std::make_unique<ChainRunner>(*link_, ChainRunner::Outlets{});
    LauncherLink::Events &events = link_->events;
    events.shown = [this](const LauncherState &state) {
        show({ShownLauncher::Kind::Launcher, state, 0});
    };
    events.noLauncher = [this] { show({}); };
    events.notTaken = [this](const LauncherState &state, int error) {
        show({ShownLauncher::Kind::NotTaken, state, error});
    };
    events.problem = [this](const hid::HidProblem &problem) {
        // While a launcher taken back is looked at again, that it is still in use is no news:
        // it is told only if it stays so.
        if (lookAgainUntil_ && problem.kind == hid::HidProblem::Kind::InUse) {
            heldBack_ = problem;
            return;
        }
        if (onProblem)
            onProblem(problem);
    };
}

void ChainHost::start(std::vector<PlannedAction> actions, RunSettings settings, Done done,
                      std::vector<Action> given)
{
    if (lent()) {
        // Another korvanel drives: none can be driven from here.
        if (done)
            done(ChainEnd{});
        return;
    }
    // Passed on so that, when nothing can be driven, the chain's record can say why; a NotTaken
    // state is left out.
    std::optional<LauncherState> shown;
    if (shown_.kind == ShownLauncher::Kind::Launcher)
        shown = shown_.state;
    runner_->start(
        {std::move(actions), settings, std::move(given)},
        [this, done = std::move(done)](const ChainEnd &end) {
            // Noted before done runs, so a release() called from there already returns the right
            // answer.
            if (!end.record.everyStopWritten)
                everyStopWritten_ = false;
            if (done)
                done(end);
        },
        shown);
}

void ChainHost::stop(StoppedBy by)
{
    if (lent())
        return;
    if (running()) {
        runner_->stop(by);
        return;
    }
    // Sent even if a stop is already in force, which makeSureAllStopped() alone would not repeat.
    link_->send(CmdStop);
    if (!link_->makeSureAllStopped())
        everyStopWritten_ = false;
}

bool ChainHost::running() const
{
    return runner_ && runner_->running();
}

const std::optional<RunStage> &ChainHost::stage() const
{
    return runner_ ? runner_->stage() : NoStage;
}

const std::vector<Action> &ChainHost::given() const
{
    return runner_ ? runner_->given() : NothingGiven;
}

void ChainHost::hold(bool held)
{
    if (runner_)
        runner_->hold(held);
}

std::optional<Position> ChainHost::position() const
{
    if (lent())
        return std::nullopt;
    return link_->facts().position(Clock::now());
}

std::vector<PluggedLauncher> ChainHost::launchers() const
{
    if (lent())
        return {};
    return pluggedLaunchers(*link_);
}

bool ChainHost::release()
{
    if (released_)
        return everyStopWritten_;
    // Set before the chain is ended, so a call back into release() from its done returns at once.
    released_ = true;
    tick_.stop();
    if (lent())
        return everyStopWritten_;
    // The chain ends while the link is still open, because its final stop goes out through it.
    runner_->stop(StoppedBy::Ending);
    if (!link_->release())
        everyStopWritten_ = false;
    return everyStopWritten_;
}

bool ChainHost::lend(StoppedBy by)
{
    if (released_ || lent())
        return everyStopWritten_;
    lookAgainUntil_.reset();
    heldBack_.reset();
    stopOwed_ = false;
    runner_->stop(by);
    const bool stopped = link_->release();
    if (!stopped)
        everyStopWritten_ = false;
    // The controller goes with the link: every descriptor it opened is closed, the hot-plug
    // watch's too.
    runner_.reset();
    link_.reset();
    show({});
    return stopped;
}

void ChainHost::takeBack()
{
    if (released_ || !lent())
        return;
    makeLink();
    lookAgainUntil_ = Clock::now() + TakeBackPatience;
    ticksSinceLook_ = 0;
    stopOwed_ = true;
}

void ChainHost::tick()
{
    if (lent())
        return;
    // A stop written behind the loop's back is accounted for first, or the retry and the position
    // below would rest on an outdated command.
    runner_->notePause();
    link_->beginTick();
    link_->retry();
    // The borrower may have ended without its stop (SIGKILL): the launcher taken back gets one
    // before anything else, unless a chain has begun on it.
    if (stopOwed_ && link_->canDrive()) {
        // The debt lapses even when a chain is running, since a stop now would cut into that
        // chain's move.
        stopOwed_ = false;
        if (!running())
            link_->send(CmdStop);
    }
    if (lookAgainUntil_) {
        const bool inUse = shown_.kind == ShownLauncher::Kind::Launcher &&
                           shown_.state.drivability == Drivability::InUse;
        // Success drops the held problem untold. If nothing is in use but nothing is driven
        // either, as with no launcher plugged in, this waits out the patience and then tells
        // nothing.
        if (!inUse && link_->driven()) {
            lookAgainUntil_.reset();
            heldBack_.reset();
        } else if (Clock::now() >= *lookAgainUntil_) {
            lookAgainUntil_.reset();
            if (heldBack_ && inUse && onProblem)
                onProblem(*heldBack_);
            heldBack_.reset();
        } else if (inUse && !running() && ++ticksSinceLook_ >= TakeBackLookEvery) {
            ticksSinceLook_ = 0;
            link_->lookAgain();
        }
    }
    const std::optional<Position> now = position();
    // Called outside the condition below, where short-circuiting could skip it and leave the stage
    // stale.
    const bool staged = runner_->lookAtStage(Clock::now());
    if (shownChanged_ || now != lastPosition_ || staged) {
        // Cleared before the callback, so a change made from within it is told at the next tick.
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
