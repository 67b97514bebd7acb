#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace korvanel {

// Writes text to one file descriptor on a thread of its own, so an output that blocks (a full
// pipe nobody reads, a terminal held with Ctrl+S, a file on a hung disk) never holds up the
// thread that drives the launcher. Never destroyed: its thread may still be blocked in write(2)
// when the process ends.
class DetachedWriter {
  public:
    // Text beyond `maxQueuedBytes` waiting is dropped; 0 keeps everything.
    DetachedWriter(int fd, std::size_t maxQueuedBytes);
    DetachedWriter(const DetachedWriter &) = delete;
    DetachedWriter &operator=(const DetachedWriter &) = delete;

    // Queues `text`, to be written whole and in order.
    void write(std::string text);
    // Waits until everything queued has been written or given up, `within` at most. False when
    // some is still waiting.
    bool flush(std::chrono::milliseconds within);
    // The errno of the first write that failed, 0 for none. A piece that fails is lost, as with
    // stdio; the next one is tried all the same.
    int error() const;

  private:
    struct State;
    State *state_; // shared with the thread, never freed
};

} // namespace korvanel
