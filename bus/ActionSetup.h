#pragma once

#include "ActionRun.h"
#include "Actions.h"
#include "KnownPositions.h"
#include "SettingsError.h"

#include <QProcessEnvironment>
#include <QString>

#include <string>
#include <variant>
#include <vector>

namespace korvanel {

// The settings file, and what it holds.
struct KnownPositionsFile {
    QString file;
    KnownPositions positions;
};

// Finds the settings file in `environment` and reads it, as every run does.
std::variant<KnownPositionsFile, SettingsError>
readKnownPositionsFile(const QProcessEnvironment &environment);

// A chain of actions made ready from the settings file: each target's name looked up, every
// aim within the span, travel times there for an aim that needs them.
struct ActionSetup {
    std::vector<PlannedAction> actions;
    RunSettings settings;
    KnownPositions positions; // as the file has them, for --targets
    QString file;             // the settings file
};

// Why the chain cannot start: nothing has been sent. The line to say, and the exit status.
struct ActionSetupFailure {
    std::string line;
    int status = 0;
};

std::variant<ActionSetup, ActionSetupFailure>
prepareActions(const ActionChain &chain, const QProcessEnvironment &environment);

// Whether the chain only shows the table: it needs neither a launcher nor a window.
bool onlyShowsTargets(const std::vector<PlannedAction> &actions);

} // namespace korvanel
