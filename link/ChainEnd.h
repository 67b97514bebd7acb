#pragma once

#include "Aim.h"
#include "RunRecord.h"

#include <optional>

namespace korvanel {

// Who stopped a chain before its end, if anyone did.
enum class StoppedBy {
    Nobody,
    Desk,   // a key at the window: the person at the desk always wins
    Caller, // Stop, from any program
    Ending, // the program that carries it out is ending
    Gone,   // the program that asked for it has left the bus, or the bus itself went
};

// How a chain that another program asked for ended: what it met, the travel times a
// calibration of it measured, and who stopped it.
struct ChainEnd {
    RunRecord record;
    std::optional<TravelTimes> measured;
    StoppedBy stoppedBy = StoppedBy::Nobody;
};

} // namespace korvanel
