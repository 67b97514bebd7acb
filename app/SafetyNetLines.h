#pragma once

#include "Ending.h"
#include "Messages.h"
#include "StderrLines.h"

#include <optional>

namespace korvanel {

// Says a safety net of ending/ that could not be put in place, if one could not: ending/ keeps
// the facts, words/ words them.
inline void sayEndingSetupFailure(const std::optional<EndingSetupFailure> &failure)
{
    if (failure)
        sayOnStderr(endingSetupFailureText(failure->call, failure->signalNumber, failure->error));
}

} // namespace korvanel
