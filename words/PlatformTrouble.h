#pragma once

#include <string>
#include <vector>

namespace korvanel {

// Why the requested Qt platforms did not start, as far as Qt and the display libraries said.
struct StartFailure {
    std::string platforms;            // as requested, e.g. "wayland;xcb"
    bool several = false;             // more than one platform was requested
    std::vector<std::string> details; // the lines that say why, each once, in order
};

// What the user is to be told about the display, if anything.
enum class PlatformTrouble {
    None,
    NoDisplayNamed,      // interactive, and nothing names a display
    WindowNotShown,      // interactive, and the requested platforms did not start
    Headless,            // interactive, on a platform that shows nothing and takes no keys
    ScriptWithoutWindow, // scripted: the display failed, the script runs on offscreen
    NothingStarted,      // scripted: not even the offscreen platform started
};

} // namespace korvanel
