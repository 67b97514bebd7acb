#include "StderrLines.h"

#include "DetachedWriter.h"

#include <unistd.h>

#include <cstdlib>

namespace korvanel {

namespace {

// Never destroyed: the writer may still be blocked on it while the process ends.
DetachedWriter &queue()
{
    static DetachedWriter *const instance =
        new DetachedWriter(STDERR_FILENO, StderrLines::MaxQueuedBytes);
    return *instance;
}

void flushAtExitHandler()
{
    StderrLines::flush(StderrFlushBound);
}

} // namespace

void StderrLines::say(std::string line)
{
    line += '\n';
    queue().write(std::move(line));
}

bool StderrLines::flush(std::chrono::milliseconds within)
{
    return queue().flush(within);
}

std::optional<EndingSetupFailure> StderrLines::flushAtExit()
{
    static const bool registered = std::atexit(flushAtExitHandler) == 0;
    if (!registered)
        return EndingSetupFailure{"atexit", 0, 0};
    return std::nullopt;
}

void sayOnStderr(std::string line)
{
    StderrLines::say(std::move(line));
}

} // namespace korvanel
