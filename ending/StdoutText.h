#pragma once

#include <functional>
#include <optional>
#include <string>

namespace korvanel {

// Standard output while a launcher is held (the table of --targets in a chain): written by a
// thread of its own (DetachedWriter), so a terminal held with Ctrl+S or a pipe nobody reads
// holds up neither a stop, nor a deadline, nor a signal. Nothing is dropped.
void writeOnStdout(std::string text);

// Whether some of what was queued for standard output has not been written yet. Never waits.
bool stdoutWaiting();

// Waits until standard output has taken everything queued, asking `giveUp` every few
// milliseconds. The errno of the first write that failed, 0 for none; nothing when given up.
std::optional<int> drainStdout(const std::function<bool()> &giveUp);

} // namespace korvanel
