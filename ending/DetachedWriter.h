#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace korvanel {

// How a writer shows the status line of a long action (see DetachedWriter::status).
enum class StatusStyle {
    None,    // not at all: a file, a pipe, a log
    Rewrite, // one line, rewritten in place: a terminal
    Lines,   // a plain line for each stage: a terminal that cannot move the cursor (TERM=dumb)
};

// The style for `fd` with `term` the value of TERM (null when unset): a status line only on
// a terminal, rewritten in place unless TERM says the terminal is dumb.
StatusStyle statusStyleFor(int fd, const char *term);

// Writes text to one file descriptor on a thread of its own, so an output that blocks (a full
// pipe nobody reads, a terminal held with Ctrl+S, a file on a hung disk) never holds up the
// thread that drives the launcher. Never destroyed: its thread may still be blocked in write(2)
// when the process ends.
class DetachedWriter {
  public:
    // Text beyond `maxQueuedBytes` waiting is dropped; 0 keeps everything.
    DetachedWriter(int fd, std::size_t maxQueuedBytes, StatusStyle style = StatusStyle::None);
    DetachedWriter(const DetachedWriter &) = delete;
    DetachedWriter &operator=(const DetachedWriter &) = delete;

    // Queues `text`, to be written whole and in order.
    void write(std::string text);
    // The status line says `text` from now on; empty erases it. `newStage` tells a new stage
    // from the same one with a later time. Rewrite: only the newest text waits, however long
    // the output is held, and the line is erased before any text of write() goes out, then
    // drawn again after it. Lines: the text of each new stage goes out as a line of its own.
    // None: nothing.
    void status(std::string text, bool newStage);
    StatusStyle style() const;
    // Waits until everything queued (the status line included) has been written or given up,
    // `within` at most. False when some is still waiting.
    bool flush(std::chrono::milliseconds within);
    // The errno of the first write that failed, 0 for none. A piece that fails is lost, as with
    // stdio; the next one is tried all the same.
    int error() const;

  private:
    struct State;
    State *state_; // shared with the thread, never freed
};

} // namespace korvanel
