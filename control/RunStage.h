#pragma once

#include "Clock.h"
#include "Command.h"

#include <chrono>
#include <cstddef>
#include <optional>

namespace korvanel {

// What a run of actions is doing at a moment, for the words that tell the user so.
struct RunStage {
    enum class Kind {
        Homing,     // to the corner: Left+Down until both end stops hold
        Timing,     // a calibration times the full travel in `direction`
        Turning,    // an aim's move, in `direction` (one axis or both)
        Correcting, // an aim's one correcting move, in `direction`
        Firing,     // shot `shot` of `shots`, the wait for the launcher to be still included
    };

    std::size_t action = 0; // index in the chain
    Kind kind = Kind::Homing;
    Command direction = CmdStop;
    int shot = 0;
    int shots = 0;
    Clock::duration elapsed{}; // since the stage began; a pause does not count

    // The same stage, however long it has gone on.
    bool sameStage(const RunStage &other) const
    {
        return action == other.action && kind == other.kind && direction == other.direction &&
               shot == other.shot && shots == other.shots;
    }
};

// How often a long stage is said again, so its time moves on: twice a second, so that a
// late tick on a busy machine still leaves no second without a word.
inline constexpr std::chrono::milliseconds RestatePeriod{500};

// Tells a front when to say what the run is doing: at each change of stage, when the run
// ends, and every RestatePeriod during a long stage.
class StageWatch {
  public:
    struct Change {
        std::optional<RunStage> stage; // none: no action runs any more
        bool newStage = false;         // not merely the same stage, later
    };

    // What the stage at `now` calls for (none when no action runs), if anything.
    std::optional<Change> look(const std::optional<RunStage> &stage, TimePoint now);

  private:
    std::optional<RunStage> said_;
    TimePoint saidAt_{};
};

} // namespace korvanel
