#pragma once

#include "ActionSetup.h"
#include "PlannedActions.h"
#include "RunRecord.h"

#include <optional>
#include <string>
#include <vector>

namespace korvanel {

// How a run that came to its end (its deadline, or a closed window) ends: the exit status,
// the line it says last on standard error, if any, and the one for standard output, if any.
struct RunEnd {
    int status = 0;
    std::string line;
    std::string kept{}; // where a calibration kept its times
};

// A stop that never went out fails any run. A scripted run that drove nothing says so: it
// fails when launchers were there but none could be driven, and only notes it when none came
// (one may come late: that is no fault).
RunEnd runEnd(const RunRecord &record, bool scripted);

// How a chain of `actions` ends: done only when every action came to its end. A stop that
// never went out fails it first; then the action that failed, the launcher that went away,
// or the launcher that was never there or could not be driven.
RunEnd actionsRunEnd(const RunRecord &record, const std::vector<PlannedAction> &actions);

// The same for the chain of `setup`, which keeps the travel times a calibration of it
// `measured` in its settings file once every action came to its end, and says where: a file
// that cannot take them fails it, with the times in its line.
RunEnd chainRunEnd(const ActionSetup &setup, const RunRecord &record,
                   const std::optional<TravelTimes> &measured);

} // namespace korvanel
