#pragma once

#include <optional>
#include <string>

namespace korvanel {

namespace hid {
struct Capabilities;
class HidDevice;
struct HidDeviceInfo;
struct HidOpenFacts;
} // namespace hid

// What the report descriptor of a device with the launcher's IDs says it is. The launcher's
// reports carry no report ID, its output report has room for the command byte and its input
// report for the end-stop bytes (Launcher.h); another device of those IDs has other reports.
enum class ReportShape {
    Launcher,
    Unknown,          // its report descriptor cannot be read: it may be a launcher
    Numbered,         // its reports carry report IDs
    NoCommandReport,  // no output report with room for the command byte
    NoInputReport,    // no input report
    ShortInputReport, // an input report with no room for the end-stop bytes
};

// Whether the program can drive a launcher it sees, and if not, what stands in the way.
enum class Drivability {
    Drivable,      // opened for writing, with an output report for the command
    NoAccess,      // the user may not open its node for reading and writing
    InUse,         // another process holds it
    NotALauncher,  // it has the launcher's IDs and the reports of another device (shape says)
    NoDescriptor,  // its report descriptor cannot be read, so what it takes is unknown
    Failed,        // its node cannot be opened at all
    HolderUnknown, // looked at, not opened (--list): nothing known stands in the way, but
                   // whether another process holds it cannot be told
    Served,        // the korvanel that serves the session bus holds it: actions are handed to it
};

// Which korvanel serves the session bus.
enum class BusFront {
    Window,  // korvanel's window
    Service, // korvanel --service
};

// The korvanel that owns korvanel's name on the session bus, as the bus tells it.
struct BusServer {
    int pid = 0;
    BusFront front = BusFront::Service;
};

struct LauncherState {
    std::string node;
    Drivability drivability = Drivability::Failed;
    int error = 0;          // the errno behind NoAccess, NoDescriptor, Failed and HolderUnknown;
                            // 0 when unknown
    int holderPid = 0;      // the process holding an InUse launcher; 0 when unknown
    std::string holderName; // its command name, when known
    ReportShape shape = ReportShape::Launcher; // what its reports say it is
    BusFront servedBy = BusFront::Service;     // which korvanel serves a Served launcher

    bool operator==(const LauncherState &) const = default;
};

// The one place that decides whether a device with the launcher's IDs is a launcher, from its
// report descriptor (`info`, and `caps` parsed from it).
ReportShape reportShape(const hid::HidDeviceInfo &info, const hid::Capabilities &caps);

// Whether a device the controller has made is a launcher: its IDs, then reportShape. One whose
// descriptor cannot be read is taken for one, so that the user hears why it cannot be driven.
bool isLauncher(const hid::HidDevice &device);

// Whether a device judged by launcherState is a launcher: one to count, choose and drive.
bool isLauncher(const LauncherState &state);
// Whether this process can write commands to it now.
bool drivableNow(const LauncherState &state);
// Whether --list counts it as one that can be driven: it can be now, nothing known stands in the
// way (--list looks at a node without opening it), or the korvanel that serves the bus holds it,
// which actions are handed to.
bool listedAsDrivable(const LauncherState &state);
// Whether a chain with no choice could end up on it, so that it counts among "several
// launchers": driven by this run, or by the korvanel that holds it, which the chain is handed to.
bool countsForChoice(const LauncherState &state);

// The one place that decides whether a launcher can be driven, from what the system said of it:
// its report descriptor (`info`, and `caps` parsed from it) and how opening it went. In the
// order a user would have to mend them: a device of another shape is no launcher to drive,
// whoever may open it, and a lock matters only to whoever may open the node.
LauncherState launcherState(const hid::HidDeviceInfo &info, const hid::Capabilities &caps,
                            const hid::HidOpenFacts &opened);

// A launcher the controller has made a device for.
LauncherState launcherStateOf(const hid::HidDevice &device);

// A launcher the system lists, not opened: `opened` is what opening it would give.
LauncherState launcherStateOf(const hid::HidDeviceInfo &info, const hid::HidOpenFacts &opened);

// `state` with `server` serving the session bus: a launcher in use by that very process is
// served by it. Any other state, a holder not known, or no server, is left as it is.
LauncherState servedState(LauncherState state, const std::optional<BusServer> &server);

} // namespace korvanel
