#pragma once

#include "Ending.h"

#include <chrono>
#include <optional>
#include <string>

namespace korvanel {

// How long the end of the process waits for queued lines that standard error has not taken.
inline constexpr std::chrono::milliseconds StderrFlushBound{500};

// Standard error as the program writes it: each line goes out on a thread of its own, so a
// standard error that blocks (a full pipe nobody reads, a file on a hung disk) never holds up
// the thread that drives the launcher. Lines beyond MaxQueuedBytes waiting are dropped. On a
// terminal it also keeps the status line of a long action, on the same thread and in the same
// order as the lines: see DetachedWriter::status.
class StderrLines {
  public:
    static constexpr std::size_t MaxQueuedBytes = 64 * 1024;

    // Queues `line` (a newline is added) for file descriptor 2.
    static void say(std::string line);
    // The status line says `text` from now on, empty for none; `newStage` as in
    // DetachedWriter::status. Rewritten in place on a terminal, a line a stage where TERM is
    // dumb, nothing elsewhere (decided from descriptor 2 and TERM at the first use of
    // standard error). Never waits for standard error.
    static void status(std::string text, bool newStage);
    // Whether standard error shows a status line at all (a terminal), so that nobody words one
    // for nothing.
    static bool keepsStatus();
    // Waits until every queued line has been written, `within` at most. False when some are
    // still waiting, say because nobody reads the pipe. A status line still shown stays.
    static bool flush(std::chrono::milliseconds within);
    // Erases the status line, then lets the queued lines out, StderrFlushBound at most, when
    // the process exits. Call it
    // first thing, so that the exit handler that writes the stops runs before it. Returns the
    // failure when atexit could not register it, every call alike.
    static std::optional<EndingSetupFailure> flushAtExit();
};

// Prints a line on standard error, through StderrLines.
void sayOnStderr(std::string line);
inline bool flushStderrLines(std::chrono::milliseconds within)
{
    return StderrLines::flush(within);
}
// The status line erased, then the lines let out as flushStderrLines does: the end of a run.
bool finishStderrLines(std::chrono::milliseconds within);

} // namespace korvanel
