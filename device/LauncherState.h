#pragma once

#include <string>

namespace korvanel {

namespace hid {
struct Capabilities;
class HidDevice;
struct HidDeviceInfo;
struct HidOpenFacts;
} // namespace hid

// Whether the program can drive a launcher it sees, and if not, what stands in the way.
enum class Drivability {
    Drivable,       // opened for writing, with an output report for the command
    NoAccess,       // the user may not open its node for reading and writing
    InUse,          // another process holds it
    NoOutputReport, // it has the launcher's IDs but nowhere to put a command
    NoDescriptor,   // its report descriptor cannot be read, so what it takes is unknown
    Failed,         // its node cannot be opened at all
    HolderUnknown,  // looked at, not opened (--list): nothing known stands in the way, but
                    // whether another process holds it cannot be told
};

struct LauncherState {
    std::string node;
    Drivability drivability = Drivability::Failed;
    int error = 0;          // the errno behind NoAccess, NoDescriptor, Failed and HolderUnknown;
                            // 0 when unknown
    int holderPid = 0;      // the process holding an InUse launcher; 0 when unknown
    std::string holderName; // its command name, when known

    bool operator==(const LauncherState &) const = default;
};

// The one place that decides whether a launcher can be driven, from what the system said of it:
// its report descriptor (`info`, and `caps` parsed from it) and how opening it went. In the
// order a user would have to mend them: a device that cannot take a command is no launcher to
// drive, whoever may open it, and a lock matters only to whoever may open the node.
LauncherState launcherState(const hid::HidDeviceInfo &info, const hid::Capabilities &caps,
                            const hid::HidOpenFacts &opened);

// A launcher the controller has made a device for.
LauncherState launcherStateOf(const hid::HidDevice &device);

// A launcher the system lists, not opened: `opened` is what opening it would give.
LauncherState launcherStateOf(const hid::HidDeviceInfo &info, const hid::HidOpenFacts &opened);

} // namespace korvanel
