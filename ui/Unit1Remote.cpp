#include "Unit1.h"

#include "LauncherWords.h"
#include "PositionKeys.h"

// The window as a front for other programs: their chains run as H does, and the person at the
// desk stops them with any key that drives.

namespace korvanel {

void TwPindle::runRemote(std::vector<PlannedAction> actions, RunSettings settings,
                         std::function<void(const ChainEnd &)> done, std::vector<Action> given)
{
    // A timed run or the command line's chain takes no other program's.
    if (!positionKeys_) {
        done(ChainEnd{{}, std::nullopt, StoppedBy::Ending});
        return;
    }
    // With none to drive, what the light shows says why: none there, or one that cannot be.
    positionKeys_->runRemote(std::move(actions), settings, std::move(given), std::move(done),
                             shown_);
}

void TwPindle::stopRemote(StoppedBy by)
{
    if (positionKeys_ && positionKeys_->running()) {
        positionKeys_->cancel(by);
        return;
    }
    // Nothing runs: the stop goes out all the same, and the keys let go.
    SlowMode = false;
    SendCommand(CmdStop);
    actionCommandSent(LauncherLink::outgoing(CmdStop));
}

void TwPindle::holdRemote(bool held)
{
    runner_->hold(held);
}

void TwPindle::showBusGone()
{
    light_->showBus(busGoneLightText());
}

void TwPindle::lookAgain()
{
    light_->keptByService(std::nullopt);
    link_->lookAgain();
}

void TwPindle::showKeptByService(std::optional<int> pid)
{
    light_->keptByService(pid);
}

bool TwPindle::actionRunning() const
{
    return positionKeys_ && positionKeys_->running();
}

std::string TwPindle::launcherWords() const
{
    return light_->name().toStdString();
}

std::vector<PluggedLauncher> TwPindle::launchers() const
{
    return pluggedLaunchers(*link_);
}

} // namespace korvanel
