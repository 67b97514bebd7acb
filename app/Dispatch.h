#pragma once

#include "ActionSetup.h"
#include "ArgumentCheck.h"
#include "Invocation.h"

#include <functional>
#include <memory>
#include <string>

namespace korvanel::hid {
class HidOs;
}

namespace korvanel {

using MakeHidOs = std::function<std::unique_ptr<hid::HidOs>()>;

// The runs that need Qt Gui. In one process they start Qt and show the window; the installed
// korvanel instead hands the process to korvanel-window for them (WindowExec.h), so that the
// service and the answers never load Qt Gui.
struct WindowRuns {
    // A fault of the timed form, which is shown in a box where a display can show one; its
    // lines have not been said yet.
    std::function<int(const ArgumentRefusal &refusal)> argumentError;
    // A chain of actions that nobody on the session bus took.
    std::function<int(const ActionSetup &setup)> chain;
    // The window: scripted by `run`, or interactive when it is null.
    std::function<int(const ScriptedRun *run)> window;
    // --watch, in its own program (korvanel-watch), the only one that loads Qt Network.
    std::function<int(const WatchCi &watch)> watch;
    // A chain is first offered to the korvanel on the session bus; korvanel-window, which
    // korvanel starts only once it has found nobody there, does not ask again.
    bool handOver = true;
};

// What the arguments come to, down to the exit status: the answers, the service and the
// hand-over of a chain here, the rest through `window`. `makeHidOs` gives the launcher link
// its HID services once the application exists.
int dispatchProgram(int argc, char **argv, const MakeHidOs &makeHidOs, const WindowRuns &window);

// Whether the arguments need the window whatever happens, before any safety net is set up:
// the interactive and the timed form, and the timed form's two faults, which show a box.
bool alwaysNeedsWindow(const Invocation &invocation);

// The process from start to end: the safety nets of ending/Ending.h first, then `run`, then
// `beforeEnd` (if given), then the end, by the signal that ended the run if one did.
int processMain(const std::function<int()> &run, const std::function<void()> &beforeEnd = {});

} // namespace korvanel
