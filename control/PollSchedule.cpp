#include "PollSchedule.h"

#include <algorithm>

namespace korvanel {

std::chrono::seconds PollSchedule::after(const PollEnd &end)
{
    using std::chrono::seconds;
    switch (end.kind) {
    case PollEnd::Kind::Answered:
        failures_ = 0;
        backOff_ = seconds(0);
        return interval_;
    case PollEnd::Kind::RateLimited:
    case PollEnd::Kind::RetryAfter:
        ++failures_;
        return std::clamp(end.wait, seconds(1), MaxCiWait);
    case PollEnd::Kind::Failed:
        break;
    }
    ++failures_;
    // Never sooner than the interval, even where it is longer than the back-off's bound.
    backOff_ = backOff_ == seconds(0) ? interval_
                                      : std::max(interval_, std::min(backOff_ * 2, MaxBackOff));
    return backOff_;
}

} // namespace korvanel
