#include "Unit1.h"

#include "ActivityWords.h"

// What a running action is doing, as the window tells it: in the light's tooltip, and to
// whoever listens (the terminal's status line, the bus's Activity).

namespace korvanel {

std::string TwPindle::activity() const
{
    // An action that has just ended is no activity, even before the next tick tells the light.
    return runner_->running() ? activity_ : std::string();
}

void TwPindle::tellActivity(TimePoint now)
{
    runner_->lookAtStage(now);
}

void TwPindle::showActivity(const StageWatch::Change &change)
{
    activity_ = change.stage ? activityText(runner_->given(), *change.stage) : std::string();
    light_->showActivity(activity_);
    if (onActivity)
        onActivity(activity_, change.newStage);
}

} // namespace korvanel
