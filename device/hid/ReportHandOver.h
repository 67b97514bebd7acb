#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace korvanel::hid {

// Passes one input report at a time from a reader thread to the GUI thread and lets the reader
// wait until the report has been handled. Cancelling releases the reader at once, whatever it
// waits for, and withdraws a report not yet taken: after cancel() nothing more is handed over.
class ReportHandOver {
  public:
    // `wake` is called from the reader thread each time a report waits to be taken.
    explicit ReportHandOver(std::function<void()> wake);

    // Reader side. Offers a report and waits until the GUI thread has finished it; false when
    // cancelled instead.
    bool deliver(std::vector<std::uint8_t> report);
    // Reader side. Waits one slice; false, at once, when cancelled.
    bool pause(std::chrono::milliseconds slice);
    bool isCancelled() const;

    // GUI side. The waiting report, if any and not cancelled; finish() must follow.
    std::optional<std::vector<std::uint8_t>> take();
    // GUI side. The taken report has been handled; the reader may read the next.
    void finish();
    // GUI side, before the device goes away.
    void cancel();

  private:
    enum class State { Idle, Waiting, Taken };

    const std::function<void()> wake_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    State state_ = State::Idle;
    bool cancelled_ = false;
    std::vector<std::uint8_t> report_;
};

} // namespace korvanel::hid
