#pragma once

#include "CiRun.h"
#include "WatchRules.h"

#include <chrono>
#include <deque>
#include <string>
#include <vector>

namespace korvanel {

// Shots at one target.
struct Shot {
    std::string target;
    int count = 1;

    bool operator==(const Shot &) const = default;
};

// Who a failure is fired at, and why not when nobody is.
struct Aiming {
    enum class Held {
        No,
        OutsideHours, // a red outside `hours=`: said, and never fired later
        HourCap,      // max_shots_per_hour already fired in the last hour
    };
    std::vector<Author> blamed;   // each person once, bots left out, at most max_people
    std::vector<Author> unmapped; // those of `blamed` that [people] does not name
    std::vector<Shot> shots;      // in the order of `blamed`, the fallback last
    bool fallback = false;        // the fallback target is among the shots, for `unmapped`
    bool cut = false;             // fewer shots than asked: the hour's cap allowed no more
    Held held = Held::No;

    bool operator==(const Aiming &) const = default;
};

// The shots of the last hour, over every transition, for max_shots_per_hour.
class ShotLedger {
  public:
    // How many more may go out at `now`; `cap` 0 is no cap.
    int room(std::chrono::seconds now, int cap);
    void fired(std::chrono::seconds now, int shots);

  private:
    std::deque<std::chrono::seconds> shots_;
};

// The authors of a failure as blame= takes them: each person once (by email, else by login,
// without letter case), bots left out, at most max_people, in the order given.
std::vector<Author> blamedAuthors(const WatchRules &rules, const std::vector<Author> &authors);

// The shots for a failure blamed on `blamed`: each person's target from [people] with `shots`
// shots (a target named by several people once), the fallback once for those it does not
// name, nobody when there is no fallback; none outside the hours, and no more than the hour's
// cap leaves, which the ledger then counts. `minuteOfWeek` is local time (0: Monday 00:00),
// `now` any monotonic clock.
Aiming aimFor(const WatchRules &rules, const std::vector<Author> &blamed, int minuteOfWeek,
              std::chrono::seconds now, ShotLedger &ledger);

} // namespace korvanel
