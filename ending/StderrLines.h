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
// the thread that drives the launcher. Lines beyond MaxQueuedBytes waiting are dropped.
class StderrLines {
  public:
    static constexpr std::size_t MaxQueuedBytes = 64 * 1024;

    // Queues `line` (a newline is added) for file descriptor 2.
    static void say(std::string line);
    // Waits until every queued line has been written, `within` at most. False when some are
    // still waiting, say because nobody reads the pipe.
    static bool flush(std::chrono::milliseconds within);
    // Lets the queued lines out, StderrFlushBound at most, when the process exits. Call it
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

} // namespace korvanel
