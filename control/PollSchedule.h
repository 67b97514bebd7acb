#pragma once

#include <chrono>
#include <optional>

namespace korvanel {

// The longest a failing CI is left alone between two polls.
inline constexpr std::chrono::seconds MaxBackOff{15 * 60};
// The longest a CI's own word (a rate limit's reset, retry-after) is waited for: a reset
// further off is a clock that is wrong, not a wait.
inline constexpr std::chrono::seconds MaxCiWait{60 * 60};

// How one poll ended, as the wait before the next one goes by it.
struct PollEnd {
    enum class Kind {
        Answered,    // a good answer, a 304 included
        Failed,      // a 5xx, a time-out, a refused connection, a malformed or oversized answer,
                     // a redirect to another origin
        RateLimited, // a 403 or 429 with x-ratelimit-remaining: 0: `wait` until its reset
        RetryAfter,  // retry-after: `wait`
    };
    Kind kind = Kind::Answered;
    std::chrono::seconds wait{0};
};

// When the next poll goes: `interval` after a good answer; after a failed one `interval`, then
// twice as long for each further failure in a row, up to MaxBackOff; the CI's own wait when it
// names one (kept within 1 s to MaxCiWait). The first good answer returns to `interval`.
class PollSchedule {
  public:
    explicit PollSchedule(std::chrono::seconds interval) : interval_(interval) {}

    std::chrono::seconds after(const PollEnd &end);
    // Failed polls in a row, the CI's refusals with a wait among them.
    int failures() const { return failures_; }

  private:
    std::chrono::seconds interval_;
    std::chrono::seconds backOff_{0};
    int failures_ = 0;
};

} // namespace korvanel
