#pragma once

#include <cstddef>
#include <string>

namespace korvanel {

// Whether the program can drive a launcher it sees, and if not, what stands in the way.
enum class Drivability {
    Drivable,       // opened for writing, with an output report for the command
    NoAccess,       // the user may not open its node for reading and writing
    InUse,          // another process holds it
    NoOutputReport, // it has the launcher's IDs but nowhere to put a command
    Failed,         // its node cannot be opened at all
};

struct LauncherState {
    std::string node;
    Drivability drivability = Drivability::Failed;
    int error = 0;          // the errno behind NoAccess and Failed; 0 when unknown
    int holderPid = 0;      // the process holding an InUse launcher; 0 when unknown
    std::string holderName; // its command name, when known
};

// A command goes out as the report-ID byte and the command byte: an output report shorter
// than that cannot carry one. The length counts the report-ID byte.
inline bool takesCommands(std::size_t outputReportByteLength)
{
    return outputReportByteLength >= 2;
}

} // namespace korvanel
