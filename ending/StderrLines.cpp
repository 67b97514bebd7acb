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
        new DetachedWriter(STDERR_FILENO, StderrLines::MaxQueuedBytes,
                           statusStyleFor(STDERR_FILENO, std::getenv("TERM")));
    return *instance;
}

void flushAtExitHandler()
{
    finishStderrLines(StderrFlushBound);
}

} // namespace

void StderrLines::say(std::string line)
{
    line += '\n';
    queue().write(std::move(line));
}

void StderrLines::status(std::string text, bool newStage)
{
    queue().status(std::move(text), newStage);
}

bool StderrLines::keepsStatus()
{
    return queue().style() != StatusStyle::None;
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

bool finishStderrLines(std::chrono::milliseconds within)
{
    StderrLines::status({}, false);
    return StderrLines::flush(within);
}

void sayOnStderr(std::string line)
{
    StderrLines::say(std::move(line));
}

} // namespace korvanel
