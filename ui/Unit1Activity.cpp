#include "Unit1.h"

#include "ActivityWords.h"
#include "PositionKeys.h"

// What a running action is doing, as the window tells it: in the light's tooltip, and to
// whoever listens (the terminal's status line, the bus's Activity).

namespace korvanel {

std::string TwPindle::activity() const
{
    // An action that has just ended is no activity, even before the next tick tells the light.
    const bool running =
        (actions_ && actions_->running()) || (positionKeys_ && positionKeys_->running());
    return running ? activity_ : std::string();
}

void TwPindle::tellActivity(TimePoint now)
{
    std::optional<RunStage> stage;
    const std::vector<Action> *given = &given_;
    if (actions_ && actions_->running()) {
        stage = actions_->stage();
    } else if (positionKeys_ && positionKeys_->running()) {
        stage = positionKeys_->stage();
        given = &positionKeys_->given();
    }
    const std::optional<StageWatch::Change> change = activityWatch_.look(stage, now);
    if (!change)
        return;
    activity_ = change->stage ? activityText(*given, *change->stage) : std::string();
    light_->showActivity(activity_);
    if (onActivity)
        onActivity(activity_, change->newStage);
}

} // namespace korvanel
