#pragma once

#include "ActionRun.h"
#include "Actions.h"
#include "FilteredHidOs.h"
#include "KnownPositions.h"
#include "SettingsError.h"
#include "SettingsFile.h"

#include <QProcessEnvironment>
#include <QString>

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace korvanel {

// The launcher a chain is to drive, as far as travel times go: its port (empty when it
// reports none, or none is known yet), and whether it is the only launcher plugged in.
struct LauncherPick {
    std::string port;
    bool onlyLauncher = true;
};

// A chain of actions made ready from the settings file: each target's name looked up, every
// aim within the span, travel times there for an aim that needs them.
struct ActionSetup {
    std::vector<PlannedAction> actions;
    RunSettings settings;
    KnownPositions positions;             // as the file has them, for --targets
    QString file;                         // the settings file
    std::string port;                     // the launcher's port, where --calibrate keeps its times
    std::optional<hid::DeviceMatch> only; // the launcher chosen, if one was
    bool onlyLauncher = true;             // it is the only one plugged in (travelFor)
    // The chain as given, one for each of `actions`, to word what it is doing.
    std::vector<Action> given{};
};

// Why the chain cannot start: nothing has been sent. The line to say, and the exit status.
struct ActionSetupFailure {
    std::string line;
    int status = 0;
};

// From the settings file as read (readKnownPositionsFile); the travel times are those of the
// launcher `pick` says (travelFor).
std::variant<ActionSetup, ActionSetupFailure>
prepareActions(const ActionChain &chain,
               const std::variant<KnownPositionsFile, SettingsError> &read,
               const LauncherPick &pick = {});

// Whether the chain only shows the table: it needs neither a launcher nor a window.
bool onlyShowsTargets(const std::vector<PlannedAction> &actions);

} // namespace korvanel
