/*
 * Decides whether a stage is worth saying now, by comparing it with the one last said and the time
 * that was.
 */
#include "RunStage.h"

namespace korvanel {

std::optional<StageWatch::Change> StageWatch::look(const std::optional<RunStage> &stage,
                                                   TimePoint now)
{
    if (!stage) {
        if (!said_)
            return std::nullopt;
        said_.reset();
        return Change{std::nullopt, true};
    }
    const bool newStage = !said_ || !said_->sameStage(*stage);
    if (!newStage && now - saidAt_ < RestatePeriod)
        return std::nullopt;
    said_ = stage;
    // A restatement restarts the period too, so repeats count from here.
    saidAt_ = now;
    return Change{stage, newStage};
}

} // namespace korvanel
