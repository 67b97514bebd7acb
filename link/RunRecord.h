#pragma once

#include "ActionRun.h"
#include "LauncherState.h"

#include <optional>

namespace korvanel {

// What a run met on its way, for how it ends. The window keeps it up to date; the status light
// only paints.
struct RunRecord {
    bool launcherDriven = false; // a launcher came that could be driven
    // The latest launcher that could not be driven, and why.
    std::optional<LauncherState> lastUndrivable;
    // False when a stop that ended the run, or left a launcher behind, never went out: that
    // launcher may still be moving.
    bool everyStopWritten = true;

    // A chain of actions: whether it ran to its end, and why not when it did not. An action
    // that failed, and the one it failed in; or the driven launcher went away meanwhile.
    bool actionsDone = false;
    std::optional<RunFault> actionFault;
    bool launcherLostDuringActions = false;

    // A launcher the window shows: the one it drives, or one held elsewhere.
    void noteLauncher(const LauncherState &state);
    // A launcher came, whether or not it could be driven.
    bool launcherSeen() const { return launcherDriven || lastUndrivable.has_value(); }
};

} // namespace korvanel
