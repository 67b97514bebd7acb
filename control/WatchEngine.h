#pragma once

#include "CiRun.h"

#include <map>
#include <string>
#include <vector>

namespace korvanel {

// A change of a workflow's colour, as one poll shows it.
struct WatchChange {
    enum class Kind {
        FailingAtStart, // the first poll found it red: nothing is fired at
        PassingAtStart, // the first poll found it green
        Failed,         // green (or no run) to red after the watch began: this is fired at
        Fixed,          // red to green, a re-run that passed included
    };
    Kind kind = Kind::Failed;
    CiRun run;            // the run that made the change
    std::string greenSha; // Failed: the head of the last green run, empty when none was seen
    // Failed: a later run of the same poll already made it green again, so nobody is fired at.
    bool fixedSince = false;

    bool operator==(const WatchChange &) const = default;
};

// The colours of the workflows a watch follows, from poll to poll. Each run is taken once:
// the newest run of a workflow decides, an older one or the same run seen again changes
// nothing, and a re-run (the same id with a higher attempt) counts as a newer run.
//
// The first poll is the baseline: each workflow takes the colour of its newest coloured run,
// and what failed before the watch began is never fired at. After it, a workflow that goes
// from green, or from no colour at all, to red has Failed; red to red has not; red to green is
// Fixed; a run that is cancelled, skipped and the like leaves the colour as it was.
class WatchEngine {
  public:
    // The runs of one poll, in any order. Runs still going are looked at again later.
    std::vector<WatchChange> take(const std::vector<CiRun> &runs);
    bool started() const { return started_; }

  private:
    struct Track {
        RunColour colour = RunColour::Uncoloured; // Red, Green, or Uncoloured for none yet
        std::uint64_t id = 0;
        std::uint64_t attempt = 0;
        std::string greenSha;
    };
    std::vector<WatchChange> baseline(const std::vector<CiRun> &runs);

    std::map<std::string, Track> tracks_;
    bool started_ = false;
};

} // namespace korvanel
