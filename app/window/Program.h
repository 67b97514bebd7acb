#pragma once

#include <functional>
#include <memory>

namespace korvanel::hid {
class HidOs;
}

namespace korvanel {

// The whole program in one process: the argument check, the start of Qt on a platform that
// cannot abort the process, then the window or the argument-error box. korvanel-window runs
// it, and so do the tests. `makeHidOs` gives the launcher link its HID services once the
// application exists. Returns the process's exit status; when SIGINT, SIGTERM or SIGHUP ended
// the run, the caller should end the process by it (stopCatching, endAsSignal).
int runProgram(int argc, char **argv,
               const std::function<std::unique_ptr<hid::HidOs>()> &makeHidOs);

// korvanel-window's process, started by korvanel for what needs Qt Gui: as programMain, but
// a chain is not offered to the session bus again.
int windowMain(int argc, char **argv,
               const std::function<std::unique_ptr<hid::HidOs>()> &makeHidOs);

// The process from start to end: the safety nets of ending/Ending.h first, then runProgram,
// then `beforeEnd` (if given), then the end, by the signal that ended the run if one did.
int programMain(int argc, char **argv,
                const std::function<std::unique_ptr<hid::HidOs>()> &makeHidOs,
                const std::function<void()> &beforeEnd = {});

} // namespace korvanel
