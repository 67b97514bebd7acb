#pragma once

#include "Clock.h"

#include <chrono>
#include <optional>

namespace korvanel {

// How long korvanel --service may go unused before it ends by itself (--idle-exit SECONDS):
// a whole number of seconds, from a second to a day.
inline constexpr std::chrono::seconds MinIdleExit{1};
inline constexpr std::chrono::seconds MaxIdleExit{86400};
// How often the service looks whether it is still needed: the end comes this much late at most.
inline constexpr std::chrono::milliseconds IdleLookInterval{250};

// What keeps the service needed, as it is at one look.
struct ServiceUse {
    bool actionRunning = false;  // a chain runs, a paused caller's included
    bool callInProgress = false; // a call was taken and its reply has not gone out
    bool lent = false;           // the launcher is lent to the window or to a timed run
};

// Whether anything at all keeps the service needed.
bool inUse(const ServiceUse &use);

// The wait of --idle-exit: it ends once the service has been unused for `after` without a
// break; any look that finds it in use starts the wait over.
class IdleWait {
  public:
    explicit IdleWait(std::chrono::seconds after, TimePoint start) : after_(after), since_(start) {}

    // One look, at `now`: whether the wait is over, so the service is no longer needed.
    bool over(const ServiceUse &use, TimePoint now);

  private:
    std::chrono::seconds after_;
    // Since when the service has been unused; none while it is in use.
    std::optional<TimePoint> since_;
};

} // namespace korvanel
