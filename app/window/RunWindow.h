#pragma once

#include "ActionSetup.h"
#include "Invocation.h"

#include <memory>
#include <optional>

namespace korvanel::hid {
class HidOs;
}

namespace korvanel {

// Runs the window on a running QApplication: the scripted run `run`, or an interactive one
// without it; its launcher link over `hidOs`, and the signals that end it as a closed window
// ends. Returns
// the exit code once the event loop has ended and the window is gone. When SIGINT, SIGTERM or
// SIGHUP ended the run, `endingSignal` (if given) gets its number, else 0: the process should
// then end by that signal (endAsSignal), so a shell sees 128 + n and stops an `&&` chain.
int runWindow(std::optional<ScriptedRun> run, std::unique_ptr<hid::HidOs> hidOs,
              int *endingSignal = nullptr);

// Runs the window to carry out the chain of `setup`, on the launcher the first scan finds;
// ends as runWindow does, with actionsRunEnd's status, and keeps a calibration's travel times
// in the settings file.
int runActions(const ActionSetup &setup, std::unique_ptr<hid::HidOs> hidOs,
               int *endingSignal = nullptr);

} // namespace korvanel
