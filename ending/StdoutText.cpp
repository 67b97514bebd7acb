/*
 * Queues text on one shared DetachedWriter for standard output, which callers then poll or drain.
 */
#include "StdoutText.h"

#include "DetachedWriter.h"

#include <unistd.h>

#include <chrono>

namespace korvanel {

namespace {

DetachedWriter &stdoutWriter()
{
    // Never destroyed: see DetachedWriter.
    static DetachedWriter *const instance = new DetachedWriter(STDOUT_FILENO, 0);
    return *instance;
}

} // namespace

void writeOnStdout(std::string text)
{
    stdoutWriter().write(std::move(text));
}

bool stdoutWaiting()
{
    return !stdoutWriter().flush(std::chrono::milliseconds(0));
}

std::optional<int> drainStdout(const std::function<bool()> &giveUp)
{
    // giveUp is asked only after a 20 ms wait fails; an empty one means waiting without limit.
    while (!stdoutWriter().flush(std::chrono::milliseconds(20))) {
        if (giveUp && giveUp())
            return std::nullopt;
    }
    return stdoutWriter().error();
}

} // namespace korvanel
