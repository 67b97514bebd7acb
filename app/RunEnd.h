#pragma once

#include "RunRecord.h"

#include <string>

namespace korvanel {

// How a run that came to its end (its deadline, or a closed window) ends: the exit status,
// and the line it says last, if any.
struct RunEnd {
    int status = 0;
    std::string line;
};

// A stop that never went out fails any run. A scripted run that drove nothing says so: it
// fails when launchers were there but none could be driven, and only notes it when none came
// (one may come late: that is no fault).
RunEnd runEnd(const RunRecord &record, bool scripted);

} // namespace korvanel
