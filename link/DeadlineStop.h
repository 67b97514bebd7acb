#pragma once

#include "Clock.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace korvanel {

// How long after a move's end the deadline stop waits for the event loop before it writes the
// stop itself: long enough that a loop on time always comes first, short enough that a move
// never runs on by more than a fraction of a tick.
inline constexpr std::chrono::milliseconds DeadlineStopGrace{30};

// The end of a timed move, kept on a thread of its own. The run that times a move lives on the
// event loop, and so does everything other programs ask of korvanel over the session bus: a
// flood of calls, or one slow call, would wake the run late and the launcher would move on
// past its mark. So each command that must end by a time is armed here with that time, and
// should the loop not have replaced it by then (plus DeadlineStopGrace), this thread writes
// the stop to the launcher's descriptor with write(2). Only ever a stop: it can never set the
// launcher moving, so it needs no word with the ending paths; after a pause, whose stop the
// last resort wrote, it writes nothing: the loop carries the run on from the pause. The loop learns
// of the stop with takeWritten(), and reckons the launcher's position from the moment it went out.
class DeadlineStop {
  public:
    DeadlineStop();
    ~DeadlineStop();
    DeadlineStop(const DeadlineStop &) = delete;
    DeadlineStop &operator=(const DeadlineStop &) = delete;

    // `stop` goes to `fd` at `at` + DeadlineStopGrace unless disarm() or arm() comes first. The
    // descriptor is duplicated, so the caller may close its own at any time.
    void arm(int fd, std::vector<std::uint8_t> stop, TimePoint at);
    // No stop is due any more. Once it returns no write of this thread is under way.
    void disarm();
    // When the stop this thread wrote went out, once: the launcher has stood still since.
    std::optional<TimePoint> takeWritten();

  private:
    void watch();
    void closeFd();

    std::mutex mutex_;
    std::condition_variable changed_;
    bool ending_ = false;
    int fd_ = -1;
    std::vector<std::uint8_t> stop_;
    std::optional<TimePoint> due_;
    TimePoint armedAt_{};
    std::optional<TimePoint> written_;
    std::thread thread_;
};

} // namespace korvanel
